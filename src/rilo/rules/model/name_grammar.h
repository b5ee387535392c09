// The model name grammar `<domain>__<layer>__<entity>[__<source>]`, the closed set of
// layers, their forward order and the folder each layer lives in.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rilo {

struct LayerSpec {
  std::string_view name;
  uint8_t rank;  // references may only reach to the same or a lower rank
  std::string_view folder;
};

inline constexpr std::array<LayerSpec, 7> kLayers = {{
    {"stg", 0, "staging"},
    {"stg_v", 0, "staging"},
    {"int_clean", 1, "intermediate/clean"},
    {"int_v", 2, "intermediate"},
    {"int_enriched", 2, "intermediate/enriched"},
    {"mart", 3, "mart"},
    {"mart_v", 3, "mart"},
}};

// The layer of that name, or nullptr for a text outside the closed set.
const LayerSpec* find_layer(std::string_view name);

// 0 to 3; any text that is not one of the staging or intermediate layers ranks with mart.
uint8_t layer_order(std::string_view layer);

// A valid model name. The entity is checked but not kept.
struct NameParts {
  std::string domain;
  const LayerSpec* layer = nullptr;  // never null in a parsed name
  std::optional<std::string> source;
  bool view_marker = false;  // the layer ends with `_v`

  friend bool operator==(const NameParts&, const NameParts&) = default;
};

// Nothing when the text does not follow the grammar. Segments are split on every `__`,
// left to right, so a third underscore starts the next segment and fails it.
std::optional<NameParts> parse_name(std::string_view name);

// The segment after the first `__`, if the name has one.
std::optional<std::string_view> second_segment(std::string_view name);

}  // namespace rilo
