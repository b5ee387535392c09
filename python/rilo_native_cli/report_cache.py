"""The faults part of the last text report of a project, kept with the faults it was made
from.

Of a warm check of a large project, making the text report costs the command the most after
the module's evaluation: 90,000 faults parsed and formatted one by one. A check whose faults
are, byte for byte, those of the last check made under the same settings prints the same
faults part; so the command keeps it in `target/rilo-native/report` with the module's faults
as they came and the settings, and such a check copies it instead of making it again. The
summary after it is made anew each time from counts kept beside it (the module's counts of
models and cache hits change from check to check while the faults stay).

The settings are everything else the faults part depends on: the command's own code, the
colours, the project folder and the current folder (paths are shown from it). Only the
module's answer as it came is kept, not one merged with the command's own faults or
narrowed to some paths. A file that cannot be read or does not match is not used; one that
cannot be written is not kept, and nothing is said: the report is the same either way.

The file: the magic line, the faults as the module wrote them (UTF-8), the faults part of the
report (UTF-8), a trailer (JSON) with the settings, the sizes of both parts and the counts,
and the trailer's length in a fixed number of digits.
"""
import codecs
import json
import os

from rilo_native_cli import answer
from rilo_native_cli.record_cache import FOLDER

FILE_NAME = "report"
MAGIC = b"rilo-native report 1\n"
LENGTH_DIGITS = 19
PIECE = answer.SLICE  # characters compared, or bytes read, at a time


class Tally:
    """What the summary counts of the faults reported."""

    def __init__(self):
        self.faults = 0
        self.files = 0
        self.per_code = {}  # code to its count of faults

    def values(self) -> list:
        return [self.faults, self.files, self.per_code]

    def restore(self, values) -> None:
        faults, files, per_code = values
        if not (type(faults) is int and type(files) is int and isinstance(per_code, dict)
                and all(type(count) is int for count in per_code.values())):
            raise ValueError("counts that no report has")
        self.faults, self.files, self.per_code = faults, files, per_code


class ReportCache:
    def __init__(self, root: str, identity: str, answer_text: str):
        self.path = os.path.join(root, *FOLDER, FILE_NAME)
        self.identity = identity  # of the command's code
        self.answer_text = answer_text  # the module's answer, whose faults are all reported
        self.faults = answer.faults_span(answer_text)

    def pieces(self, settings: dict, make, tally: Tally):
        """The faults part as text pieces: the kept one when it was made from these very
        faults under these `settings`, else the one `make(tally)` makes, kept for the next
        check. Either way `tally` counts its faults."""
        if self.faults is None:
            yield from make(tally)
            return
        settings = dict(settings, identity=self.identity)
        try:
            file = open(self.path, "rb", buffering=0)
        except OSError:
            file = None
        if file is not None:
            with file:
                size = self._kept_size(file, settings, tally)
                if size is not None:
                    # Read from the file just checked: another check may be replacing it.
                    yield from _decoded(file, size)
                    return
        yield from self._keep(settings, make(tally), tally)

    def _kept_size(self, file, settings: dict, tally: Tally):
        """The size of the kept faults part when it fits this check, with the file at its
        start and `tally` restored; else None."""
        try:
            size = os.fstat(file.fileno()).st_size
            if size < len(MAGIC) + LENGTH_DIGITS + 1 or file.read(len(MAGIC)) != MAGIC:
                return None
            file.seek(size - LENGTH_DIGITS - 1)
            digits = file.read(LENGTH_DIGITS)
            if not digits.isdigit() or int(digits) > size - len(MAGIC) - LENGTH_DIGITS - 1:
                return None
            length = int(digits)
            file.seek(size - LENGTH_DIGITS - 1 - length)
            trailer = json.loads(file.read(length))
            faults_size, report_size = trailer["faults_size"], trailer["report_size"]
            if (trailer["settings"] != settings
                    or len(MAGIC) + faults_size + report_size + length + LENGTH_DIGITS + 1 != size):
                return None
            file.seek(len(MAGIC))
            if not self._same_faults(file, faults_size):
                return None
            tally.restore(trailer["tally"])
            return report_size
        except (OSError, ValueError, LookupError, TypeError):
            return None

    def _same_faults(self, file, size: int) -> bool:
        """Whether the file, from where it stands, holds the answer's faults in `size` bytes."""
        compared = 0
        for data in self._faults_bytes():
            compared += len(data)
            if compared > size or file.read(len(data)) != data:
                return False
        return compared == size

    def _faults_bytes(self):
        start, end = self.faults
        for position in range(start, end, PIECE):
            yield self.answer_text[position:min(position + PIECE, end)].encode("utf-8")

    def _keep(self, settings: dict, pieces, tally: Tally):
        """Yields `pieces` and writes them to the file after the faults, when it can."""
        temporary = f"{self.path}.{os.getpid()}.tmp"
        file, faults_size = self._start(temporary)
        report_size = 0
        try:
            for piece in pieces:
                yield piece
                if file is not None:
                    try:
                        data = piece.encode("utf-8")
                        file.write(data)
                        report_size += len(data)
                    except (OSError, UnicodeEncodeError):
                        file = _discard(file, temporary)
            if file is not None:
                trailer = json.dumps({"settings": settings, "faults_size": faults_size,
                                      "report_size": report_size, "tally": tally.values()},
                                     separators=(",", ":")).encode()
                try:
                    file.write(trailer + f"{len(trailer):0{LENGTH_DIGITS}d}\n".encode())
                    file.close()
                    os.replace(temporary, self.path)
                    file = None
                except OSError:
                    file = _discard(file, temporary)
        finally:
            if file is not None:  # the report was not made to its end
                _discard(file, temporary)

    def _start(self, temporary: str) -> tuple:
        """The temporary file with the magic line and the faults written, and their size;
        (None, 0) when it cannot be written."""
        file = None
        try:
            os.makedirs(os.path.dirname(self.path), exist_ok=True)
            file = open(temporary, "wb")
            file.write(MAGIC)
            size = 0
            for data in self._faults_bytes():
                file.write(data)
                size += len(data)
            return file, size
        except (OSError, UnicodeEncodeError):
            if file is not None:
                _discard(file, temporary)
            return None, 0


def _decoded(file, size: int):
    """`size` bytes of UTF-8 from where the file stands, as text pieces."""
    decoder = codecs.getincrementaldecoder("utf-8")()
    while size:
        data = file.read(min(size, PIECE))
        if not data:
            raise OSError("the kept report ended early")
        size -= len(data)
        yield decoder.decode(data, final=not size)


def _discard(file, temporary: str) -> None:
    """Closes and removes a temporary file that is not to be kept."""
    try:
        file.close()
    except OSError:
        pass
    try:
        os.unlink(temporary)
    except OSError:
        pass
