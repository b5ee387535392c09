"""Where a fault points in an editor: its line and column widened to the token there.

Faults carry a 1-based line and a column in code points. An editor underlines a range, so
the range covers the word, quoted name, operator or template tag that starts at (or spans)
the fault's position; a fault at 1:1 is about the file as a whole (a model without tests, a file left
out) and covers the whole first line. Ranges are counted in code points here and turned into
the unit the client and server agreed on when they are sent.
"""
import re

WORD = re.compile(r"\w+")
# A template tag, to its end on the same line (or the line's end).
TAG = re.compile(r"\{\{.*?(?:\}\}|$)|\{%.*?(?:%\}|$)|\{#.*?(?:#\}|$)")
OPERATOR = re.compile(r"[<>=!|&+\-*/%^~]+")
# A quoted name or string, to its closing quote on the same line (or the line's end); the
# quote doubled inside stands for itself.
QUOTED = {quote: re.compile(f"{quote}(?:[^{quote}]|{quote}{quote})*{quote}?")
          for quote in ("'", '"', "`")}


def lines_of(text: str) -> list:
    """The lines of a text as the module counts them, without their line breaks."""
    return [line.removesuffix("\r") for line in text.split("\n")]


def fault_span(lines: list, line: int, column: int) -> tuple:
    """(line, start, end) of a fault: a 0-based line and columns in code points."""
    last = len(lines) - 1
    index = min(max(line, 1) - 1, last)
    text = lines[index]
    start = max(column, 1) - 1
    if (line, column) == (1, 1) or index != line - 1 or start >= len(text):
        return index, 0, len(text)
    character = text[start]
    tag = TAG.match(text, start)
    if tag:
        return index, start, tag.end()
    if character in QUOTED:
        return index, start, QUOTED[character].match(text, start).end()
    if WORD.match(character):
        # The whole word, should the position fall inside one.
        while start > 0 and WORD.match(text[start - 1]):
            start -= 1
        return index, start, WORD.match(text, start).end()
    operator = OPERATOR.match(text, start)
    return index, start, operator.end() if operator else start + 1


def client_units(text: str, encoding: str) -> int:
    """The length of a text in the position unit of the client: "utf-8", "utf-16" or
    "utf-32" (code points)."""
    if encoding == "utf-8":
        return len(text.encode("utf-8", "surrogatepass"))
    if encoding == "utf-32" or text.isascii():
        return len(text)
    return len(text.encode("utf-16-le", "surrogatepass")) // 2
