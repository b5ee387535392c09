"""Files and paths a hostile project can hold: devices and FIFOs where policy and cache
files should be, a cache file of gigabytes, NUL bytes in paths. Each call that could hang
or exhaust memory runs in a child interpreter (see child_call.py)."""
import contextlib
import hashlib
import json
import os

import pytest

import _rilo_native as native
from child_call import call_in_child
from conftest import FLAT_SQL

ONLY_S001 = {"select": ["ZEMTS001"]}
# A ZEMTX rule makes the evaluation fingerprint the project's policy files.
WITH_PROJECT = {"select": ["ZEMTS001", "ZEMTX001"]}


@contextlib.contextmanager
def fifo_with_writer(path):
    """A FIFO that a writer holds open, with data waiting in it."""
    os.mkfifo(path)
    writer = os.open(path, os.O_RDWR | os.O_NONBLOCK)
    try:
        os.write(writer, b"select 1\n" * 100)
        yield
    finally:
        os.close(writer)


@contextlib.contextmanager
def special_file(kind, path):
    """Puts a file of `kind` that is not a regular file at `path`."""
    if kind == "fifo with writer":
        with fifo_with_writer(path):
            yield
        return
    if kind == "fifo":
        os.mkfifo(path)
    else:
        path.symlink_to(kind)
    yield


SPECIAL_KINDS = ["/dev/zero", "/dev/urandom", "fifo", "fifo with writer"]


def cache_file(project, relative_path):
    return project.cache_dir / (hashlib.sha256(relative_path.encode()).hexdigest() + ".json")


@pytest.mark.parametrize("kind", SPECIAL_KINDS)
@pytest.mark.parametrize("name", ["macros/x.sql", "schema.yml", "vantrel_project.toml"])
def test_policy_file_that_is_no_regular_file_fails_the_fingerprint(project, kind, name):
    project.model("models/a.sql", FLAT_SQL)
    (project.root / "macros").mkdir()
    path = project.root / name
    with special_file(kind, path):
        outcome = call_in_child("evaluate_json", project.request(WITH_PROJECT))
    assert outcome.error == f"could not fingerprint rilo project file {path}: not a regular file"
    # Model-local rules need no fingerprint; the same project evaluates.
    assert json.loads(call_in_child("evaluate_json", project.request(ONLY_S001)).value)


def test_load_config_refuses_a_device_as_the_project_file(tmp_path):
    (tmp_path / "vantrel_project.toml").symlink_to("/dev/zero")
    outcome = call_in_child("load_config_json", str(tmp_path))
    assert outcome.error == (f"could not load rilo config from {tmp_path}/vantrel_project.toml: "
                             "not a regular file")


def test_project_file_past_its_bound_is_refused_unread(tmp_path):
    path = tmp_path / "vantrel_project.toml"
    with open(path, "wb") as sparse:
        sparse.truncate(3 << 30)
    # The address-space limit turns a read of the whole file into a failure.
    outcome = call_in_child("load_config_json", str(tmp_path), address_space=1 << 30)
    assert outcome.error == (f"could not load rilo config from {path}: "
                             "file is larger than 4194304 bytes")


def test_links_that_multiply_routes_to_a_directory_cost_one_walk(project):
    # Two links a level to the next level: 2^20 routes to the bottom directory.
    project.model("models/a.sql", FLAT_SQL)
    levels = 20
    for level in range(levels):
        (project.root / f"l{level}").mkdir()
        for name in ("left", "right"):
            (project.root / f"l{level}" / name).symlink_to(f"../l{level + 1}")
    (project.root / f"l{levels}").mkdir()
    (project.root / f"l{levels}" / "bottom.sql").write_text("select 1")

    def cache_counts():
        response = json.loads(call_in_child("evaluate_json", project.request(WITH_PROJECT)).value)
        return response["cache_hits"], response["cache_misses"]

    assert cache_counts() == (0, 1)
    assert cache_counts() == (1, 0)
    # The bottom file is fingerprinted: changing it changes the cache identity.
    (project.root / f"l{levels}" / "bottom.sql").write_text("select 2")
    assert cache_counts() == (0, 1)


@pytest.mark.parametrize("kind", SPECIAL_KINDS)
def test_cache_file_that_is_no_regular_file_is_a_read_error(project, kind):
    project.model("models/a.sql", FLAT_SQL)
    path = cache_file(project, "models/a.sql")
    path.parent.mkdir(parents=True)
    with special_file(kind, path):
        outcome = call_in_child("evaluate_json", project.request(ONLY_S001))
        assert outcome.error == (
            f"could not read rilo cache: cache operation failed: {path}: not a regular file")
        # Left where it stands, as a directory in its place is.
        assert path.is_symlink() or path.is_fifo()


def test_sparse_gigabyte_cache_file_is_a_miss_read_in_small_memory(project):
    project.model("models/a.sql", FLAT_SQL)
    expected = project.evaluate({**ONLY_S001, "cache": {"enabled": False}})["faults"]
    path = cache_file(project, "models/a.sql")
    path.parent.mkdir(parents=True)
    with open(path, "wb") as sparse:
        sparse.truncate(3 << 30)
    # The address-space limit turns a read of the whole file into a failure, not swapping.
    outcome = call_in_child("evaluate_json", project.request(ONLY_S001), address_space=1 << 30)
    response = json.loads(outcome.value)
    assert (response["cache_hits"], response["cache_misses"]) == (0, 1)
    assert response["faults"] == expected
    assert outcome.peak_kib < 200 * 1024
    # The put replaced it with the entry, which the next run answers from.
    assert json.loads(path.read_text())["value"] == expected
    assert project.evaluate(ONLY_S001)["cache_hits"] == 1


def test_nul_in_project_dir_is_refused(project):
    project.model("models/a.sql", FLAT_SQL)
    # Cut at the NUL, the path would name the project itself and evaluate it.
    request = json.loads(project.request(WITH_PROJECT))
    request["project_dir"] = str(project.root) + "\0/elsewhere"
    text = json.dumps(request)
    column = text.index('"project_dir": ') + len('"project_dir": ') + 1
    with pytest.raises(ValueError) as raised:
        native.evaluate_json(text)
    assert raised.value.args == (
        "invalid rilo request: invalid value: project_dir contains a NUL character, which no "
        f"path can hold at line 1 column {column}",)
    assert not project.cache_dir.exists()


def test_nul_in_an_exception_path_names_no_file(project):
    project.model("models/a.sql", FLAT_SQL)
    exception = {"rule": "ZEMTS001", "path": "models/a.sql\0.bak", "reason": "legacy"}
    config = {**ONLY_S001, "rule_exceptions": [exception]}
    # Cut at the NUL, the path would name the model's file.
    assert project.error(config) == "rilo exception path does not exist: models/a.sql\0.bak"
    exception["path"] = "models/a.sql"
    assert project.evaluate(config)["faults"] == []


def test_nul_in_the_project_dir_of_load_config_is_refused(tmp_path):
    (tmp_path / "vantrel_project.toml").write_text("[rilo]\n")
    with pytest.raises(ValueError) as raised:
        native.load_config_json(f"{tmp_path}\0/elsewhere")
    assert raised.value.args == (f"could not load rilo config from {tmp_path}\0/elsewhere/"
                                 "vantrel_project.toml: file name contains a NUL byte",)
