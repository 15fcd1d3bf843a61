#!/usr/bin/python3
"""A force call from Python against the engine's own force evaluation, at 60
gravons.

    PYTHONPATH=build/python bench/python_forces_bench.py [--calls 2000] [--rounds 5]

The two 60-gravon states of bench/BenchStates.h, made by the same recipe
(numpy's random numbers, not the benchmarks' own, so the positions differ
but not the kind of state): BenchState(60), 60 gravons at rest at least 0.2
apart in a cube of side 0.9 * cbrt(60), and RandomState60, every slot in a
cube of side 1.5, where most pairs lie within the law's ranges. Slots 57..60
are fixed, as in every run.

For each: korvaline.forces(c) timed from Python (the call, the numpy array
of the result, the conversions), and the engine alone on the same state in
the same process (korvaline._engine_force_seconds: the same core calls in a
C++ loop, no Python). Rounds alternate the two; the median of the rounds is
printed, and their ratio.
"""

import argparse
import statistics
import time

import numpy as np

import korvaline


def spread_state(side, seed, count=60):
    rng = np.random.default_rng(seed)
    points = []
    while len(points) < count:
        p = rng.uniform(-side / 2, side / 2, 3)
        if all(np.sum((p - q) ** 2) >= 0.04 for q in points):
            points.append(p)
    return korvaline.Configuration(np.array(points))


def python_seconds(c, calls):
    start = time.perf_counter()
    for _ in range(calls):
        korvaline.forces(c)
    return (time.perf_counter() - start) / calls


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--calls', type=int, default=2000)
    parser.add_argument('--rounds', type=int, default=5)
    args = parser.parse_args()
    states = {'BenchState(60)': spread_state(0.9 * np.cbrt(60), 1), 'RandomState60': spread_state(1.5, 2)}
    print(f'{"state":<16} {"engine µs":>10} {"Python µs":>10} {"ratio":>6}')
    for name, c in states.items():
        korvaline.forces(c)  # the kernel's choice of threads settles on the first calls
        engine, python = [], []
        for _ in range(args.rounds):
            engine.append(korvaline._engine_force_seconds(c, calls=args.calls))
            python.append(python_seconds(c, args.calls))
        e, p = statistics.median(engine) * 1e6, statistics.median(python) * 1e6
        print(f'{name:<16} {e:>10.2f} {p:>10.2f} {p / e:>6.3f}')


if __name__ == '__main__':
    main()
