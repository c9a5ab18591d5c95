// Process: host_run and host_exit, and the real host's two threads. The program thread runs the
// program's entry and every host.h call it makes; the main thread owns the window (SDL wants its
// video on the main thread), polls the terminal for typed keys and carries out every end of the
// process. The program thread hands the window's opening and closing and the process's exit to the
// main thread through one mailbox and waits for the answer.
#include <pthread.h>
#include <unistd.h>
#if defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__DragonFly__)
#include <pthread_np.h>
#endif

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/real/real_host.h"

namespace {

struct Mailbox {
    std::mutex lock;
    std::condition_variable changed;
    bool pending = false;  // a request waits for the main thread
    MainThreadRequest request = MainThreadRequest::exit;
    const std::uint8_t* raster = nullptr;  // for open_window
    std::uint8_t status = 0;               // for exit
    bool answered = false;
    bool answer = false;
};

Mailbox mailbox;
thread_local bool is_program_thread = false;

// The longest the main thread waits before it looks at the mailbox and the terminal again.
constexpr int idle_wait_ms = 16;

}  // namespace

bool ask_main_thread(MainThreadRequest request, const std::uint8_t* raster, std::uint8_t status) {
    std::unique_lock held(mailbox.lock);
    mailbox.pending = true;
    mailbox.request = request;
    mailbox.raster = raster;
    mailbox.status = status;
    mailbox.answered = false;
    mailbox.changed.notify_all();
    mailbox.changed.wait(held, [] { return mailbox.answered; });
    return mailbox.answer;
}

namespace {

void serve_request(int wait_ms) {
    std::unique_lock held(mailbox.lock);
    if (wait_ms > 0) {
        mailbox.changed.wait_for(held, std::chrono::milliseconds(wait_ms),
                                 [] { return mailbox.pending; });
    }
    if (!mailbox.pending) return;
    mailbox.pending = false;
    const MainThreadRequest request = mailbox.request;
    const std::uint8_t* raster = mailbox.raster;
    const std::uint8_t status = mailbox.status;
    held.unlock();

    bool answer = true;
    switch (request) {
        case MainThreadRequest::open_window:
            answer = window_open(raster);
            break;
        case MainThreadRequest::close_window:
            window_close();
            break;
        case MainThreadRequest::exit:
            end_process(status);
    }
    held.lock();
    mailbox.answer = answer;
    mailbox.answered = true;
    mailbox.changed.notify_all();
}

HostEntry program_entry = nullptr;

// The program thread's name, as tools that list a process's threads show it (the benchmark
// scripts find the drawing thread by it).
constexpr char program_thread_name[] = "drawing";

// Each system names a thread in its own words; macOS names only the calling one.
void name_this_thread(const char* name) {
#if defined(__APPLE__)
    pthread_setname_np(name);
#elif defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__DragonFly__)
    pthread_set_name_np(pthread_self(), name);
#elif defined(__NetBSD__)
    pthread_setname_np(pthread_self(), "%s", const_cast<char*>(name));
#else
    pthread_setname_np(pthread_self(), name);
#endif
}

void run_program() {
    is_program_thread = true;
    name_this_thread(program_thread_name);
    program_entry();
    host_exit(0);  // an entry that returns ends as the program's orderly end does
}

}  // namespace

bool on_program_thread() {
    return is_program_thread;
}

void host_run(HostEntry entry) {
    terminal_hold_closed_streams();
    window_prepare();
    signals_prepare();
    // Xlib ends the process with exit() when it loses its display: put the terminal back then.
    std::atexit(terminal_restore);
    program_entry = entry;
    std::thread(run_program).detach();
    for (;;) {
        if (const int signal_number = signals_pending_end()) {
            window_close();
            signals_end_by(signal_number);
        }
        if (window_is_open()) {
            serve_request(0);
            window_serve(idle_wait_ms);
        } else {
            serve_request(idle_wait_ms);
        }
        terminal_poll_keys();
    }
}

void end_process(std::uint8_t status) {
    window_close();
    terminal_restore();
    if (const RunEndHook at_end = run_settings().at_end) status = at_end(status);
    _exit(status);
}

void host_exit(std::uint8_t status) {
    if (!on_program_thread()) end_process(status);
    ask_main_thread(MainThreadRequest::exit, nullptr, status);
    // The main thread ends the process; nothing of the program runs again.
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
