"""How `rilo-native check` finds its project and the files in it: from a subfolder, with
PATHs that narrow the report, past hidden, excluded and ignored files, through links."""
import json
import os

import pytest

from cli_run import (CLEAN_SQL, FLAT_SQL, assert_error, json_faults, project_file, run, toml,
                     write)


@pytest.fixture
def shop(tmp_path):
    """A project whose faults lie in two domains, one of them from a project-wide rule that
    needs every model to judge (the domain layout)."""
    return write(tmp_path / "repo" / "shop", {
        "vantrel_project.toml": project_file("ZEMTS001", "ZEMTR500"),
        "models/sales/staging/flat.sql": FLAT_SQL,
        "models/sales/staging/clean.sql": CLEAN_SQL,
        "models/finance/staging/flat.sql": FLAT_SQL,
        "models/stray.sql": CLEAN_SQL,
    })


def test_a_subfolder_finds_its_project_and_reports_on_itself(shop):
    whole = json_faults(shop, "--no-cache")
    assert {fault["path"] for fault in whole} >= {"models/sales/staging/flat.sql",
                                                  "models/finance/staging/flat.sql"}
    from_sales = run("check", "--format", "json", "--no-cache", cwd=shop / "models" / "sales")
    response = json.loads(from_sales.stdout)
    # The whole project is evaluated; only what lies under the folder is reported, and it is
    # what the whole evaluation found there.
    assert response["evaluated_models"] == 4
    assert response["faults"] == [fault for fault in whole if fault["path"].startswith("models/sales/")]
    text = run("check", "--no-cache", cwd=shop / "models" / "sales")
    assert text.stdout.startswith("staging/flat.sql:1:1: ZEMTS001")
    assert "Found 1 fault in 1 file (4 models evaluated; 2 rules selected)." in text.stdout


@pytest.mark.parametrize("paths, reported", [
    (["models/sales/staging/flat.sql"], {"models/sales/staging/flat.sql"}),
    (["models/sales", "models/finance/staging/flat.sql"],
     {"models/sales/staging/flat.sql", "models/finance/staging/flat.sql"}),
    (["."], {"models/sales/staging/flat.sql", "models/finance/staging/flat.sql", "models/stray.sql"}),
    # A file next to a model with a longer name is not under it.
    (["models/sales/staging/flat.sq"], None),
])
def test_paths_narrow_the_report(shop, paths, reported):
    if reported is None:
        assert_error(run("check", *paths, cwd=shop), "no such file or folder: models/sales/staging/flat.sq")
        return
    faults = json_faults(*paths, "--no-cache", cwd=shop)
    assert {fault["path"] for fault in faults} == reported


def test_a_path_with_nothing_to_check_warns(shop):
    (shop / "macros").mkdir()
    result = run("check", "macros", "--format", "json", cwd=shop)
    assert result.returncode == 0
    assert json.loads(result.stdout)["faults"] == []
    assert result.stderr == "rilo-native: warning: no model or SQL test of the project lies at macros\n"


def test_paths_in_two_projects(shop, tmp_path):
    other = write(tmp_path / "other", {"vantrel_project.toml": project_file("ZEMTS001")})
    assert_error(run("check", shop / "models", other), "the paths lie in 2 projects")


@pytest.mark.parametrize("format_", ["text", "json", "github", "sarif"])
def test_no_project_is_an_error(tmp_path, format_):
    write(tmp_path, {"models/a.sql": FLAT_SQL})
    assert_error(run("check", "--format", format_, cwd=tmp_path),
                 f"no vantrel_project.toml in {tmp_path} or any folder above it")
    assert_error(run("check", tmp_path / "models" / "a.sql", "--format", format_),
                 f"no vantrel_project.toml in {tmp_path}/models/a.sql or any folder above it")


@pytest.mark.parametrize("files, warning", [
    ({"vantrel_project.toml": project_file("ZEMTS001")}, "no model found in {root}/models"),
    ({"vantrel_project.toml": project_file("ZEMTS001"), "models/notes.txt": "x"},
     "no model found in {root}/models"),
    ({"vantrel_project.toml": toml(), "models/a.sql": FLAT_SQL},
     "no rule is selected: set select in the [rilo] table of vantrel_project.toml, or pass --select ZEMT"),
])
@pytest.mark.parametrize("format_", ["text", "json", "github", "sarif"])
def test_nothing_to_do_warns_on_standard_error_in_every_format(tmp_path, files, warning, format_):
    write(tmp_path, files)
    result = run("check", "--format", format_, cwd=tmp_path)
    assert result.returncode == 0
    assert result.stderr == f"rilo-native: warning: {warning.format(root=tmp_path)}\n"
    if format_ == "json":
        assert json.loads(result.stdout)["faults"] == []
    elif format_ == "sarif":
        (sarif_run,) = json.loads(result.stdout)["runs"]
        assert sarif_run["results"] == []
        notes = sarif_run["invocations"][0]["toolExecutionNotifications"]
        assert [note["message"]["text"] for note in notes] == [warning.format(root=tmp_path)]
    elif format_ == "github":
        assert result.stdout == ""
    else:
        assert result.stdout.startswith("No faults (")


