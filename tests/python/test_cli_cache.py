"""The result cache as `rilo-native check` uses it: it survives edits, it is never wrong,
and a cache that cannot be used costs a warning, not the answer."""
import hashlib
import json
import os
import random
import re
import time

import pytest

from cli_run import FLAT_SQL, project_file, run, toml, write

CACHE = ("target", "rilo-cache")


def check(root, *args) -> dict:
    result = run("check", root, "--format", "json", *args)
    assert result.returncode in (0, 1), result.stderr
    assert result.stderr == ""
    return json.loads(result.stdout)


DOMAINS = ("sales", "finance")
LAYERS = (("stg", "staging"), ("int_clean", "intermediate/clean"), ("mart", "mart"))
# Model texts with different faults: clean, flat, a numeric decision, a star, no contract.
VARIANTS = (
    "{{ config(contract='enforced', audits=['a']) }}\n"
    "with orders as (select * from {{ ref('sales__stg__orders') }}),\n"
    "final as (select orders.order_id from orders)\nselect final.order_id from final\n",
    "{{ config(contract='enforced') }}\nselect 1 as order_id\n",
    "{{ config(contract='enforced', audits=['a']) }}\n"
    "with orders as (select * from {{ ref('sales__stg__orders') }}),\n"
    "final as (select orders.order_id from orders where orders.amount > 100)\n"
    "select final.order_id from final\n",
    "with orders as (select * from {{ source('erp', 'orders') }}),\n"
    "final as (select * from orders)\nselect * from final\n",
)


class GeneratedProject:
    def __init__(self, root, rng):
        self.root, self.rng = root, rng
        self.models = []
        self.made = 0
        self.rilo = ['select = ["ZEMT"]']
        write(root, {"vantrel_project.toml": toml("[rilo]", *self.rilo)})
        for index in range(24):
            self.add_model()
        for model in self.models[::3]:
            self.write_test(model)

    def add_model(self) -> str:
        index = self.made
        self.made += 1
        domain = DOMAINS[index % len(DOMAINS)]
        layer, folder = LAYERS[index % len(LAYERS)]
        name = f"{domain}__{layer}__entity_{index}"
        path = f"models/{domain}/{folder}/{name}.sql"
        self.models.append(path)
        write(self.root, {path: self.rng.choice(VARIANTS)})
        return path

    def write_test(self, model_path):
        name = model_path.rsplit("/", 1)[1][:-4]
        write(self.root, {f"tests/unit/test_{name}__keeps_rows.sql":
                          f'TEST(name "{name}__keeps_rows");\nWITH __expected__{name} AS '
                          "(SELECT 1 AS order_id) SELECT 1\n"})

    # Each edit returns the misses a warm run must have after it, or None for "any".
    def edit_model(self):
        path = self.rng.choice(self.models)
        text = (self.root / path).read_text()
        choices = [variant for variant in VARIANTS if variant != text] + [text + "-- edited\n"]
        (self.root / path).write_text(self.rng.choice(choices))
        return 1

    def new_model(self):
        self.add_model()
        return 1

    def delete_model(self):
        path = self.models.pop(self.rng.randrange(len(self.models)))
        (self.root / path).unlink()
        return 0

    def edit_test(self):
        self.write_test(self.rng.choice(self.models))
        return None

    def edit_selection(self):
        self.rilo = self.rng.choice([['select = ["ZEMT"]'], ['select = ["ZEMT"]', 'ignore = ["ZEMTS"]'],
                                     ['select = ["ZEMTS", "ZEMTX"]'],
                                     ['select = ["ZEMT"]', "[rilo.thresholds]", "min_tests_per_model = 2"]])
        write(self.root, {"vantrel_project.toml": toml("[rilo]", *self.rilo)})
        return None

    def comment_project_file(self):
        write(self.root, {"vantrel_project.toml": toml(f"# edited {self.rng.random()}", "[rilo]", *self.rilo)})
        return 0

    def other_policy_file(self):
        write(self.root, {f"macros/m{self.rng.randrange(5)}.sql": f"-- {self.rng.random()}\n",
                          "schema.yml": f"version: {self.rng.randrange(9)}\n"})
        return 0


def test_warm_answers_equal_cold_ones_across_random_edits(tmp_path):
    rng = random.Random(18)
    project = GeneratedProject(tmp_path, rng)
    edits = [project.edit_model, project.edit_model, project.edit_model, project.new_model,
             project.delete_model, project.edit_test, project.edit_selection,
             project.comment_project_file, project.other_policy_file]
    check(tmp_path)
    for step in range(36):
        edit = rng.choice(edits)
        misses = edit()
        warm = check(tmp_path)
        cold = check(tmp_path, "--no-cache")
        assert warm["faults"] == cold["faults"], (step, edit.__name__)
        assert warm["evaluated_models"] == len(project.models)
        if misses is not None:
            assert warm["cache_misses"] == misses, (step, edit.__name__)
        # Nothing changed: every model from the cache.
        assert check(tmp_path)["cache_misses"] == 0


