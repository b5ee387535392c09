"""A bad file never hides the rest: models that do not parse, template tags the command does
not compile, text that is not UTF-8 and files that cannot be read each become a fault of the
command's own, and the rest of the project is evaluated without them. And no input, however
hostile, ends in a traceback."""
import json
import os
import signal
import subprocess
import time

import pytest

from cli_run import (COMMAND, FLAT_SQL, GITHUB_ANNOTATION, json_faults, project_file, run,
                     unescape_property, write)

BAD_FILES = {
    # Two models that do not parse, one far into its text.
    "models/shop/a_broken.sql": "with a as (select 1 as x)\nselect x from a where (\n",
    "models/shop/z_broken.sql": "select 1 as x;\nselect 2 as y\n",
    "models/finance/var.sql": "select *\nfrom   {{ var('schema') }}.orders\n",
    "models/finance/latin1.sql": "select 'caf\xe9' as x\n".encode("latin-1"),
}
EXPECTED_BAD = [
    ("models/finance/latin1.sql", 1, 12,
     "the file is not UTF-8 text (invalid continuation byte: byte 0xe9)"),
    ("models/finance/var.sql", 2, 8, "could not compile the template: unsupported template tag "
     "(only ref, source and config are compiled): {{ var('schema') }}"),
    ("models/shop/a_broken.sql", 3, 1, "could not parse the model: "),
    ("models/shop/z_broken.sql", 1, 1, "could not parse the model: expected one statement"),
]


@pytest.fixture
def good_and_bad(tmp_path):
    """A project with faults of its own in good models and in a project-wide rule, plus the
    four bad files; and the same project without them."""
    good = {
        "vantrel_project.toml": project_file("ZEMTS001", "ZEMTR401", "ZEMTT002"),
        "models/shop/flat.sql": FLAT_SQL,
        "models/shop/m_middle.sql": FLAT_SQL,
        "models/finance/flat.sql": "{{ config(contract='enforced') }}\n" + FLAT_SQL,
        "tests/unit/badly_named.sql": "SELECT 1\n",
    }
    return write(tmp_path / "bad", {**good, **BAD_FILES}), write(tmp_path / "good", good)


def test_four_bad_files_are_four_faults_and_the_rest_is_evaluated(good_and_bad):
    bad, good = good_and_bad
    result = run("check", bad, "--format", "json")
    assert result.returncode == 1 and result.stderr == ""
    response = json.loads(result.stdout)
    own = [fault for fault in response["faults"] if fault["code"] == "RILO001"]
    assert [(f["path"], f["line"], f["column"]) for f in own] == [b[:3] for b in EXPECTED_BAD]
    for fault, (_, _, _, message) in zip(own, EXPECTED_BAD):
        assert fault["message"].startswith(message), fault
        assert fault["remediation"]
    others = [fault for fault in response["faults"] if fault["code"] != "RILO001"]
    assert others == json_faults(good)
    assert {f["code"] for f in others} == {"ZEMTS001", "ZEMTR401", "ZEMTT002"}
    assert response["evaluated_models"] == 3
    # The faults are in the module's order, the command's own at their places.
    assert response["faults"] == sorted(response["faults"], key=lambda f: (f["path"], f["line"], f["column"]))
    text = run("check", bad, "--no-cache")
    assert "Found 10 faults in 8 files (3 models evaluated, 4 files left out; 3 rules selected)." in text.stdout
    assert "  RILO001 4  file-left-out" in text.stdout
    # Warm, the same answer.
    assert json.loads(run("check", bad, "--format", "json").stdout)["faults"] == response["faults"]


def test_bad_files_in_every_format(good_and_bad):
    bad, _ = good_and_bad
    faults = json_faults(bad)
    sarif = run("check", bad, "--format", "sarif")
    assert sarif.returncode == 1
    (sarif_run,) = json.loads(sarif.stdout)["runs"]
    rules = sarif_run["tool"]["driver"]["rules"]
    assert rules[-1]["id"] == "RILO001" and rules[-1]["name"] == "file-left-out"
    for result, fault in zip(sarif_run["results"], faults, strict=True):
        assert {"ruleId", "message", "locations"} <= set(result)
        assert rules[result["ruleIndex"]]["id"] == result["ruleId"] == fault["code"]
        region = result["locations"][0]["physicalLocation"]["region"]
        assert (region["startLine"], region["startColumn"]) == (fault["line"], fault["column"])
    github = run("check", bad, "--format", "github", cwd=bad)
    lines = github.stdout.splitlines()
    assert len(lines) == len(faults) and github.returncode == 1
    for line, fault in zip(lines, faults):
        match = GITHUB_ANNOTATION.fullmatch(line)
        assert match and unescape_property(match[1]) == fault["path"], line
        assert (int(match[2]), int(match[3]), match[4]) == (fault["line"], fault["column"], fault["code"])


def test_bad_files_are_found_in_few_calls(tmp_path):
    """Every tenth model of many does not parse: all are found, and the project still
    evaluates the rest (the count of calls is not observable, the answer is)."""
    files = {"vantrel_project.toml": project_file("ZEMTS001")}
    for index in range(200):
        files[f"models/m{index:03}.sql"] = "select (" if index % 10 == 7 else FLAT_SQL
    faults = json_faults(write(tmp_path, files), "--no-cache")
    assert [f["path"] for f in faults if f["code"] == "RILO001"] == [
        f"models/m{index:03}.sql" for index in range(7, 200, 10)]
    assert len([f for f in faults if f["code"] == "ZEMTS001"]) == 180


