// Code addresses as offsets from the executable's load base, so that a report names the same
// place on every run whatever address the loader chose.
#include <cstdint>

#include "platform/host.h"

// Set by the linker to the first byte of the executable's image (its DOS header).
extern "C" const char __ImageBase;

std::uint32_t host_code_offset(const void* address) {
    const auto base = reinterpret_cast<std::uintptr_t>(&__ImageBase);
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) - base);
}
