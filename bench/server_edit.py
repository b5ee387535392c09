"""The language server after a one-model edit: the time from a `didChange` to the
`publishDiagnostics` that answers it, on generated projects of 1,000 and 10,000 models.

The installed `rilo-native server` runs in its own process, driven over its standard
streams by pygls's language client, as an editor drives it. Each project is linted once by
`rilo-native check` (the caches as a user's project has them), the server opens one model,
and then each edit appends a comment line to that model's text, so that every edit changes
the model's record and costs its evaluation, and every other model is a cache hit. Measured
with the server's default debounce and with none, the lint alone.

Writes bench/results/server_edit.md. RILO_BENCH_QUICK=1 shrinks every part.
"""
import asyncio
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

from lsprotocol import types
from pygls.lsp.client import LanguageClient

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path[:0] = [str(ROOT / "bench" / "lib")]
from generated_project import write_project  # noqa: E402
from rilo_native_cli.server import DEFAULT_DEBOUNCE_MS  # noqa: E402

QUICK = os.environ.get("RILO_BENCH_QUICK") == "1"
SIZES = (200, 1_000) if QUICK else (1_000, 10_000)
EDITS = 5 if QUICK else 30
COMMAND = pathlib.Path(sys.executable).parent / "rilo-native"
RESULTS = ROOT / "bench" / "results"
TARGET_MS = 150  # a one-model edit of 1,000 models


def cpu_seconds(pid: int) -> float:
    """User and system CPU time of a process so far."""
    fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


async def edit_latencies(root: pathlib.Path, model: pathlib.Path, options: tuple) -> tuple:
    """Milliseconds from each didChange to the diagnostics of that version, and the server's
    CPU milliseconds per edit."""
    client = LanguageClient("rilo-native-bench", "1")
    arrived = asyncio.Queue()

    @client.feature(types.TEXT_DOCUMENT_PUBLISH_DIAGNOSTICS)
    def on_diagnostics(params):
        arrived.put_nowait((time.perf_counter(), params))

    async def answer(version: int) -> float:
        while True:
            at, params = await asyncio.wait_for(arrived.get(), 600)
            if params.uri == uri and params.version == version:
                return at

    await client.start_io(str(COMMAND), "server", *options, cwd=str(root))
    await client.initialize_async(types.InitializeParams(
        capabilities=types.ClientCapabilities(), root_uri=root.as_uri(), process_id=os.getpid()))
    client.initialized(types.InitializedParams())
    uri, text = model.as_uri(), model.read_text()
    client.text_document_did_open(types.DidOpenTextDocumentParams(text_document=types.TextDocumentItem(
        uri=uri, language_id="sql", version=1, text=text)))
    await answer(1)
    line = text.count("\n")
    latencies = []
    server = client._server.pid  # the client keeps its server process to itself
    cpu_before = cpu_seconds(server)
    for version in range(2, EDITS + 2):
        sent = time.perf_counter()
        client.text_document_did_change(types.DidChangeTextDocumentParams(
            text_document=types.VersionedTextDocumentIdentifier(uri=uri, version=version),
            content_changes=[types.TextDocumentContentChangePartial(
                range=types.Range(start=types.Position(line=line, character=0),
                                  end=types.Position(line=line, character=0)),
                text=f"-- edit {version}\n")]))
        latencies.append((await answer(version) - sent) * 1000)
        line += 1
    cpu = (cpu_seconds(server) - cpu_before) * 1000 / EDITS
    await client.shutdown_async(None)
    client.exit(None)
    await client.stop()
    return latencies, cpu


def measure(models: int, scratch: pathlib.Path) -> dict:
    root = scratch / f"project_{models}"
    root.mkdir()
    write_project(root, models)
    subprocess.run([str(COMMAND), "check", str(root), "--quiet"], stdout=subprocess.DEVNULL, check=False)
    model = sorted((root / "models").rglob("*.sql"))[models // 2]
    figures = {"models": models}
    for label, options in (("default", ()), ("none", ("--debounce", "0"))):
        latencies, cpu = asyncio.run(edit_latencies(root, model, options))
        figures[label] = {"median": statistics.median(latencies), "min": min(latencies),
                          "max": max(latencies), "cpu": cpu}
        print(f"  {models} models, debounce {label}: {figures[label]}", flush=True)
    return figures


def markdown(rows: list) -> str:
    lines = [
        "# rilo-native server: a one-model edit, from didChange to publishDiagnostics", "",
        f"Wall milliseconds over {EDITS} edits, each waited for before the next, on a shared "
        f"{os.cpu_count()}-core machine ({time.strftime('%Y-%m-%d')}); the server and the client "
        "share one core. Each edit adds a line to one model, so the module evaluates that model and "
        "answers the others from its cache. Default debounce "
        f"{DEFAULT_DEBOUNCE_MS} ms; with none, the figure is the lint alone.", "",
        "| project | debounce | median | min | max | server CPU per edit (ms) | target |",
        "|---|---|---:|---:|---:|---:|---|"]
    for row in rows:
        for label, debounce in (("default", f"{DEFAULT_DEBOUNCE_MS} ms"), ("none", "none")):
            figures = row[label]
            target = ""
            if row["models"] == 1_000 and label == "default":
                verdict = "met" if figures["median"] < TARGET_MS else "**missed**"
                target = f"under {TARGET_MS} ms: {verdict}"
            lines.append(f"| {row['models']:,} models | {debounce} | {figures['median']:,.0f} | "
                         f"{figures['min']:,.0f} | {figures['max']:,.0f} | {figures['cpu']:,.0f} | {target} |")
    return "\n".join(lines + [""])


def main() -> None:
    with tempfile.TemporaryDirectory(prefix="rilo-server-") as scratch:
        rows = [measure(models, pathlib.Path(scratch)) for models in SIZES]
    RESULTS.mkdir(exist_ok=True)
    (RESULTS / "server_edit.md").write_text(markdown(rows))
    print(markdown(rows))


if __name__ == "__main__":
    main()
