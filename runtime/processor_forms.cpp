// The processor's features the x86-64 forms depend on, read once at program start, and the name
// of the forms a run uses.
#include "runtime/processor_forms.h"

#if ZEMBLOR_X86_64_FORMS
// The features are read by a constructor of the compiler's run-time library, which may not have
// run yet while this file's own initialisation runs: hence the explicit call first. The
// compiler's test of a set of registers includes the system's support for saving them. A form
// read before its flag is set (in another file's initialisation) is the portable one.
const bool processor_has_sse41 = (__builtin_cpu_init(), __builtin_cpu_supports("sse4.1"));
const bool processor_has_avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
const bool processor_has_avx512_bytes =
    (__builtin_cpu_init(),
     __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl"));
#endif

const char* processor_forms_name() {
#if ZEMBLOR_X86_64_FORMS
    // Indexed by the forms taken: SSE4.1 1, AVX2 2, AVX-512 4.
    static constexpr const char* names[8] = {
        "x86-64",        "x86-64+sse4.1",        "x86-64+avx2",        "x86-64+sse4.1+avx2",
        "x86-64+avx512", "x86-64+sse4.1+avx512", "x86-64+avx2+avx512", "x86-64+sse4.1+avx2+avx512",
    };
    // The byte stores are raster accesses, which the sanitizers' builds take in their portable
    // form.
    const bool bytes = ZEMBLOR_RASTER_X86_64_FORMS && processor_has_avx512_bytes;
    return names[int(processor_has_sse41) | int(processor_has_avx2) << 1 | int(bytes) << 2];
#elif ZEMBLOR_SSE2_FORMS && defined(__wasm__)
    return "wasm32+simd128";
#else
    return "portable";
#endif
}
