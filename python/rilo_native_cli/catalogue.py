"""The rules as the module publishes them, and the rules a request selects."""
import json

import _rilo_native

from rilo_native_cli import file_faults
from rilo_native_cli.errors import CliError, module_call

# The fields of a custom rule that its catalogue entry copies.
CUSTOM_RULE_FIELDS = ("code", "family", "slug", "message", "remediation", "enabled_by_default",
                      "project_wide")


def catalogue() -> list:
    return json.loads(_rilo_native.catalogue_json())["rules"]


def find_rule(code: str) -> dict:
    """A rule of the module's catalogue, or the command's own."""
    for rule in (*catalogue(), file_faults.RULE):
        if rule["code"] == code:
            return rule
    raise CliError(f"unknown rule code: {code} (rilo-native rules lists them)")


def selected_codes(config: dict, custom_rules: list = ()) -> list:
    request = {"version": _rilo_native.API_VERSION, "config": config,
               "custom_rules": list(custom_rules)}
    return json.loads(module_call(_rilo_native.selected_codes_json, json.dumps(request)))


def rules_of_request(request: dict) -> list:
    """The catalogue entries of the rules the request selects, custom rules included, by code."""
    custom_rules = request.get("custom_rules") or []
    entries = {rule["code"]: rule for rule in catalogue()}
    # Records the module also reads in array form carry no names; their rules go unlisted.
    for rule in (rule for rule in custom_rules if isinstance(rule, dict)):
        entries[rule["code"]] = {key: rule.get(key) for key in CUSTOM_RULE_FIELDS} | {
            "guidance": None, "custom": True}
    return [entries[code] for code in selected_codes(request.get("config") or {}, custom_rules)
            if code in entries]
