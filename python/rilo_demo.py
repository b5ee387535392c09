"""Lints a small vantrel project with the native core and prints its faults.

A stand-in for the real front end: it "compiles" each model by turning
{{ ref('x') }} into __ref('x') and {{ source('a', 'b') }} into __source('a_b'),
builds the evaluate request and prints what evaluate_json answers.

    python3 python/rilo_demo.py examples/jaffle
"""
import json
import pathlib
import re
import sys

import _rilo_native

REF = re.compile(r"\{\{\s*ref\(\s*'([^']+)'\s*\)\s*\}\}")
SOURCE = re.compile(r"\{\{\s*source\(\s*'([^']+)'\s*,\s*'([^']+)'\s*\)\s*\}\}")


def compile_model(project: pathlib.Path, path: pathlib.Path) -> dict:
    authored = path.read_text(encoding="utf-8")
    compiled = SOURCE.sub(lambda m: f"__source('{m[1]}_{m[2]}')", REF.sub(r"__ref('\1')", authored))
    references = [{"ref_kind": "ref", "ref_name": name} for name in REF.findall(authored)]
    references += [{"ref_kind": "source", "ref_name": f"{a}_{b}"} for a, b in SOURCE.findall(authored)]
    return {
        "name": path.stem,
        "relative_path": path.relative_to(project).as_posix(),
        "query_sql": compiled,
        "authored_sql": authored,
        "config": {"materialized": "table", "contract": "enforced"},
        "references": references,
        "declared_audit_count": 1,
        "targeting_test_count": 0,
    }


def main(argv: list[str]) -> int:
    project = pathlib.Path(argv[1] if len(argv) > 1 else "examples/jaffle").resolve()
    config = json.loads(_rilo_native.load_config_json(str(project)))
    selected = json.loads(_rilo_native.selected_codes_json(
        json.dumps({"version": 1, "config": config, "custom_rules": []})))
    models = [compile_model(project, p) for p in sorted(project.glob("models/**/*.sql"))]
    print(f"{project.name}: {len(models)} models, {len(selected)} rules selected")
    request = {"version": 1, "project_dir": str(project), "config": config, "models": models}
    try:
        response = json.loads(_rilo_native.evaluate_json(json.dumps(request)))
    except ValueError as error:
        print(f"evaluation failed: {error}")
        return 2
    for fault in response["faults"]:
        print(f"{fault['path']}:{fault['line']}:{fault['column']}: {fault['code']} {fault['message']}")
    print(f"{len(response['faults'])} faults; cache hits {response['cache_hits']}, "
          f"misses {response['cache_misses']}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
