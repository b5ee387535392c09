// Unicode-aware slugs of test and scenario names, on ICU's character data: full
// lower-casing and the letter and digit classes. Texts are UTF-8. (Trimming Unicode white
// space is policy::trim_white_space.)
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

}  // namespace rilo::project
