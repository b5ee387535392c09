"""`rilo-native`: lint a project, run a request, or look up rules and configuration.

Exit status: 0 when no fault remains, 1 when faults remain, 2 on an error (one line on
standard error). Warnings go to standard error too, so that standard output holds only the
report in the format asked for.
"""
import argparse
import functools
import gc
import json
import os
import shutil
import signal
import sys

import _rilo_native

from rilo_native_cli import catalogue, file_faults, project
from rilo_native_cli.errors import CliError, module_call
from rilo_native_cli.evaluation import evaluate_project, remove_stale_temporaries
from rilo_native_cli.output import FORMATS, Run
from rilo_native_cli.record_cache import RecordCache
from rilo_native_cli.report_cache import ReportCache
from rilo_native_cli.reporting import Reported, Scope, path_shower
from rilo_native_cli.server import DEFAULT_DEBOUNCE_MS
from rilo_native_cli.thresholds import THRESHOLD_DEFAULTS

EXIT_CLEAN, EXIT_FAULTS, EXIT_ERROR = 0, 1, 2
EXIT_TERMINATED = 128 + signal.SIGTERM


class Terminated(BaseException):
    """SIGTERM arrived. Raised only between Python steps, so a module call under way (which
    may be writing cache files) finishes first."""


def _on_sigterm(signal_number, frame):
    raise Terminated


def run() -> None:
    """The console command: main(), then an exit that skips tearing down the interpreter's
    objects (a large project's answer leaves hundreds of thousands), once the output is out."""
    try:
        status = main()
        for stream in (sys.stdout, sys.stderr):
            try:
                if stream is not None:
                    stream.flush()
            except BrokenPipeError:
                _discard_output()
            except OSError:
                pass
    except Terminated:
        status = EXIT_TERMINATED
    except KeyboardInterrupt:
        status = 130
    os._exit(status)


def main(argv=None) -> int:
    signal.signal(signal.SIGTERM, _on_sigterm)
    # Restart the module's system calls rather than failing them when the signal comes.
    signal.siginterrupt(signal.SIGTERM, False)
    parser = _parser()
    args, extra = parser.parse_known_args(argv)
    # PATHs may stand between options too (`check a.sql --select X b.sql`).
    if extra and getattr(args, "paths", None) is not None and not any(
            value.startswith("-") and value != "-" for value in extra):
        args.paths += extra
    elif extra:
        parser.error(f"unrecognized arguments: {' '.join(extra)}")
    try:
        return args.command(args)
    except CliError as error:
        return _fail(str(error))
    except _rilo_native.InternalFailure as failure:
        return _fail(f"internal failure of the native module: {failure}")
    except KeyboardInterrupt:
        return 130
    except Terminated:
        return EXIT_TERMINATED
    except BrokenPipeError:
        _discard_output()
        return EXIT_CLEAN
    except Exception as error:  # noqa: BLE001 - one line, never a traceback
        return _fail(f"unexpected failure: {type(error).__name__}: {error}")


def _fail(message: str) -> int:
    _say(f"rilo-native: error: {_one_line(message)}")
    return EXIT_ERROR


def _warn(message: str) -> None:
    _say(f"rilo-native: warning: {_one_line(message)}")


def _one_line(text: str) -> str:
    return " ".join(text.split("\n"))


def _say(line: str) -> None:
    """A line on standard error, if there is one to write to."""
    try:
        if sys.stderr is not None:
            print(line, file=sys.stderr, flush=True)
    except OSError:
        pass


def _discard_output() -> None:
    """The reader of standard output went away (`| head`): later writes, and the flush at
    exit, go nowhere instead of failing."""
    try:
        os.dup2(os.open(os.devnull, os.O_WRONLY), 1)
    except OSError:
        pass


