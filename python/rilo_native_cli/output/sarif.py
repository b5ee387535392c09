"""SARIF 2.1.0: one run whose driver lists the rules of the run, one result per fault.

Locations are URIs relative to the project folder, which the run names as the base
`PROJECTROOT`; columns count Unicode code points, as the module's do, which the run
declares (SARIF's default unit is UTF-16 code units)."""
from rilo_native_cli import file_faults
from rilo_native_cli.output.run import Run

SCHEMA = "https://json.schemastore.org/sarif-2.1.0.json"
BASE = "PROJECTROOT"


def _version() -> str:
    from importlib import metadata  # slow to load, and needed for this format alone
    try:
        return metadata.version("rilo-native")
    except metadata.PackageNotFoundError:
        return "0"


def _rule(rule: dict) -> dict:
    return {
        "id": rule["code"],
        "name": rule["slug"],
        "shortDescription": {"text": rule["message"]},
        "help": {"text": rule["remediation"]},
        "defaultConfiguration": {"level": "error"},
        "properties": {"family": rule["family"], "project_wide": bool(rule["project_wide"]),
                       "custom": bool(rule["custom"])},
    }


def _result(fault: dict, rule_index: dict, uris: dict) -> dict:
    uri = uris.get(fault["path"])
    if uri is None:
        import urllib.parse
        uri = uris[fault["path"]] = urllib.parse.quote(fault["path"])
    result = {
        "ruleId": fault["code"],
        "level": "error",
        "message": {"text": fault["message"]},
        "locations": [{"physicalLocation": {
            "artifactLocation": {"uri": uri, "uriBaseId": BASE},
            "region": {"startLine": max(fault["line"], 1), "startColumn": max(fault["column"], 1)},
        }}],
        "properties": {"remediation": fault["remediation"]},
    }
    if fault["code"] in rule_index:
        result["ruleIndex"] = rule_index[fault["code"]]
    return result


def sarif_report(run: Run) -> list:
    import json
    import pathlib  # here: the other formats need none of it
    faults = run.answer.faults()
    rules = run.rules
    if any(fault["code"] == file_faults.CODE for fault in faults):
        rules = [*rules, file_faults.RULE]
    rule_index = {rule["code"]: index for index, rule in enumerate(rules)}
    uris = {}
    log = {
        "$schema": SCHEMA,
        "version": "2.1.0",
        "runs": [{
            "tool": {"driver": {"name": "rilo-native", "version": _version(),
                                "rules": [_rule(rule) for rule in rules]}},
            "invocations": [{
                "executionSuccessful": True,
                "toolExecutionNotifications": [
                    {"level": "warning", "message": {"text": warning}} for warning in run.warnings],
            }],
            "originalUriBaseIds": {
                BASE: {"uri": pathlib.Path(run.project_dir).resolve().as_uri() + "/"}},
            "columnKind": "unicodeCodePoints",
            "results": [_result(fault, rule_index, uris) for fault in faults],
        }],
    }
    return [json.dumps(log, indent=2, ensure_ascii=False), "\n"]
