"""Custom rules judged by a real host process: the protocol through evaluate_json, and
what is left of the host afterwards (nothing)."""
import contextlib
import json
import os
import subprocess
import sys
import time

import pytest

import _rilo_native as native
from conftest import FLAT_SQL

RULE_A = {"code": "XZEMTA001", "family": "custom", "slug": "a", "message": "m",
          "remediation": "r", "implementation_fingerprint": "fa"}
RULE_B = {**RULE_A, "code": "XZEMTB002", "slug": "b", "implementation_fingerprint": "fb"}
CUSTOM_ONLY = {"select": ["XZEMTA001", "XZEMTB002"], "cache": {"enabled": False}}
LIFECYCLE = "invalid rilo lifecycle: "
MIB = 1 << 20


def fault(code, path="models/a.sql", line=1, column=1):
    return {"code": code, "path": path, "line": line, "column": column, "message": "custom says",
            "remediation": "fix it"}


def answer(payload=(), **fields):
    """A host's response; a payload of None is written as null."""
    return json.dumps({"protocol": 1, "runtime_version": "v1",
                       "payload": None if payload is None else list(payload), "messages": [],
                       **fields})


def open_descriptors():
    return sorted(os.listdir("/proc/self/fd"))


def process_state(pid):
    """State and process group of a process, or None when it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return fields[0], int(fields[2])


def is_running(pid):
    """Zombies have finished running; reaping them is their parent's business."""
    state = process_state(pid)
    return state is not None and state[0] not in "ZX"


def live_members(group):
    states = {name: process_state(name) for name in os.listdir("/proc") if name.isdigit()}
    return [int(name) for name, state in states.items()
            if state is not None and state[0] not in "ZX" and state[1] == group]


def eventually(condition, seconds=2.0):
    """A SIGKILL takes effect when its target next runs, so death is awaited briefly."""
    give_up = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > give_up:
            return False
        time.sleep(0.005)
    return True


@contextlib.contextmanager
def nothing_left_behind():
    descriptors = open_descriptors()
    threads = len(os.listdir("/proc/self/task"))
    yield
    assert open_descriptors() == descriptors
    assert eventually(lambda: len(os.listdir("/proc/self/task")) == threads)
    with pytest.raises(ChildProcessError):
        os.waitpid(-1, os.WNOHANG)


class Host:
    """A /bin/sh host program in the test's directory; $DIR names that directory."""

    def __init__(self, root):
        self.root = root

    def launch(self, body, timeout_millis=10_000, program=None, arguments=(), payload=None):
        script = self.root / "host.sh"
        script.write_text(f"#!/bin/sh\nDIR='{self.root}'; export DIR\n{body}\n")
        script.chmod(0o755)
        return {"program": program or str(script), "arguments": list(arguments),
                "timeout_millis": timeout_millis, "runtime_version": "v1",
                "payload": {} if payload is None else payload}

    def answering(self, text, after="", **fields):
        """Keeps the request line, prints `text`, then runs `after`."""
        (self.root / "answer").write_text(text)
        return self.launch(f'cat > "$DIR/request"; cat "$DIR/answer"\n{after}', **fields)

    def pid(self, name):
        return int((self.root / name).read_text())

    @property
    def request(self):
        return (self.root / "request").read_text()


@pytest.fixture
def host(tmp_path):
    directory = tmp_path / "host"
    directory.mkdir()
    return Host(directory)


def run(project, host_spec, config=CUSTOM_ONLY, rules=(RULE_A, RULE_B)):
    """evaluate_json with the host: its faults, or its error text."""
    with nothing_left_behind():
        try:
            response = project.evaluate(config, custom_rules=list(rules), custom_host=host_spec)
            return response["faults"]
        except ValueError as error:
            return error.args[0]


def test_the_host_gets_one_canonical_line_and_its_faults_join_the_evaluation(project, host):
    project.model("models/a.sql", FLAT_SQL)
    host_spec = host.answering(answer([fault("XZEMTB002", line=7), fault("XZEMTA001")]),
                          payload={"zeta": [2, 1], "selected_codes": ["stale"], "alpha": None})
    # One test case each keeps quiet the coverage rule that selecting them brings in.
    tested = [{**rule, "test_case_count": 1} for rule in (RULE_A, RULE_B)]
    faults = run(project, host_spec, {"select": ["ZEMTS001", "XZEMTA001", "XZEMTB002"]}, tested)
    assert host.request == (
        '{"payload":{"alpha":null,"selected_codes":["XZEMTA001","XZEMTB002"],"zeta":[2,1]},'
        '"protocol":1,"runtime_version":"v1"}\n')
    assert sorted(f["code"] for f in faults) == ["XZEMTA001", "XZEMTB002", "ZEMTS001"]
    assert fault("XZEMTB002", line=7) in faults


