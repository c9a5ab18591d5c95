// Small programs on the real host (the real window, terminal and signals) with entry procedures
// of their own, for what the benchmark cannot show on demand: a phase that runs until it is
// stopped, key waits in a row, a known picture, an error once the window is open, faults.
// The first argument names the program; what it prints to standard output marks its progress.
#include <cfloat>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "display/display.h"
#include "display/display_readout.h"
#include "display/raster.h"
#include "platform/host.h"
#include "runtime/numeric.h"
#include "runtime/program.h"

namespace {

std::string argument;  // the second argument, if any

void say(std::string_view text) {
    host_write_output(text.data(), text.size());
}

void open_screen(std::string_view title) {
    set_screen_mode(11);
    clear_screen();
    print_text(title, EndOfLine::yes);
}

// Key waits one after another, as many as the second argument says (2 without one): each
// announces itself on standard output before it begins.
int wait_count = 2;

void waits() {
    open_screen("Waits");
    for (int wait = 1; wait <= wait_count; ++wait) {
        say("waiting " + std::to_string(wait) + "\n");
        wait_for_key();
    }
    end_program();
}

// Runs until the window is closed or a signal ends it.
void busy() {
    open_screen("Busy");
    say("running\n");
    for (;;)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Two seconds of work before the one wait: keys pressed during it must not end the wait.
void late_wait() {
    open_screen("Late wait");
    say("running\n");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    say("waiting 1\n");
    wait_for_key();
    end_program();
}

// Three seconds of drawing, a block that changes with every frame the window shows, then the one
// wait: what the window does while the screen changes.
void draws_then_waits() {
    open_screen("Draws");
    say("running\n");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (int colour = 0; std::chrono::steady_clock::now() < until; colour ^= 1) {
        for (int y = 100; y < 164; ++y) {
            for (int x = 100; x < 164; ++x)
                set_pixel(x, y, colour);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    say("waiting 1\n");
    wait_for_key();
    end_program();
}

// Text, single-pixel lines and a checkerboard; the raster goes to the file that the second
// argument names, before the wait.
void picture() {
    open_screen(
        "Zemblor picture: ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789");
    print_text("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", EndOfLine::yes);
    for (int y = 100; y < 200; ++y) {
        for (int x = 100; x < 300; ++x)
            set_pixel(x, y, (x + y) & 1);
    }
    for (int x = 0; x < screen_width; ++x)
        set_pixel(x, 479, 1);
    for (int y = 0; y < screen_height; ++y)
        set_pixel(639, y, 1);
    FILE* file = std::fopen(argument.c_str(), "wb");
    if (file != nullptr) {
        std::fwrite(display_raster(), 1, raster_bytes, file);
        std::fclose(file);
    }
    say("ready\n");
    wait_for_key();
    end_program();
}

// A second of work, then the end: the window closes.
void ends_soon() {
    open_screen("Ends soon");
    say("running\n");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    end_program();
}

void error_in_window() {
    open_screen("Error");
    raise_error(error_illegal_function_call);
}

// Many bells in a row: they must not hold the program up when the terminal does not take them.
void bells() {
    for (int i = 0; i < 100000; ++i)
        host_sound_bell();
    end_program();
}

// Faults: each names the code offset of the function that faults, then faults in it.
volatile int int_zero = 0;
volatile int int_one = 1;
volatile double zero = 0.0;
volatile double one = 1.0;
volatile double largest = DBL_MAX;
volatile double sink = 0.0;

// The floating-point ones pass what they made to a service, as the program's arithmetic does:
// where no trap reports the fault at its instruction, that service finds it. The empty
// statement after the call keeps the service's return in the function.
[[gnu::noinline]] void divide_ints() {
    sink = int_one / int_zero;
}
[[gnu::noinline]] void divide_by_zero() {
    compare_values(one / zero, sink);
    asm volatile("" ::: "memory");
}
[[gnu::noinline]] void invalid_operation() {
    compare_values(zero / zero, sink);
    asm volatile("" ::: "memory");
}
[[gnu::noinline]] void overflow() {
    compare_values(largest * largest, sink);
    asm volatile("" ::: "memory");
}

template <void (*fault)()>
void fault_in() {
    char line[64];
    std::snprintf(line, sizeof line, "function at %08X\n",
                  unsigned(host_code_offset(reinterpret_cast<const void*>(fault))));
    say(line);
    fault();
    say("no fault\n");
    end_program();
}

// Faults of another kind, on the window's screen: a write through a null pointer, and a
// recursion that overflows the stack.
volatile int* volatile nowhere = nullptr;

volatile bool deeper = true;  // always: the compiler cannot know

[[gnu::noinline]] int recurse(int depth) {
    volatile char frame[256];
    frame[0] = char(depth);
    return (deeper ? recurse(depth + 1) : 0) + frame[0];
}

void segfault() {
    open_screen("Segfault");
    say("running\n");
    *nowhere = 1;
    end_program();
}

void stack_overflow() {
    open_screen("Stack overflow");
    say("running\n");
    sink = recurse(0);
    end_program();
}

struct Probe {
    const char* name;
    ProgramEntry entry;
};

constexpr Probe probes[] = {
    {"waits", waits},
    {"busy", busy},
    {"late_wait", late_wait},
    {"draws_then_waits", draws_then_waits},
    {"picture", picture},
    {"ends_soon", ends_soon},
    {"error_in_window", error_in_window},
    {"bells", bells},
    {"divide_ints", fault_in<divide_ints>},
    {"divide_by_zero", fault_in<divide_by_zero>},
    {"invalid_operation", fault_in<invalid_operation>},
    {"overflow", fault_in<overflow>},
    {"segfault", segfault},
    {"stack_overflow", stack_overflow},
};

ProgramEntry chosen = nullptr;

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3) {
        argument = argv[2];
        wait_count = std::atoi(argv[2]);
    }
    for (const Probe& probe : probes) {
        if (argc >= 2 && std::strcmp(argv[1], probe.name) == 0) {
            chosen = probe.entry;
            host_run([] { program_start(chosen); });
        }
    }
    std::fprintf(stderr, "unknown probe\n");
    return 2;
}
