"""The result cache as evaluate_json uses it, on real project directories."""
import hashlib
import json
import multiprocessing
import os
import random

import pytest

import _rilo_native as native
from conftest import CLEAN_SQL, FLAT_SQL, UNPARSABLE_SQL

ONLY_S001 = {"select": ["ZEMTS001"]}
# A ZEMTX rule ties cache identities to the project fingerprint.
WITH_PROJECT = {"select": ["ZEMTS001", "ZEMTX001"]}


def counts(response):
    return response["cache_hits"], response["cache_misses"]


def cache_file(project, relative_path):
    return project.cache_dir / (hashlib.sha256(relative_path.encode()).hexdigest() + ".json")


def test_second_run_answers_every_model_from_the_cache(project):
    project.model("models/a.sql", FLAT_SQL).model("models/b.sql", CLEAN_SQL)
    project.model("models/c.sql", FLAT_SQL)
    first = project.evaluate(ONLY_S001)
    second = project.evaluate(ONLY_S001)
    assert counts(first) == (0, 3) and counts(second) == (3, 0)
    assert second["faults"] == first["faults"] and len(first["faults"]) == 2
    assert sorted(os.listdir(project.cache_dir)) == sorted(
        cache_file(project, path).name for path in ("models/a.sql", "models/b.sql", "models/c.sql"))


def test_cache_file_is_the_canonical_envelope(project):
    project.model("models/a.sql", FLAT_SQL)
    response = project.evaluate(ONLY_S001)
    text = cache_file(project, "models/a.sql").read_text()
    envelope = json.loads(text)
    assert list(envelope) == ["identity", "schema", "value"]
    assert envelope["schema"] == 1 and len(envelope["identity"]) == 64
    assert envelope["value"] == response["faults"]
    assert list(envelope["value"][0]) == sorted(envelope["value"][0])
    assert text == json.dumps(envelope, separators=(",", ":"), ensure_ascii=False)


def test_cache_off_reads_and_writes_nothing(project):
    project.model("models/a.sql", FLAT_SQL)
    for _ in range(2):
        assert counts(project.evaluate({**ONLY_S001, "cache": {"enabled": False}})) == (0, 1)
    assert not (project.root / "target").exists()


@pytest.mark.parametrize("content", [
    "null", "", "{", '{"identity":"x","schema":1,"value":[]}',
    '{"identity":"x","schema":1,"value":[],"more":1}',
])
def test_foreign_content_is_a_miss_and_is_replaced(project, content):
    project.model("models/a.sql", FLAT_SQL)
    first = project.evaluate(ONLY_S001)
    path = cache_file(project, "models/a.sql")
    stored = path.read_text()
    path.write_text(content)
    assert counts(project.evaluate(ONLY_S001)) == (0, 1)
    assert path.read_text() == stored
    assert project.evaluate(ONLY_S001)["faults"] == first["faults"]


def test_identity_differing_in_case_is_a_miss(project):
    project.model("models/a.sql", FLAT_SQL)
    project.evaluate(ONLY_S001)
    path = cache_file(project, "models/a.sql")
    envelope = json.loads(path.read_text())
    envelope["identity"] = envelope["identity"].upper()
    envelope["value"] = []
    path.write_text(json.dumps(envelope, separators=(",", ":")))
    response = project.evaluate(ONLY_S001)
    assert counts(response) == (0, 1) and len(response["faults"]) == 1


def test_identity_follows_rules_configuration_and_model(project):
    project.model("models/a.sql", FLAT_SQL)
    project.evaluate(ONLY_S001)
    assert counts(project.evaluate({**ONLY_S001, "domains": ["sales"]})) == (0, 1)
    assert counts(project.evaluate({**ONLY_S001, "domains": ["sales"]})) == (1, 0)
    project.models[0]["authored_sql"] = "-- edited"
    assert counts(project.evaluate({**ONLY_S001, "domains": ["sales"]})) == (0, 1)


def test_project_fingerprint_ties_the_cache_to_policy_files(project):
    project.model("models/a.sql", CLEAN_SQL)
    assert counts(project.evaluate(WITH_PROJECT)) == (0, 1)
    # Not policy files: other extensions and anything below a directory named target.
    (project.root / "README.md").write_text("notes")
    (project.root / "models" / "target").mkdir()
    (project.root / "models" / "target" / "x.sql").write_text("select 2")
    assert counts(project.evaluate(WITH_PROJECT)) == (1, 0)
    (project.root / "macros.py").write_text("x = 1")
    assert counts(project.evaluate(WITH_PROJECT)) == (0, 1)
    # Model-local rules do not care about the project's files.
    assert counts(project.evaluate(ONLY_S001)) == (0, 1)
    (project.root / "more.yml").write_text("a: 1")
    assert counts(project.evaluate(ONLY_S001)) == (1, 0)