def test_only_selected_custom_codes_are_sent(project, host):
    host_spec = host.answering(answer())
    assert run(project, host_spec, {"select": ["XZEMTB002"]}) == []
    assert json.loads(host.request)["payload"]["selected_codes"] == ["XZEMTB002"]


@pytest.mark.parametrize("text, message", [
    (answer(), []),
    (answer(runtime_version="v2"), LIFECYCLE + "custom-host runtime version v2 does not match v1"),
    (answer(protocol=2), LIFECYCLE + "incompatible custom-host protocol 2; expected 1"),
    (answer(error="broken"),
     LIFECYCLE + "invalid custom-host response: response must contain exactly one non-empty "
     "error or payload"),
    (answer(payload=None),
     LIFECYCLE + "invalid custom-host response: response must contain exactly one non-empty "
     "error or payload"),
    (answer(payload=None, error="the host gave up"),
     LIFECYCLE + "custom host failed: the host gave up"),
    (answer(extra=1), LIFECYCLE + "invalid custom-host response: unknown field `extra`"),
    (answer() + "\n{}", LIFECYCLE + "invalid custom-host response: trailing characters"),
    (answer([{k: v for k, v in fault("XZEMTA001").items() if k != "remediation"}]),
     LIFECYCLE + "invalid custom-host response: missing field `remediation`"),
    (answer([{**fault("XZEMTA001"), "severity": "high"}]),
     LIFECYCLE + "invalid custom-host response: unknown field `severity`"),
    (answer([fault("XZEMTA001", line=-1)]), LIFECYCLE + "invalid custom-host response: "),
    (answer([fault("XZEMTA001"), fault("ZEMTS001")]),
     "custom rilo host returned a fault for unselected rule ZEMTS001"),
    (answer([fault("XZEMTC003")]),
     "custom rilo host returned a fault for unselected rule XZEMTC003"),
])
def test_the_answer_is_read_strictly(project, host, text, message):
    result = run(project, host.answering(text))
    if isinstance(message, str):
        assert isinstance(result, str) and result.startswith(message), result
    else:
        assert result == message


def test_a_fault_for_a_custom_rule_that_is_not_selected_is_refused(project, host):
    host_spec = host.answering(answer([fault("XZEMTB002")]))
    assert run(project, host_spec, {"select": ["XZEMTA001"]}) == (
        "custom rilo host returned a fault for unselected rule XZEMTB002")


@pytest.mark.parametrize("body, message", [
    ("cat >/dev/null; printf '\\n  it broke  \\n' >&2; exit 3", "custom host failed: it broke"),
    ("cat >/dev/null; exit 3", "custom host failed: process exited with exit status: 3"),
    # Exits before reading its input: the host's failure, not the broken pipe, is the news.
    ("exit 3", "custom host failed: process exited with exit status: 3"),
])
def test_a_failed_exit_reports_standard_error_or_the_exit_status(project, host, body, message):
    assert run(project, host.launch(body)) == LIFECYCLE + message


@pytest.mark.parametrize("stream, bytes, message", [
    ("2", MIB, None),
    ("2", MIB + 1, "custom host stderr exceeded its 1048576-byte capture limit"),
    ("1", 16 * MIB, None),
    ("1", 16 * MIB + 1, "custom host stdout exceeded its 16777216-byte capture limit"),
])
def test_capture_limits_are_exact_and_a_breach_kills_the_host_at_once(
        project, host, stream, bytes, message):
    # The answer padded with spaces, which the reader allows around it, fills standard
    # output exactly; standard error gets zero bytes. Past a limit the host would sleep
    # far beyond its timeout, so only an immediate kill gives the capture error.
    text = answer()
    filler = bytes - len(text) if stream == "1" else bytes
    body = (f'echo $$ > "$DIR/pid"; cat >/dev/null; printf \'%s\' \'{text}\'; '
            f"head -c {filler} /dev/zero | tr '\\0' ' ' >&{stream}; ")
    if message:
        body += "sleep 60"
    result = run(project, host.launch(body, timeout_millis=30_000))
    assert result == ([] if message is None else LIFECYCLE + message)
    assert eventually(lambda: not live_members(host.pid("pid")))


