"""`rilo-native server`: a language server over standard input and output.

An editor opens, edits and saves models and SQL tests; the server lints the project each
file lies in, with the unsaved texts of the project's open files in place of the files on
disk, and publishes the faults of every open file of that project as its diagnostics (and
none once a file is closed). A change waits for the edits that follow it closely (the
debounce); a lint runs in a worker thread, so the server keeps reading its messages, and the
changes that arrive meanwhile are linted together once it is done. A save of the project
file, or a change the client's file watcher reports, lints again.

Nothing ends the server but the client: a file that cannot be read or parsed is a diagnostic
of its own, an error of the module is logged to the client and shown (once while it lasts),
and the next edit is linted as usual.
"""
import asyncio
import concurrent.futures
import functools
import os
import time
import traceback

import _rilo_native
from lsprotocol import types
from pygls.lsp.server import LanguageServer
from pygls.uris import to_fs_path

from rilo_native_cli import project
from rilo_native_cli.errors import CliError
from rilo_native_cli.server.diagnostics import client_units, fault_span, lines_of
from rilo_native_cli.server.linter import ProjectLinter

NAME = "rilo-native"
SOURCE = "rilo"
# What the client's file watcher is asked to report: edits made outside the editor.
WATCHED = (f"**/{project.PROJECT_FILE}", "**/*.sql")


class OpenFile:
    __slots__ = ("root", "relative")

    def __init__(self, root: str, relative: str):
        self.root = root
        self.relative = relative  # the file's path in its project


class ProjectState:
    """A project with open files, and where its lints stand."""

    def __init__(self, root: str):
        self.linter = ProjectLinter(root)
        self.files = set()  # the URIs of its open files
        self.timer = None  # the lint waiting for edits to pause
        self.running = False
        self.again = False  # changed while a lint ran: lint once more when it is done
        self.changed_at = 0.0  # monotonic time of the last change
        self.messages = set()  # what the last lint had to say besides faults


class RiloServer(LanguageServer):
    def __init__(self, version: str, debounce: float):
        super().__init__(NAME, version, text_document_sync_kind=types.TextDocumentSyncKind.Incremental)
        self.debounce = debounce
        self.worker = concurrent.futures.ThreadPoolExecutor(max_workers=1, thread_name_prefix="rilo-lint")
        self.projects = {}  # project folder to ProjectState
        self.open_files = {}  # URI to OpenFile, for the files the server lints
        self.published = {}  # URI to (diagnostic, fault) pairs, for hovers
        self.shut_down = False

    # Scheduling

    def schedule(self, root: str, delay: float) -> None:
        state = self.projects.get(root)
        if state is None or not state.files or self.shut_down:
            return
        if state.running:
            state.again = True
            return
        if state.timer is not None:
            state.timer.cancel()
        state.timer = asyncio.get_running_loop().call_later(delay, self._start, state)

    def changed(self, root: str) -> None:
        state = self.projects.get(root)
        if state is not None:
            state.changed_at = time.monotonic()
            self.schedule(root, self.debounce)

    def _start(self, state: ProjectState) -> None:
        state.timer = None
        if self.shut_down or not state.files:
            return
        snapshot = []  # (uri, relative path, version, text) of each open file
        for uri in sorted(state.files):
            document = self.workspace.get_text_document(uri)
            snapshot.append((uri, self.open_files[uri].relative, document.version, document.source))
        texts = {relative: text for _, relative, _, text in snapshot}
        state.running = True
        future = asyncio.get_running_loop().run_in_executor(self.worker, _lint, state.linter, texts)
        future.add_done_callback(functools.partial(self._finish, state, snapshot))

    def _finish(self, state: ProjectState, snapshot: list, future) -> None:
        state.running = False
        if future.cancelled():
            return
        linted, error = future.result()
        root = state.linter.root
        if error is not None:
            messages = [(types.MessageType.Error, f"rilo-native could not lint {root}: {error}")]
        else:
            messages = [(types.MessageType.Warning, f"rilo-native, {root}: {warning}")
                        for warning in linted.warnings]
        # Said once, not at every keystroke while it holds.
        for kind, message in messages:
            if message not in state.messages:
                self.tell(kind, message)
        state.messages = {message for _, message in messages}
        if error is None:
            for uri, relative, version, text in snapshot:
                if uri not in state.files:
                    continue  # closed meanwhile
                if state.again and self.workspace.get_text_document(uri).version != version:
                    continue  # edited meanwhile: the next lint speaks for it
                self.publish(uri, version, text, linted.faults[relative])
        if state.again:
            state.again = False
            self.schedule(root, max(0.0, state.changed_at + self.debounce - time.monotonic()))

    # Diagnostics

    def publish(self, uri: str, version, text: str, faults: list) -> None:
        lines = lines_of(text)
        encoding = str(getattr(self.workspace.position_encoding, "value", None) or "utf-16")
        published = []
        for fault in faults:
            line, start, end = fault_span(lines, fault["line"], fault["column"])
            shown = lines[line]
            where = types.Range(
                start=types.Position(line=line, character=client_units(shown[:start], encoding)),
                end=types.Position(line=line, character=client_units(shown[:end], encoding)))
            published.append((types.Diagnostic(
                range=where, message=fault["message"], severity=types.DiagnosticSeverity.Error,
                code=fault["code"], source=SOURCE,
                related_information=[types.DiagnosticRelatedInformation(
                    location=types.Location(uri=uri, range=where), message=fault["remediation"])]),
                fault))
        self.published[uri] = published
        self.text_document_publish_diagnostics(types.PublishDiagnosticsParams(
            uri=uri, diagnostics=[diagnostic for diagnostic, _ in published], version=version))

    def hover(self, uri: str, position: types.Position):
        found = [(diagnostic, fault) for diagnostic, fault in self.published.get(uri, ())
                 if diagnostic.range.start.line == position.line
                 and diagnostic.range.start.character <= position.character <= diagnostic.range.end.character]
        if not found:
            return None
        text = "\n\n".join(f"{fault['code']} {fault['message']}\n\n{fault['remediation']}"
                           for _, fault in found)
        return types.Hover(contents=types.MarkupContent(kind=types.MarkupKind.PlainText, value=text),
                           range=found[0][0].range)

    # Files

    def track(self, uri: str):
        """The project folder of a file the server lints, which it starts following; None for
        any other file."""
        path = _path(uri)
        if path is None:
            return None
        try:
            root = project.find_project(path)
        except CliError as error:
            self.log(types.MessageType.Info, f"rilo-native does not lint {path}: {error}")
            return None
        relative = os.path.relpath(path, root).replace(os.sep, "/")
        if not project.is_source_file(relative):
            return None
        self.projects.setdefault(root, ProjectState(root)).files.add(uri)
        self.open_files[uri] = OpenFile(root, relative)
        return root

    def forget(self, uri: str) -> None:
        """A file closed: its diagnostics go, and the others of its project are linted with
        what is on disk in place of its text."""
        open_file = self.open_files.pop(uri, None)
        if open_file is None:
            return
        self.projects[open_file.root].files.discard(uri)
        self.published.pop(uri, None)
        self.text_document_publish_diagnostics(types.PublishDiagnosticsParams(uri=uri, diagnostics=[]))
        self.schedule(open_file.root, 0.0)

    def files_changed(self, uris) -> None:
        """Files saved, or changed outside the editor."""
        for uri in uris:
            path = _path(uri)
            if path is None:
                continue
            if os.path.basename(path) == project.PROJECT_FILE:
                self.schedule(os.path.dirname(path), 0.0)
            else:
                for root in self.projects:
                    if path.startswith(os.path.join(root, "")):
                        self.schedule(root, 0.0)

    # Messages to the user

    def log(self, kind: types.MessageType, message: str) -> None:
        self.window_log_message(types.LogMessageParams(type=kind, message=message))

    def tell(self, kind: types.MessageType, message: str) -> None:
        """Logs a message and shows it."""
        self.log(kind, message)
        self.window_show_message(types.ShowMessageParams(type=kind, message=message))