def _parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(
        prog="rilo-native", description="Lint a vantrel SQL project with the rilo native core.",
        formatter_class=_HelpFormatter)
    parser.add_argument("--version", action=_VersionAction, nargs=0,
                        help="show the program's version number and exit")
    commands = parser.add_subparsers(required=True, metavar="COMMAND", parser_class=functools.partial(
        argparse.ArgumentParser, formatter_class=_HelpFormatter))

    check = commands.add_parser(
        "check", help="lint a project: every model and SQL test, reporting on the PATHs given")
    check.add_argument("paths", nargs="*", metavar="PATH",
                       help="files or folders to report on (default: the current folder); the "
                            "project is the nearest folder above them with vantrel_project.toml")
    _output_options(check)
    check.add_argument("--select", action="append", metavar="CODES",
                       help="rule selectors to use instead of the configured select list "
                            "(comma-separated, repeatable)")
    check.add_argument("--extend-select", action="append", default=[], metavar="CODES",
                       help="rule selectors to add to the select list")
    check.add_argument("--ignore", action="append", default=[], metavar="CODES",
                       help="rule selectors to add to the configured ignore list")
    check.add_argument("--exclude", action="append", default=[], metavar="GLOB",
                       help="leave out files and folders matching a gitignore-style pattern, "
                            "relative to the project folder (repeatable)")
    check.add_argument("--no-cache", action="store_true", help="do not use the result cache")
    check.add_argument("--stdin-filename", metavar="PATH",
                       help="read the text of this model or SQL test from standard input")
    check.set_defaults(command=run_check)

    evaluate = commands.add_parser("evaluate", help="evaluate a request made by a front end")
    evaluate.add_argument("request", metavar="REQUEST.json", help="the request file, or - for stdin")
    _output_options(evaluate)
    evaluate.set_defaults(command=run_evaluate)

    rules = commands.add_parser("rules", help="list the rules")
    rules.add_argument("--json", action="store_true", help="print the module's catalogue JSON as it is")
    rules.set_defaults(command=run_rules)

    rule = commands.add_parser("rule", help="explain one rule")
    rule.add_argument("code", metavar="CODE")
    rule.add_argument("--project", metavar="PATH",
                      help="the project whose configuration decides the rule's tier "
                           "(default: the one around the current folder, if any)")
    rule.set_defaults(command=run_rule)

    server = commands.add_parser(
        "server", help="run a language server over standard input and output, for editors")
    server.add_argument("--debounce", type=float, default=DEFAULT_DEBOUNCE_MS, metavar="MS",
                        help="how long a change waits for the edits that follow it before the "
                             f"project is linted (milliseconds, default {DEFAULT_DEBOUNCE_MS})")
    # Editors' language clients add it when they talk over standard input and output.
    server.add_argument("--stdio", action="store_true", help=argparse.SUPPRESS)
    server.set_defaults(command=run_server)

    config = commands.add_parser("config", help="show the project's configuration, defaults filled in")
    config.add_argument("path", nargs="?", default=".", metavar="PATH")
    config.add_argument("--json", action="store_true", help="print it as JSON")
    config.set_defaults(command=run_config)
    return parser


class _HelpFormatter(argparse.HelpFormatter):
    """argparse's own, asking for the terminal's width once: argparse makes a formatter for
    every option it is given, and each would ask again."""

    def __init__(self, prog, width=None, **options):
        super().__init__(prog, width=_help_width() if width is None else width, **options)


@functools.cache
def _help_width() -> int:
    return shutil.get_terminal_size().columns - 2  # as argparse's formatter takes it


def _output_options(parser: argparse.ArgumentParser) -> None:
    parser.add_argument("--format", choices=sorted(FORMATS), default="text")
    parser.add_argument("--color", choices=["auto", "always", "never"], default="auto",
                        help="colour the text format (auto: only on a terminal)")
    parser.add_argument("--output-file", metavar="FILE", help="write the report to FILE")
    parser.add_argument("--quiet", action="store_true", help="report faults only, no summary")
    parser.add_argument("--exit-zero", action="store_true",
                        help="exit 0 even when faults remain (errors still exit 2)")


class _VersionAction(argparse.Action):
    """Prints the version. Looked up only when asked for: reading the package's metadata
    costs more than the rest of the command's start."""

    def __call__(self, parser, namespace, values, option_string=None):
        print(f"{parser.prog} {_version()}")
        parser.exit()


def _version() -> str:
    from importlib import metadata
    try:
        return metadata.version("rilo-native")
    except metadata.PackageNotFoundError:
        return "unknown"


def _selectors(values: list) -> list:
    codes = [code.strip() for value in values for code in value.split(",") if code.strip()]
    if file_faults.CODE in codes:
        raise CliError(f"{file_faults.CODE} is always reported: it cannot be selected or ignored")
    return codes


def run_check(args) -> int:
    # A large project's answer makes hundreds of thousands of objects that all live until the
    # report is out, and none of them in a cycle: the cyclic collector would only walk them
    # again and again.
    gc.disable()
    try:
        return _check(args)
    finally:
        gc.enable()


