"""Compiles the template tags of a model file the way a minimal front end can.

`{{ ref('x') }}` becomes `__ref('x')`, `{{ source('a', 'b') }}` becomes `__source('a_b')`,
`{{ config(...) }}` and `{# ... #}` become blanks. Each tag is replaced by text of the same
shape (padded with spaces, line breaks kept), so that every line and column the module
reports in the compiled SQL is also the line and column in the file the author wrote.
Any other tag is a `TemplateError`: guessing what it renders to would lint SQL nobody wrote.

The scan is linear in the file: each tag's end is searched once, and a tag that is never
closed ends the scan, since no later tag of the file can be read without it.
"""
import functools
import math
import re

TAG_START = re.compile(r"\{[{#%]")
TAG_END = {"{{": "}}", "{#": "#}", "{%": "%}"}
# The common tags, read without the expression parser: ref or source with plain string
# arguments ("ref('x')", "source('a', 'b')"). Every quantifier meets a distinct character
# next, so a failed match costs one pass over the tag.
_STRING = r"""\s*(?:'([^'\\]*)'|"([^"\\]*)")\s*"""
_TRIM = r"\s*(?:-\s*)?"
SIMPLE_REF = re.compile(rf"{_TRIM}ref\({_STRING}\){_TRIM}")
SIMPLE_SOURCE = re.compile(rf"{_TRIM}source\({_STRING},{_STRING}\){_TRIM}")
JINJA_NAMES = {"true": True, "false": False, "none": None}
# A config value nested deeper than this cannot travel: the module reads a request at most
# 128 levels deep, and the value sits a few levels down in it.
MAX_CONFIG_DEPTH = 32
# How much of a tag an error message quotes.
QUOTED_TAG_LENGTH = 80


class TemplateError(ValueError):
    """A tag the front end cannot compile, at its 0-based offset in the file."""

    def __init__(self, offset: int, reason: str):
        super().__init__(reason)
        self.offset = offset


class CompiledModel:
    __slots__ = ("query_sql", "references", "config", "config_offset")

    def __init__(self):
        self.query_sql = ""
        self.references = []
        self.config = {}
        self.config_offset = 0  # where the first config tag starts, for faults in its values


class Tag:
    """What one tag compiles to: its replacement text, the reference or the config values it
    states. Shared between equal tags, so nothing may change it."""
    __slots__ = ("replacement", "reference", "config", "shaped")

    def __init__(self, replacement: str, reference: dict = None, config: dict = None):
        self.replacement = replacement
        self.reference = reference
        self.config = config
        self.shaped = replacement  # the replacement padded to the tag's shape


def compile_model(text: str) -> CompiledModel:
    compiled = CompiledModel()
    pieces = []
    last = 0
    while (start := TAG_START.search(text, last)) is not None:
        opener = start[0]
        end = text.find(TAG_END[opener], start.end())
        if end < 0:
            raise TemplateError(start.start(), f"template tag {opener} is never closed")
        end += 2
        offset = start.start()
        source = text[offset:end]
        pieces.append(text[last:offset])
        if opener == "{#":
            pieces.append(_same_shape("", source))
        else:
            try:
                tag = _compiled_tag(source)
            except TemplateError as error:
                raise TemplateError(offset, f"{error}: {_clipped(source)}") from None
            except (RecursionError, MemoryError):
                raise TemplateError(offset, "template tag too large or too deeply nested to "
                                            f"read: {_clipped(source)}") from None
            if tag.reference is not None:
                compiled.references.append(tag.reference)
            if tag.config is not None:
                if not compiled.config:
                    compiled.config_offset = offset
                compiled.config.update(tag.config)
            pieces.append(tag.shaped)
        last = end
    pieces.append(text[last:])
    compiled.query_sql = "".join(pieces)
    return compiled


@functools.lru_cache(maxsize=4096)
def _compiled_tag(source: str) -> "Tag":
    """What one `{{ ... }}` or `{% ... %}` tag compiles to, its replacement already in the
    tag's shape. Projects repeat their config and ref tags in many models, so each distinct
    tag is read once."""
    tag = _read_tag(source)
    tag.shaped = _same_shape(tag.replacement, source)
    return tag


def _clipped(source: str) -> str:
    return source if len(source) <= QUOTED_TAG_LENGTH else source[:QUOTED_TAG_LENGTH - 1] + "…"


