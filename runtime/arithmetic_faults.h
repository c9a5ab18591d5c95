// Arithmetic faults that the processor does not report. x86-64 faults on an integer division by
// zero and traps the floating-point faults the host enables, and the host's fault handler
// reports each at the faulting instruction. Other processors (arm64) have neither, so the
// program finds the faults itself: the compiler checks every integer divisor and calls the
// handler in arithmetic_faults.cpp, and the services that take a floating value (the rounding
// and the comparison, inline in numeric.h) and the end of the program look at the floating-point
// exception flags first. The build chooses (ZEMBLOR_FAULT_CHECKS, set in the top CMakeLists.txt
// from the processor, and by ZEMBLOR_PORTABLE_FORMS on x86-64 too).
#pragma once

#include <cfenv>

// Reports the fault that the floating-point exception flags hold, as a run-time error at
// `place`, a return address in the code of the function whose arithmetic made it. A division by
// zero is taken first: its infinity can make an invalid operation after it, while an invalid
// operation's NaN makes no other fault.
[[noreturn]] void report_float_exceptions(const void* place);

// The same at the place of its own call: called from an inline service, that place is in the
// code of the function that called the service.
[[noreturn, gnu::noinline, gnu::cold]] void report_float_exceptions_here();

#if defined(ZEMBLOR_FAULT_CHECKS)
inline constexpr bool program_checks_faults = true;

inline bool float_exceptions_raised() {
    return std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW) != 0;
}
#else
// The traps report every fault before a service could look.
inline constexpr bool program_checks_faults = false;

inline bool float_exceptions_raised() {
    return false;
}
#endif
