"""Runs pytest on the arguments, or exits 77 (CTest's skip) when pytest or
ASE is not installed for this interpreter."""

import importlib.util
import sys

# This script's folder holds the package's sources, not the built package
# that PYTHONPATH names.
del sys.path[0]

missing = [name for name in ('pytest', 'ase') if importlib.util.find_spec(name) is None]
if missing:
    print('skipped: no ' + ' and no '.join(missing) + ' for ' + sys.executable)
    sys.exit(77)

import pytest  # noqa: E402

sys.exit(pytest.main(['-p', 'no:cacheprovider'] + sys.argv[1:]))
