// The one translation unit that holds the toml++ implementation (see toml_library.h).
#define TOML_IMPLEMENTATION
#include "rilo/config/toml_library.h"