def test_one_edited_model_of_many_is_one_miss(tmp_path):
    files = {"vantrel_project.toml": project_file("ZEMT")}
    for index in range(300):
        files[f"models/sales/staging/sales__stg__m{index}.sql"] = FLAT_SQL.replace("1", str(index))
    write(tmp_path, files)
    assert check(tmp_path)["cache_misses"] == 300
    write(tmp_path, {"models/sales/staging/sales__stg__m7.sql": "select 8 as x\n"})
    warm = check(tmp_path)
    assert (warm["cache_hits"], warm["cache_misses"]) == (299, 1)


@pytest.mark.parametrize("spoil", [
    # A `target` that is no folder, and a folder where a cache file should be: both hit root too.
    lambda root, cache_file: (root / "target").write_text("not a folder"),
    lambda root, cache_file: cache_file.mkdir(parents=True),
])
@pytest.mark.parametrize("format_", ["text", "json", "github", "sarif"])
def test_a_cache_that_cannot_be_used_gives_a_warning_and_the_answer(tmp_path, spoil, format_):
    write(tmp_path, {"vantrel_project.toml": project_file("ZEMTS001"), "models/a.sql": FLAT_SQL})
    expected = run("check", tmp_path, "--format", format_, "--no-cache")
    spoil(tmp_path, tmp_path.joinpath(*CACHE, hashlib.sha256(b"models/a.sql").hexdigest() + ".json"))
    result = run("check", tmp_path, "--format", format_)
    warning = result.stderr.removeprefix("rilo-native: warning: ").removesuffix("\n")
    assert warning.startswith("the result cache cannot be used, so this run goes on without it "
                              "(--no-cache skips it): could not ")
    assert "\n" not in warning
    if format_ == "sarif":  # SARIF carries the warning too
        log, expected_log = json.loads(result.stdout), json.loads(expected.stdout)
        (notification,) = log["runs"][0]["invocations"][0].pop("toolExecutionNotifications")
        expected_log["runs"][0]["invocations"][0].pop("toolExecutionNotifications")
        assert notification == {"level": "warning", "message": {"text": warning}}
        assert (result.returncode, log) == (1, expected_log)
    else:
        assert (result.returncode, result.stdout) == (1, expected.stdout)


@pytest.mark.skipif(os.geteuid() == 0, reason="root writes into read-only folders")
def test_read_only_project(tmp_path):
    write(tmp_path, {"vantrel_project.toml": project_file("ZEMTS001"), "models/a.sql": FLAT_SQL})
    tmp_path.chmod(0o555)
    try:
        result = run("check", tmp_path)
        assert result.returncode == 1 and "--no-cache" in result.stderr
        assert "models/a.sql:1:1: ZEMTS001" in result.stdout
    finally:
        tmp_path.chmod(0o755)


def test_stale_temporary_files_are_removed(tmp_path):
    write(tmp_path, {"vantrel_project.toml": project_file("ZEMTS001"), "models/a.sql": FLAT_SQL})
    cache = tmp_path.joinpath(*CACHE)
    stale, fresh, foreign = (cache / ("a" * 64 + ".123-456-789.tmp"),
                             cache / ("b" * 64 + ".123-456-790.tmp"), cache / "notes.tmp")
    for path in (stale, fresh, foreign):
        write(tmp_path, {path.relative_to(tmp_path): "{"})
    hour_ago = time.time() - 3700
    os.utime(stale, (hour_ago, hour_ago))
    os.utime(foreign, (hour_ago, hour_ago))
    # The command's own temporaries, of its record cache and kept report, likewise.
    own = tmp_path / "target" / "rilo-native"
    own_stale, own_fresh = own / "records.123.tmp", own / "report.124.tmp"
    for path in (own_stale, own_fresh):
        write(tmp_path, {path.relative_to(tmp_path): "{"})
    os.utime(own_stale, (hour_ago, hour_ago))
    run("check", tmp_path)
    assert (stale.exists(), fresh.exists(), foreign.exists()) == (False, True, True)
    assert (own_stale.exists(), own_fresh.exists()) == (False, True)
    # Without the cache the command leaves its folder alone.
    os.utime(fresh, (hour_ago, hour_ago))
    run("check", tmp_path, "--no-cache")
    assert fresh.exists()


def record_cache(root):
    return root / "target" / "rilo-native" / "records"


