"""INSERT, UPDATE and DELETE inside a CTE or a derived table are queries that every model
rule reads like any other: the evaluation answers, and the rules that look at CTEs see
the one that holds the statement."""
import pytest

from conftest import EVERY_RULE

MODELS = {
    "insert returning": "with tmp as (insert into t (a) values (1) returning *), "
                        "final as (select a from tmp) select * from final",
    "update from": "with tmp as (update t set a = a + 1 from u where t.k = u.k and u.x = 'y' returning t.a), "
                   "final as (select a from tmp) select * from final",
    "delete using": "with tmp as (delete from t using u where t.k = u.k returning t.*), "
                    "final as (select a from tmp) select * from final",
    "upsert": "with tmp as (insert into t (a, b) select a, b from __ref('s') on conflict (a) "
              "do update set b = excluded.b where t.b <> 2 returning a), final as (select a from tmp) "
              "select * from final",
    "output in a derived table": "with tmp as (select d.a from (delete from t output deleted.a "
                                 "where t.a > 3) as d), final as (select a from tmp) select * from final",
}


@pytest.mark.parametrize("name", list(MODELS))
def test_every_rule_reads_a_changing_statement(project, name):
    project.model("models/changes.sql", MODELS[name])
    faults = project.evaluate(EVERY_RULE)["faults"]
    named = [fault for fault in faults if fault["code"] == "ZEMTS501"]
    assert [fault["message"] for fault in named] == ['CTE "tmp" has a meaningless name']
