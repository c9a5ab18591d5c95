// Code addresses as offsets from the executable's load base, so that a report names the same
// place on every run whatever address the loader chose.
#include <cstdint>

#include "platform/host.h"

#if defined(__APPLE__)  // untested: macOS
#include <mach-o/ldsyms.h>
#else
// Set by the linker (GNU's and LLVM's) to the first byte of the executable's image.
extern "C" const char __executable_start;
#endif

std::uint32_t host_code_offset(const void* address) {
#if defined(__APPLE__)  // untested: macOS
    // The executable's Mach-O header, the first byte of its image.
    const void* const start = &_mh_execute_header;
#else
    const void* const start = &__executable_start;
#endif
    const auto base = reinterpret_cast<std::uintptr_t>(start);
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) - base);
}
