"""The ten thresholds of the `[rilo]` table, with the value each takes when the table does
not name it.

The module fills in every other default when it loads a configuration, but leaves a
threshold the table does not name out of `thresholds` and applies its default where a rule
reads it; its boundary is its six functions and its protocol version, so the defaults that
`config` shows are stated here, once. A test holds this table to the module: every name is
one the configuration accepts, and every default that a rule's message reveals is the one
the rule applies.
"""
THRESHOLD_DEFAULTS = {
    "max_subdomain_depth": 1,
    "min_shared_owner_prefix_directories": 2,
    "max_role_container_depth": 1,
    "min_shared_container_prefix_files": 2,
    "max_macro_container_files": 10,
    "max_enum_container_files": 10,
    "max_constant_container_files": 10,
    "min_custom_rule_test_cases": 1,
    "min_audits_per_model": 1,
    "min_tests_per_model": 1,
}
