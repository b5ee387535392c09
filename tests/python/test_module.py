"""The module boundary: names, signatures, argument conversion and error mapping."""
import inspect
import json
import random
import subprocess
import sys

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
    assert native.__all__ == [name for name, _ in FUNCTIONS] + ["API_VERSION"]
    assert native.API_VERSION == 1 and type(native.API_VERSION) is int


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


# Runs steps in a fresh interpreter process, where the module is not yet imported:
# "main" imports it in the main interpreter (again after dropping it from sys.modules)
# and calls it; "create X", "import X" and "destroy X" act on sub-interpreter X. Prints
# one line per import: "main: 1" (the catalogue's version), "imported: ..." or
# "refused: <the ImportError's text>".
_INTERPRETER_STEPS = r"""
import importlib, json, sys
import _xxsubinterpreters as subinterpreters

TRY_IMPORT = (
    "try:\n"
    "    import _rilo_native\n"
    "except ImportError as error:\n"
    "    print('refused:', error)\n"
    "else:\n"
    "    print('imported:', _rilo_native.catalogue_json)\n"
)
interpreters = {}
for step in json.loads(sys.argv[1]):
    verb, _, name = step.partition(" ")
    if verb == "main":
        sys.modules.pop("_rilo_native", None)
        module = importlib.import_module("_rilo_native")
        print("main:", json.loads(module.catalogue_json())["version"])
    elif verb == "create":
        interpreters[name] = subinterpreters.create()
    elif verb == "import":
        sys.stdout.flush()
        subinterpreters.run_string(interpreters[name], TRY_IMPORT)
    else:
        subinterpreters.destroy(interpreters.pop(name))
    sys.stdout.flush()
"""


def _interleavings(*sequences):
    """Every merge of the sequences that keeps the order within each."""
    if not any(sequences):
        yield []
        return
    for i, sequence in enumerate(sequences):
        if sequence:
            rest = sequences[:i] + (sequence[1:],) + sequences[i + 1:]
            for tail in _interleavings(*rest):
                yield [sequence[0], *tail]


def _interpreter_orders():
    lives = (["create a", "import a", "destroy a"], ["create b", "import b", "destroy b"])
    every = list(_interleavings(*lives, ["main", "main"]))
    # The order that once left every later importer a module of dead functions, the
    # main interpreter first, then a sample of the others.
    sub_first = ["create a", "import a", "destroy a", "create b", "import b", "main",
                 "destroy b", "main"]
    main_first = ["main", "create a", "import a", "destroy a", "create b", "import b", "main",
                  "destroy b"]
    return [sub_first, main_first] + random.Random(11).sample(every, 10)


@pytest.mark.parametrize("steps", _interpreter_orders(), ids=" | ".join)
def test_only_the_main_interpreter_imports_in_every_order(steps):
    pytest.importorskip("_xxsubinterpreters")
    done = subprocess.run([sys.executable, "-c", _INTERPRETER_STEPS, json.dumps(steps)],
                          capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    expected = ["main: 1" if step == "main" else "refused" for step in steps
                if step == "main" or step.startswith("import")]
    assert [line if line.startswith("main") else line.split(":")[0] for line in lines] == expected
    # Ours, or the interpreter's own refusal of a single-phase module where it has one.
    assert all("interpreters" in line for line in lines if line.startswith("refused")), lines
