"""The installed `rilo-native server`, driven over its standard streams by pygls's language
client, as an editor would drive it."""
import asyncio
import collections
import contextlib
import pathlib

from lsprotocol import types
from pygls.lsp.client import LanguageClient

from cli_run import COMMAND

# Long enough for a loaded machine; a server that answers nothing fails the test, not hangs it.
PATIENCE = 120  # seconds


class Client(LanguageClient):
    def __init__(self):
        super().__init__("rilo-native-tests", "1")
        self.exit_status = None

    async def server_exit(self, server):
        self.exit_status = server.returncode


class Session:
    """One server process and what it has sent: diagnostics by URI, in arrival order, and its
    log and shown messages."""

    def __init__(self, client: Client):
        self.client = client
        self.diagnostics = collections.defaultdict(asyncio.Queue)
        self.logs = []
        self.shown = []
        self.registrations = []
        self.versions = {}

    def open(self, path: pathlib.Path, text: str = None) -> str:
        uri = path.as_uri()
        self.versions[uri] = 1
        self.client.text_document_did_open(types.DidOpenTextDocumentParams(
            text_document=types.TextDocumentItem(
                uri=uri, language_id="sql", version=1,
                text=path.read_text() if text is None else text)))
        return uri

    def replace(self, uri: str, text: str) -> None:
        """The whole text replaced, as one change."""
        self.versions[uri] += 1
        self.client.text_document_did_change(types.DidChangeTextDocumentParams(
            text_document=types.VersionedTextDocumentIdentifier(uri=uri, version=self.versions[uri]),
            content_changes=[types.TextDocumentContentChangeWholeDocument(text=text)]))

    def edit(self, uri: str, line: int, start: int, end: int, text: str) -> None:
        """One incremental change on one line (characters in UTF-16 units)."""
        self.versions[uri] += 1
        self.client.text_document_did_change(types.DidChangeTextDocumentParams(
            text_document=types.VersionedTextDocumentIdentifier(uri=uri, version=self.versions[uri]),
            content_changes=[types.TextDocumentContentChangePartial(
                range=types.Range(start=types.Position(line=line, character=start),
                                  end=types.Position(line=line, character=end)),
                text=text)]))

    def save(self, path: pathlib.Path) -> None:
        self.client.text_document_did_save(types.DidSaveTextDocumentParams(
            text_document=types.TextDocumentIdentifier(uri=path.as_uri())))

    def close(self, uri: str) -> None:
        self.client.text_document_did_close(types.DidCloseTextDocumentParams(
            text_document=types.TextDocumentIdentifier(uri=uri)))

    async def published(self, uri: str) -> types.PublishDiagnosticsParams:
        """The next diagnostics published for a file."""
        return await asyncio.wait_for(self.diagnostics[uri].get(), PATIENCE)

    async def settled(self, uri: str, version: int = None) -> list:
        """The diagnostics published for a file at a version (default: its latest); earlier
        publications are passed over."""
        version = self.versions[uri] if version is None else version
        while True:
            params = await self.published(uri)
            if params.version == version:
                return list(params.diagnostics)

    async def until(self, condition) -> None:
        """Waits until what the server has sent meets a condition."""
        async def poll():
            while not condition():
                await asyncio.sleep(0.01)
        await asyncio.wait_for(poll(), PATIENCE)

    async def hover(self, uri: str, line: int, character: int):
        return await asyncio.wait_for(self.client.text_document_hover_async(types.HoverParams(
            text_document=types.TextDocumentIdentifier(uri=uri),
            position=types.Position(line=line, character=character))), PATIENCE)


@contextlib.asynccontextmanager
async def language_server(folder: pathlib.Path, *args, watch_files: bool = False):
    """A started and initialized server; on leaving, it is shut down and must exit 0."""
    client = Client()
    session = Session(client)

    @client.feature(types.TEXT_DOCUMENT_PUBLISH_DIAGNOSTICS)
    def on_diagnostics(params):
        session.diagnostics[params.uri].put_nowait(params)

    @client.feature(types.WINDOW_LOG_MESSAGE)
    def on_log(params):
        session.logs.append(params)

    @client.feature(types.WINDOW_SHOW_MESSAGE)
    def on_show(params):
        session.shown.append(params)

    @client.feature(types.CLIENT_REGISTER_CAPABILITY)
    def on_register(params):
        session.registrations += params.registrations

    await client.start_io(str(COMMAND), "server", *args, cwd=str(folder))
    capabilities = types.ClientCapabilities(
        workspace=types.WorkspaceClientCapabilities(
            did_change_watched_files=types.DidChangeWatchedFilesClientCapabilities(
                dynamic_registration=watch_files)),
        text_document=types.TextDocumentClientCapabilities(
            publish_diagnostics=types.PublishDiagnosticsClientCapabilities(
                related_information=True, version_support=True)))
    await asyncio.wait_for(client.initialize_async(types.InitializeParams(
        capabilities=capabilities, root_uri=folder.as_uri(), process_id=None)), PATIENCE)
    client.initialized(types.InitializedParams())
    try:
        yield session
        await asyncio.wait_for(client.shutdown_async(None), PATIENCE)
        client.exit(None)
        await asyncio.wait_for(client.stop(), PATIENCE)
        assert client.exit_status == 0
    finally:
        if client.exit_status is None and client._server is not None:
            client._server.kill()
            await client._server.wait()
