"""`rilo-native server`: a real server process over its standard streams, a real language
client, real project folders."""
import asyncio

import pytest
from lsprotocol import types

from cli_run import CLEAN_SQL, FLAT_SQL, project_file, toml, write
from lsp_session import language_server
from rilo_native_cli.server.diagnostics import client_units, fault_span, lines_of

# Two faults at tokens: a meaningless CTE name (a word) and a star outside an import CTE.
FAULTY = "with tmp as (select 1 as x),\nfinal as (select * from tmp)\nselect x from final\n"
FIXED = "with numbers as (select 1 as x),\nfinal as (select x from numbers)\nselect x from final\n"


def covered(text: str, diagnostic: types.Diagnostic) -> str:
    """The text a diagnostic's range covers (ASCII text: units are characters)."""
    start, end = diagnostic.range.start, diagnostic.range.end
    assert start.line == end.line
    return text.split("\n")[start.line][start.character:end.character]


def run(scenario):
    asyncio.run(scenario())


def test_open_edit_fix_and_a_file_that_does_not_parse(tmp_path):
    root = write(tmp_path, {"vantrel_project.toml": project_file("ZEMTS201", "ZEMTS501"),
                            "models/a.sql": CLEAN_SQL, "models/b.sql": CLEAN_SQL})

    async def scenario():
        async with language_server(root) as session:
            # The editor's text, not the clean file on disk, is what is linted.
            uri = session.open(root / "models" / "b.sql", FAULTY)
            diagnostics = await session.settled(uri)
            assert [(d.code, covered(FAULTY, d)) for d in diagnostics] == [
                ("ZEMTS501", "tmp"), ("ZEMTS201", "*")]
            for diagnostic in diagnostics:
                assert diagnostic.severity == types.DiagnosticSeverity.Error
                assert diagnostic.source == "rilo"
                (related,) = diagnostic.related_information
                assert related.location.uri == uri and related.message.startswith(("Name", "Enumerate"))
            assert diagnostics[0].message == 'CTE "tmp" has a meaningless name'
            # Fixed in two edits; the debounce lints once both are in, and the faults go.
            session.edit(uri, 0, 5, 8, "numbers")
            session.edit(uri, 1, 17, 27, "x from numbers")
            assert await session.settled(uri) == []
            # A model that does not parse: one diagnostic of the command's own, where the
            # parser stopped; the other open file keeps its (empty) diagnostics.
            broken = session.open(root / "models" / "c.sql", "select 1 as x\nfrom (\n")
            (diagnostic,) = await session.settled(broken)
            assert diagnostic.code == "RILO001"
            assert diagnostic.message.startswith("could not parse the model: ")
            assert diagnostic.range.start.line == 2
            assert await session.settled(uri) == []
            # A template tag the command cannot compile: one diagnostic over the tag.
            tagged = "select x\nfrom {{ var('schema') }}.orders\n"
            templated = session.open(root / "models" / "d.sql", tagged)
            (diagnostic,) = await session.settled(templated)
            assert (diagnostic.code, covered(tagged, diagnostic)) == ("RILO001", "{{ var('schema') }}")
            assert not [log for log in session.logs if log.type == types.MessageType.Error]

    run(scenario)
    # What came from the editor was never written to the files.
    assert (root / "models" / "b.sql").read_text() == CLEAN_SQL


def test_open_files_are_linted_together_and_closing_clears(tmp_path):
    model = "with a as (select 1 as x) select x from a where x > 0\n"
    root = write(tmp_path, {"vantrel_project.toml": project_file("ZEMTX002"), "models/m.sql": model})
    test_path = root / "tests" / "unit" / "test_m.sql"

    async def scenario():
        async with language_server(root) as session:
            uri = session.open(root / "models" / "m.sql")
            (diagnostic,) = await session.settled(uri)
            assert (diagnostic.code, diagnostic.message) == ("ZEMTX002", 'model "m" has 0 tests; 1 required')
            # A fault at 1:1 is about the file: it covers the whole first line.
            assert (diagnostic.range.start.character, diagnostic.range.end.character) == (0, len(model) - 1)
            # A test not yet saved anywhere counts for the model.
            test = session.open(test_path, "WITH __expected__m AS (SELECT 1) SELECT 1\n")
            assert await session.settled(uri, 1) == []
            # Closed unsaved, the test is gone again and the model misses it.
            session.close(test)
            (again,) = await session.settled(uri, 1)
            assert again.code == "ZEMTX002"
            # A closed file's diagnostics are cleared.
            session.close(uri)
            assert list((await session.published(uri)).diagnostics) == []

    run(scenario)
    assert not test_path.exists()


def test_the_project_file_and_other_files_saved(tmp_path):
    root = write(tmp_path, {"vantrel_project.toml": project_file("ZEMTS201"), "models/b.sql": FAULTY})

    async def scenario():
        async with language_server(root, watch_files=True) as session:
            uri = session.open(root / "models" / "b.sql")
            assert [d.code for d in await session.settled(uri)] == ["ZEMTS201"]
            (registration,) = session.registrations
            assert registration.method == types.WORKSPACE_DID_CHANGE_WATCHED_FILES
            # The selection changes on disk; its save lints everything again.
            write(root, {"vantrel_project.toml": project_file("ZEMTS201", "ZEMTS501")})
            session.save(root / "vantrel_project.toml")
            assert [d.code for d in await session.settled(uri)] == ["ZEMTS501", "ZEMTS201"]
            # A change outside the editor, reported by the client's watcher.
            write(root, {"vantrel_project.toml": project_file("ZEMTS501")})
            session.client.workspace_did_change_watched_files(types.DidChangeWatchedFilesParams(
                changes=[types.FileEvent(uri=(root / "vantrel_project.toml").as_uri(),
                                         type=types.FileChangeType.Changed)]))
            assert [d.code for d in await session.settled(uri)] == ["ZEMTS501"]

    run(scenario)


