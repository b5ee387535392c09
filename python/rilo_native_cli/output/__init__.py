"""The output formats of the command; each turns a `Run` into the text to print, in pieces
that are written as they come (a large project's text report runs to tens of megabytes)."""
from rilo_native_cli.output.github import github_report
from rilo_native_cli.output.run import Run
from rilo_native_cli.output.sarif import sarif_report
from rilo_native_cli.output.text import text_report


def json_report(run: Run):
    if run.answer.text is not None:
        return [run.answer.text, "\n"]
    # The module's compact form, so that both kinds of answer read the same.
    import json
    return [json.dumps(run.answer.response_with_faults(), ensure_ascii=False, separators=(",", ":")), "\n"]


FORMATS = {
    "text": text_report,
    "json": json_report,
    "github": github_report,
    "sarif": sarif_report,
}
