// The reports of the arithmetic faults that the program finds itself (arithmetic_faults.h).
#include "runtime/arithmetic_faults.h"

#include <cstdint>
#include <cstring>

#include "runtime/program.h"

void report_float_exceptions(const void* place) {
#if ZEMBLOR_FAULTS_BY_VALUE
    // Called where a value showed a fault: an overflow's infinity or an invalid operation's NaN
    // (a division's infinity looks as an overflow's).
    raise_error_from(error_overflow, place);
#else
    const int raised = std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
    // Reported once: the end sequence runs with the flags clear.
    std::feclearexcept(FE_ALL_EXCEPT);
    raise_error_from((raised & FE_DIVBYZERO) != 0 ? error_division_by_zero : error_overflow, place);
#endif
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

#if defined(ZEMBLOR_CHECKED_FLOAT_DIVISION)
namespace {

// What the compiler's check hands over: the division's place in the source and the type of its
// operands (kind 1 a floating type, `info` its width in bits).
struct CheckedType {
    std::uint16_t kind;
    std::uint16_t info;
};
struct CheckedDivision {
    const char* file;
    std::uint32_t line;
    std::uint32_t column;
    const CheckedType* type;
};

// An operand of type `Value` as the check passes it: its bits in the word where they fit, else
// its address.
template <typename Value>
Value operand_of(std::uintptr_t handle) {
    Value value;
    if constexpr (sizeof handle >= sizeof value) {
        std::memcpy(&value, &handle, sizeof value);
    } else {
        std::memcpy(&value, reinterpret_cast<const void*>(handle), sizeof value);
    }
    return value;
}

double operand_value(const CheckedType& type, std::uintptr_t handle) {
    switch (type.info) {
        case 32:
            return operand_of<float>(handle);
        case 64:
            return operand_of<double>(handle);
        default:
            return double(*reinterpret_cast<const long double*>(handle));
    }
}

}  // namespace

// The compiler calls this just before a floating division whose divisor is zero
// (-fsanitize=float-divide-by-zero, recoverable, where no flag records the fault): the fault the
// processor finds there, at the division. A finite dividend other than zero makes a division by
// zero (error 11), zero an invalid operation (error 6); an infinity or a NaN divided by zero is
// no fault, and the division goes on.
extern "C" void __ubsan_handle_divrem_overflow(const CheckedDivision* division,
                                               std::uintptr_t dividend, std::uintptr_t) {
    const double x = operand_value(*division->type, dividend);
    if (!std::isfinite(x)) return;
    raise_error_from(x == 0 ? error_overflow : error_division_by_zero, __builtin_return_address(0));
}
#endif
