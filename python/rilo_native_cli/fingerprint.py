"""The project fingerprint the command sends with every request.

The module keeps each model's faults in its result cache under the model's cache identity,
which is made of
- the model record itself,
- the ruleset fingerprint: the selected rules and the whole configuration,
- the project fingerprint, into which the module mixes the request's public enums and
  constants, SQL tests and scenarios.
When a request carries no project fingerprint and any project-wide or ZEMTX rule is
selected, the module fingerprints the project itself by hashing every .toml, .yaml, .yml,
.sql and .py file under the project folder: then any edit, to one model or to a comment in
vantrel_project.toml, changes every model's identity and empties the cache.

So the fingerprint sent here covers exactly what a model's faults depend on beyond the
above:
- A model's own checks read only the model record, the configuration and the selected rules
  (and thresholds from the configuration): all of it in the identity already.
- The project-wide checks that run together with the first model (duplicate enums,
  declaration placement, custom-rule test coverage) read besides those the public enums and
  constants (mixed in by the module), every model's enum declarations and the custom rules:
  those two are hashed here. This front end sends neither, so today they add a constant;
  they are hashed from the request all the same, so that the fingerprint stays right when
  the request grows.
- The checks themselves: the identity names the module only by the fixed runtime text of
  its version, so a rebuilt module of the same version would answer from its predecessor's
  results. The module file's size and modification time are hashed here.
Nothing else: the files on disk enter through the records built from them, and the rest of
vantrel_project.toml does not enter at all.
"""
import hashlib
import json
import os

import _rilo_native

# Names what the fingerprint covers; a change of that meaning changes this text.
SCHEMA = "rilo-native project fingerprint 1"


def project_fingerprint(enum_declarations: dict, custom_rules: list) -> str:
    """`enum_declarations`: each model's that has any, by its path; `custom_rules`: as the
    request sends them."""
    module = os.stat(_rilo_native.__file__)
    covered = {
        "schema": SCHEMA,
        "module": [module.st_size, module.st_mtime_ns],
        "enum_declarations": enum_declarations,
        "custom_rules": custom_rules,
    }
    text = json.dumps(covered, sort_keys=True, separators=(",", ":"), ensure_ascii=False)
    return hashlib.sha256(text.encode("utf-8")).hexdigest()
