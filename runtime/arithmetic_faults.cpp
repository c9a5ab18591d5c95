// The reports of the arithmetic faults that the program finds itself (arithmetic_faults.h).
#include "runtime/arithmetic_faults.h"

#include "runtime/program.h"

void report_float_exceptions(const void* place) {
    const int raised = std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
    // Reported once: the end sequence runs with the flags clear.
    std::feclearexcept(FE_ALL_EXCEPT);
    raise_error_from((raised & FE_DIVBYZERO) != 0 ? error_division_by_zero : error_overflow, place);
}

void report_float_exceptions_here() {
    report_float_exceptions(__builtin_return_address(0));
}

#if defined(ZEMBLOR_CHECKED_DIVISION)
// The compiler calls this where an integer divisor is zero (-fsanitize=integer-divide-by-zero
// with -fno-sanitize-recover, and no sanitizer library linked): error 11 at the division, as a
// divide fault reports it. The operands are of no use to the report.
extern "C" [[noreturn]] void __ubsan_handle_divrem_overflow_abort(void*, void*, void*) {
    raise_error_from(error_division_by_zero, __builtin_return_address(0));
}
#endif
