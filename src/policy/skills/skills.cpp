/*
 * Renders and checks owned skill documents, whose one marker line holds a JSON ownership record.
 * render_owned_skill appends a marker with an empty content fingerprint and fingerprints that
 * provisional document. It then swaps in a marker that holds the result. skill_freshness reverses
 * this: parse_marker finds exactly one marker line, the fingerprint is blanked, and the rebuilt
 * document is fingerprinted and compared. Both directions need marker() to write the same bytes
 * for the same record.
 */
#include "policy/skills/skills.h"

#include <array>
#include <vector>

#include "base/pass_error.h"
#include "json/fields.h"
#include "json/writer.h"
#include "policy/canonical/canonical.h"
#include "policy/text/blank_text.h"

namespace policy {
namespace {

bool has_non_whitespace(std::string_view text) { return !is_blank(text); }

// Lines split at line feeds, each without one trailing carriage return, that begin with
// the marker prefix.
std::vector<std::string_view> marker_lines(std::string_view document) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = document.find('\n', start);
    // When no line feed is left, `end` is npos and substr takes the rest of the document, so a
    // trailing line feed leaves an empty last line.
    std::string_view line = document.substr(start, end == std::string_view::npos ? end : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Every line starting with the prefix is collected, even one without the suffix or valid JSON,
    // so parse_marker can reject documents with extra prefix lines.
    if (line.size() >= kSkillMarkerPrefix.size() && line.starts_with(kSkillMarkerPrefix)) {
      lines.push_back(line);
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

// The ownership object with its keys in canonical (sorted) order.
std::string ownership_json(const SkillOwnership& ownership) {
  std::string out;
  // skill_freshness rebuilds the provisional marker through this writer and compares fingerprints,
  // so changing key order or number formatting makes documents already written read as Divergent.
  json::Writer writer(out);
  writer.begin_object()
      .key("content_fingerprint").string(ownership.content_fingerprint)
      .key("identity").string(ownership.identity)
      .key("input_fingerprint").string(ownership.input_fingerprint)
      .key("owner").string(ownership.owner)
      .key("schema").number(uint64_t{ownership.schema})
      .end_object();
  return out;
}

constexpr std::array<json::Field, 5> kOwnershipFields{{
    {"schema", 0, true},
    {"owner", 1, true},
    {"identity", 2, true},
    {"input_fingerprint", 3, true},
    {"content_fingerprint", 4, true},
}};

// Schema 1 has no owner, so slot 1 is not listed and a legacy record leaves owner empty.
constexpr std::array<json::Field, 4> kLegacyOwnershipFields{{
    {"schema", 0, true},
    {"identity", 2, true},
    {"input_fingerprint", 3, true},
    {"content_fingerprint", 4, true},
}};

std::expected<SkillOwnership, json::Error> read_ownership(std::string_view text,
                                                          std::span<const json::Field> fields) {
  return json::read_document(text, [&](json::Reader& reader) -> std::expected<SkillOwnership, json::Error> {
    SkillOwnership ownership;
    RETURN_IF_ERROR(json::read_record(reader, fields, [&](unsigned slot) {
      switch (slot) {
        case 0: return json::read_into(reader, ownership.schema);
        case 1: return json::read_into(reader, ownership.owner);
        case 2: return json::read_into(reader, ownership.identity);
        case 3: return json::read_into(reader, ownership.input_fingerprint);
        default: return json::read_into(reader, ownership.content_fingerprint);
      }
    }));
    return ownership;
  });
}

// The schema of a marker's JSON: an object whose `schema` is an unsigned 32-bit integer.
std::optional<uint32_t> marker_schema(std::string_view text) {
  // The body is read once as a generic value only to pick the schema; the strict per-schema read
  // follows in parse_marker.
  auto value = json::read_document(text, [](json::Reader& r) { return r.read_value(); });
  if (!value || !value->is_object()) return std::nullopt;
  const auto& object = value->as_object();
  const auto schema = object.find("schema");
  if (schema == object.end()) return std::nullopt;
  const auto* number = std::get_if<uint64_t>(&schema->second.storage());
  // Only a value held as an unsigned 64-bit integer that fits in 32 bits qualifies; for example
  // 4294967296 gives nullopt and the marker is rejected.
  if (number == nullptr || *number > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(*number);
}

// The fingerprint that covers a whole document as written.
std::string document_fingerprint(std::string_view document) { return fingerprint_bytes(document); }

}  // namespace

std::string_view to_string(SkillFreshness freshness) {
  switch (freshness) {
    case SkillFreshness::Fresh: return "Fresh";
    case SkillFreshness::Missing: return "Missing";
    case SkillFreshness::Unowned: return "Unowned";
    case SkillFreshness::Stale: return "Stale";
    case SkillFreshness::Divergent: return "Divergent";
    case SkillFreshness::Malformed: return "Malformed";
  }
  return "Malformed";
}

std::expected<std::string, LifecycleError> marker(const SkillOwnership& ownership) {
  std::string line(kSkillMarkerPrefix);
  line += ownership_json(ownership);
  line += kSkillMarkerSuffix;
  return line;
}

std::string append_marker(std::string_view document, std::string_view line) {
  std::string out;
  // Room for up to two added line feeds: "abc" becomes "abc\n", the line, "\n"; an empty document
  // becomes "\n", the line, "\n".
  out.reserve(document.size() + line.size() + 2);
  out.append(document);
  if (document.empty() || document.back() != '\n') out.push_back('\n');
  out.append(line);
  out.push_back('\n');
  return out;
}

std::optional<std::string> replace_last(std::string_view text, std::string_view old_piece,
                                        std::string_view new_piece) {
  // The last occurrence is taken; for example "a-b-c" with "-" replaced by "+" gives "a-b+c".
  const size_t at = text.rfind(old_piece);
  if (at == std::string_view::npos) return std::nullopt;
  std::string out;
  out.reserve(text.size() - old_piece.size() + new_piece.size());
  out.append(text.substr(0, at));
  out.append(new_piece);
  out.append(text.substr(at + old_piece.size()));
  return out;
}

std::optional<ParsedMarker> parse_marker(std::string_view document) {
  const auto lines = marker_lines(document);
  // Zero marker lines and two or more both fail, so freshness reports Malformed for a document
  // with a second prefix line.
  if (lines.size() != 1) return std::nullopt;
  const std::string_view line = lines.front();
  // The length check keeps prefix and suffix from overlapping, so the body length computed next
  // cannot go below zero.
  if (line.size() < kSkillMarkerPrefix.size() + kSkillMarkerSuffix.size() ||
      !line.ends_with(kSkillMarkerSuffix)) {
    return std::nullopt;
  }
  const std::string_view body = line.substr(
      kSkillMarkerPrefix.size(), line.size() - kSkillMarkerPrefix.size() - kSkillMarkerSuffix.size());
  const auto schema = marker_schema(body);
  if (!schema) return std::nullopt;
  // A schema 1 record still needs non-empty identity and fingerprints, but it yields no ownership,
  // which skill_freshness reports as Unowned.
  if (*schema == 1) {
    auto legacy = read_ownership(body, kLegacyOwnershipFields);
    if (!legacy || legacy->identity.empty() || legacy->input_fingerprint.empty() ||
        legacy->content_fingerprint.empty()) {
      return std::nullopt;
    }
    return ParsedMarker{std::nullopt, std::string(line)};
  }
  // Schema 2 requires all four texts to be non-blank; any other schema number rejects the marker.
  if (*schema == 2) {
    auto ownership = read_ownership(body, kOwnershipFields);
    if (!ownership || !has_non_whitespace(ownership->owner) ||
        !has_non_whitespace(ownership->identity) ||
        !has_non_whitespace(ownership->input_fingerprint) ||
        !has_non_whitespace(ownership->content_fingerprint)) {
      return std::nullopt;
    }
    return ParsedMarker{std::move(*ownership), std::string(line)};
  }
  return std::nullopt;
}

std::expected<std::string, LifecycleError> render_owned_skill(std::string_view owner,
                                                              std::string_view identity,
                                                              std::string_view input_fingerprint,
                                                              std::string_view document) {
  if (!has_non_whitespace(owner) || !has_non_whitespace(identity) ||
      !has_non_whitespace(input_fingerprint)) {
    return std::unexpected(LifecycleError::Message{
        "skill owner, identity, and input fingerprint must be non-empty"});
  }
  // A prefix line already in the content would give the result two marker lines, which
  // parse_marker rejects.
  if (!marker_lines(document).empty()) {
    return std::unexpected(LifecycleError::Message{
        "generated skill content already contains an ownership marker"});
  }
  SkillOwnership ownership{2, std::string(owner), std::string(identity),
                           std::string(input_fingerprint), ""};
  ASSIGN_OR_RETURN(auto provisional, marker(ownership));
  const std::string provisional_document = append_marker(document, provisional);
  // The fingerprint covers the content, any inserted line feed and the provisional marker, not the
  // final marker that will carry it.
  ownership.content_fingerprint = document_fingerprint(provisional_document);
  ASSIGN_OR_RETURN(auto final_marker, marker(ownership));
  // The provisional marker is the last text appended, so replacing the last occurrence replaces
  // that marker.
  auto rendered = replace_last(provisional_document, provisional, final_marker);
  if (!rendered) {
    return std::unexpected(
        LifecycleError::Serialization{"could not replace provisional skill ownership marker"});
  }
  return std::move(*rendered);
}

SkillFreshness skill_freshness(std::optional<std::string_view> document, std::string_view owner,
                               std::string_view identity, std::string_view input_fingerprint) {
  // Checks run in a fixed order: missing document, no single valid marker, legacy or other owner,
  // edited content, changed inputs.
  if (!document) return SkillFreshness::Missing;
  const auto parsed = parse_marker(*document);
  if (!parsed) return SkillFreshness::Malformed;
  if (!parsed->ownership) return SkillFreshness::Unowned;
  const SkillOwnership& found = *parsed->ownership;
  if (found.owner != owner) return SkillFreshness::Unowned;
  // Blanking the fingerprint and serializing again rebuilds the provisional marker that
  // render_owned_skill fingerprinted.
  SkillOwnership provisional = found;
  provisional.content_fingerprint.clear();
  auto provisional_line = marker(provisional);
  if (!provisional_line) return SkillFreshness::Malformed;
  auto provisional_document = replace_last(*document, parsed->line, *provisional_line);
  if (!provisional_document) return SkillFreshness::Malformed;
  // Content edits are reported before input changes, so an edited document with outdated inputs
  // reads Divergent, not Stale.
  if (document_fingerprint(*provisional_document) != found.content_fingerprint) {
    return SkillFreshness::Divergent;
  }
  if (found.identity != identity || found.input_fingerprint != input_fingerprint) {
    return SkillFreshness::Stale;
  }
  return SkillFreshness::Fresh;
}

}  // namespace policy
