"""The module's answer read a slice at a time.

An answer of a large project holds tens of thousands of faults in tens of megabytes. Read at
once, its objects take more memory than anything else the command holds, and a fresh process
pays for each new page of it: reading it in slices of a few tens of kilobytes, whose objects
are let go before the next slice, costs less than half as much (and the report is written
from each slice as it comes).

The answer is the module's compact JSON: `{"version":1,"faults":[...],"evaluated_models":...}`,
each fault an object that begins `{"code":"`. Neither that beginning nor the text around the
faults can occur inside a JSON string, where every quote is escaped, so the faults are found
by searching for them.

orjson reads the faults, several times faster than the standard library's reader, and is
loaded only then: it takes longer to load than a check that copies its kept report takes to
read its answer's counts.
"""
import json

FAULT_START = '{"code":"'
FAULTS_START, FAULTS_END = '"faults":[', '],"evaluated_models":'
# The length of a slice of faults, in characters: small enough that its objects fit in memory
# the interpreter already holds, large enough that slicing costs nothing beside parsing.
SLICE = 1 << 16


def faults_span(text: str):
    """(start, end) of the faults inside the answer's array, or None when the text is not
    laid out as the module writes it."""
    start = text.find(FAULTS_START)
    end = text.rfind(FAULTS_END)
    if start < 0 or end < start + len(FAULTS_START):
        return None
    return start + len(FAULTS_START), end


def summary(text: str) -> dict:
    """The answer's keys in their order, `faults` among them with an empty list."""
    span = faults_span(text)
    if span is None:
        return dict(json.loads(text), faults=[])
    start, end = span
    return json.loads(text[:start] + text[end:])


def fault_slices(text: str):
    """The answer's faults, in order, as lists of a few hundred."""
    import orjson
    span = faults_span(text)
    if span is None:
        yield orjson.loads(text)["faults"]
        return
    position, end = span
    while position < end:
        following = text.find(FAULT_START, position + SLICE, end)
        stop = end if following < 0 else following - 1  # before the comma
        yield orjson.loads(f"[{text[position:stop]}]")
        position = stop + 1


def has_faults(text: str) -> bool:
    span = faults_span(text)
    return bool(json.loads(text)["faults"]) if span is None else span[0] < span[1]


def faults_of(text: str, path: str) -> list:
    """The faults of one path in the answer, read without reading the others.

    The answer's faults are ordered by path first, so a search that halves the text finds
    the first fault of the path, and its faults follow it; an answer of 90,000 faults is read
    in a few dozen small pieces instead of whole."""
    import orjson
    span = faults_span(text)
    if span is None:
        return [fault for fault in orjson.loads(text)["faults"] if fault["path"] == path]
    start, end = span

    def path_at(offset: int) -> str:
        # The code, then the path: `{"code":"ZEMTS001","path":"models/a.sql","line":...`
        path_start = text.index('"path":', offset) + len('"path":')
        return orjson.loads(text[path_start:text.index(',"line":', path_start)])

    first, low, high = -1, start, end
    while low < high:
        middle = (low + high) // 2
        found = text.find(FAULT_START, middle, end)
        if not middle <= found < high:
            high = middle
        elif path_at(found) < path:
            low = found + 1
        else:
            first, high = found, middle
    faults = []
    while first >= 0:
        following = text.find(FAULT_START, first + 1, end)
        fault = orjson.loads(text[first:following - 1 if following >= 0 else end])
        if fault["path"] != path:
            break
        faults.append(fault)
        first = following
    return faults