def test_given_project_fingerprint_replaces_the_files_but_not_the_facts(project):
    project.model("models/a.sql", CLEAN_SQL)
    project.evaluate(WITH_PROJECT, project_fingerprint="front-end")
    (project.root / "macros.py").write_text("x = 1")
    assert counts(project.evaluate(WITH_PROJECT, project_fingerprint="front-end")) == (1, 0)
    assert counts(project.evaluate(WITH_PROJECT, project_fingerprint="other")) == (0, 1)
    enum = {"name": "status", "relative_path": "enums/status.yml"}
    response = project.evaluate(WITH_PROJECT, project_fingerprint="other", public_enums=[enum])
    assert counts(response) == (0, 1)


def test_unreadable_project_file_fails_the_fingerprint(project):
    project.model("models/a.sql", CLEAN_SQL)
    (project.root / "dangling.sql").symlink_to(project.root / "nowhere")
    failed = (f"could not fingerprint rilo project file {project.root}/dangling.sql: "
              "No such file or directory")
    assert project.error(WITH_PROJECT) == failed
    # With the cache off the fingerprint has no use, yet the files are read all the same.
    cache_off = {**WITH_PROJECT, "cache": {"enabled": False}}
    assert project.error(cache_off) == failed
    assert counts(project.evaluate(cache_off, project_fingerprint="front-end")) == (0, 1)
    # Only needed when a rule reaches beyond the model.
    assert counts(project.evaluate(ONLY_S001)) == (0, 1)


def test_directory_at_the_cache_file_path_fails_the_read(project):
    project.model("models/a.sql", FLAT_SQL)
    path = cache_file(project, "models/a.sql")
    path.mkdir(parents=True)
    (path / "keep").write_text("kept")
    assert project.error(ONLY_S001) == (
        f"could not read rilo cache: cache operation failed: {path}: Is a directory")
    assert (path / "keep").read_text() == "kept"


def test_cache_directory_that_is_a_file_fails_and_stays(project):
    project.model("models/a.sql", FLAT_SQL)
    (project.root / "target").mkdir()
    project.cache_dir.write_text("precious")
    message = project.error(ONLY_S001)
    # The read comes before any write; the path below a file is no missing file.
    assert message == (f"could not read rilo cache: cache operation failed: "
                       f"{cache_file(project, 'models/a.sql')}: Not a directory")
    assert project.cache_dir.read_text() == "precious"


@pytest.mark.skipif(os.geteuid() == 0, reason="permissions do not bind the superuser")
def test_unreadable_cache_file_fails_the_read(project):
    project.model("models/a.sql", FLAT_SQL)
    project.evaluate(ONLY_S001)
    path = cache_file(project, "models/a.sql")
    path.chmod(0)
    assert project.error(ONLY_S001) == (
        f"could not read rilo cache: cache operation failed: {path}: Permission denied")


def test_earlier_cache_writes_survive_a_failing_model(project):
    project.model("models/a.sql", FLAT_SQL).model("models/b.sql", UNPARSABLE_SQL)
    assert project.error(ONLY_S001).startswith("could not parse models/b.sql for rilo: ")
    assert cache_file(project, "models/a.sql").is_file()
    assert not cache_file(project, "models/b.sql").exists()
    project.models.pop()
    assert counts(project.evaluate(ONLY_S001)) == (1, 0)


def test_models_sharing_a_path_share_a_file(project):
    project.model("models/a.sql", FLAT_SQL).model("models/a.sql", CLEAN_SQL)
    assert counts(project.evaluate(ONLY_S001)) == (0, 2)
    # The second put won, so the first model misses and overwrites, and so on.
    assert counts(project.evaluate(ONLY_S001)) == (0, 2)
    assert os.listdir(project.cache_dir) == [cache_file(project, "models/a.sql").name]


def _evaluate_repeatedly(request, rounds, failures):
    for _ in range(rounds):
        try:
            native.evaluate_json(request)
        except ValueError as error:
            failures.put(str(error))
            return


