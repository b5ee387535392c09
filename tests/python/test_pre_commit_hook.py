"""The pre-commit hook the repository declares, run by pre-commit on a temporary git
repository that holds a project in a subfolder.

pre-commit would install a hook of `language: python` by building this package from source,
so the test runs the declared hook as a local hook of the installed command instead: the
same entry, file types and options, with pre-commit choosing and passing the files."""
import json
import os
import pathlib
import subprocess
import sys

from pre_commit.clientlib import load_manifest

from cli_run import CLEAN_SQL, FLAT_SQL, project_file, write

MANIFEST = pathlib.Path(__file__).resolve().parents[2] / ".pre-commit-hooks.yaml"


def git(repo, *args):
    subprocess.run(["git", *args], cwd=repo, check=True, capture_output=True)


def test_the_hook_reports_only_the_files_a_commit_changes(tmp_path):
    (declared,) = load_manifest(str(MANIFEST))  # read and checked as pre-commit reads it
    assert declared["id"] == "rilo-native" and declared["pass_filenames"]
    hook = {key: declared[key] for key in ("id", "name", "entry", "types", "require_serial",
                                           "pass_filenames", "args", "files", "exclude")}
    repo = write(tmp_path / "repo", {
        "analytics/vantrel_project.toml": project_file("ZEMTS001"),
        "analytics/models/old_fault.sql": FLAT_SQL,
        "analytics/models/b.sql": CLEAN_SQL,
        "analytics/models/c.sql": CLEAN_SQL,
        "notes.txt": "x\n",
        ".gitignore": "target/\n",
        # JSON is YAML too.
        ".pre-commit-config.yaml": json.dumps({"repos": [{"repo": "local", "hooks": [
            dict(hook, language="system")]}]}),
    })
    env = dict(os.environ, PATH=f"{pathlib.Path(sys.executable).parent}{os.pathsep}{os.environ['PATH']}",
               PRE_COMMIT_HOME=str(tmp_path / "pre-commit-home"), GIT_AUTHOR_NAME="t",
               GIT_AUTHOR_EMAIL="t@example.com", GIT_COMMITTER_NAME="t",
               GIT_COMMITTER_EMAIL="t@example.com")
    env.pop("NO_COLOR", None)
    git(repo, "init", "-q")
    git(repo, "add", "-A")
    subprocess.run(["git", "commit", "-qm", "start"], cwd=repo, env=env, check=True)

    def pre_commit():
        return subprocess.run([sys.executable, "-m", "pre_commit", "run", "rilo-native", "--color", "never"],
                              cwd=repo, env=env, capture_output=True, text=True, timeout=300)

    # A commit that breaks one model and touches another: only the broken one is reported,
    # not the fault the project already had.
    write(repo, {"analytics/models/b.sql": FLAT_SQL, "analytics/models/c.sql": CLEAN_SQL + "-- note\n",
                 "notes.txt": "y\n"})
    git(repo, "add", "-A")
    failed = pre_commit()
    assert failed.returncode == 1, failed.stdout + failed.stderr
    assert "analytics/models/b.sql:1:1: ZEMTS001" in failed.stdout
    assert "old_fault" not in failed.stdout
    assert "Found 1 fault in 1 file (3 models evaluated" in failed.stdout
    # Mended, the commit passes.
    write(repo, {"analytics/models/b.sql": CLEAN_SQL})
    git(repo, "add", "-A")
    passed = pre_commit()
    assert passed.returncode == 0, passed.stdout + passed.stderr
    assert "rilo-native" in passed.stdout and "Passed" in passed.stdout
