/*
 * Parses model names into domain, layer and optional source, and looks up layers and their ranks
 * in the closed layer table. split_segments cuts the text on `__` into at most four views.
 * parse_name then checks the first, third and fourth segments as tokens and matches the second
 * exactly against a layer name.
 */
#include "rilo/rules/model/name_grammar.h"

#include <array>
#include <cstddef>
#include <utility>

#include "base/ascii.h"

namespace rilo {
namespace {

constexpr std::string_view kSeparator = "__";
// Domain, layer, entity and source.
constexpr size_t kMaxSegments = 4;

using base::is_ascii_digit;
using base::is_ascii_lower;

// Non-empty, a lower-case ASCII letter first, then letters, digits or underscores.
bool is_token(std::string_view text) {
  if (text.empty() || !is_ascii_lower(text.front())) return false;
  for (const char c : text.substr(1)) {
    if (!is_ascii_lower(c) && !is_ascii_digit(c) && c != '_') return false;
  }
  return true;
}

// The segments of the text, or nothing when there are more than `kMaxSegments`.
struct Segments {
  std::array<std::string_view, kMaxSegments> parts;
  size_t count = 0;
};

std::optional<Segments> split_segments(std::string_view text) {
  Segments segments;
  for (;;) {
    // The limit is tested before a segment is stored, so a fifth segment fails: "a__stg__b__c__d"
    // fills four parts, finds one more separator, loops, and stops here.
    if (segments.count == kMaxSegments) return std::nullopt;
    const size_t separator = text.find(kSeparator);
    // With npos, substr takes the rest of the text. An empty segment, as in "a____b", is kept and
    // later fails is_token.
    segments.parts[segments.count++] = text.substr(0, separator);
    if (separator == std::string_view::npos) return segments;
    text.remove_prefix(separator + kSeparator.size());
  }
}

}  // namespace

const LayerSpec* find_layer(std::string_view name) {
  for (const LayerSpec& layer : kLayers) {
    if (layer.name == name) return &layer;
  }
  return nullptr;
}

uint8_t layer_order(std::string_view layer) {
  const LayerSpec* found = find_layer(layer);
  // Text outside the table gets 3, the same rank as mart.
  return found != nullptr ? found->rank : 3;
}

std::optional<NameParts> parse_name(std::string_view name) {
  const std::optional<Segments> segments = split_segments(name);
  if (!segments || segments->count < 3) return std::nullopt;
  const auto& parts = segments->parts;
  const LayerSpec* layer = find_layer(parts[1]);
  // The second segment is not token-checked; it must equal a table name, such as "int_clean".
  if (!is_token(parts[0]) || layer == nullptr || !is_token(parts[2])) return std::nullopt;
  std::optional<std::string> source;
  if (segments->count == 4) {
    if (!is_token(parts[3])) return std::nullopt;
    source.emplace(parts[3]);
  }
  // view_marker is true for "stg_v", "int_v" and "mart_v".
  return NameParts{std::string(parts[0]), layer, std::move(source), layer->name.ends_with("_v")};
}

std::optional<std::string_view> second_segment(std::string_view name) {
  const size_t first = name.find(kSeparator);
  if (first == std::string_view::npos) return std::nullopt;
  const std::string_view rest = name.substr(first + kSeparator.size());
  // "sales__int_x__y" gives "int_x"; "a__b" gives "b", because without a further separator find
  // returns npos and the whole rest is kept.
  return rest.substr(0, rest.find(kSeparator));
}

}  // namespace rilo