def _check(args) -> int:
    if args.stdin_filename is not None:
        if args.paths not in ([], ["-"]):
            raise CliError("--stdin-filename checks the one file read from standard input; give no PATH")
        paths = [os.path.abspath(args.stdin_filename)]
    else:
        paths = [os.path.abspath(path) for path in args.paths or ["."]]
        for given, path in zip(args.paths, paths):
            if not os.path.lexists(path):
                raise CliError(f"no such file or folder: {given}")
    roots = sorted({project.find_project(path) for path in paths})
    if len(roots) > 1:
        raise CliError(f"the paths lie in {len(roots)} projects ({', '.join(roots)}); "
                       "check one project at a time")
    root = roots[0]
    scope = Scope([_relative(path, root) for path in paths])

    config = project.load_config(root)
    if args.select is not None:
        config["select"] = _selectors(args.select)
    config["select"] += _selectors(args.extend_select)
    config["ignore"] += _selectors(args.ignore)
    if args.no_cache:
        config["cache"]["enabled"] = False
    rules = catalogue.rules_of_request({"config": config})

    overrides = {}
    if args.stdin_filename is not None:
        (relative,) = scope.paths
        if not project.is_source_file(relative):
            raise CliError(f"{args.stdin_filename} is no model or SQL test of the project in {root} "
                           f"(a .sql file under {', '.join(project.SOURCE_FOLDERS)})")
        overrides[relative] = sys.stdin.buffer.read()
    cache = None
    if config["cache"]["enabled"]:
        remove_stale_temporaries(root)
        cache = RecordCache(root)
        cache.load()
    facts = project.gather_project(root, args.exclude, overrides, cache)

    warnings = []
    if not facts.models and not facts.left_out:
        warnings.append(f"no model found in {os.path.join(root, project.MODEL_ROOT)}")
    if not rules:
        warnings.append("no rule is selected: set select in the [rilo] table of "
                        "vantrel_project.toml, or pass --select ZEMT")
    evaluation = evaluate_project(facts, config)
    warnings += evaluation.warnings
    if not scope.everything:
        gathered = {*(model.relative_path for model in facts.models),
                    *(test["source_path"] for test in facts.sql_tests),
                    *(scenario["source_path"] for scenario in facts.sql_scenarios),
                    *(fault["path"] for fault in evaluation.left_out)}
        for path in scope.paths:
            narrow = Scope([path])
            if not any(narrow.covers(found) for found in gathered):
                warnings.append(f"no model or SQL test of the project lies at {path}")
    for warning in warnings:
        _warn(warning)

    answer = Reported(evaluation.response_text, evaluation.left_out, scope)
    run = Run(answer, rules, root, cache_used=evaluation.cache_used,
              left_out=len(evaluation.left_out), warnings=warnings)
    if evaluation.cache_used and answer.text is not None:
        run.report_cache = ReportCache(root, cache.identity, answer.text)
    return _report(run, args)


def _relative(path: str, root: str) -> str:
    relative = os.path.relpath(path, root).replace(os.sep, "/")
    return "" if relative == "." else relative


def run_evaluate(args) -> int:
    try:
        if args.request == "-":
            text = sys.stdin.read()
        else:
            with open(args.request, encoding="utf-8") as file:
                text = file.read()
    except (OSError, UnicodeDecodeError) as error:
        raise CliError(f"could not read request {args.request}: {error}") from None
    response_text = module_call(_rilo_native.evaluate_json, text)
    request = json.loads(text)  # the module has read it, so it is JSON
    request = request if isinstance(request, dict) else {}
    root = os.path.abspath(request.get("project_dir", "."))
    run = Run(Reported(response_text, [], Scope([""])), catalogue.rules_of_request(request), root)
    return _report(run, args)


def _report(run: Run, args) -> int:
    run.quiet = args.quiet
    if args.format in ("text", "github"):
        run.show_path = path_shower(run.project_dir)
    if args.output_file is None:
        run.color = args.color == "always" or (
            args.color == "auto" and sys.stdout is not None and sys.stdout.isatty()
            and "NO_COLOR" not in os.environ and os.environ.get("TERM") != "dumb")
    else:
        run.color = args.color == "always"
    pieces = FORMATS[args.format](run)
    if args.output_file is not None:
        try:
            with open(args.output_file, "w", encoding="utf-8") as file:
                for piece in pieces:
                    file.write(piece)
        except OSError as error:
            raise CliError(f"could not write {args.output_file}: {error.strerror}") from None
    elif sys.stdout is not None:  # else started with standard output closed: nobody reads it
        try:
            for piece in pieces:
                sys.stdout.write(piece)
            sys.stdout.flush()
        except BrokenPipeError:
            _discard_output()
    return EXIT_FAULTS if run.answer.has_faults() and not args.exit_zero else EXIT_CLEAN