def test_errors_are_logged_and_the_server_keeps_serving(tmp_path):
    root = write(tmp_path, {"vantrel_project.toml": toml("[rilo]", 'select = ["ZEMTS201"]', "zeta = 1"),
                            "models/b.sql": FAULTY})

    async def scenario():
        async with language_server(root) as session:
            uri = session.open(root / "models" / "b.sql")
            await session.until(lambda: session.shown)
            (log,) = session.logs
            assert log.type == types.MessageType.Error
            assert "unknown rilo config keys: zeta" in log.message
            assert [shown.message for shown in session.shown] == [log.message]
            write(root, {"vantrel_project.toml": project_file("ZEMTS201")})
            session.save(root / "vantrel_project.toml")
            assert [d.code for d in await session.settled(uri)] == ["ZEMTS201"]

    run(scenario)


def test_hover_and_positions_in_the_client_s_units(tmp_path):
    # A character beyond the Basic Multilingual Plane counts two UTF-16 units.
    text = "with a as (select '\U0001F600' as y, * from b) select y from a\n"
    root = write(tmp_path, {"vantrel_project.toml": project_file("ZEMTS201"), "models/b.sql": text})

    async def scenario():
        async with language_server(root) as session:
            uri = session.open(root / "models" / "b.sql")
            (diagnostic,) = await session.settled(uri)
            star = text.index("*")
            assert diagnostic.range.start.character == star + 1
            assert diagnostic.range.end.character == star + 2
            hover = await session.hover(uri, 0, star + 1)
            assert hover.range == diagnostic.range
            assert hover.contents.value.startswith("ZEMTS201 SELECT * is allowed only")
            assert diagnostic.related_information[0].message in hover.contents.value
            assert await session.hover(uri, 0, 0) is None

    run(scenario)


def test_files_the_server_does_not_lint(tmp_path):
    root = write(tmp_path / "project", {"vantrel_project.toml": project_file("ZEMTS001"),
                                        "models/a.sql": FLAT_SQL, "macros/m.sql": FLAT_SQL})
    stray = write(tmp_path / "elsewhere", {"x.sql": FLAT_SQL})

    async def scenario():
        async with language_server(root) as session:
            session.open(root / "macros" / "m.sql")
            session.open(stray / "x.sql")
            model = session.open(root / "models" / "a.sql")
            assert [d.code for d in await session.settled(model)] == ["ZEMTS001"]
            # Nothing was published for the other two.
            assert set(session.diagnostics) == {model}

    run(scenario)


@pytest.mark.parametrize("lines, line, column, span", [
    # A fault at 1:1 covers the first line.
    (["select 1 as x", "from a"], 1, 1, (0, 0, 13)),
    # The word at the position, also when the position falls inside it.
    (["with tmp as (", ")"], 1, 6, (0, 5, 8)),
    (["with tmp as (", ")"], 1, 7, (0, 5, 8)),
    (["  x_1.y"], 1, 3, (0, 2, 5)),
    # A quoted name to its closing quote, a doubled quote inside it; one never closed ends
    # with its line.
    (['select "a ""b"" c" from t'], 1, 8, (0, 7, 18)),
    (["select 'it''s' as x"], 1, 8, (0, 7, 14)),
    (["select 'open"], 1, 8, (0, 7, 12)),
    # A template tag, to its end or its line's.
    (["from {{ var('x') }} t"], 1, 6, (0, 5, 19)),
    (["{% if x %}select 1"], 1, 1, (0, 0, 18)),
    (["select 1 {# note"], 1, 10, (0, 9, 16)),
    (["select {", "1}"], 1, 8, (0, 7, 8)),
    # An operator, and any other character alone.
    (["where x >= 100"], 1, 9, (0, 8, 10)),
    (["select (1)"], 1, 8, (0, 7, 8)),
    (["select *"], 1, 8, (0, 7, 8)),
    # Past the end of its line, or of the text: the whole (last) line.
    (["select 1", "from a"], 2, 40, (1, 0, 6)),
    (["select 1", "from a"], 9, 3, (1, 0, 6)),
    ([""], 1, 1, (0, 0, 0)),
])
def test_fault_spans(lines, line, column, span):
    assert fault_span(lines, line, column) == span


@pytest.mark.parametrize("text, encoding, units", [
    ("a\u00e9\U0001F600", "utf-16", 4),
    ("a\u00e9\U0001F600", "utf-8", 7),
    ("a\u00e9\U0001F600", "utf-32", 3),
])
def test_client_units(text, encoding, units):
    assert client_units(text, encoding) == units


def test_lines_are_counted_as_the_module_counts_them():
    assert lines_of("a\r\nb\rc\n") == ["a", "b\rc", ""]


