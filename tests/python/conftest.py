"""A project directory with models, and evaluate_json called on it through the module."""
import json

import pytest

import _rilo_native as native

# Passes ZEMTS001 (its logic lives in CTEs and the terminal SELECT only reads `final`).
CLEAN_SQL = "with final as (select 1 as x) select * from final"
# Fails ZEMTS001: no CTEs at all.
FLAT_SQL = "select 1 as x"
UNPARSABLE_SQL = "select (("


def all_codes(value):
    """Every rule code in the catalogue, so that every model rule walks the tree."""
    if isinstance(value, dict):
        return [code for key, item in value.items()
                for code in ([item] if key == "code" else all_codes(item))]
    if isinstance(value, list):
        return [code for item in value for code in all_codes(item)]
    return []


EVERY_RULE = {"select": all_codes(json.loads(native.catalogue_json())), "cache": {"enabled": False}}
CATALOGUE = {rule["code"]: rule for rule in json.loads(native.catalogue_json())["rules"]}


class Project:
    def __init__(self, root):
        self.root = root
        self.models = []

    def model(self, relative_path, sql=CLEAN_SQL, on_disk=True, **fields):
        """Adds a model to the request, and its file to the project unless told not to."""
        self.models.append({"name": relative_path.rsplit("/", 1)[-1].split(".")[0],
                            "relative_path": relative_path, "query_sql": sql, **fields})
        if on_disk:
            path = self.root / relative_path
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(sql)
        return self

    def request(self, config, **fields):
        return json.dumps({"version": 1, "project_dir": str(self.root), "config": config,
                           "models": self.models, **fields})

    def evaluate(self, config, **fields):
        return json.loads(native.evaluate_json(self.request(config, **fields)))

    def error(self, config, **fields):
        with pytest.raises(ValueError) as raised:
            native.evaluate_json(self.request(config, **fields))
        (message,) = raised.value.args
        return message

    @property
    def cache_dir(self):
        return self.root / "target" / "rilo-cache"


@pytest.fixture
def project(tmp_path):
    return Project(tmp_path)
