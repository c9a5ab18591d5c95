// Clock stamps: the standard library's steady clock, which every system the host runs on has.
// Written on the program thread and read between runs or once it has ended.
#include "platform/real/app_host.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace {

struct Stamps {
    std::atomic<int> readings{0};
    std::atomic<std::int64_t> first_ns{0};
    std::atomic<std::int64_t> last_ns{0};
};

Stamps stamps;

double seconds_of(std::int64_t ns) {
    return double(ns) / 1e9;
}

}  // namespace

void clock_stamps_reset() {
    stamps.readings.store(0);
    stamps.first_ns.store(0);
    stamps.last_ns.store(0);
}

ClockStamps clock_stamps() {
    return {stamps.readings.load(), seconds_of(stamps.first_ns.load()),
            seconds_of(stamps.last_ns.load())};
}

void clock_stamp_reading() {
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    if (stamps.readings.fetch_add(1) == 0) stamps.first_ns.store(now);
    stamps.last_ns.store(now);
}