def test_concurrent_evaluations_never_leave_a_torn_file(project):
    for i in range(20):
        project.model(f"models/m{i:02}.sql", FLAT_SQL if i % 2 else CLEAN_SQL)
    # Two writers whose identities differ, so their files differ.
    requests = [project.request(WITH_PROJECT, project_fingerprint=name) for name in ("one", "two")]
    identities = set()
    for request in requests:
        native.evaluate_json(request)
        identities |= {json.loads(path.read_text())["identity"]
                       for path in project.cache_dir.iterdir()}
    assert len(identities) == 40

    context = multiprocessing.get_context("fork")
    failures = context.Queue()
    writers = [context.Process(target=_evaluate_repeatedly, args=(request, 40, failures))
               for request in requests]
    for writer in writers:
        writer.start()
    while any(writer.is_alive() for writer in writers):
        # Temporary files are work in progress; only the final names must always parse.
        for path in project.cache_dir.glob("*.json"):
            try:
                text = path.read_text()
            except FileNotFoundError:
                continue
            assert json.loads(text)["identity"] in identities
    for writer in writers:
        writer.join()
        assert writer.exitcode == 0
    assert failures.empty()
    files = list(project.cache_dir.iterdir())
    assert len(files) == 20 and all(path.suffix == ".json" for path in files)
    for path in files:
        envelope = json.loads(path.read_text())
        assert envelope["identity"] in identities and envelope["schema"] == 1


def test_number_too_small_for_a_double_reads_as_zero(project):
    # Valid JSON that underflows is the nearest double, zero: the same model facts, so
    # the same cache identity, as a zero written out.
    project.model("models/a.sql", FLAT_SQL, config={"ratio": 0.0})
    assert counts(project.evaluate(ONLY_S001)) == (0, 1)
    text = project.request(ONLY_S001).replace('"ratio": 0.0', '"ratio": 1e-400')
    assert '"ratio": 1e-400' in text
    assert counts(json.loads(native.evaluate_json(text))) == (1, 0)
    # The identity does follow the value.
    assert counts(json.loads(native.evaluate_json(text.replace("1e-400", "1e-300")))) == (0, 1)
    with pytest.raises(ValueError, match="^invalid rilo request: number out of range at line 1 "):
        native.evaluate_json(text.replace("1e-400", "1e400"))


# The checks that read the whole request (duplicate enums, declaration placement,
# custom-rule coverage) against the models a request holds and what the cache answers.
PROJECT_WIDE_CODES = ("ZEMTH101", "ZEMTH201", "ZEMTX201")
STATUS = [{"name": "OPEN", "value": "open"}, {"name": "DONE", "value": "done"}]


def enum(name, path, members=STATUS):
    return {"name": name, "relative_path": path, "members": members}


@pytest.mark.parametrize("first, second", [(["a", "b"], ["b"]), (["b"], ["a", "b"])])
def test_project_wide_faults_never_come_from_a_cache_entry(project, first, second):
    # b's enum duplicates a public one, so every request holding b has one ZEMTH101
    # fault; the first model in order used to carry it into its cache entry.
    project.model("models/a.sql", FLAT_SQL)
    project.model("models/b.sql", FLAT_SQL, enum_declarations=[enum("b_status", "models/b.sql")])
    models = dict(zip("ab", project.models))
    config = {"select": ["ZEMTS001", "ZEMTH101"]}
    public = [enum("status", "enums/sales/status.sql")]
    for names in (first, second):
        project.models = [models[name] for name in names]
        cached = project.evaluate(config, public_enums=public)
        uncached = project.evaluate({**config, "cache": {"enabled": False}}, public_enums=public)
        assert cached["faults"] == uncached["faults"]
        assert [fault["code"] for fault in cached["faults"]].count("ZEMTH101") == 1
    assert counts(cached) == (1, len(second) - 1)


def test_entry_holding_project_wide_faults_is_read_without_them(project):
    # As an entry of the first model reads when it was written while that model still
    # carried the project-wide checks.
    project.model("models/a.sql", FLAT_SQL).model("models/b.sql", FLAT_SQL,
                                                  enum_declarations=[enum("b", "models/b.sql")])
    config = {"select": ["ZEMTS001", "ZEMTH101", "ZEMTH201"]}
    public = [enum("status", "enums/status.sql")]
    first = project.evaluate(config, public_enums=public)
    carried = [fault for fault in first["faults"] if fault["code"] in PROJECT_WIDE_CODES]
    assert len(carried) == 2
    path = cache_file(project, "models/a.sql")
    envelope = json.loads(path.read_text())
    assert [fault["code"] for fault in envelope["value"]] == ["ZEMTS001"]
    envelope["value"] += carried
    path.write_text(json.dumps(envelope, separators=(",", ":")))
    again = project.evaluate(config, public_enums=public)
    assert counts(again) == (2, 0)
    assert again["faults"] == first["faults"]


