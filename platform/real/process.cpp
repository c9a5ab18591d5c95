// Process: host_run and host_exit, and the real host's two threads. The program thread runs the
// program's entry and every host.h call it makes; the main thread owns the window (SDL wants its
// video on the main thread), polls the terminal for typed keys and carries out every end of the
// process. The program thread hands the window's opening and closing and the process's exit to the
// main thread through one mailbox and waits for the answer. A watchdog thread bounds what the main
// thread may take: an opening of the window that has not completed in time, or a close, is given
// up (the program goes on without the window, and ends the process itself), and an end whose
// window has not closed in time is completed by the watchdog (the deadlines, real_host.h); what
// the end then writes takes as long as it takes (Ctrl+C ends it). What the ends touch is never
// destroyed, so that nothing is torn down under a thread that still waits on it.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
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

// Never destroyed: a thread may wait on it while another ends the process.
Mailbox& mailbox = *new Mailbox;
thread_local bool is_program_thread = false;

// The longest the main thread waits before it looks at the mailbox and the terminal again.
constexpr int idle_wait_ms = 16;

using Clock = std::chrono::steady_clock;
// The deadlines (real_host.h): the window's open and close, and the end, whose only part that
// waits on the display server is the window's close.

struct Watchdog {
    std::mutex lock;
    std::condition_variable changed;
    // The main thread opens or closes the window: a request waits for it until the deadline.
    bool serving = false;
    MainThreadRequest served = MainThreadRequest::open_window;
    Clock::time_point serve_deadline{};
    bool ending = false;  // an end has begun
    Clock::time_point end_deadline{};
    std::uint8_t end_status = 0;
    // An opening or a close was given up: the main thread may never come back, and the program
    // thread ends the process itself.
    std::atomic<bool> main_thread_lost{false};
    // One thread carries out the end's last steps; from then on the close is over (done or
    // given up) and the deadline no longer runs, however long the writes take.
    bool end_claimed = false;
};

Watchdog& watchdog = *new Watchdog;

// From the moment it is asked: the main thread may be caught in the display server before it
// even looks at the mailbox.
void watch_request(MainThreadRequest request) {
    std::lock_guard held(watchdog.lock);
    watchdog.serving = true;
    watchdog.served = request;
    watchdog.serve_deadline =
        Clock::now() + (request == MainThreadRequest::open_window ? window_open_allowance
                                                                  : window_close_allowance);
    watchdog.changed.notify_all();
}

}  // namespace

bool ask_main_thread(MainThreadRequest request, const std::uint8_t* raster, std::uint8_t status) {
    // The window never opened, and the main thread may be caught in the attempt.
    if (watchdog.main_thread_lost.load()) return request != MainThreadRequest::open_window;
    std::unique_lock held(mailbox.lock);
    mailbox.pending = true;
    mailbox.request = request;
    mailbox.raster = raster;
    mailbox.status = status;
    mailbox.answered = false;
    // Under the mailbox's lock, so that an answer of the watchdog comes after the question.
    if (request != MainThreadRequest::exit) watch_request(request);
    mailbox.changed.notify_all();
    mailbox.changed.wait(held, [] { return mailbox.answered; });
    return mailbox.answer;
}

