// Preloaded into the program by a test: the wall clock is set 1000 s forward at every reading of
// it after the first, as a time service stepping the clock would, while the monotonic clock runs
// on untouched. Each run's two clock readings are then 1000 s apart or more beyond the run's time.
#include <dlfcn.h>
#include <time.h>

#include <atomic>

extern "C" int clock_gettime(clockid_t clock, timespec* time) {
    using ClockGettime = int (*)(clockid_t, timespec*);
    static const auto real = reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, "clock_gettime"));
    static std::atomic<long> readings{0};
    const int status = real(clock, time);
    if (status == 0 && clock == CLOCK_REALTIME) time->tv_sec += 1000 * readings.fetch_add(1);
    return status;
}
