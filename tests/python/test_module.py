"""The module boundary: names, signatures, argument conversion and error mapping."""
import inspect
import json

import pytest

import _rilo_native as native

FUNCTIONS = [
    ("evaluate_json", "(request_json)"),
    ("load_config_json", "(project_dir)"),
    ("catalogue_json", "()"),
    ("selected_codes_json", "(request_json)"),
    ("render_owned_skill", "(content, input_fingerprint)"),
    ("skill_freshness", "(content, input_fingerprint)"),
]


def test_public_names_in_order():
    assert native.__all__ == [name for name, _ in FUNCTIONS] + ["API_VERSION", "THRESHOLD_DEFAULTS"]
    assert native.API_VERSION == 1 and type(native.API_VERSION) is int


def test_threshold_defaults_are_the_ones_the_rules_apply(tmp_path):
    defaults = native.THRESHOLD_DEFAULTS
    assert len(defaults) == 10 and defaults["min_tests_per_model"] == 1
    with pytest.raises(TypeError):
        defaults["min_tests_per_model"] = 2
    # Every name is one the configuration accepts.
    (tmp_path / "vantrel_project.toml").write_text(
        "[rilo.thresholds]\n" + "".join(f"{name} = {value}\n" for name, value in defaults.items()))
    assert json.loads(native.load_config_json(str(tmp_path)))["thresholds"] == dict(defaults)
    # The minimum of tests a model needs is the default the mapping states.
    request = {"config": {"select": ["ZEMTX002"], "cache": {"enabled": False}},
               "models": [{"name": "m", "relative_path": "models/m.sql",
                           "query_sql": "with a as (select 1 as x) select x from a where x > 0"}]}
    (fault,) = json.loads(native.evaluate_json(json.dumps(request)))["faults"]
    assert fault["message"].endswith(f"has 0 tests; {defaults['min_tests_per_model']} required")


@pytest.mark.parametrize("name, signature", FUNCTIONS)
def test_functions_are_builtins_with_text_signatures(name, signature):
    function = getattr(native, name)
    assert inspect.isbuiltin(function)
    assert function.__text_signature__ == signature
    assert not function.__doc__
    assert function.__module__ == "_rilo_native"


@pytest.mark.parametrize("call", [
    lambda: native.evaluate_json(b"{}"),
    lambda: native.evaluate_json(None),
    lambda: native.evaluate_json(),
    lambda: native.evaluate_json("{}", "{}"),
    lambda: native.evaluate_json(request="{}"),
    lambda: native.evaluate_json("{}", request_json="{}"),
    lambda: native.catalogue_json(1),
    lambda: native.load_config_json(3),
    lambda: native.render_owned_skill(None, "fp"),
    lambda: native.skill_freshness("x", None),
])
def test_wrong_arguments_raise_type_error(call):
    with pytest.raises(TypeError):
        call()


def test_type_error_names_the_argument():
    with pytest.raises(TypeError, match="^argument 'request_json': "):
        native.selected_codes_json(b"{}")
    # The first failing argument stops the call.
    with pytest.raises(TypeError, match="^argument 'content': "):
        native.render_owned_skill(1, 2)


def test_lone_surrogates_raise_the_interpreters_encoding_error():
    with pytest.raises(UnicodeEncodeError):
        native.evaluate_json("\udcff")


def test_keyword_call_behaves_like_positional_call():
    request = json.dumps({"version": 2})
    with pytest.raises(ValueError) as positional:
        native.evaluate_json(request)
    with pytest.raises(ValueError) as keyword:
        native.evaluate_json(request_json=request)
    assert positional.value.args == keyword.value.args


def test_invalid_request_is_a_value_error_with_the_reader_message():
    with pytest.raises(ValueError) as raised:
        native.evaluate_json("{")
    (message,) = raised.value.args
    assert message.startswith("invalid rilo request: ")
    assert "line 1 column 2" in message


def test_internal_failure_type_is_not_an_exception_subclass():
    assert issubclass(native.InternalFailure, BaseException)
    assert not issubclass(native.InternalFailure, Exception)


def test_skill_freshness_of_none_is_missing():
    assert native.skill_freshness(None, "inputs") == "missing"


def test_other_interpreters_are_refused():
    subinterpreters = pytest.importorskip("_xxsubinterpreters")
    interpreter = subinterpreters.create()
    try:
        # Depending on the Python version, the import itself or the first call fails.
        subinterpreters.run_string(interpreter, (
            "try:\n"
            "    import _rilo_native\n"
            "    _rilo_native.catalogue_json()\n"
            "except ImportError as error:\n"
            "    assert 'sub-interpreters' in str(error), error\n"
            "else:\n"
            "    raise AssertionError('a sub-interpreter used the module')\n"
        ))
    finally:
        subinterpreters.destroy(interpreter)
    assert json.loads(native.catalogue_json())["version"] == 1
