// Process, faults and system on the web host: the run inside the worker, its end as a message to
// the page.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include "platform/host.h"
#include "platform/web/web_host.h"

// Tells the page the process has ended and leaves the module's code for good: the worker's
// driver takes the thrown value as the end and runs nothing of the module again.
EM_JS(void, web_end_process, (int status), {
    Module.web_host.end_process(status);
    throw Module.web_host.process_ended;
});

EM_JS(void, web_post, (const char* kind, const char* json),
      { Module.web_host.post(UTF8ToString(kind), UTF8ToString(json)); });

EM_JS(void, web_sound_bell, (), { Module.web_host.sound_bell(); });

namespace {

struct ProcessState {
    FaultHandler fault_handler = nullptr;  // kept for the record; WebAssembly raises no fault
    bool break_checking = false;           // a page has no Ctrl+C to check for
};

ProcessState process;

}  // namespace

void host_run(HostEntry entry) {
    entry();
    host_exit(0);
}

void host_exit(std::uint8_t status) {
    web_end_process(status);
    __builtin_unreachable();
}

void host_sound_bell() {
    web_sound_bell();
}

// Ctrl+C in a page copies text; nothing here stops the run on it.
void host_ignore_ctrl_c() {}

bool host_break_checking() {
    return process.break_checking;
}

void host_set_break_checking(bool on) {
    process.break_checking = on;
}

void host_install_fault_handlers(FaultHandler handler) {
    process.fault_handler = handler;
}

void host_restore_fault_handlers() {
    process.fault_handler = nullptr;
}

// This host offers every service the program asks for, as the real one does.
HostVersion host_os_version() {
    return {10, 0};
}

void host_post_to_page(const char* kind, const char* json) {
    web_post(kind, json);
}
