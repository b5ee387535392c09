"""Running the installed `rilo-native` command on project folders made for a test."""
import json
import os
import pathlib
import re
import subprocess
import sys

COMMAND = pathlib.Path(sys.executable).parent / "rilo-native"
EXAMPLE = pathlib.Path(__file__).resolve().parents[2] / "examples" / "shop"

CLEAN_SQL = "with final as (select 1 as x) select x from final\n"
FLAT_SQL = "select 1 as x\n"
S001_MESSAGE = "model SQL must keep transformation logic in top-level CTEs"
S001_REMEDIATION = "Move transformation logic into named top-level CTEs before the terminal SELECT."
GITHUB_ANNOTATION = re.compile(
    r"::error file=([^,:]+),line=(\d+),col=(\d+),title=([A-Z]+\d{3})::(.+)")


def run(*args, stdin=None, cwd=None, **options):
    env = {k: v for k, v in os.environ.items() if k != "NO_COLOR"}
    if isinstance(stdin, str):
        stdin = stdin.encode()
    result = subprocess.run([str(COMMAND), *map(str, args)], capture_output=True, input=stdin,
                            cwd=cwd, env=env, timeout=300, **options)
    result.stdout, result.stderr = result.stdout.decode(), result.stderr.decode()
    return result


def write(root: pathlib.Path, files: dict) -> pathlib.Path:
    for relative, text in files.items():
        path = root / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(text) if isinstance(text, bytes) else path.write_text(text)
    return root


def toml(*lines):
    return "\n".join(["[project]", 'name = "t"', "", *lines]) + "\n"


def project_file(*selected):
    """A project file selecting the given rules."""
    return toml("[rilo]", "select = [" + ", ".join(f'"{code}"' for code in selected) + "]")


def assert_error(result, message):
    assert result.returncode == 2, result.stdout + result.stderr
    assert result.stdout == ""
    assert message in result.stderr, result.stderr
    assert result.stderr.startswith("rilo-native: error: ")
    assert result.stderr.count("\n") == 1 and "Traceback" not in result.stderr


def json_faults(project, *args, cwd=None) -> list:
    result = run("check", project, "--format", "json", *args, cwd=cwd)
    assert result.returncode in (0, 1), result.stderr
    return json.loads(result.stdout)["faults"]


def unescape_property(text: str) -> str:
    return text.replace("%2C", ",").replace("%3A", ":").replace("%0D", "\r").replace(
        "%0A", "\n").replace("%25", "%")
