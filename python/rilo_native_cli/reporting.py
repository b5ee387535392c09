"""What a check reports: the module's faults and the command's own, narrowed to the paths
asked about, with paths shown from the current folder."""
import heapq
import os

import orjson


class Scope:
    """The project-relative paths a check reports on: files, or folders with everything
    below them. The empty path is the whole project."""

    def __init__(self, paths: list):
        self.paths = sorted(set(paths))
        self.everything = "" in self.paths
        self.prefixes = tuple(f"{path}/" for path in self.paths)

    def covers(self, path: str) -> bool:
        return self.everything or path in self.paths or path.startswith(self.prefixes)


def fault_order(fault: dict) -> tuple:
    """The module's order of faults. Python compares texts by code point, which is the
    byte order of their UTF-8 form that the module sorts by."""
    return (fault["path"], fault["line"], fault["column"], fault["code"], fault["message"],
            fault["remediation"])


def reported(response_text: str, own_faults: list, scope: Scope) -> tuple:
    """The response with the command's faults merged in at their places and only the faults
    under the scope, and the module's text when that is still the same answer."""
    response = orjson.loads(response_text)
    if not own_faults and scope.everything:
        return response, response_text
    faults = heapq.merge(response["faults"], sorted(own_faults, key=fault_order), key=fault_order)
    response["faults"] = [fault for fault in faults if scope.covers(fault["path"])]
    return response, None


def path_shower(root: str):
    """Turns project-relative paths into paths relative to the current folder."""
    cwd = os.getcwd()
    from_cwd = os.path.relpath(root, cwd)
    if from_cwd == ".":
        return lambda path: path
    inside = os.path.relpath(cwd, root)
    if inside.startswith(".."):
        # The project lies elsewhere: its paths go below the way to it.
        prefix = from_cwd.replace(os.sep, "/") + "/"
        return lambda path: prefix + path
    # The current folder lies inside the project.
    here = inside.replace(os.sep, "/").split("/")
    shown = {}

    def show(path: str) -> str:
        text = shown.get(path)
        if text is None:
            parts = path.split("/")
            common = 0
            while common < min(len(here), len(parts) - 1) and here[common] == parts[common]:
                common += 1
            text = shown[path] = "/".join([".."] * (len(here) - common) + parts[common:])
        return text
    return show


# How each fault of the module's answer begins, and what follows the faults. Neither can
# occur inside a JSON string, where every quote is escaped.
FAULT_START = '{"code":"'
FAULTS_START, FAULTS_END = '"faults":[', '],"evaluated_models":'


def faults_of(response_text: str, path: str) -> list:
    """The faults of one path in the module's answer, read without reading the others.

    The answer's faults are ordered by path first, so a search that halves the text finds
    the first fault of the path, and its faults follow it; an answer of 90,000 faults is read
    in a few dozen small pieces instead of whole."""
    start = response_text.find(FAULTS_START)
    end = response_text.rfind(FAULTS_END)
    if start < 0 or end < start:
        return [fault for fault in orjson.loads(response_text)["faults"] if fault["path"] == path]
    start += len(FAULTS_START)

    def path_at(offset: int) -> str:
        # The code, then the path: `{"code":"ZEMTS001","path":"models/a.sql","line":...`
        path_start = response_text.index('"path":', offset) + len('"path":')
        return orjson.loads(response_text[path_start:response_text.index(',"line":', path_start)])

    first, low, high = -1, start, end
    while low < high:
        middle = (low + high) // 2
        found = response_text.find(FAULT_START, middle, end)
        if not middle <= found < high:
            high = middle
        elif path_at(found) < path:
            low = found + 1
        else:
            first, high = found, middle
    faults = []
    while first >= 0:
        following = response_text.find(FAULT_START, first + 1, end)
        fault = orjson.loads(response_text[first:following - 1 if following >= 0 else end])
        if fault["path"] != path:
            break
        faults.append(fault)
        first = following
    return faults
