"""Deep and long SQL evaluated on a Python thread with a 128 KiB stack: the nesting
error or a correct answer, never a crash of the interpreter."""
import threading

import pytest

from conftest import CLEAN_SQL, EVERY_RULE

STACK_BYTES = 128 * 1024


def on_small_stack(work):
    """Runs work on a fresh thread with a 128 KiB stack; returns its result or raises."""
    outcome = {}

    def run():
        try:
            outcome["value"] = work()
        except BaseException as error:  # handed back to the calling thread
            outcome["error"] = error

    previous = threading.stack_size(STACK_BYTES)
    try:
        thread = threading.Thread(target=run)
        thread.start()
    finally:
        threading.stack_size(previous)
    thread.join()
    if "error" in outcome:
        raise outcome["error"]
    return outcome["value"]


def nested(prefix, middle, suffix, depth):
    return prefix * depth + middle + suffix * depth


DEPTH_BOMBS = {
    "calls": nested("f(", "1", ")", 490),
    "parentheses": nested("(", "1", ")", 490),
    "subqueries": nested("(select ", "1", ")", 490),
    "case": nested("case when a then ", "1", " end", 490),
    "unary minus": "- " * 490 + "1",
    "not": "not " * 490 + "a",
    "casts": "a" + "::int" * 490,
    "arrays": nested("[", "1", "]", 490),
    "in lists": nested("a in (", "1", ")", 490),
    "json objects": nested("json_object('k' value ", "1", ")", 490),
    "huge parentheses": nested("(", "1", ")", 100000),
}


@pytest.mark.parametrize("name", list(DEPTH_BOMBS))
def test_depth_bombs_are_the_nesting_error(project, name):
    sql = f"with final as (select {DEPTH_BOMBS[name]} as x) select * from final"
    project.model("models/deep.sql", sql)
    with pytest.raises(ValueError) as raised:
        on_small_stack(lambda: project.evaluate(EVERY_RULE))
    (message,) = raised.value.args
    assert message.startswith("could not parse models/deep.sql for rilo: expected at most ")
    assert "levels of nesting" in message


@pytest.mark.parametrize("operator", [" and ", " or ", " + ", " || "])
def test_long_chains_evaluate_on_a_small_stack(project, operator):
    chain = operator.join(["x"] * 10000)
    sql = f"with final as (select {chain} as y from t) select * from final"
    project.model("models/chain.sql", sql).model("models/clean.sql", CLEAN_SQL)
    reference = project.evaluate(EVERY_RULE)
    assert on_small_stack(lambda: project.evaluate(EVERY_RULE)) == reference


@pytest.mark.parametrize("operator", [" union all ", " union ", " intersect ", " except "])
def test_long_set_operation_chains_evaluate_on_a_small_stack(project, operator):
    """A chain of branches is not nesting; each positional operation beside a star
    reports once, however long the chain."""
    chain = operator.join(["select * from t"] * 10000)
    project.model("models/chain.sql", f"with final as ({chain}) select * from final")
    response = on_small_stack(lambda: project.evaluate(EVERY_RULE))
    assert response == project.evaluate(EVERY_RULE)
    set_stars = [fault for fault in response["faults"] if fault["code"] == "ZEMTS202"]
    assert len(set_stars) == 9999


def test_realistic_nesting_evaluates_on_a_small_stack(project):
    depth = 40
    sql = f"with final as (select {nested('coalesce(', 'x', ', 0)', depth)} as y from t) select * from final"
    project.model("models/nested.sql", sql)
    assert on_small_stack(lambda: project.evaluate(EVERY_RULE)) == project.evaluate(EVERY_RULE)