def _read_tag(source: str) -> "Tag":
    """The meaning of one `{{ ... }}` or `{% ... %}` tag."""
    body = source[2:-2]

    def fail(reason: str):
        return TemplateError(0, reason)

    simple = SIMPLE_REF.fullmatch(body)
    if simple:
        return _reference("ref", [_either(simple, 1)])
    simple = SIMPLE_SOURCE.fullmatch(body)
    if simple:
        return _reference("source", [_either(simple, 1), _either(simple, 3)])
    if source.startswith("{%"):
        raise fail("unsupported template statement (only ref, source and config tags are compiled)")
    import ast  # only tags beyond the common forms need it, and it takes a while to load
    expression = body.strip(" \t\r\n-")
    try:
        call = ast.parse(expression, mode="eval").body
    except (SyntaxError, ValueError):
        call = None
    if not (isinstance(call, ast.Call) and isinstance(call.func, ast.Name)
            and call.func.id in ("ref", "source", "config")):
        raise fail("unsupported template tag (only ref, source and config are compiled)")
    try:
        args = [_literal(arg, expression, 1) for arg in call.args]
        kwargs = {keyword.arg: _literal(keyword.value, expression, 1) for keyword in call.keywords}
    except ValueError as error:
        raise fail(str(error)) from None
    if None in kwargs:
        raise fail("** arguments are not supported")
    kind = call.func.id
    if kind == "config":
        if args:
            raise fail("config takes keyword arguments only")
        return Tag("", config=kwargs)
    if kwargs or not all(isinstance(arg, str) for arg in args):
        raise fail(f"{kind} takes string arguments only")
    if kind == "ref" and len(args) not in (1, 2):
        raise fail("ref takes a model name, optionally after a package name")
    if kind == "source" and len(args) != 2:
        raise fail("source takes a source name and a table name")
    return _reference(kind, args)


def _either(match: re.Match, group: int) -> str:
    """The string of a quoted argument, whichever quotes it was written in."""
    return match[group] if match[group] is not None else match[group + 1]


def _reference(kind: str, args: list) -> Tag:
    """The reference a ref or source tag states, and the call that stands for it in the SQL."""
    if kind == "ref":
        package, name = (None, args[0]) if len(args) == 1 else args
        return Tag(f"__ref({_quoted(name)})",
                   reference={"ref_kind": "ref", "ref_name": name, "ref_package": package})
    # The reference names the source system, which is the token the source rules judge.
    return Tag(f"__source({_quoted(args[0] + '_' + args[1])})",
               reference={"ref_kind": "source", "ref_name": args[0], "ref_package": None})


def _literal(node, expression: str, depth: int):
    """The value of a literal argument; Jinja spells its constants in lower case too."""
    import ast
    if depth > MAX_CONFIG_DEPTH:
        raise ValueError(f"config values nest at most {MAX_CONFIG_DEPTH} levels deep")
    if isinstance(node, ast.Constant) and isinstance(node.value, (str, int, float, bool, type(None))):
        if isinstance(node.value, float) and not math.isfinite(node.value):
            raise ValueError("config numbers must be finite")
        return node.value
    if isinstance(node, ast.Name) and node.id.lower() in JINJA_NAMES:
        return JINJA_NAMES[node.id.lower()]
    if isinstance(node, ast.UnaryOp) and isinstance(node.op, ast.USub):
        value = _literal(node.operand, expression, depth + 1)
        if isinstance(value, (int, float)) and not isinstance(value, bool):
            return -value
    if isinstance(node, (ast.List, ast.Tuple)):
        return [_literal(item, expression, depth + 1) for item in node.elts]
    if isinstance(node, ast.Dict) and None not in node.keys:
        keys = [_literal(key, expression, depth + 1) for key in node.keys]
        if all(isinstance(key, str) for key in keys):
            return dict(zip(keys, (_literal(value, expression, depth + 1) for value in node.values)))
    # The argument as written, cut short: rendering the tree instead would recurse as deep
    # as the expression is long.
    written = ast.get_source_segment(expression, node) or type(node).__name__
    raise ValueError(f"only literal arguments are supported, not {_clipped(written)}")


def _quoted(value: str) -> str:
    return "'" + value.replace("'", "''") + "'"


def _same_shape(replacement: str, tag: str) -> str:
    """The replacement padded to the tag's first line, followed by the tag's other lines as blanks."""
    if "\n" not in tag:
        return replacement.ljust(len(tag))
    lines = [" " * len(line) for line in tag.split("\n")]
    lines[0] = replacement.ljust(len(lines[0]))
    return "\n".join(lines)
