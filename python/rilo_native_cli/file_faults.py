"""The command's own fault: a file it leaves out of the evaluation.

A model that does not parse, a template tag the command cannot compile, a file that is not
UTF-8 text or cannot be read at all: each becomes one fault at its position, and the rest of
the project is evaluated without the file. The code lies outside the catalogue's namespace
(ZEMT and XZEMT), so no configuration can select, ignore or suppress it: a file that was
never checked is never reported clean.
"""
import re

CODE = "RILO001"
RULE = {
    "code": CODE,
    "family": "command",
    "slug": "file-left-out",
    "message": "a file that cannot be read, compiled or parsed is left out of the evaluation",
    "remediation": "Fix the file as the fault says; until then no rule checks it.",
    "project_wide": False,
    "custom": False,
    "guidance": None,
}

UNREADABLE = "Make the file a readable regular file, or remove it."
NOT_UTF8 = "Save the file as UTF-8 text."
TEMPLATE = ("rilo-native compiles ref, source and config tags with literal arguments only; "
            "rewrite the tag, or lint the project through a front end that renders it "
            "(rilo-native evaluate).")
PARSE = "Make the model one SQL query the parser reads; until then no rule checks it."

# The parser's position at the end of its error text.
PARSER_POSITION = re.compile(r" at line (\d+), column (\d+)$")


def fault(path: str, message: str, remediation: str, line: int = 1, column: int = 1) -> dict:
    """A fault in the module's form, keys in its order."""
    return {"code": CODE, "path": path, "line": line, "column": column, "message": message,
            "remediation": remediation}


def position(text: str, offset: int) -> tuple:
    """1-based line and column (in code points) of an offset into a text."""
    line_start = text.rfind("\n", 0, offset) + 1
    return text.count("\n", 0, offset) + 1, offset - line_start + 1


def unreadable(path: str, message: str) -> dict:
    return fault(path, message, UNREADABLE)


def not_utf8(path: str, data: bytes, error: UnicodeDecodeError) -> dict:
    # Everything before the offending byte decodes, so its column counts code points.
    line_start = data.rfind(b"\n", 0, error.start) + 1
    line = data.count(b"\n", 0, error.start) + 1
    column = len(data[line_start:error.start].decode("utf-8")) + 1
    return fault(path, f"the file is not UTF-8 text ({error.reason}: byte "
                       f"0x{data[error.start]:02x})", NOT_UTF8, line, column)


def template(path: str, text: str, offset: int, reason: str) -> dict:
    line, column = position(text, offset)
    return fault(path, f"could not compile the template: {reason}", TEMPLATE, line, column)


def parse(path: str, reason: str) -> dict:
    """A model the module could not parse; `reason` is the parser's text."""
    located = PARSER_POSITION.search(reason)
    if located is None:
        return fault(path, f"could not parse the model: {reason}", PARSE)
    return fault(path, f"could not parse the model: {reason[:located.start()]}", PARSE,
                 int(located[1]), int(located[2]))
