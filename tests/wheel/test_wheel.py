"""The repaired wheel, installed into a fresh virtual environment with nothing else of the
project: its module finds every library it needs in the wheel or in the C and C++
runtimes every manylinux system has, and its command checks the example project as the
command built from source does.

Run by `make wheel-test`, which builds the wheel first, with the project's environment,
where the command built from source is installed (`make setup`).
"""
import os
import pathlib
import re
import shutil
import subprocess
import sys
import venv

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
EXAMPLE = ROOT / "examples" / "shop"
DIST = ROOT / "build" / "wheel" / "dist"
SOURCE_COMMAND = pathlib.Path(sys.executable).parent / "rilo-native"
# Libraries a manylinux system provides; the wheel has to carry any other.
RUNTIME_LIBRARIES = {"libc.so.6", "libm.so.6", "libstdc++.so.6", "libgcc_s.so.1",
                     "libpthread.so.0", "libdl.so.2", "librt.so.1"}


def environment():
    """The caller's environment without anything that points Python at other packages."""
    return {key: value for key, value in os.environ.items()
            if not key.startswith("PYTHON") and key != "VIRTUAL_ENV"}


def run(command, cwd):
    return subprocess.run([str(part) for part in command], cwd=cwd, env=environment(),
                          capture_output=True, text=True, timeout=600)


def inside(path, directory):
    return pathlib.Path(path).resolve().is_relative_to(directory.resolve())


@pytest.fixture(scope="module")
def installed(tmp_path_factory):
    """A fresh virtual environment with the wheel and the dependencies it declares."""
    wheels = sorted(DIST.glob("*.whl"))
    assert len(wheels) == 1, f"expected one wheel in {DIST}: build it with `make wheel`"
    root = tmp_path_factory.mktemp("wheel")
    env_dir = root / "venv"
    venv.create(env_dir, with_pip=True)
    result = run([env_dir / "bin" / "python", "-m", "pip", "install", "-q",
                  "--disable-pip-version-check", wheels[0]], cwd=root)
    assert result.returncode == 0, result.stderr
    return env_dir


def test_module_and_its_libraries_come_from_the_wheel(installed, tmp_path):
    result = run([installed / "bin" / "python", "-c",
                  "import _rilo_native, rilo_native_cli\n"
                  "print(_rilo_native.__file__)\nprint(rilo_native_cli.__file__)"], cwd=tmp_path)
    assert result.returncode == 0, result.stderr
    module, package = result.stdout.splitlines()
    assert inside(module, installed) and inside(package, installed), result.stdout

    linked = run(["ldd", module], cwd=tmp_path)
    assert linked.returncode == 0, linked.stderr
    resolved = dict(re.findall(r"^\s*(\S+) => (.+?)(?: \(0x[0-9a-f]+\))?$", linked.stdout, re.M))
    assert resolved, linked.stdout
    outside = {name: path for name, path in resolved.items()
               if name not in RUNTIME_LIBRARIES and not inside(path, installed)}
    assert not outside, f"libraries the wheel does not carry:\n{linked.stdout}"


def test_check_of_the_example_project_matches_the_source_build(installed, tmp_path):
    assert SOURCE_COMMAND.exists(), f"{SOURCE_COMMAND} is missing: run `make setup` first"
    results = {}
    for name, command in (("wheel", installed / "bin" / "rilo-native"),
                          ("source", SOURCE_COMMAND)):
        project = tmp_path / name / "shop"
        shutil.copytree(EXAMPLE, project, ignore=shutil.ignore_patterns("target"))
        results[name] = run([command, "check", project], cwd=project.parent)
    wheel, source = results["wheel"], results["source"]
    # The example breaks rules on purpose: faults remain, which is exit status 1.
    assert wheel.returncode == 1, wheel.stderr
    assert re.search(r"^Found [1-9][0-9]* faults in ", wheel.stdout, re.M), wheel.stdout
    assert (wheel.returncode, wheel.stdout, wheel.stderr) == \
        (source.returncode, source.stdout, source.stderr)