@pytest.mark.parametrize("timeout", [0, 200])
def test_a_host_past_its_timeout_is_killed_with_its_group(project, host, timeout):
    # Never reads its input; `sleep` is a second member of the group.
    host_spec = host.launch('echo $$ > "$DIR/pid"; sleep 30', timeout_millis=timeout)
    assert run(project, host_spec) == (
        LIFECYCLE + f"custom host exceeded its {timeout}ms execution timeout")
    if timeout:
        assert eventually(lambda: not live_members(host.pid("pid")))


def test_a_background_child_of_the_host_is_killed(project, host):
    host_spec = host.answering(answer(), after='sleep 30 & echo $! > "$DIR/child"')
    assert run(project, host_spec) == []
    child = host.pid("child")
    assert eventually(lambda: not is_running(child))


@pytest.mark.parametrize("program, arguments, message", [
    ("{root}/missing", [], "could not launch custom host: No such file or directory"),
    ("no-such-rilo-host-on-the-path", [],
     "could not launch custom host: No such file or directory"),
    ("/bin/sh\0-c", [], "could not launch custom host: program contains a NUL byte"),
    ("/bin/echo", ["ok", "a\0b"], "could not launch custom host: argument 2 contains a NUL byte"),
])
def test_a_host_that_cannot_start(project, host, program, arguments, message):
    host_spec = host.launch("exit 0", program=program.format(root=host.root), arguments=arguments)
    assert run(project, host_spec) == LIFECYCLE + message


def test_a_timeout_beyond_the_clock_is_refused(project, host):
    host_spec = host.launch("exit 0", timeout_millis=2**64 - 1)
    assert run(project, host_spec) == LIFECYCLE + "custom host timeout is too large"


SIGPIPE_PROBE = """
import signal, sys
signal.signal(signal.SIGPIPE, signal.SIG_DFL)
import _rilo_native as native
try:
    native.evaluate_json(sys.stdin.read())
except ValueError as error:
    print(error)
print(signal.getsignal(signal.SIGPIPE) is signal.SIG_DFL)
"""


@pytest.mark.parametrize("status, message", [
    (0, "could not launch custom host: Broken pipe"),
    (3, "custom host failed: process exited with exit status: 3"),
])
def test_a_host_that_closes_its_input_does_not_kill_the_caller_with_sigpipe(
        project, host, status, message):
    # With SIGPIPE at its default action, as an embedding program may have it, writing
    # a request larger than a pipe holds into a closed pipe would end the interpreter.
    host_spec = host.launch(f"exec 0<&-; sleep 0.1; printf '%s' '{answer()}'; exit {status}",
                     payload={"filler": "x" * MIB})
    request = project.request(CUSTOM_ONLY, custom_rules=[RULE_A, RULE_B], custom_host=host_spec)
    probe = subprocess.run([sys.executable, "-c", SIGPIPE_PROBE], input=request,
                           capture_output=True, text=True, timeout=60)
    assert probe.returncode == 0, probe.stderr
    assert probe.stdout.splitlines() == [LIFECYCLE + message, "True"]


@pytest.mark.parametrize("thresholds, expected", [
    ({}, [{"code": "ZEMTX201", "path": "rules/a.py", "line": 3, "column": 5,
           "message": "custom rule XZEMTA001 has 0 harness cases; 1 required"}]),
    ({"min_custom_rule_test_cases": 3},
     [{"code": "ZEMTX201", "path": "rilo", "line": 1, "column": 1,
       "message": "custom rule XZEMTB002 has 2 harness cases; 3 required"},
      {"code": "ZEMTX201", "path": "rules/a.py", "line": 3, "column": 5,
       "message": "custom rule XZEMTA001 has 0 harness cases; 3 required"}]),
    ({"min_custom_rule_test_cases": 0}, []),
])
def test_selected_custom_rules_pull_in_their_coverage_check(project, host, thresholds, expected):
    project.model("models/a.sql")
    rules = [{**RULE_A, "source": "rules/a.py", "source_line": 3, "source_column": 5,
              "test_case_count": 0},
             {**RULE_B, "test_case_count": 2}]
    faults = run(project, host.answering(answer()), {**CUSTOM_ONLY, "thresholds": thresholds},
                 rules=rules)
    assert [{key: f[key] for key in ("code", "path", "line", "column", "message")}
            for f in faults] == expected
