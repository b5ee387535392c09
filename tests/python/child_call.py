"""Calls a module function in a fresh interpreter, so that a crash, a hang or a runaway
allocation fails one test instead of taking the test run down with it."""
import json
import resource
import signal
import subprocess
import sys
from dataclasses import dataclass

import pytest

# Runs in the child: one call, on a thread of the given stack size when one is asked for;
# reports the outcome and the peak resident size as JSON on standard output.
_CHILD = r"""
import json, resource, sys, threading
import _rilo_native as native

job = json.load(sys.stdin)
outcome = {}

def call():
    try:
        outcome["value"] = getattr(native, job["function"])(*job["args"])
    except ValueError as error:
        outcome["error"] = str(error)
    except BaseException as error:
        outcome["failure"] = f"{type(error).__name__}: {error}"

if job["stack_size"]:
    threading.stack_size(job["stack_size"])
    thread = threading.Thread(target=call)
    thread.start()
    thread.join()
else:
    call()
outcome["peak_kib"] = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
json.dump(outcome, sys.stdout)
"""

# Generous: every call here answers in well under a second; the limit only turns a hang
# into a failure.
TIMEOUT_SECONDS = 60


@dataclass
class Outcome:
    value: str | None
    error: str | None
    peak_kib: int


def call_in_child(function, *args, stack_size=None, address_space=None, pass_fds=()):
    """The outcome of `_rilo_native.<function>(*args)` in a child interpreter, optionally on
    a thread with `stack_size` bytes of stack and under an address-space limit in bytes.
    A crash, a hang or an internal failure fails the calling test."""
    def limit():
        if address_space:
            resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))

    job = json.dumps({"function": function, "args": list(args), "stack_size": stack_size})
    try:
        done = subprocess.run([sys.executable, "-c", _CHILD], input=job, capture_output=True,
                              text=True, timeout=TIMEOUT_SECONDS, preexec_fn=limit,
                              pass_fds=pass_fds)
    except subprocess.TimeoutExpired:
        pytest.fail(f"{function} did not return within {TIMEOUT_SECONDS} s")
    if done.returncode < 0:
        pytest.fail(f"{function} killed the interpreter with "
                    f"{signal.Signals(-done.returncode).name}: {done.stderr}")
    assert done.returncode == 0, done.stderr
    outcome = json.loads(done.stdout)
    assert "failure" not in outcome, outcome["failure"]
    return Outcome(outcome.get("value"), outcome.get("error"), outcome["peak_kib"])
