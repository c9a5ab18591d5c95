// The web host: host.h in a browser, the program's run in a Web Worker of the page. What a
// browser cannot do, and what this twin does instead:
//  - WebAssembly has no floating-point exception flags and no processor traps: the program finds
//    its arithmetic faults by the values (runtime/arithmetic_faults.h); the fault handlers here
//    are only kept, never called.
//  - A thread cannot block: the key waits yield to the worker's event loop (the build's
//    ASYNCIFY), so the page's keys and taps, posted to the worker, reach the key watcher there.
//  - Where the page is isolated from other origins (served with the two headers of
//    scripts/serve-page.py), the worker gives the module a shared memory (page/worker.js) and
//    tells the page where the raster lies in it as the graphics screen opens: the page draws it
//    at each of its own frames, reading it as the window's thread reads the native raster. A page
//    opened from a file, or served without isolation, cannot share memory with its worker, and a
//    worker's script runs nothing while the module runs: there the page sees the raster only when
//    the run hands it over, as the graphics screen opens, as each run reaches its key wait and as
//    it closes, and says so. Either way the page stays responsive, the run never waits for the
//    page, and no call of the run's leads to the page while it draws.
//  - A background tab is throttled: the page tells the worker when it was hidden during a run,
//    and the run's record carries that.
//  - There is no process and no terminal: the text screen is a part of the page, standard input
//    is the page's keys, and the end of the process is a message to the page, after which the
//    worker does nothing more.
// The JavaScript half of each service is the `web_host` object of page/worker.js, which the
// module reaches as Module.web_host; each file here calls it through EM_JS functions of its own.
//
// For the web executable's top (app/web_main.cpp), beyond host.h:
#pragma once

#include <cstdint>

// Repeated runs, as the real host does them: before each run the executable says whether it is
// the last; the final key wait of a run that is not returns WaitEnd::run_handed_back at once.
void host_begin_run(bool last);

struct ClockStamps {
    int readings;          // the clock readings since the last reset
    double first_seconds;  // on the worker's monotonic clock at the first and the last of them
    double last_seconds;
};

// The monotonic stamps of the run's clock readings, as the real host keeps them.
void clock_stamps_reset();
ClockStamps clock_stamps();

// Hands the page a message of `kind` with a JSON document, at once: the page gets it even while
// the run goes on.
void host_post_to_page(const char* kind, const char* json);

// Called in the last run's final key wait before it waits, once the screen is final: for the
// executable to record the run and hand the page its figures while the page waits for a key.
void host_on_final_wait(void (*hook)());
