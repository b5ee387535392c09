// Whether code that has an SSE2 path scans 16 bytes at a time with it. Every x86-64
// target has SSE2; elsewhere, and in builds with RILO_NO_SIMD (the CMake option
// RILO_SIMD=OFF, so that the portable loops are built and tested on x86-64 too), the
// portable loops run instead. The results are the same either way.
#pragma once

#if defined(__SSE2__) && !defined(RILO_NO_SIMD)
#define BASE_SSE2 1
#include <emmintrin.h>
#else
#define BASE_SSE2 0
#endif