def test_random_model_sets_answer_alike_with_and_without_the_cache(project, tmp_path):
    """Requests over one project holding random sets of its models in random order, each
    answered through one shared cache and without a cache: fault for fault the same."""
    host = tmp_path / "host.sh"
    host.write_text("#!/bin/sh\ncat >/dev/null\n"
                    "printf '%s' '{\"protocol\":1,\"runtime_version\":\"v1\",\"payload\":[],"
                    "\"messages\":[]}'\n")
    host.chmod(0o755)
    custom = {"code": "XZEMTA001", "family": "custom", "slug": "a", "message": "m",
              "remediation": "r", "implementation_fingerprint": "f", "test_case_count": 0}
    facts = {
        "public_enums": [enum("status", "enums/sales/status.sql"),
                         enum("flag", "enums/flag.sql", [{"name": "ON", "value": 1}])],
        "public_constants": [{"name": "limit", "relative_path": "constants/limit.sql",
                              "value": 10}],
        "custom_rules": [custom],
        "custom_host": {"program": str(host), "arguments": [], "timeout_millis": 10_000,
                        "runtime_version": "v1", "payload": {}},
    }
    # Models whose enums duplicate a public one, each other, or nothing.
    declared = [[], [enum("m1_status", "models/m1.sql")],
                [enum("m2_flag", "models/m2.sql", [{"name": "ON", "value": 1}])],
                [enum("m3_status", "models/m3.sql"), enum("m3_other", "models/m3.sql", [])],
                [enum("m4_empty", "models/m4.sql", [])], []]
    models = []
    for i, enums in enumerate(declared):
        project.model(f"models/m{i}.sql", FLAT_SQL if i % 2 else CLEAN_SQL, enum_declarations=enums)
        models.append(project.models.pop())
    config = {"select": ["ZEMTS001", "ZEMTX002", *PROJECT_WIDE_CODES, "XZEMTA001"],
              "domains": ["sales"], "cache": {"enabled": True, "require_cacheable": True}}
    uncached_config = {**config, "cache": {"enabled": False}}

    rng = random.Random(19)
    seen_codes = set()
    hits = 0
    for _ in range(30):
        project.models = rng.sample(models, rng.randint(0, len(models)))
        given = {"project_fingerprint": "fixed"} if rng.random() < 0.3 else {}
        cached = project.evaluate(config, **facts, **given)
        uncached = project.evaluate(uncached_config, **facts, **given)
        assert cached["faults"] == uncached["faults"], [m["relative_path"] for m in project.models]
        assert cached["evaluated_models"] == len(project.models)
        seen_codes |= {fault["code"] for fault in cached["faults"]}
        hits += cached["cache_hits"]
    # The sets reached every project-wide check, and the cache answered many models.
    assert seen_codes >= set(PROJECT_WIDE_CODES)
    assert hits > 30


# A model that breaks rules of several families: SELECT * at the end, literals compared
# with an enum column and an amount, a text-typed is_ column, no enforced contract, no
# audits.
DIRTY_SQL = """with orders as (
    select * from raw.orders
),
final as (
    select orders.status, orders.amount from orders
    where orders.status = 'completed' and orders.amount > 250
)
select * from final
"""


def faults_text(text):
    """The response text up to its counts (and the fingerprint, which the cache setting
    changes)."""
    return text[:text.index(',"evaluated_models":')]


def test_dirty_project_answers_alike_cold_with_an_empty_cache_and_warm(project):
    # One path with non-ASCII and one with a quote, so that cached entries are read both
    # by matching their bytes and by the strict reader.
    for path in ("models/sales/staging/sales__stg__orders.sql", "models/café/x.sql",
                 'models/b "q".sql'):
        project.model(path, DIRTY_SQL, authored_sql=DIRTY_SQL, enum_columns=["status"],
                      config={"materialized": "table", "contract": "advisory"},
                      columns=[{"name": "is_active", "type": "VARCHAR", "nullable": False,
                                "audit_count": 1}])
    config = {"select": ["ZEMT"]}
    cold = native.evaluate_json(project.request({**config, "cache": {"enabled": False}}))
    empty = native.evaluate_json(project.request(config))
    warm = native.evaluate_json(project.request(config))
    assert [counts(json.loads(text)) for text in (cold, empty, warm)] == [(0, 3), (0, 3), (3, 0)]
    faults = json.loads(cold)["faults"]
    assert len({fault["code"][:5] for fault in faults}) >= 4 and len(faults) >= 15
    assert faults_text(empty) == faults_text(cold) and faults_text(warm) == faults_text(cold)
    assert empty[empty.index(',"ruleset_fingerprint":'):] == warm[warm.index(',"ruleset_fingerprint":'):]
