#!/usr/bin/env bash
# Installs what the build needs when it is missing, makes the project's virtual
# environment (.venv, from the interpreter named by PYTHON, default python3), then builds
# and installs the package into it. Safe to run any number of times.
#
# A stock Debian python3 is externally managed and refuses pip, so nothing is ever
# installed into the interpreter itself.
set -euo pipefail
cd "$(dirname "$0")/.."

PYTHON=${PYTHON:-python3}
VENV=${VENV:-.venv}

# Besides the build requirements that pyproject.toml declares.
TEST_PACKAGES=(pytest pre-commit)

./scripts/system_packages.sh

# A venv whose interpreter no longer runs (moved, or its base interpreter removed) is
# made anew.
if ! "$VENV/bin/python" -c 'import sys' >/dev/null 2>&1; then
  echo "setup: creating $VENV from $PYTHON"
  rm -rf "$VENV"
  "$PYTHON" -m venv "$VENV"
fi
venv_python="$VENV/bin/python"

# The build requirements and the package's own dependencies at the floors pyproject.toml
# declares, read from there (the package itself is installed without resolving them).
mapfile -t requires < <("$venv_python" - <<'PY'
import re
text = open("pyproject.toml", encoding="utf-8").read()
try:
    import tomllib
    document = tomllib.loads(text)
    requires = document["build-system"]["requires"] + document["project"].get("dependencies", [])
except ModuleNotFoundError:  # Python 3.10
    requires = [name for key in ("requires", "dependencies")
                for name in re.findall(r'"([^"]+)"', re.search(rf"^{key}\s*=\s*\[(.*?)\]", text, re.M | re.S)[1])]
print("\n".join(requires))
PY
)
"$venv_python" -m pip install -q --disable-pip-version-check "${requires[@]}" "${TEST_PACKAGES[@]}"

# cmake and ninja may come from pip or from the system; scikit-build-core finds either.
"$venv_python" -m pip install -q --disable-pip-version-check --no-build-isolation --no-deps .
