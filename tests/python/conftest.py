"""What the tests of the Python module share: korvaline-cli (KORVALINE_CLI,
set by CTest) and configurations made from random positions."""

import os
import subprocess

import numpy as np
import pytest

import korvaline


@pytest.fixture
def cli():
    """Runs korvaline-cli with the arguments; returns the finished process."""
    path = os.environ.get('KORVALINE_CLI')
    if not path or not os.path.exists(path):
        pytest.skip('KORVALINE_CLI does not name korvaline-cli')

    def run(*args, check=True):
        done = subprocess.run([path, *map(str, args)], capture_output=True, text=True)
        if check and done.returncode != 0:
            raise AssertionError(f'korvaline-cli {" ".join(map(str, args))}: {done.returncode} {done.stderr}')
        return done

    return run


def random_configuration(count, seed, spread=None, velocities=0.0):
    """`count` gravons in slots 1..count at least 0.2 apart in a cube that
    keeps the density of a typical configuration (the benchmarks' recipe),
    with the easy square's law."""
    rng = np.random.default_rng(seed)
    side = spread if spread is not None else 0.9 * np.cbrt(count)
    points = []
    while len(points) < count:
        p = rng.uniform(-side / 2, side / 2, 3)
        if all(np.sum((p - q) ** 2) >= 0.04 for q in points):
            points.append(p)
    u = rng.normal(0, velocities, (count, 3)) if velocities else None
    return korvaline.Configuration(np.array(points), u)


def write_xyz(path, rows, comment='dt=0.001 A3=1 B3=0.3 C3=0.671 D3=1.2'):
    """A small extended XYZ file: rows of (species, x, y, z)."""
    with open(path, 'w') as f:
        f.write(f'{len(rows)}\nProperties=species:S:1:pos:R:3 {comment}\n')
        for row in rows:
            f.write(' '.join(map(str, row)) + '\n')


def same_bits(a, b):
    """Whether two longdouble arrays hold the same 80-bit values (NaNs too)."""
    a, b = np.ascontiguousarray(a), np.ascontiguousarray(b)
    if a.shape != b.shape or a.dtype != b.dtype:
        return False
    return a.view(np.uint8).reshape(-1, 16)[:, :10].tobytes() == b.view(np.uint8).reshape(-1, 16)[:, :10].tobytes()