@pytest.mark.parametrize("damage", [
    lambda data: data[:len(data) // 2],
    lambda data: b"",
    lambda data: data.replace(b'{"name"', b'["name"', 1),
    lambda data: data.replace(b"[", b"[9,", 3),
    lambda data: b"\xff" * len(data),
])
def test_a_damaged_record_cache_is_read_anew(tmp_path, damage):
    write(tmp_path, {"vantrel_project.toml": project_file("ZEMTS001", "ZEMTR401"),
                     "models/a.sql": FLAT_SQL, "models/b.sql": "{{ config(contract='enforced') }}\n" + FLAT_SQL})
    expected = check(tmp_path, "--no-cache")["faults"]
    check(tmp_path)
    path = record_cache(tmp_path)
    path.write_bytes(damage(path.read_bytes()))
    assert check(tmp_path)["faults"] == expected
    # The run wrote it anew.
    assert check(tmp_path)["faults"] == expected and path.read_bytes().startswith(b"rilo-native records")


def test_an_edit_that_keeps_size_and_modification_time_is_seen(tmp_path):
    write(tmp_path, {"vantrel_project.toml": project_file("ZEMTS001"), "models/a.sql": "select 1 as x\n"})
    model = tmp_path / "models" / "a.sql"
    assert len(check(tmp_path)["faults"]) == 1
    before = model.stat()
    model.write_text("with a as (select 1 as x) select 1 as x\n"[:len("select 1 as x\n")])
    os.utime(model, ns=(before.st_atime_ns, before.st_mtime_ns))
    assert model.stat().st_size == before.st_size
    assert check(tmp_path)["faults"] == check(tmp_path, "--no-cache")["faults"]


def kept_report(root):
    return root / "target" / "rilo-native" / "report"


@pytest.fixture
def reported(tmp_path):
    """A project checked once, its text report kept."""
    write(tmp_path / "p", {"vantrel_project.toml": project_file("ZEMTS001", "ZEMTS201"),
                           "models/a.sql": FLAT_SQL, "models/b.sql": "with a as (select * from x) select * from a\n"})
    return tmp_path / "p"


def mark_kept_report(root):
    """Changes a code in the kept report's text (not in the faults kept with it), so that a
    check that copies the report shows it."""
    path = kept_report(root)
    data = path.read_bytes()
    report_start = data.index(b"models/a.sql:1:1: ZEMTS001")
    path.write_bytes(data[:report_start] + data[report_start:].replace(b"ZEMTS001 model", b"ZEMTS00X model", 1))


def test_a_check_with_the_faults_of_the_last_copies_its_report(reported):
    first = run("check", reported, cwd=reported)
    assert first.returncode == 1 and "cache hits 0, misses 2" in first.stdout
    again = run("check", reported, cwd=reported)
    # The summary is made anew: the module's counts change while the faults stay.
    assert again.stdout == first.stdout.replace("hits 0, misses 2", "hits 2, misses 0")
    mark_kept_report(reported)
    assert "ZEMTS00X model" in run("check", reported, cwd=reported).stdout
    assert "ZEMTS00X model" in run("check", reported, "--quiet", cwd=reported).stdout


@pytest.mark.parametrize("change", [
    lambda root: {"cwd": root / "models"},  # paths are shown from elsewhere
    lambda root: {"args": ["--color", "always"]},
    lambda root: {"edit": {"models/a.sql": "with a as (select 1 as x) select x from a\n"}},
    lambda root: {"edit": {"models/c.sql": FLAT_SQL}},
    lambda root: {"edit": {"vantrel_project.toml": project_file("ZEMTS001")}},
    lambda root: {"args": ["models/a.sql"]},  # narrowed to one file
    lambda root: {"edit": {"models/d.sql": "select {{ var('x') }}\n"}},  # a fault of the command's own
])
def test_a_kept_report_is_not_copied_for_other_faults_or_settings(reported, change):
    run("check", reported, cwd=reported)
    mark_kept_report(reported)
    change = change(reported)
    write(reported, change.get("edit", {}))
    cwd = change.get("cwd", reported)
    args = change.get("args", [])
    checked = run("check", *(args or [reported]), cwd=cwd)
    assert checked.returncode == 1 and "ZEMTS00X" not in checked.stdout
    kept_report(reported).unlink()
    remade = run("check", *(args or [reported]), cwd=cwd)
    counts = re.compile(r"cache hits \d+, misses \d+")
    assert counts.sub("", checked.stdout) == counts.sub("", remade.stdout)


@pytest.mark.parametrize("damage", [
    lambda data: data[:len(data) // 2],
    lambda data: data[:-1],
    lambda data: b"",
    lambda data: data[:-30] + b"9" * 29 + b"\n",
    lambda data: data.replace(b'"tally":[', b'"tally":[[],', 1),
    lambda data: data.replace(b"models/b.sql", b"models/c.sql", 1),  # among the faults kept
])
def test_a_damaged_kept_report_is_made_anew(reported, damage):
    first = run("check", reported, cwd=reported)
    path = kept_report(reported)
    path.write_bytes(damage(path.read_bytes()))
    again = run("check", reported, cwd=reported)
    assert (again.returncode, again.stderr) == (1, "")
    assert again.stdout == first.stdout.replace("hits 0, misses 2", "hits 2, misses 0")
    # Kept anew, and copied from then on.
    mark_kept_report(reported)
    assert "ZEMTS00X model" in run("check", reported, cwd=reported).stdout