def run_rules(args) -> int:
    if args.json:
        sys.stdout.write(_rilo_native.catalogue_json() + "\n")
        return EXIT_CLEAN
    rules = sorted([*catalogue.catalogue(), file_faults.RULE], key=lambda rule: rule["code"])
    rows = [("CODE", "FAMILY", "SCOPE", "SLUG", "MESSAGE")] + [
        (rule["code"], rule["family"], "project" if rule["project_wide"] else "model",
         rule["slug"], rule["message"]) for rule in rules]
    widths = [max(len(row[column]) for row in rows) for column in range(4)]
    for row in rows:
        print("  ".join(cell.ljust(width) for cell, width in zip(row, widths)) + "  " + row[4])
    return EXIT_CLEAN


def run_rule(args) -> int:
    rule = catalogue.find_rule(args.code.strip().upper())
    if args.project is not None:
        if not os.path.isdir(args.project):
            raise CliError(f"no such folder: {args.project}")
        root = project.find_project(os.path.abspath(args.project))
    else:
        try:
            root = project.find_project(os.path.abspath("."))
        except CliError:
            root = None
    print(f"{rule['code']}  {rule['slug']}")
    print(f"family:      {rule['family']}")
    print(f"scope:       {'project-wide' if rule['project_wide'] else 'one model at a time'}")
    if rule["code"] == file_faults.CODE:
        print("tier:        always reported")
    elif root is not None:
        print(f"tier:        {_tier(rule['code'], project.load_config(root))} in {root}")
    print(f"message:     {rule['message']}")
    print("remediation:")
    for line in rule["remediation"].split("\n"):
        print(f"    {line}" if line else "")
    return EXIT_CLEAN


def _tier(code: str, config: dict) -> str:
    """blocking when the configuration selects the rule, ignored when only its ignore list
    drops it, else not selected."""
    if code in catalogue.selected_codes(config):
        return "blocking"
    if code in catalogue.selected_codes(dict(config, ignore=[])):
        return "ignored"
    return "not selected"


def run_server(args) -> int:
    if not args.debounce >= 0:
        raise CliError(f"--debounce takes a number of milliseconds, not {args.debounce}")
    from rilo_native_cli.server import serve
    return serve(_version(), args.debounce / 1000)


def run_config(args) -> int:
    if not os.path.isdir(args.path):
        raise CliError(f"no such folder: {args.path}")
    root = project.find_project(os.path.abspath(args.path))
    config = project.load_config(root)
    thresholds = THRESHOLD_DEFAULTS | config["thresholds"]
    if args.json:
        print(json.dumps(dict(config, thresholds=thresholds), indent=2, ensure_ascii=False))
        return EXIT_CLEAN
    defaults = _default_config()
    print(f"# The [rilo] table of {os.path.join(root, project.PROJECT_FILE)}, every value "
          "filled in; \"# default\" marks the values it leaves at their default.")
    for key, value in config.items():
        if key == "thresholds":
            for name in sorted(thresholds):
                _config_line(f"thresholds.{name}", thresholds[name], name not in config["thresholds"])
        elif isinstance(value, dict) and key in ("sql_tests", "layout", "cache"):
            for inner, inner_value in value.items():
                _config_line(f"{key}.{inner}", inner_value, inner_value == defaults[key][inner])
        else:
            _config_line(key, value, value == defaults[key])
    return EXIT_CLEAN


def _config_line(key: str, value, default: bool) -> None:
    text = f"{key} = {json.dumps(value, ensure_ascii=False)}"
    print(f"{text}  # default" if default else text)


def _default_config() -> dict:
    """The configuration of a project whose [rilo] table is empty: the module alone knows it."""
    import tempfile
    with tempfile.TemporaryDirectory(prefix="rilo-native-") as empty:
        with open(os.path.join(empty, project.PROJECT_FILE), "w", encoding="utf-8"):
            pass
        return project.load_config(empty)
