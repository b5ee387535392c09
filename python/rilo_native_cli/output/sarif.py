"""SARIF 2.1.0: one run whose driver lists the rules of the run, one result per fault."""
import json
import pathlib
from importlib import metadata

from rilo_native_cli.output.run import Run

SCHEMA = "https://json.schemastore.org/sarif-2.1.0.json"


def _version() -> str:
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


def _result(fault: dict, rule_index: dict) -> dict:
    result = {
        "ruleId": fault["code"],
        "level": "error",
        "message": {"text": fault["message"]},
        "locations": [{"physicalLocation": {
            "artifactLocation": {"uri": fault["path"], "uriBaseId": "PROJECTROOT"},
            "region": {"startLine": max(fault["line"], 1), "startColumn": max(fault["column"], 1)},
        }}],
        "properties": {"remediation": fault["remediation"]},
    }
    if fault["code"] in rule_index:
        result["ruleIndex"] = rule_index[fault["code"]]
    return result


def sarif_report(run: Run) -> str:
    rule_index = {rule["code"]: index for index, rule in enumerate(run.rules)}
    log = {
        "$schema": SCHEMA,
        "version": "2.1.0",
        "runs": [{
            "tool": {"driver": {"name": "rilo-native", "version": _version(),
                                "rules": [_rule(rule) for rule in run.rules]}},
            "originalUriBaseIds": {
                "PROJECTROOT": {"uri": pathlib.Path(run.project_dir).resolve().as_uri() + "/"}},
            "results": [_result(fault, rule_index) for fault in run.response["faults"]],
        }],
    }
    return json.dumps(log, indent=2, ensure_ascii=False) + "\n"