def _path(uri: str):
    """The file a URI names, or None for a URI that names no file (an unsaved buffer)."""
    path = to_fs_path(uri) if uri.startswith("file:") else None
    return os.path.abspath(path) if path else None


def _lint(linter: ProjectLinter, texts: dict) -> tuple:
    """(what the lint found, None) or (None, the error's text); in the worker thread."""
    try:
        return linter.lint(texts), None
    except CliError as error:
        return None, str(error)
    except _rilo_native.InternalFailure as failure:
        return None, f"internal failure of the native module: {failure}"
    except Exception:  # noqa: BLE001 - the server keeps serving; the log says what went wrong
        return None, f"unexpected failure: {traceback.format_exc()}"


def create_server(version: str, debounce: float) -> RiloServer:
    server = RiloServer(version, debounce)

    @server.feature(types.INITIALIZED)
    def initialized(ls: RiloServer, params):
        watching = ls.client_capabilities.workspace and ls.client_capabilities.workspace.did_change_watched_files
        if watching and watching.dynamic_registration:
            ls.client_register_capability(types.RegistrationParams(registrations=[types.Registration(
                id="rilo-native-watched-files", method=types.WORKSPACE_DID_CHANGE_WATCHED_FILES,
                register_options=types.DidChangeWatchedFilesRegistrationOptions(
                    watchers=[types.FileSystemWatcher(glob_pattern=pattern) for pattern in WATCHED]))]))

    @server.feature(types.TEXT_DOCUMENT_DID_OPEN)
    def did_open(ls: RiloServer, params: types.DidOpenTextDocumentParams):
        root = ls.track(params.text_document.uri)
        if root is not None:
            ls.schedule(root, 0.0)

    @server.feature(types.TEXT_DOCUMENT_DID_CHANGE)
    def did_change(ls: RiloServer, params: types.DidChangeTextDocumentParams):
        open_file = ls.open_files.get(params.text_document.uri)
        if open_file is not None:
            ls.changed(open_file.root)

    @server.feature(types.TEXT_DOCUMENT_DID_SAVE)
    def did_save(ls: RiloServer, params: types.DidSaveTextDocumentParams):
        ls.files_changed([params.text_document.uri])

    @server.feature(types.TEXT_DOCUMENT_DID_CLOSE)
    def did_close(ls: RiloServer, params: types.DidCloseTextDocumentParams):
        ls.forget(params.text_document.uri)

    @server.feature(types.WORKSPACE_DID_CHANGE_WATCHED_FILES)
    def watched_files_changed(ls: RiloServer, params: types.DidChangeWatchedFilesParams):
        ls.files_changed([change.uri for change in params.changes])

    @server.feature(types.TEXT_DOCUMENT_HOVER)
    def hover(ls: RiloServer, params: types.HoverParams):
        return ls.hover(params.text_document.uri, params.position)

    @server.feature(types.SHUTDOWN)
    def shutdown(ls: RiloServer, params):
        ls.shut_down = True
        for state in ls.projects.values():
            if state.timer is not None:
                state.timer.cancel()

    return server
