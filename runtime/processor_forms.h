// Which forms of the processor-specific code this build uses, decided here once for every file
// that has such a piece beside its portable twin.
//
// ZEMBLOR_X86_64_FORMS: 1 on x86-64, where the circle trace's decision, its chains in SSE2
// lanes, the glyph transposition and the raster's two special accesses have forms of their own;
// 0 on every other processor and in builds with ZEMBLOR_PORTABLE_FORMS, which build the plain
// C++ forms on x86-64 too so that they are tested there.
//
// With the x86-64 forms, the floor is one instruction where the processor has SSE4.1
// (processor_has_sse41), the trace has a wider form for processors with AVX2
// (processor_has_avx2), and the countdown's cells a form that stores bytes under a mask
// (processor_has_avx512_bytes: AVX-512 BW and VL). Each is found once at program start and
// taken on a branch, never through a pointer. The runtime decides them, as the lowest of the
// libraries that have such forms.
//
// ZEMBLOR_RASTER_X86_64_FORMS: the raster's own accesses take the x86-64 forms only where the
// sanitizers are off too, as ThreadSanitizer and AddressSanitizer see only atomic accesses.
#pragma once

#if defined(__x86_64__) && !defined(ZEMBLOR_PORTABLE_FORMS)
#define ZEMBLOR_X86_64_FORMS 1
#else
#define ZEMBLOR_X86_64_FORMS 0
#endif

// ZEMBLOR_SSE2_FORMS: 1 where the circle trace's eight chains, written with SSE2's operations
// alone, are built: with the x86-64 forms, and in WebAssembly built with its 128-bit lanes
// (-msimd128) and SSE2's operations (-msse2), which its compiler makes of those lanes
// (<emmintrin.h>). 0 with ZEMBLOR_PORTABLE_FORMS. (The glyph transposition of text cells in
// SSE2's lanes gains nothing there: the countdown costs the same beside the load.)
#if ZEMBLOR_X86_64_FORMS || \
    (defined(__wasm_simd128__) && defined(__SSE2__) && !defined(ZEMBLOR_PORTABLE_FORMS))
#define ZEMBLOR_SSE2_FORMS 1
#else
#define ZEMBLOR_SSE2_FORMS 0
#endif

#if ZEMBLOR_X86_64_FORMS && !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
#define ZEMBLOR_RASTER_X86_64_FORMS 1
#else
#define ZEMBLOR_RASTER_X86_64_FORMS 0
#endif

#if ZEMBLOR_X86_64_FORMS
extern const bool processor_has_sse41;
extern const bool processor_has_avx2;
extern const bool processor_has_avx512_bytes;
#endif

// The name of the forms this process uses, as a record of the run states it: "x86-64", with
// "+sse4.1", "+avx2" and "+avx512" after it where those forms are taken, "wasm32+simd128" in
// WebAssembly with its lanes, or "portable".
const char* processor_forms_name();
