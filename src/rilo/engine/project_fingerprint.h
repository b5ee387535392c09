// The project fingerprint: it ties cached results to the project's policy files (or to
// the fingerprint the front end computed instead) and to the request's project facts.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "rilo/records/request.h"

namespace rilo {

// Continues a digest seeded with `seed` over the declared-order JSON of
// [public_enums, public_constants, sql_tests, sql_scenarios]; the hex digest.
std::string fingerprint_request_facts(std::string_view seed, const EvaluateRequest& request);

// Hashes every policy file below `project_dir` (relative path, then contents, in
// component order) and seeds the request-facts fingerprint with the 32 raw digest bytes.
std::expected<std::string, std::string> fingerprint_project(const std::string& project_dir,
                                                            const EvaluateRequest& request);

// The request's `project_fingerprint` as seed when it carries one, else the files.
std::expected<std::string, std::string> project_fingerprint(const EvaluateRequest& request);

// Fails when project_fingerprint would, with the same text, without computing it: for a
// run whose fingerprint would go unused (no cache) but whose unreadable policy files must
// still stop it. The files are listed and opened, not read: a file that opens and then
// fails to read (the device failing under it) is the one failure this does not see.
std::expected<void, std::string> check_project_fingerprint(const EvaluateRequest& request);

}  // namespace rilo
