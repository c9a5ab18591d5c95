// The processor's features the x86-64 forms depend on, read once at program start, and the name
// of the forms a run uses.
#include "display/processor_forms.h"

#if ZEMBLOR_X86_64_FORMS
// The features are read by a constructor of the compiler's run-time library, which may not have
// run yet while this file's own initialisation runs: hence the explicit call first.
const bool processor_has_avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
#endif

const char* processor_forms_name() {
#if ZEMBLOR_X86_64_FORMS
    return processor_has_avx2 ? "x86-64+avx2" : "x86-64";
#else
    return "portable";
#endif
}
