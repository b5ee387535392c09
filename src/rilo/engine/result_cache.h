// The per-model result cache: one canonical JSON file per model under the cache
// directory, holding the model's faults and the identity they were computed under.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "policy/cache/cache.h"
#include "policy/files/unique_fd.h"
#include "rilo/catalogue/selection.h"
#include "rilo/records/fault.h"
#include "rilo/records/fault_json.h"

namespace rilo {

// The cache directory of a project: project_dir joined with this.
inline constexpr std::string_view kCacheSubdirectory = "target/rilo-cache";

// The largest cache file that get reads; a larger one is a miss, left for the next put
// to replace. An entry holds the faults of one model, and a fault takes at most about
// 1.5 KiB in the file (the longest catalogue message and remediation, the model's
// path, its position), so 64 MiB is over 40,000 faults for a single model. A file this
// large is not an entry any evaluation wrote; and should a model ever produce more,
// its results are merely evaluated afresh each time, never wrong.
inline constexpr uint64_t kMaxCacheFileBytes = uint64_t{64} << 20;

// An evaluation reads and writes one small file per model, so the cache keeps its
// directory open once it exists and names the files relative to it: the kernel then
// walks one component per file instead of the whole path. Messages always name the
// whole path.
class Cache {
 public:
  explicit Cache(std::filesystem::path directory)
      : directory_(std::move(directory)), read_buffer_(kReadBufferBytes, '\0') {}

  // Appends the cached faults to `faults` and answers true (a hit), or appends nothing
  // and answers false (a miss). A missing, unparsable or foreign file and another
  // identity or schema are misses; any other read failure is an error ("could not read
  // rilo cache: {}"). Texts equal to `known` ones are shared (fault_json.h).
  std::expected<bool, std::string> get(std::string_view relative_path, std::string_view identity,
                                       std::vector<Fault>& faults,
                                       const KnownFaultTexts* known = nullptr) const;
  // The same, the faults alone: nullopt on a miss.
  std::expected<std::optional<std::vector<Fault>>, std::string> get(
      std::string_view relative_path, std::string_view identity) const;

  // Replaces the model's file as a whole: a temporary file next to it is renamed into
  // place, so readers and concurrent writers never see a mixture. Errors: "could not
  // write rilo cache: {}".
  std::expected<void, std::string> put(std::string_view relative_path, std::string_view identity,
                                       std::span<const Fault> faults) const;
  // The same, with the stamp that names the temporary file given instead of taken from
  // the calling thread and the clock.
  std::expected<void, std::string> put(std::string_view relative_path, std::string_view identity,
                                       std::span<const Fault> faults,
                                       const policy::TemporaryStamp& stamp) const;

  const std::filesystem::path& directory() const { return directory_; }

 private:
  // The stamp is taken from the calling thread and the clock when none is given, and
  // only when a temporary file is named.
  std::expected<void, std::string> put(std::string_view relative_path, std::string_view identity,
                                       std::span<const Fault> faults,
                                       const std::optional<policy::TemporaryStamp>& stamp) const;

  // Cache files of a few faults fit whole; larger ones grow the buffer.
  static constexpr size_t kReadBufferBytes = 16 * 1024;

  // The open cache directory, opened on first need; -1 while it cannot be opened (it
  // does not exist yet, or is no directory), in which case whole paths are used.
  int directory_descriptor() const;
  void forget_directory() const { directory_fd_.close(); }
  // Whether nothing at all stands at the directory's path.
  bool directory_missing() const;

  std::filesystem::path directory_;
  // Reused by every get, so a warm run does not allocate per file.
  mutable std::string read_buffer_;
  mutable policy::UniqueFd directory_fd_;
  // The envelope of the last put, reused likewise.
  mutable std::string write_buffer_;
  // Whether the directory was missing when the first get looked. It then holds no entry
  // but those this cache puts (others that appear meanwhile can only be misses), so a get
  // of any other name is a miss without asking the file system: a run with an empty
  // cache saves a lookup per model. The names put are kept by their hash; one that
  // collides only costs the lookup.
  mutable std::optional<bool> started_absent_;
  mutable std::unordered_set<size_t> put_names_;
};

// The texts of the selected rules, for Cache::get to share: a cached fault then refers to
// its rule's catalogue texts, as the fault the rule made did, and the reader matches
// their JSON form, made here once, instead of decoding them file after file.
class SelectedRuleTexts {
 public:
  explicit SelectedRuleTexts(const SelectedRuleMap& selected);
  SelectedRuleTexts(const SelectedRuleTexts&) = delete;
  SelectedRuleTexts& operator=(const SelectedRuleTexts&) = delete;

  const KnownFaultTexts& known() const { return known_; }

 private:
  struct Quoted {
    const RuleMetadata* rule;
    std::string message;
    std::string remediation;
  };
  std::map<std::string, Quoted, std::less<>> rules_;
  KnownFaultTexts known_;
};

}  // namespace rilo
