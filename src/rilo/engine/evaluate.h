// `evaluate_json`: evaluates a whole project against the selected rules.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace rilo {

// The response JSON text, or the error text that ends the evaluation.
std::expected<std::string, std::string> evaluate_json(std::string_view request_text);

}  // namespace rilo
