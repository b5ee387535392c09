// A toml++ node as a source of configuration values (see config_reading.h). Errors
// use the JSON reader's wording and the TOML position, so both paths read alike.
// Members of a table are visited in document order, so the first fault reported is
// the first one in the file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/pass_error.h"
#include "json/fields.h"
#include "rilo/config/config_reading.h"
#include "rilo/config/toml_library.h"

namespace rilo::config_reading {

struct TomlMember {
  const toml::key* key;
  const toml::node* value;
};

std::vector<TomlMember> members_in_document_order(const toml::table& table);

json::Error toml_error(const toml::source_region& where, std::string message);

class TomlSource {
 public:
  explicit TomlSource(const toml::node& node) : node_(&node) {}

  template <class ReadField>
  ReadResult record(std::span<const json::Field> fields, ReadField&& read_field) {
    // The table comes from the current node, and the fields are matched by key in document order.
    // An unknown key fails at the key's own position.
    const toml::table* table = node_->as_table();
    if (!table) return std::unexpected(type_error("an object"));
    uint64_t seen = 0;
    for (const TomlMember& member : members_in_document_order(*table)) {
      const json::Field* field = json::find_field(fields, member.key->str());
      if (!field) {
        return std::unexpected(toml_error(member.key->source(),
                                          json::unknown_field_message(member.key->str(), fields)));
      }
      // Slot 3 sets bit value 8, so every slot must be below 64 to fit in the mask.
      seen |= uint64_t{1} << field->slot;
      // `read_field` runs with the source moved to the member's value, so it reads that value and
      // not the table.
      RETURN_IF_ERROR(visit(*member.value, [&] { return read_field(field->slot); }));
    }
    // This runs after every member has been read, so an unknown or badly typed member is reported
    // before a missing one. The missing field is reported at the table's position.
    if (const json::Field* missing = json::missing_field(fields, seen)) {
      return std::unexpected(
          toml_error(table->source(), "missing field `" + std::string(missing->key) + "`"));
    }
    return {};
  }

  template <class ReadElement>
  ReadResult list(ReadElement&& read_element) {
    const toml::array* array = node_->as_array();
    if (!array) return std::unexpected(type_error("an array"));
    // Elements are read in order, and the first failure ends the list.
    for (const toml::node& element : *array) {
      RETURN_IF_ERROR(visit(element, read_element));
    }
    return {};
  }

  template <class ReadMember>
  ReadResult map(ReadMember&& read_member) {
    const toml::table* table = node_->as_table();
    if (!table) return std::unexpected(type_error("an object"));
    // Any key is accepted; each one is copied into a `std::string` for `read_member`.
    for (const TomlMember& member : members_in_document_order(*table)) {
      auto read_value = [&] { return read_member(std::string(member.key->str())); };
      RETURN_IF_ERROR(visit(*member.value, read_value));
    }
    return {};
  }

  ReadResult value(std::string& out);
  ReadResult value(bool& out);
  ReadResult value(uint32_t& out);
  ReadResult value(json::Object& out);

 private:
  // Points the source at `node` while `read` runs, so that nested reads see the child. It then
  // puts the outer node back, so the caller carries on where it was.
  template <class Read>
  ReadResult visit(const toml::node& node, Read&& read) {
    const toml::node* outer = node_;
    node_ = &node;
    ReadResult result = read();
    node_ = outer;
    return result;
  }

  json::Error type_error(std::string_view expected) const;

  // The node being read. The source holds it by pointer, so it must outlive the source.
  const toml::node* node_;
};

}  // namespace rilo::config_reading
