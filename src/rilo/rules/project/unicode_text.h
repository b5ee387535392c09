// Unicode-aware text helpers for test and scenario names, on ICU's character data:
// full lower-casing and the letter, digit and white-space classes. Texts are UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace rilo::project {

// Full lower-casing (one character may become several: "İ" gives "i̇"), then the
// letters and digits kept and every run of other characters between two kept ones
// written as one "_"; runs at either end dropped. "Order Items--Daily" gives
// "order_items_daily". Root-locale rules, so the answer never depends on the machine's
// locale.
std::string slug(std::string_view text);

// The text without leading and trailing Unicode white space.
std::string_view trim_white_space(std::string_view text);

}  // namespace rilo::project
