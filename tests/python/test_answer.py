"""Reading the module's answer without reading it whole: in slices, and one path's faults."""
import json

import pytest

import _rilo_native as native

from cli_run import CLEAN_SQL, FLAT_SQL
from rilo_native_cli import answer
from rilo_native_cli.answer import faults_of

# Two faults at tokens: a meaningless CTE name (a word) and a star outside an import CTE.
FAULTY = "with tmp as (select 1 as x),\nfinal as (select * from tmp)\nselect x from final\n"
EMPTY = '{"version":1,"faults":[],"evaluated_models":0}'


def module_answer(root, paths, texts) -> str:
    request = {"version": 1, "project_dir": str(root),
               "config": {"select": ["ZEMTS"], "cache": {"enabled": False}},
               "models": [{"name": f"m{index}", "relative_path": path, "query_sql": text}
                          for index, (path, text) in enumerate(zip(paths, texts))]}
    return native.evaluate_json(json.dumps(request))


@pytest.mark.parametrize("length, count", [(1, 7), (600, 3), (answer.SLICE, 1)])
def test_the_slices_hold_the_whole_answer(tmp_path, monkeypatch, length, count):
    # Paths that hold what a fault begins with, quotes and escapes, and text beyond ASCII.
    paths = ['models/{"code":"a.sql', 'models/b "q" x.sql', "models/c\u00e9.sql",
             "models/d\U0001F600.sql", "models/e.sql"]
    text = module_answer(tmp_path, paths, [FAULTY, FLAT_SQL, FAULTY, CLEAN_SQL, FAULTY])
    monkeypatch.setattr(answer, "SLICE", length)
    whole = json.loads(text)
    slices = list(answer.fault_slices(text))
    assert [fault for faults in slices for fault in faults] == whole["faults"]
    assert len(whole["faults"]) == 7 and len(slices) == count
    summary = answer.summary(text)
    assert list(summary) == list(whole) and summary == dict(whole, faults=[])
    assert answer.has_faults(text) and not answer.has_faults(EMPTY)
    assert list(answer.fault_slices(EMPTY)) == []


def test_the_faults_of_one_path_are_those_of_the_whole_answer(tmp_path):
    paths = ["models/a.sql", 'models/b "q" x.sql', "models/b.sql", "models/c\u00e9.sql",
             "models/d\U0001F600.sql", "models/e.sql"]
    # Models with no fault, one, and several, so that the search lands between groups.
    text = module_answer(tmp_path, paths, [CLEAN_SQL, FLAT_SQL, FAULTY, FLAT_SQL, FAULTY, CLEAN_SQL])
    every = json.loads(text)["faults"]
    assert len({fault["path"] for fault in every}) == 4
    for path in [*paths, "models/0.sql", "models/bz.sql", "models/z.sql"]:
        assert faults_of(text, path) == [fault for fault in every if fault["path"] == path], path
    assert faults_of(EMPTY, "models/a.sql") == []
