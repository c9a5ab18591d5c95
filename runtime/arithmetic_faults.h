// Arithmetic faults that the processor does not report. x86-64 faults on an integer division by
// zero and traps the floating-point faults the host enables, and the host's fault handler
// reports each at the faulting instruction. Other processors (arm64) have neither, so the
// program finds the faults itself: the compiler checks every integer divisor and calls the
// handler in arithmetic_faults.cpp, and the services that take a floating value (the rounding
// and the comparison, inline in numeric.h) and the end of the program look at the floating-point
// exception flags first. The build chooses (ZEMBLOR_FAULT_CHECKS, set in the top CMakeLists.txt
// from the processor, and by ZEMBLOR_PORTABLE_FORMS on x86-64 too).
//
// WebAssembly has no exception flags at all (its C library defines none of FE_DIVBYZERO and the
// others). There a floating division by zero is found at the division, as the integer ones are:
// the compiler checks every divisor it cannot prove non-zero and calls the handler in
// arithmetic_faults.cpp, which reports the division as the processor's flags would (a finite
// dividend other than zero: error 11; zero: an invalid operation, error 6). The other faults
// are found by the values: in this environment every invalid operation and overflow is a fault,
// and the program reads no number from outside, so a NaN or an infinity reaching a rounding or a
// comparison was made by a fault that nothing recorded, reported there as error 6, the place
// the flags give. A fault whose value reaches no service goes unreported: nothing of it is left
// to look at.
#pragma once

#include <cfenv>
#include <cmath>

// Reports the fault that the floating-point exception flags hold, as a run-time error at
// `place`, a return address in the code of the function whose arithmetic made it. A division by
// zero is taken first: its infinity can make an invalid operation after it, while an invalid
// operation's NaN makes no other fault.
[[noreturn]] void report_float_exceptions(const void* place);

// The same at the place of its own call: called from an inline service, that place is in the
// code of the function that called the service.
[[noreturn, gnu::noinline, gnu::cold]] void report_float_exceptions_here();

#if defined(ZEMBLOR_FAULT_CHECKS) && !defined(FE_INVALID)
#define ZEMBLOR_FAULTS_BY_VALUE 1
#else
#define ZEMBLOR_FAULTS_BY_VALUE 0
#endif

#if defined(ZEMBLOR_FAULT_CHECKS)
inline constexpr bool program_checks_faults = true;
#else
// The traps report every fault before a service could look.
inline constexpr bool program_checks_faults = false;
#endif
// Whether the program finds the faults by the values alone.
inline constexpr bool faults_found_by_value = ZEMBLOR_FAULTS_BY_VALUE != 0;

inline bool float_exceptions_raised() {
#if defined(ZEMBLOR_FAULT_CHECKS) && !ZEMBLOR_FAULTS_BY_VALUE
    return std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW) != 0;
#else
    return false;
#endif
}

// Whether `x` shows a fault that made it, where no flag can say: a NaN or an infinity. Always
// false where flags or traps report the faults.
inline bool fault_in_value(double x) {
#if ZEMBLOR_FAULTS_BY_VALUE
    return !std::isfinite(x);
#else
    (void)x;
    return false;
#endif
}
