// The machine in the system information, on Linux and the other POSIX systems: uname for the
// system and kernel, the standard library for the processor count, sysconf for the memory, and
// what each system offers for the processor's name and the processors a process may use (Linux:
// /proc/cpuinfo and the affinity mask; macOS and the BSDs: sysctl). Elsewhere those two fall back
// to nothing and to every processor. The frequency limits and the governor come from Linux's
// cpufreq files, where the kernel has them (not in most virtual machines and containers).
// (The Windows twin is platform/windows/machine_info.cpp.)
#include "platform/real/app_host.h"

#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#if defined(__linux__)
#include <sched.h>
// Untested: macOS and the BSDs.
#elif defined(__APPLE__) || defined(__FreeBSD__) || defined(__NetBSD__)
// The BSDs want the types before sysctl.h, kept apart so that sorting leaves them so.
#include <sys/types.h>

#include <sys/sysctl.h>
#endif

namespace {

// The text after "key:" of the first line of a "key: value" file that names it, trimmed.
[[maybe_unused]] std::string field_of(const char* path, const std::string& key, char separator) {
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        const auto at = line.find(separator);
        if (at == std::string::npos) continue;
        std::string name = line.substr(0, at);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
            name.pop_back();
        if (name != key) continue;
        std::string value = line.substr(at + 1);
        const auto start = value.find_first_not_of(" \t\"");
        const auto end = value.find_last_not_of(" \t\"");
        return start == std::string::npos ? "" : value.substr(start, end - start + 1);
    }
    return "";
}

std::string cpu_model() {
#if defined(__linux__)
    // x86 names the model; many ARM kernels give only the board or nothing.
    for (const char* key : {"model name", "Model", "Hardware", "cpu model"}) {
        std::string model = field_of("/proc/cpuinfo", key, ':');
        if (!model.empty()) return model;
    }
    return "";
// Untested: macOS and the BSDs.
#elif defined(__APPLE__) || defined(__FreeBSD__) || defined(__NetBSD__)
#if defined(__APPLE__)  // untested: macOS
    const char* name = "machdep.cpu.brand_string";
#else
    const char* name = "hw.model";
#endif
    char text[256] = {};
    std::size_t size = sizeof text - 1;
    if (sysctlbyname(name, text, &size, nullptr, 0) != 0) return "";
    return text;
#else
    return "";
#endif
}

int usable_cpus(int logical) {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
    return logical;
}

std::optional<std::vector<int>> usable_cpu_list() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return std::nullopt;
    std::vector<int> list;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set)) list.push_back(cpu);
    }
    return list;
#else
    return std::nullopt;
#endif
}

std::optional<std::uint64_t> memory_bytes() {
#if defined(__APPLE__)  // untested: macOS
    std::uint64_t bytes = 0;
    std::size_t size = sizeof bytes;
    if (sysctlbyname("hw.memsize", &bytes, &size, nullptr, 0) == 0) return bytes;
    return std::nullopt;
#elif defined(_SC_PHYS_PAGES)
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return std::nullopt;
    return std::uint64_t(pages) * std::uint64_t(page_size);
#else
    return std::nullopt;
#endif
}

// The first line of a small file, or nothing when it cannot be read.
[[maybe_unused]] std::optional<std::string> first_line_of(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    if (!std::getline(file, line) || line.empty()) return std::nullopt;
    return line;
}

// A frequency file of cpufreq: kHz, as MHz.
[[maybe_unused]] std::optional<double> mhz_of(const std::string& path) {
    const std::optional<std::string> line = first_line_of(path);
    if (!line) return std::nullopt;
    char* end = nullptr;
    const double khz = std::strtod(line->c_str(), &end);
    if (end == line->c_str() || !(khz > 0)) return std::nullopt;
    return khz / 1000;
}

void read_frequency([[maybe_unused]] SystemInfo& info) {
#if defined(__linux__)
    const int cpu =
        info.usable_cpu_list && !info.usable_cpu_list->empty() ? info.usable_cpu_list->front() : 0;
    const std::string folder = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/cpufreq/";
    info.cpu_min_mhz = mhz_of(folder + "cpuinfo_min_freq");
    info.cpu_max_mhz = mhz_of(folder + "cpuinfo_max_freq");
    info.cpu_governor = first_line_of(folder + "scaling_governor");
#endif
}

std::string host_name() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return "";
    return name;
}

std::string os_release() {
#if defined(__linux__)
    std::string name = field_of("/etc/os-release", "PRETTY_NAME", '=');
    if (name.empty()) name = field_of("/usr/lib/os-release", "PRETTY_NAME", '=');
    return name;
#else
    return "";
#endif
}

}  // namespace

SystemInfo machine_info() {
    SystemInfo info{};
    info.cpu_model = cpu_model();
    info.logical_cpus = int(std::thread::hardware_concurrency());
    info.usable_cpus = usable_cpus(info.logical_cpus);
    info.usable_cpu_list = usable_cpu_list();
    info.host_name = host_name();
    info.memory_bytes = memory_bytes();
    read_frequency(info);
    utsname names{};
    if (uname(&names) == 0) {
        info.os = names.sysname;
        info.kernel = names.release;
        info.machine = names.machine;
    }
    info.os_release = os_release();
    return info;
}

std::string utc_time_now() {
    const time_t now = time(nullptr);
    tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}
