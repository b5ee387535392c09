#include "policy/batch/batch_fingerprint.h"

#include <string_view>

#include "json/writer.h"
#include "policy/canonical/digest.h"

namespace policy {
namespace {

// Canonical text on its way into one SHA-256 state, handed on in chunks so memory stays
// bounded however many inputs the batch holds. The buffer is the thread's, kept from
// stream to stream: a cache identity is a batch per model, and a buffer of its own
// allocated, and grew to fit the model's texts, every time.
class DigestStream final : public json::TextConsumer {
 public:
  DigestStream() : text_(thread_buffer()) {
    text_.clear();
    text_.reserve(kChunk + kChunk / 4);
  }

  std::string& text() { return text_; }

  void raw(std::string_view json) {
    text_ += json;
    flush_if_full();
  }
  void string(std::string_view value) {
    json::append_string(text_, value);
    flush_if_full();
  }
  void number(uint64_t value) { json::append_number(text_, value); }

  void flush_if_full() {
    if (text_.size() >= kChunk) flush();
  }

  void take(std::string& text, std::string_view json) override {
    state_.update(text);
    text.clear();
    state_.update(json);
  }

  std::string finish() {
    flush();
    return to_hex(state_.finish());
  }

 private:
  static constexpr size_t kChunk = 16 * 1024;

  void flush() {
    state_.update(text_);
    text_.clear();
  }

  static std::string& thread_buffer() {
    thread_local std::string buffer;
    return buffer;
  }

  Sha256 state_;
  std::string& text_;
};

void write_strings(DigestStream& out, std::span<const std::string> texts) {
  out.raw("[");
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out.raw(",");
    out.string(texts[i]);
  }
  out.raw("]");
}

// Keys in byte-wise order: configuration, fact_schema, producer, rule_pack, runtime.
void write_identity(DigestStream& out, const RuntimeIdentity& identity) {
  out.raw("{\"configuration\":");
  out.string(identity.configuration);
  out.raw(",\"fact_schema\":");
  out.string(identity.fact_schema);
  out.raw(",\"producer\":");
  out.string(identity.producer);
  out.raw(",\"rule_pack\":");
  out.string(identity.rule_pack);
  out.raw(",\"runtime\":");
  out.string(identity.runtime);
  out.raw("}");
}

// Keys in byte-wise order: facts, fingerprint, path.
void write_input(DigestStream& out, const AnalysisInput& input) {
  out.raw("{\"facts\":");
  if (input.facts) {
    json::Writer writer(out.text(), &out);
    input.facts(writer);
  } else {
    out.raw("null");
  }
  out.flush_if_full();
  out.raw(",\"fingerprint\":");
  out.string(input.fingerprint);
  out.raw(",\"path\":");
  out.string(input.path);
  out.raw("}");
}

void write_inputs(DigestStream& out, std::span<const AnalysisInput> inputs) {
  out.raw("[");
  for (size_t i = 0; i < inputs.size(); ++i) {
    if (i > 0) out.raw(",");
    write_input(out, inputs[i]);
  }
  out.raw("]");
}

}  // namespace

// The top-level keys in byte-wise order: cache_identity_schema, identity, inputs,
// required_capabilities, schema_version, supported_capabilities.
std::string batch_fingerprint(const AnalysisBatchRequest& request,
                              std::span<const std::string> supported_capabilities) {
  DigestStream out;
  out.raw("{\"cache_identity_schema\":");
  out.number(kCacheIdentitySchema);
  out.raw(",\"identity\":");
  write_identity(out, request.identity);
  out.raw(",\"inputs\":");
  write_inputs(out, request.inputs);
  out.raw(",\"required_capabilities\":");
  write_strings(out, sorted_unique(request.required_capabilities));
  out.raw(",\"schema_version\":");
  out.number(request.schema_version);
  out.raw(",\"supported_capabilities\":");
  write_strings(out, sorted_unique(supported_capabilities));
  out.raw("}");
  return out.finish();
}

}  // namespace policy