@pytest.mark.parametrize("files, args, reported", [
    # Hidden folders and files are not part of the project.
    ({".backup/models/a.sql": FLAT_SQL, "models/.old/b.sql": FLAT_SQL, "models/.c.sql": FLAT_SQL},
     [], set()),
    ({"models/x/a.sql": FLAT_SQL, "models/y/b.sql": FLAT_SQL, "models/y/c.sql": FLAT_SQL},
     ["--exclude", "models/y/"], {"models/x/a.sql"}),
    ({"models/x/a.sql": FLAT_SQL, "models/y/b.sql": FLAT_SQL},
     ["--exclude", "b.sql", "--exclude", "nothing"], {"models/x/a.sql"}),
    ({"models/x/a.sql": FLAT_SQL, "models/x/a.bak.sql": FLAT_SQL}, ["--exclude", "*.bak.sql"],
     {"models/x/a.sql"}),
    # The project's .gitignore, with git's rules: anchoring, negation, folders.
    ({".gitignore": "scratch/\n*.tmp.sql\n!keep.tmp.sql\n/models/gen\n",
      "models/scratch/a.sql": FLAT_SQL, "models/b.tmp.sql": FLAT_SQL,
      "models/keep.tmp.sql": FLAT_SQL, "models/gen/c.sql": FLAT_SQL,
      "models/x/gen/d.sql": FLAT_SQL},
     [], {"models/keep.tmp.sql", "models/x/gen/d.sql"}),
    # A .gitignore in a subfolder applies below it, and a deeper one overrules it.
    ({"models/.gitignore": "old_*.sql\n", "models/x/.gitignore": "!old_keep.sql\n",
      "models/old_a.sql": FLAT_SQL, "models/x/old_b.sql": FLAT_SQL, "models/x/old_keep.sql": FLAT_SQL},
     [], {"models/x/old_keep.sql"}),
    # A .gitignore above the project counts when both lie in one repository.
    ({"../.git/HEAD": "ref: refs/heads/main\n", "../.gitignore": "shop/models/old/\n",
      "models/old/a.sql": FLAT_SQL, "models/new/b.sql": FLAT_SQL},
     [], {"models/new/b.sql"}),
    ({"../.gitignore": "shop/models/old/\n", "models/old/a.sql": FLAT_SQL},
     [], {"models/old/a.sql"}),
])
def test_files_left_out_of_the_project(tmp_path, files, args, reported):
    root = tmp_path / "shop"
    write(root, {"vantrel_project.toml": project_file("ZEMTS001"), **files})
    faults = json_faults(root, "--no-cache", *args)
    assert {fault["path"] for fault in faults} == reported
    assert {fault["code"] for fault in faults} <= {"ZEMTS001"}


@pytest.mark.parametrize("files, args", [
    ({}, ["--exclude", "tests/unit/test_m.sql"]),
    ({"tests/.gitignore": "*.sql\n"}, []),
    ({"tests/unit/.hidden/.gitkeep": ""}, ["--exclude", "unit"]),
])
def test_left_out_unit_tests_do_not_count(tmp_path, files, args):
    write(tmp_path, {"vantrel_project.toml": project_file("ZEMTX002"),
                     "models/m.sql": "with a as (select 1 as x) select x from a where x > 0\n",
                     "tests/unit/test_m.sql": "WITH __expected__m AS (SELECT 1) SELECT 1\n"})
    assert json_faults(tmp_path, "--no-cache") == []
    write(tmp_path, files)
    (fault,) = json_faults(tmp_path, "--no-cache", *args)
    assert fault["code"] == "ZEMTX002"


def test_linked_folders_are_followed_and_loops_end(tmp_path):
    outside = write(tmp_path / "outside", {"shared/a.sql": FLAT_SQL})
    root = write(tmp_path / "shop", {"vantrel_project.toml": project_file("ZEMTS001"),
                                      "models/own/b.sql": FLAT_SQL})
    (root / "models" / "linked").symlink_to(outside / "shared")
    # Links back up: the walk does not enter a folder it is already inside.
    (root / "models" / "own" / "up").symlink_to(root / "models")
    (outside / "shared" / "self").symlink_to(outside / "shared")
    faults = json_faults(root, "--no-cache")
    assert [fault["path"] for fault in faults] == ["models/linked/a.sql", "models/own/b.sql"]


