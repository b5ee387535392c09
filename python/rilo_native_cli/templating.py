"""Compiles the template tags of a model file the way a minimal front end can.

`{{ ref('x') }}` becomes `__ref('x')`, `{{ source('a', 'b') }}` becomes `__source('a_b')`,
`{{ config(...) }}` and `{# ... #}` become blanks. Each tag is replaced by text of the same
shape (padded with spaces, line breaks kept), so that every line and column the module
reports in the compiled SQL is also the line and column in the file the author wrote.
Any other tag is an error: guessing what it renders to would lint SQL nobody wrote.
"""
import ast
import re
from dataclasses import dataclass, field

from rilo_native_cli.errors import CliError

TAG = re.compile(r"\{\{(.*?)\}\}|\{#.*?#\}|\{%(.*?)%\}", re.S)
# The common tags, read without the expression parser: ref or source with plain string
# arguments ("ref('x')", "source('a', 'b')").
_STRING = r"""\s*(?:'([^'\\]*)'|"([^"\\]*)")\s*"""
SIMPLE_REF = re.compile(rf"\s*-?\s*ref\({_STRING}\)\s*-?\s*")
SIMPLE_SOURCE = re.compile(rf"\s*-?\s*source\({_STRING},{_STRING}\)\s*-?\s*")
JINJA_NAMES = {"true": True, "false": False, "none": None}


@dataclass
class CompiledModel:
    query_sql: str
    references: list = field(default_factory=list)
    config: dict = field(default_factory=dict)


def compile_model(text: str, path: str) -> CompiledModel:
    compiled = CompiledModel(query_sql="")
    pieces = []
    last = 0
    for match in TAG.finditer(text):
        pieces.append(text[last:match.start()])
        replacement = "" if match[0].startswith("{#") else _compile_tag(match, text, path, compiled)
        pieces.append(_same_shape(replacement, match[0]))
        last = match.end()
    pieces.append(text[last:])
    compiled.query_sql = "".join(pieces)
    return compiled


def _compile_tag(match: re.Match, text: str, path: str, compiled: CompiledModel) -> str:
    def fail(reason: str) -> CliError:
        line = text.count("\n", 0, match.start()) + 1
        column = match.start() - (text.rfind("\n", 0, match.start()) + 1) + 1
        return CliError(f"{path}:{line}:{column}: {reason}: {match[0]}")

    simple = SIMPLE_REF.fullmatch(match[1] or "")
    if simple:
        return _reference(compiled, "ref", [simple[1] if simple[1] is not None else simple[2]])
    simple = SIMPLE_SOURCE.fullmatch(match[1] or "")
    if simple:
        return _reference(compiled, "source", [simple[1] if simple[1] is not None else simple[2],
                                              simple[3] if simple[3] is not None else simple[4]])
    if match[0].startswith("{%"):
        raise fail("unsupported template statement (only ref, source and config tags are compiled)")
    try:
        call = ast.parse(match[1].strip(" \t\r\n-"), mode="eval").body
    except SyntaxError:
        call = None
    if not (isinstance(call, ast.Call) and isinstance(call.func, ast.Name)
            and call.func.id in ("ref", "source", "config")):
        raise fail("unsupported template tag (only ref, source and config are compiled)")
    try:
        args = [_literal(arg) for arg in call.args]
        kwargs = {keyword.arg: _literal(keyword.value) for keyword in call.keywords}
    except ValueError as error:
        raise fail(str(error)) from None
    if None in kwargs:
        raise fail("** arguments are not supported")
    kind = call.func.id
    if kind == "config":
        if args:
            raise fail("config takes keyword arguments only")
        compiled.config.update(kwargs)
        return ""
    if kwargs or not all(isinstance(arg, str) for arg in args):
        raise fail(f"{kind} takes string arguments only")
    if kind == "ref" and len(args) not in (1, 2):
        raise fail("ref takes a model name, optionally after a package name")
    if kind == "source" and len(args) != 2:
        raise fail("source takes a source name and a table name")
    return _reference(compiled, kind, args)


def _reference(compiled: CompiledModel, kind: str, args: list) -> str:
    """Records the reference and returns the call that stands for it in the compiled SQL."""
    if kind == "ref":
        package, name = (None, args[0]) if len(args) == 1 else args
        compiled.references.append({"ref_kind": "ref", "ref_name": name, "ref_package": package})
        return f"__ref({_quoted(name)})"
    # The reference names the source system, which is the token the source rules judge.
    compiled.references.append({"ref_kind": "source", "ref_name": args[0], "ref_package": None})
    return f"__source({_quoted(args[0] + '_' + args[1])})"


def _literal(node: ast.expr):
    """The value of a literal argument; Jinja spells its constants in lower case too."""
    if isinstance(node, ast.Constant) and isinstance(node.value, (str, int, float, bool, type(None))):
        return node.value
    if isinstance(node, ast.Name) and node.id.lower() in JINJA_NAMES:
        return JINJA_NAMES[node.id.lower()]
    if isinstance(node, ast.UnaryOp) and isinstance(node.op, ast.USub):
        value = _literal(node.operand)
        if isinstance(value, (int, float)) and not isinstance(value, bool):
            return -value
    if isinstance(node, (ast.List, ast.Tuple)):
        return [_literal(item) for item in node.elts]
    if isinstance(node, ast.Dict) and None not in node.keys:
        keys = [_literal(key) for key in node.keys]
        if all(isinstance(key, str) for key in keys):
            return dict(zip(keys, (_literal(value) for value in node.values)))
    raise ValueError(f"only literal arguments are supported, not {ast.unparse(node)}")


def _quoted(value: str) -> str:
    return "'" + value.replace("'", "''") + "'"


def _same_shape(replacement: str, tag: str) -> str:
    """The replacement padded to the tag's first line, followed by the tag's other lines as blanks."""
    if "\n" not in tag:
        return replacement.ljust(len(tag))
    lines = re.sub(r"[^\n]", " ", tag).split("\n")
    lines[0] = replacement.ljust(len(lines[0]))
    return "\n".join(lines)
