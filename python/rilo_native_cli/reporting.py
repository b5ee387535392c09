"""What a check reports: the module's faults and the command's own, narrowed to the paths
asked about, with paths shown from the current folder."""
import heapq
import os

from rilo_native_cli import answer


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


class Reported:
    """The module's answer with the command's faults merged in at their places and only the
    faults under the scope."""

    def __init__(self, response_text: str, own_faults: list, scope: Scope):
        self.response = answer.summary(response_text)  # every key but the faults
        # The module's text while it is still the very answer to report; its faults are then
        # read a slice at a time, as they are reported.
        self.text = response_text if not own_faults and scope.everything else None
        self._faults = None
        if self.text is None:
            module_faults = (fault for faults in answer.fault_slices(response_text) for fault in faults)
            merged = heapq.merge(module_faults, sorted(own_faults, key=fault_order), key=fault_order)
            self._faults = [fault for fault in merged if scope.covers(fault["path"])]

    def slices(self):
        """The faults to report, in order, as lists."""
        if self._faults is None:
            yield from answer.fault_slices(self.text)
        elif self._faults:
            yield self._faults

    def faults(self) -> list:
        """The faults to report, all at once."""
        if self._faults is None:
            self._faults = [fault for faults in answer.fault_slices(self.text) for fault in faults]
        return self._faults

    def has_faults(self) -> bool:
        return bool(self._faults) if self._faults is not None else answer.has_faults(self.text)

    def response_with_faults(self) -> dict:
        """The answer as one object, keys in the module's order."""
        return dict(self.response, faults=self.faults())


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
