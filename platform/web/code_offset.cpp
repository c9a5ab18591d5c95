// Code places in WebAssembly: offsets in the module's binary, the same on every run of the same
// build. They are what the engine's stack traces show, and so what a return address is there
// (the compiler reads one through Emscripten's offset converter, from such a trace: some
// microseconds each). Shared by the web host and the test host built for WebAssembly.
#include <emscripten.h>

#include <cstdint>

#include "platform/host.h"

// A function pointer is an index into the module's table, whose entries are the module's
// functions as the engine exports them, named by their index in the module. The first frame of
// that function on the stack is the pending call of it; the frame below it holds the place of
// that call in its caller, as "wasm-function[index]:0xoffset".
// clang-format off
EM_JS(std::uint32_t, web_offset_of_call, (std::uint32_t table_index), {
    var index = Number(wasmTable.get(table_index).name);
    var limit = Error.stackTraceLimit;
    Error.stackTraceLimit = Infinity;
    var frames = new Error().stack.split('\n');
    Error.stackTraceLimit = limit;
    var own = 'wasm-function[' + index + ']:';
    for (var i = 0; i + 1 < frames.length; ++i) {
        if (frames[i].indexOf(own) < 0) continue;
        var place = frames[i + 1].split(']:0x');
        return place.length == 2 ? parseInt(place[1], 16) : 0;
    }
    return 0;
});
// clang-format on

std::uint32_t host_code_offset(const void* address) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address));
}

std::uint32_t host_code_offset_of_call(const void* function) {
    return web_offset_of_call(
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(function)));
}