def test_a_folder_reached_by_many_routes_is_walked_once(tmp_path):
    root = write(tmp_path / "shop", {"vantrel_project.toml": project_file("ZEMTS001"),
                                      "models/z_real/m.sql": FLAT_SQL})
    # The first route in name order wins, a link's as much as the folder's own.
    (root / "models" / "a_link").symlink_to(root / "models" / "z_real")
    # Two links a level to the next level, twenty levels: a million routes to the last.
    levels = [tmp_path / "levels" / f"l{index}" for index in range(21)]
    for level in levels:
        level.mkdir(parents=True)
    for upper, lower in zip(levels, levels[1:]):
        (upper / "a").symlink_to(lower)
        (upper / "b").symlink_to(lower)
    (levels[-1] / "deep.sql").write_text(FLAT_SQL)
    (root / "models" / "levels").symlink_to(levels[0])
    faults = json_faults(root, "--no-cache")
    assert [fault["path"] for fault in faults] == [
        "models/a_link/m.sql", "models/levels/" + "a/" * 20 + "deep.sql"]


@pytest.mark.parametrize("make, message", [
    (lambda models: models.write_text("x"), "models in {root} is not a folder"),
    (lambda models: models.symlink_to(models.parent / "absent"), None),
])
def test_models_that_is_not_a_folder(tmp_path, make, message):
    write(tmp_path, {"vantrel_project.toml": project_file("ZEMTS001")})
    make(tmp_path / "models")
    result = run("check", tmp_path)
    if message is None:  # a dangling link is no folder of models at all
        assert result.returncode == 0 and "no model found" in result.stderr
    else:
        assert_error(result, message.format(root=tmp_path))


@pytest.mark.skipif(os.geteuid() == 0, reason="root reads every folder")
def test_unreadable_folder_is_an_error(tmp_path):
    write(tmp_path, {"vantrel_project.toml": project_file("ZEMTS001"), "models/x/a.sql": FLAT_SQL})
    (tmp_path / "models" / "x").chmod(0)
    try:
        assert_error(run("check", tmp_path), "could not read folder models/x: Permission denied")
    finally:
        (tmp_path / "models" / "x").chmod(0o755)


def test_stdin_filename_checks_the_text_given(tmp_path):
    write(tmp_path, {"vantrel_project.toml": project_file("ZEMTS001"),
                     "models/a.sql": CLEAN_SQL, "models/b.sql": FLAT_SQL})
    # The saved file is clean; the editor's text is not. Only that file is reported.
    result = run("check", "--stdin-filename", "models/a.sql", "--format", "json", stdin=FLAT_SQL,
                 cwd=tmp_path)
    assert result.returncode == 1, result.stderr
    response = json.loads(result.stdout)
    assert [(f["code"], f["path"]) for f in response["faults"]] == [("ZEMTS001", "models/a.sql")]
    assert response["evaluated_models"] == 2
    # What came from standard input is not kept for later runs.
    assert [f["path"] for f in json_faults(tmp_path, cwd=tmp_path)] == ["models/b.sql"]
    # A file not saved yet, named from elsewhere; paths are shown from the current folder.
    new = run("check", "--stdin-filename", tmp_path / "models" / "new" / "c.sql", "--no-cache",
              stdin=FLAT_SQL, cwd=tmp_path / "models")
    assert new.returncode == 1
    assert new.stdout.startswith("new/c.sql:1:1: ZEMTS001")
    assert "(3 models evaluated; 1 rule selected)" in new.stdout
    # Text that is not UTF-8 is the file's own fault.
    undecodable = run("check", "--stdin-filename", "models/a.sql", "--format", "json",
                      stdin=b"select '\xff'\n", cwd=tmp_path)
    assert [(f["code"], f["line"], f["column"]) for f in json.loads(undecodable.stdout)["faults"]] == [
        ("RILO001", 1, 9)]


@pytest.mark.parametrize("args, message", [
    (["--stdin-filename", "macros/a.sql"], "macros/a.sql is no model or SQL test of the project in "),
    (["--stdin-filename", "models/a.txt"], "is no model or SQL test"),
    (["--stdin-filename", "models/a.sql", "models"], "--stdin-filename checks the one file"),
])
def test_stdin_filename_errors(tmp_path, args, message):
    write(tmp_path, {"vantrel_project.toml": project_file("ZEMTS001")})
    assert_error(run("check", *args, stdin=FLAT_SQL, cwd=tmp_path), message)


def test_stdin_filename_for_tests_and_scenarios(tmp_path):
    write(tmp_path, {"vantrel_project.toml": project_file("ZEMTX002"),
                     "models/m.sql": "with a as (select 1 as x) select x from a where x > 0\n"})
    tested = run("check", "--stdin-filename", "tests/unit/test_m.sql", "--format", "json",
                 stdin="WITH __expected__m AS (SELECT 1) SELECT 1\n", cwd=tmp_path)
    assert (tested.returncode, json.loads(tested.stdout)["faults"]) == (0, [])
    # Without the test the model misses one.
    assert [f["code"] for f in json_faults(tmp_path, cwd=tmp_path)] == ["ZEMTX002"]
