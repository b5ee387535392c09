// toml++ as this library uses it: without exceptions (parse returns a parse_result).
// The shared toml++ build is made with exceptions, so its implementation is compiled
// into this library instead (toml_library.cpp). Include this header only from .cpp
// files of this library: toml++ stays private to it.
#pragma once

#undef TOML_SHARED_LIB
#define TOML_SHARED_LIB 0
#undef TOML_HEADER_ONLY
#define TOML_HEADER_ONLY 0
#include <toml++/toml.h>

static_assert(!TOML_EXCEPTIONS, "the configuration reader expects toml++ without exceptions");
