"""Which files of a project folder the command reads.

The SQL files below a folder of the project (`models`, `tests/unit`, `tests/scenarios`),
found by a walk that
- skips hidden files and folders (a name that starts with a dot),
- skips what the project's `.gitignore` files and the `--exclude` patterns exclude,
- follows symbolic links to folders as the module's own walk does, entering each folder
  once, known by device and inode: links can reach one folder by many routes (two links a
  level to the next level make 2^n routes through n levels), and a loop is one more route.
  The walk goes depth first through each listing in name order, and a folder's files are
  found under the first route it takes,
- names every folder it cannot list in an error, and every `.sql` entry it cannot read as a
  regular file (a dangling link, a FIFO, a device) as a problem of that file, which the
  caller reports as a fault of its own so that the rest of the project is still evaluated.
"""
import os
import stat

from rilo_native_cli.errors import CliError

IGNORE_FILE = ".gitignore"
SQL_SUFFIX = ".sql"
# Deeper than any real project; a bound keeps a pathological tree from running on.
MAX_FOLDER_DEPTH = 256


class IgnoreRules:
    """gitignore rules, each file's patterns relative to its own folder, plus the command's
    `--exclude` patterns relative to the project folder.

    Paths are given relative to `top`, the repository root that holds the project (or the
    project folder when it lies in no repository), so that a `.gitignore` above the project
    folder applies too. As in git, the deepest file that says anything about a path decides,
    and within a file the last matching pattern."""

    def __init__(self, root: str, excludes: list):
        self.top = _repository_root(root)
        # The project folder relative to `top`, "" when they are one.
        self.project_prefix = os.path.relpath(root, self.top).replace(os.sep, "/") if self.top != root else ""
        self.excludes = _patterns(excludes) if excludes else None
        self.ignore_files = {}  # folder relative to `top` ("" for `top`) to the patterns of its .gitignore
        self.loaded = set()
        # The .gitignore files of the folders from the repository root down to the project.
        folder = ""
        self.load(folder)
        for part in self.project_prefix.split("/") if self.project_prefix else ():
            folder = f"{folder}/{part}" if folder else part
            self.load(folder)

    def load(self, folder: str) -> None:
        """Reads the .gitignore of a folder (relative to `top`), when it has one."""
        if folder in self.loaded:
            return
        self.loaded.add(folder)
        path = os.path.join(self.top, folder, IGNORE_FILE)
        try:
            with open(path, encoding="utf-8", errors="replace") as file:
                lines = file.read().splitlines()
        except FileNotFoundError:
            return
        except OSError as error:
            if not os.path.lexists(path):
                return
            raise CliError(f"could not read {path}: {error.strerror}") from None
        if lines:
            self.ignore_files[folder] = _patterns(lines)

    def project_path(self, relative: str) -> str:
        return f"{self.project_prefix}/{relative}" if self.project_prefix else relative

    def excluded(self, relative: str, is_folder: bool) -> bool:
        """Whether a path relative to the project folder is excluded."""
        slash = "/" if is_folder else ""
        if self.excludes is not None and self.excludes.match_file(relative + slash):
            return True
        if not self.ignore_files:
            return False
        path = self.project_path(relative)
        folder = path
        while folder:
            folder = folder.rpartition("/")[0]
            patterns = self.ignore_files.get(folder)
            if patterns is not None:
                own = path[len(folder) + 1:] if folder else path
                verdict = patterns.check_file(own + slash).include
                if verdict is not None:
                    return verdict
        return False


def _patterns(lines: list):
    # Imported here: most projects have no patterns, and the library takes a while to load.
    import pathspec
    return pathspec.GitIgnoreSpec.from_lines(lines)


def _repository_root(root: str) -> str:
    """The nearest folder at or above `root` that holds `.git`, or `root` when none does."""
    folder = root
    while True:
        if os.path.lexists(os.path.join(folder, ".git")):
            return folder
        parent = os.path.dirname(folder)
        if parent == folder:
            return root
        folder = parent


def file_status(status: os.stat_result) -> list:
    """What the record cache stores of a file's status, and compares with the file's status
    now: size, modification and change times, inode."""
    return [status.st_size, status.st_mtime_ns, status.st_ctime_ns, status.st_ino]


class FoundFiles:
    def __init__(self):
        self.files = {}  # relative path of each regular file to its file_status
        self.problems = {}  # relative path to why the file cannot be read


