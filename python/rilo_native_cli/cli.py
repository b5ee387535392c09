"""`rilo-native`: lint a project folder, run a request, or look up rules and configuration.

Exit status: 0 when no fault remains, 1 when faults remain, 2 on an error (its text on
standard error).
"""
import argparse
import json
import os
import pathlib
import sys

import _rilo_native

from rilo_native_cli import catalogue, project
from rilo_native_cli.errors import CliError, module_call
from rilo_native_cli.output import FORMATS, Run

EXIT_CLEAN, EXIT_FAULTS, EXIT_ERROR = 0, 1, 2


def main(argv=None) -> int:
    args = _parser().parse_args(argv)
    try:
        return args.command(args)
    except CliError as error:
        return _fail(str(error))
    except _rilo_native.InternalFailure as failure:
        return _fail(f"internal failure of the native module: {failure}")
    except KeyboardInterrupt:
        return 130
    except BrokenPipeError:
        # The reader went away (`| head`); say nothing more on the closed pipe.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        return EXIT_ERROR


def _fail(message: str) -> int:
    print(f"rilo-native: error: {message}", file=sys.stderr)
    return EXIT_ERROR


def _parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(
        prog="rilo-native", description="Lint a vantrel SQL project with the rilo native core.")
    parser.add_argument("--version", action="version", version=f"%(prog)s {_version()}")
    commands = parser.add_subparsers(required=True, metavar="COMMAND")

    check = commands.add_parser("check", help="lint the models and SQL tests of a project folder")
    check.add_argument("project_dir", nargs="?", default=".", metavar="PROJECT_DIR")
    _output_options(check)
    check.add_argument("--select", action="append", default=[], metavar="CODES",
                       help="rule selectors to add to the configured select list (comma-separated)")
    check.add_argument("--ignore", action="append", default=[], metavar="CODES",
                       help="rule selectors to add to the configured ignore list (comma-separated)")
    check.add_argument("--no-cache", action="store_true", help="do not use the result cache")
    check.set_defaults(command=run_check)

    evaluate = commands.add_parser("evaluate", help="evaluate a request made by a front end")
    evaluate.add_argument("request", metavar="REQUEST.json", help="the request file, or - for stdin")
    _output_options(evaluate)
    evaluate.set_defaults(command=run_evaluate)

    rules = commands.add_parser("rules", help="list the built-in rules")
    rules.add_argument("--json", action="store_true", help="print the catalogue JSON as it is")
    rules.set_defaults(command=run_rules)

    rule = commands.add_parser("rule", help="explain one rule")
    rule.add_argument("code", metavar="CODE")
    rule.add_argument("--project", default=".", metavar="PROJECT_DIR",
                      help="the project whose configuration decides the rule's tier")
    rule.set_defaults(command=run_rule)

    config = commands.add_parser("config", help="print the project's configuration, defaults filled in")
    config.add_argument("project_dir", nargs="?", default=".", metavar="PROJECT_DIR")
    config.set_defaults(command=run_config)
    return parser


def _output_options(parser: argparse.ArgumentParser) -> None:
    parser.add_argument("--format", choices=sorted(FORMATS), default="text")
    parser.add_argument("--color", choices=["auto", "always", "never"], default="auto",
                        help="colour the text format (auto: only on a terminal)")


def _version() -> str:
    from importlib import metadata
    try:
        return metadata.version("rilo-native")
    except metadata.PackageNotFoundError:
        return "unknown"


def _selectors(values: list) -> list:
    return [code.strip() for value in values for code in value.split(",") if code.strip()]


def run_check(args) -> int:
    project_dir = pathlib.Path(args.project_dir).resolve()
    config = project.load_config(project_dir)
    config["select"] += _selectors(args.select)
    config["ignore"] += _selectors(args.ignore)
    if args.no_cache:
        config["cache"]["enabled"] = False
    request = project.build_request(project_dir, config)
    response_text = module_call(_rilo_native.evaluate_json, json.dumps(request, ensure_ascii=False))
    return _report(response_text, request, args)


def run_evaluate(args) -> int:
    try:
        if args.request == "-":
            text = sys.stdin.read()
        else:
            text = pathlib.Path(args.request).read_text(encoding="utf-8")
    except (OSError, UnicodeDecodeError) as error:
        raise CliError(f"could not read request {args.request}: {error}") from None
    response_text = module_call(_rilo_native.evaluate_json, text)
    request = json.loads(text)  # the module has read it, so it is JSON
    return _report(response_text, request if isinstance(request, dict) else {}, args)


def _report(response_text: str, request: dict, args) -> int:
    response = json.loads(response_text)
    rules = catalogue.rules_of_request(request) if args.format in ("text", "sarif") else []
    color = args.color == "always" or (
        args.color == "auto" and sys.stdout.isatty() and "NO_COLOR" not in os.environ
        and os.environ.get("TERM") != "dumb")
    run = Run(response_text, response, rules, request.get("project_dir", "."), color)
    sys.stdout.write(FORMATS[args.format](run))
    sys.stdout.flush()
    return EXIT_FAULTS if response["faults"] else EXIT_CLEAN


def run_rules(args) -> int:
    if args.json:
        sys.stdout.write(_rilo_native.catalogue_json() + "\n")
        return EXIT_CLEAN
    rules = catalogue.catalogue()
    slug_width = max(len(rule["slug"]) for rule in rules)
    family_width = max(len(rule["family"]) for rule in rules)
    for rule in rules:
        scope = "project" if rule["project_wide"] else "model"
        print(f"{rule['code']}  {rule['family']:<{family_width}}  {scope:<7}  "
              f"{rule['slug']:<{slug_width}}  {rule['message']}")
    return EXIT_CLEAN


def run_rule(args) -> int:
    rule = catalogue.find_rule(args.code.strip().upper())
    project_dir = pathlib.Path(args.project).resolve()
    config = project.load_config(project_dir)
    print(f"{rule['code']}  {rule['slug']}")
    print(f"family:      {rule['family']}")
    print(f"scope:       {'project-wide' if rule['project_wide'] else 'one model at a time'}")
    print(f"tier:        {_tier(rule['code'], config)} in {project_dir}")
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


def run_config(args) -> int:
    project_dir = pathlib.Path(args.project_dir).resolve()
    if not project_dir.is_dir():
        raise CliError(f"project directory not found: {args.project_dir}")
    print(json.dumps(project.load_config(project_dir), indent=2, ensure_ascii=False))
    return EXIT_CLEAN
