// The frame of the program: start, the key wait, the orderly end and run-time error reports.
//
// No service returns a failure: each calls raise_error at the moment it finds the fault, and the
// report, the key prompt (when both standard streams are the console), the return to the text
// screen and the exit with status 255 follow from there.
#pragma once

#include <cstdint>

#include "platform/host.h"

// The numbers of the run-time errors this program raises.
inline constexpr std::uint16_t error_illegal_function_call = 5;
inline constexpr std::uint16_t error_overflow = 6;
inline constexpr std::uint16_t error_division_by_zero = 11;

// The program module's entry procedure, called once the run-time state is prepared.
using ProgramEntry = void (*)();

// The process entry: prepares the run-time state and calls `entry`, which ends the program
// through end_program or raise_error.
[[noreturn]] void program_start(ProgramEntry entry);

// Returns after the next key goes down; keys pressed before the call do not count. When the
// host hands the run back instead (a run of several in one process that is not the last), it
// ends the run by throwing RunHandedBack, with the screen and the run's state as the run left
// them: nothing on the way from the program's entry catches every exception or is noexcept, so
// it reaches whoever called the entry, which sets the run's state back
// (benchmark/benchmark_run.h) before it runs again.
void wait_for_key();
struct RunHandedBack {};

// The orderly end with exit status 0.
[[noreturn]] void end_program();

// Reports run-time error `number` and ends with status 255. The place reported is the return
// address of this call.
[[noreturn]] void raise_error(std::uint16_t number);
// The same with the place given: a code offset from the executable's load base.
[[noreturn]] void raise_error_at(std::uint16_t number, std::uint32_t place);
// Reports error `number` at the failing call of a service: a service passes its own return
// address (__builtin_return_address(0), taken in its own body), so the place is the caller's
// code just after the call that failed, and each call site has a place of its own.
[[noreturn]] void raise_error_from(std::uint16_t number, const void* return_address);
// Raises `number` at the failing call of the service in whose own body it stands.
#define RAISE_AT_CALLER(number) raise_error_from((number), __builtin_return_address(0))

// The place of a service's errors, taken in its own body before it knows of one, for a service
// called on every circle that hands it on: CALLER_PLACE(service), `service` the function whose
// body it stands in. Where a return address is read in an instruction, it is that, as
// RAISE_AT_CALLER takes it. WebAssembly reads one only from the engine's stack trace, some
// microseconds each: there the place names the service, and its call is looked up on the stack
// when an error is raised (host_code_offset_of_call), the same place as the return address.
#if defined(__wasm__)
struct CallerPlace {
    const void* service;
};
#define CALLER_PLACE(service) (CallerPlace{reinterpret_cast<const void*>(&(service))})
#else
struct CallerPlace {
    const void* return_address;
};
#define CALLER_PLACE(service) (CallerPlace{__builtin_return_address(0)})
#endif
[[noreturn]] void raise_error_from(std::uint16_t number, CallerPlace place);

// The key watcher installed by program_start.
KeyDisposition key_watcher(ScanCode code);

// How the end returns the display to the text screen found at start. The display registers it
// with its first operation, so the end sequence restores the screen exactly when a display
// operation has run in this run.
using ScreenRestore = void (*)();
void register_screen_restore(ScreenRestore restore);

// Puts the program state back as it is at process start (for tests and the full-run harness).
void reset_program_state();

// Between repeated runs in one process, whose frame (start and end) is made once: puts back
// what the final wait of the run before set, whose key was never awaited. No key wait is
// pending, and closing the window abandons the next run again.
void reset_key_wait();