def sql_files(root: str, folder: str, rules: IgnoreRules) -> FoundFiles:
    """The `.sql` files below `root/folder`, paths relative to `root` in POSIX form."""
    found = FoundFiles()
    start = os.path.join(root, folder)
    try:
        start_status = os.stat(start)
    except FileNotFoundError:
        return found
    except OSError as error:
        raise CliError(f"could not read folder {folder}: {error.strerror}") from None
    if not stat.S_ISDIR(start_status.st_mode):
        raise CliError(f"{folder} in {root} is not a folder")
    # The folders on the way down to the start have their say too.
    way = ""
    for part in folder.split("/"):
        way = f"{way}/{part}" if way else part
        if rules.excluded(way, True):
            return found
        rules.load(rules.project_path(way))
    entered = set()
    # Folders still to enter, the next one last: its relative path, identity and depth.
    pending = [(folder, (start_status.st_dev, start_status.st_ino), 0)]
    while pending:
        relative_folder, identity, depth = pending.pop()
        if identity in entered:
            continue
        entered.add(identity)
        if depth > MAX_FOLDER_DEPTH:
            raise CliError(f"folders nest deeper than {MAX_FOLDER_DEPTH} levels at {relative_folder}")
        if relative_folder != folder:
            rules.load(rules.project_path(relative_folder))
        subfolders = []
        # Each entry's status is taken relative to the open folder, which spares the system
        # the walk down the whole path for each of thousands of files.
        descriptor = _open_folder(root, relative_folder)
        try:
            _read_folder(descriptor, relative_folder, rules, found, entered, subfolders)
        finally:
            os.close(descriptor)
        # Entered in name order, each before the next folder of this listing.
        pending += [(relative, child, depth + 1) for relative, child in sorted(subfolders, reverse=True)]
    return found


def _read_folder(descriptor: int, relative_folder: str, rules: IgnoreRules, found: FoundFiles,
                 entered: set, subfolders: list) -> None:
    """Adds the `.sql` files of one open folder to `found`, and its folders not yet entered
    to `subfolders`."""
    filtering = rules.excludes is not None or bool(rules.ignore_files)
    files = found.files
    for entry in _listing(descriptor, relative_folder):
        name = entry.name
        if name[0] == ".":
            continue
        if not (name.isascii() or _is_utf8(name)):
            # No request can name it; it is reported under a name with the bytes replaced.
            shown = f"{relative_folder}/{name}".encode("utf-8", "surrogateescape").decode("utf-8", "replace")
            if entry.is_dir():
                found.problems[shown] = "the folder's name is not UTF-8 text, so its files are left out"
            elif name.endswith(SQL_SUFFIX):
                found.problems[shown] = "the file's name is not UTF-8 text"
            continue
        is_sql = name.endswith(SQL_SUFFIX)
        if not (is_sql or entry.is_dir()):
            continue
        relative = f"{relative_folder}/{name}"
        try:
            status = entry.stat()  # of what a link leads to
        except OSError as error:
            if is_sql and not rules.excluded(relative, False):
                found.problems[relative] = f"the file cannot be read: {error.strerror}"
            continue
        mode = status.st_mode
        if stat.S_ISDIR(mode):
            child = (status.st_dev, status.st_ino)
            if child not in entered and not rules.excluded(relative, True):
                subfolders.append((relative, child))
        elif is_sql and not (filtering and rules.excluded(relative, False)):
            if stat.S_ISREG(mode):
                files[relative] = file_status(status)
            else:
                found.problems[relative] = "the file is not a regular file"


def _is_utf8(name: str) -> bool:
    try:
        name.encode("utf-8")
        return True
    except UnicodeEncodeError:
        return False


def _open_folder(root: str, relative_folder: str) -> int:
    try:
        return os.open(os.path.join(root, relative_folder), os.O_RDONLY | os.O_DIRECTORY)
    except OSError as error:
        raise CliError(f"could not read folder {relative_folder}: {error.strerror}") from None


def _listing(descriptor: int, relative_folder: str) -> list:
    """The entries of an open folder (os.DirEntry, whose status is taken relative to it)."""
    try:
        with os.scandir(descriptor) as entries:
            return list(entries)
    except OSError as error:
        raise CliError(f"could not read folder {relative_folder}: {error.strerror}") from None
