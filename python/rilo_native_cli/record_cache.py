"""The command's own cache of what it read from each file of a project.

Reading, compiling and writing out every model as JSON costs the command about as much as
the module's whole evaluation when the module answers from its result cache. So the command
keeps, in `target/rilo-native/records`, the JSON record it made of each model, the SQL test
and scenario facts of each test file, and its own fault for each file it could not compile,
each under the file's size, modification and change times and inode. A file whose status
is unchanged is not read again. The change time moves with every write to the file and
cannot be set back, so an edit that keeps size and modification time is still seen.

The records are those the command would make now: the cache names the command's own code
(a digest of its source files) and is ignored when that changes. The models' records are
stored as part of the last request, which an unchanged project sends again as it is. A
cache that cannot be read is ignored; one that cannot be written is reported.
"""
import codecs
import hashlib
import json
import mmap
import os

FOLDER = ("target", "rilo-native")
FILE_NAME = "records"
MAGIC = b"rilo-native records 1\n"
# How a request begins: with its models.
MODELS_START = '{"models":['


# What a file's entry holds: a model's place in the request text and its count of tests, the
# facts of a unit test file or of a scenario, or the command's fault for the file.
MODEL, UNIT_TESTS, SCENARIO, LEFT_OUT = "model", "unit_tests", "scenario", "left_out"


def _code_identity() -> str:
    """A digest of the command's source files, which decide what a file's record is."""
    digest = hashlib.sha256()
    package = os.path.dirname(os.path.abspath(__file__))
    for folder, _, names in sorted(os.walk(package)):
        for name in sorted(names):
            if name.endswith(".py"):
                with open(os.path.join(folder, name), "rb") as source:
                    digest.update(name.encode() + b"\0" + source.read() + b"\0")
    return digest.hexdigest()


def _well_formed(text: str, models: list) -> bool:
    """Whether the stored text begins as a request does, `{"models":[` and the records
    joined by commas and `]`, with each record where its entry says; so that a damaged file
    cannot make a request unreadable."""
    end = len(MODELS_START) - 1
    for start, model_end, count in models:
        if not (start == end + 1 and start < model_end <= len(text) and text[end] in "[,"
                and text[start] == "{" and text[model_end - 1] == "}" and isinstance(count, int)):
            return False
        end = model_end
    return text.startswith(MODELS_START) and len(text) > end and text[end] == "]"


class RecordCache:
    """`resident`: the cache lives on between gatherings in one process (the language server),
    holding the last request made from it instead of reading the file again."""

    def __init__(self, root: str, resident: bool = False):
        self.path = os.path.join(root, *FOLDER, FILE_NAME)
        self.identity = _code_identity()
        self.resident = resident
        self.entries = {}  # relative path to [status, kind, data] as stored
        self.request_text = ""  # the stored request
        # Whether the stored request was made from the files alone: texts given in place of
        # files (an editor's, standard input) are not stored, but may have counted as tests
        # of the models stored.
        self.from_files = False

    def load(self) -> None:
        """Reads the stored records; a missing, foreign or damaged file counts as empty."""
        try:
            with open(self.path, "rb") as file, \
                    mmap.mmap(file.fileno(), 0, access=mmap.ACCESS_READ) as data:
                if not data[:len(MAGIC)] == MAGIC:
                    return
                header_end = data.find(b"\n", len(MAGIC))
                header = json.loads(data[len(MAGIC):header_end])
                if header.get("identity") != self.identity:
                    return
                entries, from_files = header["files"], header["from_files"] is True
                # Decoded from the mapping: the file's bytes are not copied first.
                with memoryview(data) as view:
                    request_text = codecs.ascii_decode(view[header_end + 1:])[0]
            if not _well_formed(request_text, [stored for _, kind, stored in entries.values()
                                               if kind == MODEL]):
                return
        except (OSError, ValueError, LookupError, TypeError, AttributeError):
            return
        self.entries, self.request_text, self.from_files = entries, request_text, from_files

    def keep(self, entries, text: str, from_files: bool) -> None:
        """Called once a request is made from the records: a resident cache holds the
        request's `text` and its `entries` for the next gathering; another lets go of the
        text it read, which the request has copied."""
        if self.resident:
            self.entries, self.request_text, self.from_files = entries, text, from_files
        else:
            self.request_text = ""

    def model_text(self, data: list) -> str:
        start, end, _ = data
        return self.request_text[start:end]

    def save(self, entries: dict, text: str, from_files: bool) -> None:
        """Replaces the stored records: `entries` as `self.entries`, and the request `text`
        that holds the models' records. Raises OSError."""
        import orjson  # several times faster than the standard library's writer, and slow to load
        folder = os.path.dirname(self.path)
        os.makedirs(folder, exist_ok=True)
        header = orjson.dumps({"identity": self.identity, "from_files": from_files, "files": entries})
        temporary = f"{self.path}.{os.getpid()}.tmp"
        try:
            with open(temporary, "wb") as file:
                file.write(MAGIC + header + b"\n")
                # In pieces, so that no second copy of the whole text is made at once.
                for piece in range(0, len(text), 1 << 24):
                    file.write(text[piece:piece + (1 << 24)].encode("ascii"))
            os.replace(temporary, self.path)
        except OSError:
            try:
                os.unlink(temporary)
            except OSError:
                pass
            raise
