"""GitHub workflow annotations: one `::error` command per fault, its file relative to the
current folder (a workflow runs from the repository root, which may hold the project in a
subfolder)."""
from rilo_native_cli.output.run import Run


def _data(text: str) -> str:
    return text.replace("%", "%25").replace("\r", "%0D").replace("\n", "%0A")


def _property(text: str) -> str:
    return _data(text).replace(":", "%3A").replace(",", "%2C")


def github_report(run: Run):
    for faults in run.answer.slices():
        lines = []
        for fault in faults:
            properties = (f"file={_property(run.show_path(fault['path']))},line={fault['line']},"
                          f"col={fault['column']},title={_property(fault['code'])}")
            message = _data(f"{fault['code']} {fault['message']}\n{fault['remediation']}")
            lines.append(f"::error {properties}::{message}\n")
        yield "".join(lines)
