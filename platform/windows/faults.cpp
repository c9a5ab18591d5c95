// Faults and signals on Windows: host_ignore_ctrl_c, host_install_fault_handlers and
// host_restore_fault_handlers. The arithmetic faults arrive as exceptions, taken by a vectored
// handler before any frame's own handlers; the floating-point ones are unmasked on the program
// thread only. (The console events are in signals.cpp; host_code_offset is in code_offset.cpp.)
#include <float.h>
#include <windows.h>

#include "platform/windows/windows_host.h"

namespace {

constexpr unsigned trapped_exceptions = _EM_ZERODIVIDE | _EM_INVALID | _EM_OVERFLOW;

// An exception of the SSE unit reports the floating-point faults it raised together, in the
// status flags of MXCSR.
constexpr DWORD float_multiple_traps = 0xC00002B5;
constexpr DWORD float_multiple_faults = 0xC00002B4;
constexpr DWORD mxcsr_invalid = 0x01;
constexpr DWORD mxcsr_divide = 0x04;
constexpr DWORD mxcsr_overflow = 0x08;

struct FaultState {
    FaultHandler fault_handler = nullptr;  // the program thread's
    void* installed = nullptr;             // the vectored handler
    unsigned saved_control = 0;            // the program thread's control word before
};

FaultState faults;

bool is_arithmetic(DWORD code) {
    switch (code) {
        case EXCEPTION_INT_DIVIDE_BY_ZERO:
        case EXCEPTION_INT_OVERFLOW:
        case EXCEPTION_FLT_DIVIDE_BY_ZERO:
        case EXCEPTION_FLT_INVALID_OPERATION:
        case EXCEPTION_FLT_OVERFLOW:
        case EXCEPTION_FLT_UNDERFLOW:
        case EXCEPTION_FLT_INEXACT_RESULT:
        case EXCEPTION_FLT_DENORMAL_OPERAND:
        case EXCEPTION_FLT_STACK_CHECK:
        case float_multiple_traps:
        case float_multiple_faults:
            return true;
        default:
            return false;
    }
}

FaultKind kind_of(DWORD code, DWORD mxcsr) {
    switch (code) {
        case EXCEPTION_INT_DIVIDE_BY_ZERO:
            return FaultKind::integer_divide;
        case EXCEPTION_FLT_DIVIDE_BY_ZERO:
            return FaultKind::float_divide;
        case EXCEPTION_FLT_INVALID_OPERATION:
            return FaultKind::invalid_operation;
        case EXCEPTION_INT_OVERFLOW:
        case EXCEPTION_FLT_OVERFLOW:
            return FaultKind::overflow;
        case float_multiple_traps:
        case float_multiple_faults:
            if (mxcsr & mxcsr_divide) return FaultKind::float_divide;
            if (mxcsr & mxcsr_invalid) return FaultKind::invalid_operation;
            if (mxcsr & mxcsr_overflow) return FaultKind::overflow;
            return FaultKind::other_arithmetic;
        default:
            return FaultKind::other_arithmetic;
    }
}

LONG WINAPI on_exception(EXCEPTION_POINTERS* exception) {
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    if (!is_arithmetic(code)) return EXCEPTION_CONTINUE_SEARCH;
    if (!on_program_thread() || faults.fault_handler == nullptr) {
        // Not the program's fault: the system's handling, once the console is back.
        terminal_restore();
        return EXCEPTION_CONTINUE_SEARCH;
    }
    const FaultKind kind = kind_of(code, exception->ContextRecord->MxCsr);
    _clearfp();
    // The fault handler reports the error and ends the program; it does not come back.
    faults.fault_handler(kind, host_code_offset(exception->ExceptionRecord->ExceptionAddress));
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void host_ignore_ctrl_c() {
    signals_ignore_console_breaks();
}

void faults_give_back_ctrl_c() {
    signals_give_back_console_breaks();
}

void host_install_fault_handlers(FaultHandler handler) {
    // Runs on the program thread: the floating-point traps are unmasked there and nowhere else.
    faults.fault_handler = handler;
    if (faults.installed == nullptr)
        faults.installed = AddVectoredExceptionHandler(1, on_exception);
    _clearfp();
    _controlfp_s(&faults.saved_control, 0, 0);
    unsigned ignored = 0;
    _controlfp_s(&ignored, faults.saved_control & ~trapped_exceptions, _MCW_EM);
}

void host_restore_fault_handlers() {
    unsigned ignored = 0;
    _controlfp_s(&ignored, _MCW_EM, _MCW_EM);
    _clearfp();
    if (faults.installed != nullptr) RemoveVectoredExceptionHandler(faults.installed);
    faults.installed = nullptr;
    faults.fault_handler = nullptr;
}
