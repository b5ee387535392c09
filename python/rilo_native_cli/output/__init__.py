"""The output formats of the command; each turns a `Run` into the text to print."""
import json

from rilo_native_cli.output.github import github_report
from rilo_native_cli.output.run import Run
from rilo_native_cli.output.sarif import sarif_report
from rilo_native_cli.output.text import text_report


def json_report(run: Run) -> str:
    if run.response_text is not None:
        return run.response_text + "\n"
    # The module's compact form, so that both kinds of answer read the same.
    return json.dumps(run.response, ensure_ascii=False, separators=(",", ":")) + "\n"


FORMATS = {
    "text": text_report,
    "json": json_report,
    "github": github_report,
    "sarif": sarif_report,
}
