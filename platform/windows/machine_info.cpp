// The machine in the system information, on Windows: the processor's name from the registry,
// the processors from the system and the process's affinity, the memory from the system's
// report, the processor's highest frequency from the power manager (which gives no lowest one
// and no governor), the version from the kernel's own report (the one the system gives programs
// depends on their manifest).
#include "platform/real/app_host.h"

#include <windows.h>

#include <powrprof.h>

#include <bit>
#include <cstdio>
#include <string>
#include <vector>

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

// The processors of the process's group that it may run on, by number.
std::optional<std::vector<int>> usable_cpu_list() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return std::nullopt;
    std::vector<int> list;
    const auto mask = static_cast<unsigned long long>(process);
    for (int cpu = 0; cpu < 64; ++cpu) {
        if ((mask >> cpu) & 1) list.push_back(cpu);
    }
    return list;
}

std::optional<std::uint64_t> memory_bytes() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return std::nullopt;
    return std::uint64_t(status.ullTotalPhys);
}

// The layout the power manager fills for each processor, as documented for
// CallNtPowerInformation (the SDK's headers do not all declare it).
struct ProcessorPower {
    ULONG number;
    ULONG max_mhz;
    ULONG current_mhz;
    ULONG mhz_limit;
    ULONG max_idle_state;
    ULONG current_idle_state;
};

std::optional<double> cpu_max_mhz() {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    std::vector<ProcessorPower> processors(system.dwNumberOfProcessors);
    if (processors.empty()) return std::nullopt;
    const ULONG size = ULONG(processors.size() * sizeof(ProcessorPower));
    if (CallNtPowerInformation(ProcessorInformation, nullptr, 0, processors.data(), size) != 0 ||
        processors.front().max_mhz == 0) {
        return std::nullopt;
    }
    return double(processors.front().max_mhz);
}

std::string host_name() {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof name;
    if (!GetComputerNameA(name, &size)) return "";
    return std::string(name, size);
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
    info.usable_cpu_list = usable_cpu_list();
    info.host_name = host_name();
    info.memory_bytes = memory_bytes();
    info.cpu_max_mhz = cpu_max_mhz();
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