@pytest.mark.parametrize("make, message", [
    (lambda path: path.symlink_to(path.parent / "absent.sql"),
     "the file cannot be read: No such file or directory"),
    (lambda path: os.mkfifo(path), "the file is not a regular file"),
    (lambda path: path.symlink_to("/dev/zero"), "the file is not a regular file"),
])
def test_unreadable_model_files(tmp_path, make, message):
    write(tmp_path, {"vantrel_project.toml": project_file("ZEMTS001"), "models/b.sql": FLAT_SQL})
    make(tmp_path / "models" / "a.sql")
    faults = json_faults(tmp_path)
    assert [(f["code"], f["path"], f["message"]) for f in faults] == [
        ("RILO001", "models/a.sql", message), ("ZEMTS001", "models/b.sql", f"{faults[1]['message']}")]


@pytest.mark.parametrize("text, line, column, message", [
    # Scans that a naive pattern makes quadratic: each ends in one pass.
    ("select 1 " + "{{ " * 350_000, 1, 10, "template tag {{ is never closed"),
    ("select 1 " + "{# " * 350_000, 1, 10, "template tag {# is never closed"),
    ("{{" + " " * 1_000_000 + "-}}\nselect 1", 1, 1, "unsupported template tag"),
    # Values deeper than a request can carry, expressions longer than Python reads.
    ("{{ config(x=" + "[" * 100 + "]" * 100 + ") }}\nselect 1", 1, 1, "nest at most 32 levels"),
    ("{{ config(x=" + "+".join(["1"] * 100_000) + ") }}\nselect 1", 1, 1, "{{ config(x=1+1+1"),
    ("{{ config(x=" + "-" * 100_000 + "1) }}\nselect 1", 1, 1, "too large or too deeply nested"),
])
def test_hostile_models_are_faults(tmp_path, text, line, column, message):
    write(tmp_path, {"vantrel_project.toml": project_file("ZEMTS001"), "models/a.sql": text,
                     "models/b.sql": FLAT_SQL})
    faults = json_faults(tmp_path)
    assert [(f["code"], f["path"], f["line"], f["column"]) for f in faults] == [
        ("RILO001", "models/a.sql", line, column), ("ZEMTS001", "models/b.sql", 1, 1)]
    assert message in faults[0]["message"] and len(faults[0]["message"]) < 300


@pytest.mark.parametrize("text", [
    "TEST(name \"" * 100_000,
    "TEST(" * 200_000,
    "SCENARIO(description 'x" * 100_000,
])
def test_hostile_test_headers_are_read_in_one_pass(tmp_path, text):
    folder = "tests/scenarios" if text.startswith("SCENARIO") else "tests/unit"
    write(tmp_path, {"vantrel_project.toml": project_file("ZEMTS001"), f"{folder}/t.sql": text,
                     "models/b.sql": FLAT_SQL})
    assert [f["code"] for f in json_faults(tmp_path)] == ["ZEMTS001"]


def test_a_name_that_is_not_utf8(tmp_path):
    write(tmp_path, {"vantrel_project.toml": project_file("ZEMTS001"), "models/b.sql": FLAT_SQL})
    (tmp_path / "models" / os.fsdecode(b"caf\xe9.sql")).write_text(FLAT_SQL)
    (tmp_path / "models" / os.fsdecode(b"d\xff")).mkdir()
    (tmp_path / "models" / os.fsdecode(b"d\xff") / "c.sql").write_text(FLAT_SQL)
    faults = json_faults(tmp_path)
    assert [(f["code"], f["path"], f["message"]) for f in faults] == [
        ("ZEMTS001", "models/b.sql", faults[0]["message"]),
        ("RILO001", "models/caf\ufffd.sql", "the file's name is not UTF-8 text"),
        ("RILO001", "models/d\ufffd", "the folder's name is not UTF-8 text, so its files are left out")]


def test_closed_standard_output(tmp_path):
    write(tmp_path, {"vantrel_project.toml": project_file("ZEMTS001"), "models/a.sql": FLAT_SQL})
    # A reader that goes away before the first write, and no standard output at all: the
    # status still says what the check found, and nothing is said about the pipe.
    piped = subprocess.run(["bash", "-c", f"'{COMMAND}' check '{tmp_path}' | (exec 0<&-); "
                            "echo ${PIPESTATUS[0]}"], capture_output=True, text=True)
    assert (piped.stdout, piped.stderr) == ("1\n", "")
    closed = subprocess.run([str(COMMAND), "check", str(tmp_path)], stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, preexec_fn=lambda: os.close(1))
    assert (closed.returncode, closed.stderr) == (1, "")


def test_sigterm_lets_the_module_finish_its_writes(tmp_path):
    files = {"vantrel_project.toml": project_file("ZEMTS")}
    for index in range(3000):
        files[f"models/d{index % 10}/m{index}.sql"] = FLAT_SQL.replace("1", str(index))
    write(tmp_path, files)
    cache = tmp_path / "target" / "rilo-cache"
    process = subprocess.Popen([str(COMMAND), "check", str(tmp_path)], stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True)
    # The cache folder appears with the module's first write.
    while not cache.is_dir():
        assert process.poll() is None, "the check ended before its module call was seen"
        time.sleep(0.0005)
    process.send_signal(signal.SIGTERM)
    assert process.wait(timeout=120) == 128 + signal.SIGTERM
    assert process.stderr.read() == ""
    # The call under way finished: every model's entry is there, whole, and no temporary file.
    entries = list(cache.iterdir())
    assert len(entries) == 3000 and all(path.suffix == ".json" for path in entries)
    assert all(json.loads(path.read_text())["schema"] == 1 for path in entries)
