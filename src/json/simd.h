// Whether the reader and writer scan plain runs of text 16 bytes at a time with SSE2.
// Every x86-64 target has SSE2; elsewhere, and in builds with RILO_NO_SIMD (the CMake
// option RILO_SIMD=OFF, so that the portable loops are built and tested on x86-64 too),
// they test one byte at a time. The results are the same either way.
#pragma once

#if defined(__SSE2__) && !defined(RILO_NO_SIMD)
#define JSON_SSE2 1
#include <emmintrin.h>
#else
#define JSON_SSE2 0
#endif