namespace {

// The window's close took longer than `allowance`, and the host goes on by `then`.
void say_allowance_passed(std::chrono::milliseconds allowance, const char* then) {
    const std::string line =
        "morvel7: the window did not close within " + in_seconds(allowance) + "; " + then + "\n";
    write_standard_error(line.data(), line.size());
}

void answer_request(bool answer) {
    std::lock_guard held(mailbox.lock);
    mailbox.answer = answer;
    mailbox.answered = true;
    mailbox.changed.notify_all();
}

// False when the watchdog gave the request up meanwhile: the program has its answer already.
bool request_done() {
    std::lock_guard held(watchdog.lock);
    watchdog.serving = false;
    return !watchdog.main_thread_lost.load();
}

bool open_window(const std::uint8_t* raster, bool& answered) {
    const bool opened = window_open(raster);
    answered = !request_done();
    // Too late: the program goes on without the window.
    if (answered && opened) window_close();
    return opened;
}

void close_window(bool& answered) {
    window_close();
    answered = !request_done();
}

// The program goes on without the window: its request is answered as the window not there.
void give_up_request(MainThreadRequest request) {
    if (request == MainThreadRequest::open_window) {
        report_silent_display();
    } else {
        say_allowance_passed(window_close_allowance, "going on without it");
    }
    answer_request(request != MainThreadRequest::open_window);
}

void begin_end(std::uint8_t status) {
    std::lock_guard held(watchdog.lock);
    if (watchdog.ending) return;
    watchdog.ending = true;
    watchdog.end_status = status;
    watchdog.end_deadline = Clock::now() + end_allowance;
    watchdog.changed.notify_all();
}

// The end's last steps, once the window is closed or given up: the terminal put back, Ctrl+C
// taken as the user's again (a save that cannot finish can then be interrupted), what the run
// leaves behind, the exit. Whoever comes second waits for the first to end the process.
[[noreturn]] void complete_claimed_end(std::uint8_t status) {
    terminal_restore();
    faults_give_back_ctrl_c();
    if (const RunEndHook at_end = run_settings().at_end) status = at_end(status);
    std::_Exit(status);
}

// The end's claim, taken by the first thread that asks and by no other; the caller holds the
// watchdog's lock.
bool take_end_claim() {
    if (watchdog.end_claimed) return false;
    watchdog.end_claimed = true;
    watchdog.changed.notify_all();
    return true;
}

bool claim_end() {
    std::lock_guard held(watchdog.lock);
    return take_end_claim();
}

[[noreturn]] void complete_end(std::uint8_t status) {
    if (!claim_end()) {
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }
    complete_claimed_end(status);
}

[[noreturn]] void watch() {
    signals_keep_off_this_thread();
    std::unique_lock held(watchdog.lock);
    for (;;) {
        const auto now = Clock::now();
        if (watchdog.ending && now >= watchdog.end_deadline && take_end_claim()) {
            const std::uint8_t status = watchdog.end_status;
            held.unlock();
            say_allowance_passed(end_allowance, "ending without it");
            complete_claimed_end(status);
        }
        if (watchdog.serving && now >= watchdog.serve_deadline) {
            watchdog.serving = false;
            watchdog.main_thread_lost.store(true);
            const MainThreadRequest request = watchdog.served;
            held.unlock();
            give_up_request(request);
            held.lock();
            continue;
        }
        if (watchdog.ending && !watchdog.end_claimed) {
            watchdog.changed.wait_until(held, watchdog.end_deadline);
        } else if (watchdog.serving) {
            watchdog.changed.wait_until(held, watchdog.serve_deadline);
        } else {
            watchdog.changed.wait(held);
        }
    }
}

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
    bool answered = false;
    switch (request) {
        case MainThreadRequest::open_window:
            answer = open_window(raster, answered);
            break;
        case MainThreadRequest::close_window:
            close_window(answered);
            break;
        case MainThreadRequest::exit:
            end_process(status);
    }
    if (!answered) answer_request(answer);
}

HostEntry program_entry = nullptr;

// The program thread's name, as tools that list a process's threads show it (the benchmark
// scripts find the drawing thread by it).
constexpr char program_thread_name[] = "drawing";

void run_program() {
    is_program_thread = true;
    signals_give_stack();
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
    signals_give_stack();
    // A library that ends the process with exit() finds the terminal put back.
    std::atexit(terminal_restore);
    std::thread(watch).detach();
    program_entry = entry;
    std::thread(run_program).detach();
    for (;;) {
        if (const int signal_number = signals_pending_end()) {
            window_close();
            signals_end_by(signal_number);
        }
        // Ctrl+C stops a series that is still running; the last run's key wait takes it as a
        // key, as the terminal's or the window's.
        if (take_series_stop()) {
            if (!final_wait_begun()) end_process(series_stopped_status());
            if (keyboard_watcher_installed()) keyboard_terminal_key();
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
    begin_end(status);
    window_close();
    complete_end(status);
}

bool window_open_given_up() {
    return watchdog.main_thread_lost.load();
}

void host_exit(std::uint8_t status) {
    if (!on_program_thread()) end_process(status);
    begin_end(status);
    // No window to close, and no main thread to close it.
    if (watchdog.main_thread_lost.load()) complete_end(status);
    ask_main_thread(MainThreadRequest::exit, nullptr, status);
    // The main thread ends the process; nothing of the program runs again.
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
