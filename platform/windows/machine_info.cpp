// The machine in the system information, on Windows: the processor's name from the registry,
// the processors from the system and the process's affinity, the version from the kernel's own
// report (the one the system gives programs depends on their manifest).
#include "platform/real/system_info.h"

#include <windows.h>

#include <bit>
#include <cstdio>
#include <string>

namespace {

std::string cpu_model() {
    char text[256] = {};
    DWORD size = sizeof text - 1;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                     "ProcessorNameString", RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS) {
        return "";
    }
    std::string model = text;
    const auto start = model.find_first_not_of(' ');
    const auto end = model.find_last_not_of(' ');
    return start == std::string::npos ? "" : model.substr(start, end - start + 1);
}

int usable_cpus(int logical) {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return logical;
    return std::popcount(static_cast<unsigned long long>(process));
}

std::string kernel_version() {
    using GetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr) return "";
    const auto get_version = reinterpret_cast<GetVersion>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (get_version == nullptr || get_version(&version) != 0) return "";
    return std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion) +
           "." + std::to_string(version.dwBuildNumber);
}

std::string machine() {
    SYSTEM_INFO system{};
    GetNativeSystemInfo(&system);
    switch (system.wProcessorArchitecture) {
        case PROCESSOR_ARCHITECTURE_AMD64:
            return "x86_64";
        case PROCESSOR_ARCHITECTURE_ARM64:
            return "aarch64";
        case PROCESSOR_ARCHITECTURE_INTEL:
            return "i686";
        default:
            return "";
    }
}

}  // namespace

SystemInfo machine_info() {
    SystemInfo info{};
    info.cpu_model = cpu_model();
    info.logical_cpus = int(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
    info.usable_cpus = usable_cpus(info.logical_cpus);
    info.os = "Windows";
    info.kernel = kernel_version();
    info.machine = machine();
    return info;
}

std::string utc_time_now() {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", now.wYear, now.wMonth,
                  now.wDay, now.wHour, now.wMinute, now.wSecond);
    return text;
}
