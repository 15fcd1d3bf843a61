#!/usr/bin/python3
"""Our relaxation against ASE's FIRE and L-BFGS on the same random starts.

    build/bin/korvaline-relax-bench --gravons 13 --export STARTS
    bench/relax_vs_ase.py STARTS [--gravons 13] [--cli build/bin/korvaline-cli]

STARTS holds what korvaline-relax-bench --export writes: every start as
start-N-MODE-K.xyz and our relaxations of them in relaxations.csv. Each start
is relaxed again by ASE's FIRE (ase.optimize.FIRE) on an independent float64
numpy form of the force law, with the time steps ours takes: dt = the start's
dt (our first step), dtmax = 10 dt, every other setting ASE's default
(maxstep 0.2 included). Both stop when the largest force component on a moved
gravon is below fmax, and both count force evaluations the same way: every
set of positions whose forces were computed, the start's included. A start
that does not converge within --max-steps steps counts as such. ASE's L-BFGS
(ase.optimize.LBFGS) relaxes them too, with its default settings (memory 100,
maxstep 0.2, no line search), stopping and counting alike.

Before that, the numpy law is checked against korvaline-cli on the first
start of every mode: the energy against `relax --max-steps 0` ("energy
before:"), and every force component against one step of the original FIRE
with --dt 1, which from rest moves each gravon by exactly its force
(u := 0 + F, x := x + u), read back through `export` with 80-bit text.

Prints, per N, mode and fmax, the starts that converged and the median
evaluations over them, for ASE's FIRE and for every method in the CSV, and
how many starts each of our methods relaxed to the minimum ASE reached (the
same energy to 1e-9), and in fewer evaluations than ASE; --csv writes ASE's
relaxation of every start.
"""

import argparse
import csv
import glob
import math
import os
import re
import subprocess
import sys
import tempfile

import numpy as np
from ase import Atoms
from ase.calculators.calculator import Calculator, all_changes
from ase.constraints import FixAtoms
from ase.optimize import FIRE, LBFGS

# The starts have usedSlotCount 60; a plain pass moves slots 1..56.
MOVED_SLOTS = 56
# Below this distance a pair counts as the law's limit, no force and energy
# -m, as the relaxation counts gravons that coincide.
FLAT = 1e-30


def read_start(path):
    """One frame of our extended XYZ: positions, slots, the comment's keys."""
    with open(path) as f:
        lines = f.read().splitlines()
    count = int(lines[0])
    keys = dict(re.findall(r'(\w+)=(\S+)', lines[1]))
    positions, slots = [], []
    for line in lines[2:2 + count]:
        fields = line.split()
        positions.append([float(v) for v in fields[1:4]])
        slots.append(int(fields[7]))
    return np.array(positions), np.array(slots), keys


class GravonLaw(Calculator):
    """The pair law of core/dynamics/ForceLaw.cpp in float64.

    Pair energy c A3 U(r) with U of core/dynamics/PairPotential.h; force on i
    the sum of c A3 R(r) (r_i - r_j) / r with R = -dU/dr as ForceLaw.cpp
    writes it. c is m (+1 Taoscope, -1 Gravoscope) for slots of equal parity,
    -1 for the others.
    """

    implemented_properties = ['energy', 'forces']

    def __init__(self, slots, taoscope, a3, ranges):
        Calculator.__init__(self)
        self.m = 1.0 if taoscope else -1.0
        self.a3 = a3
        self.ranges = ranges
        i, j = np.triu_indices(len(slots), 1)
        self.i, self.j = i, j
        same = (slots[i] - slots[j]) % 2 == 0
        self.c = np.where(same, self.m, -1.0)
        self.evaluations = 0

    def check_state(self, atoms, tol=1e-15):
        # Any change counts: near a minimum the steps are far below ASE's
        # tolerance, and a cached force there would be a wrong one.
        if self.atoms is None or len(atoms) != len(self.atoms):
            return list(all_changes)
        if np.any(atoms.positions != self.atoms.positions):
            return ['positions']
        return []

    def radial(self, r):
        """R(r) and U(r) for distances r > 0."""
        m = self.m
        x1 = 9.45 * r
        lx1 = np.log(x1)
        core = x1 ** (-(x1 ** 19))
        R = (-m) * 9.45 * x1 ** 18 * (19 * lx1 + 1) * core
        U = -m * core
        x2 = 0.09 * r
        lx2 = np.log(x2)
        far = x2 ** (75 / x2)
        R -= 1e-14 * 125 * 0.09 * 75 * x2 ** -2 * (1 - lx2) * far
        U += 1.25e-12 * far
        for p in self.ranges:
            y = (1.029 / p) * r
            ly = np.log(y)
            y20 = y ** 20
            a = (p / 0.1029) * r ** -2 * (2.5 - y20) * (1 - ly)
            b = y ** 18 * (205.8 / p) * ly
            shell = y ** ((2.5 - y20) / ((0.1029 / p) * r))
            R += -(a - b) * shell
            U += shell
        return R, U

    def energy_forces(self, x):
        d = x[self.i] - x[self.j]
        r = np.sqrt((d * d).sum(axis=1))
        apart = r > FLAT
        R = np.zeros_like(r)
        U = np.full_like(r, -self.m)
        with np.errstate(over='ignore', under='ignore'):
            R[apart], U[apart] = self.radial(r[apart])
        energy = float((self.c * self.a3 * U).sum())
        scale = np.zeros_like(r)
        scale[apart] = self.c[apart] * self.a3 * R[apart] / r[apart]
        pair = scale[:, None] * d
        forces = np.zeros_like(x)
        np.add.at(forces, self.i, pair)
        np.add.at(forces, self.j, -pair)
        return energy, forces

    def calculate(self, atoms=None, properties=('energy',), system_changes=all_changes):
        Calculator.calculate(self, atoms, properties, system_changes)
        self.evaluations += 1
        energy, forces = self.energy_forces(self.atoms.positions)
        self.results = {'energy': energy, 'forces': forces}


class SameStopFIRE(FIRE):
    """ASE's FIRE, stopping as ours does: on the largest force component."""

    def converged(self, forces=None):
        if forces is None:
            forces = self.atoms.get_forces()
        return np.abs(forces).max() < self.fmax


class SameStopLBFGS(LBFGS):
    """ASE's L-BFGS, stopping as ours does: on the largest force component."""

    def converged(self, forces=None):
        if forces is None:
            forces = self.atoms.get_forces()
        return np.abs(forces).max() < self.fmax


def make_atoms(path):
    positions, slots, keys = read_start(path)
    taoscope = keys['mode'].lower() == 'taoscope'
    law = GravonLaw(slots, taoscope, float(keys['A3']), [float(keys[k]) for k in ('B3', 'C3', 'D3')])
    atoms = Atoms('X%d' % len(slots), positions=positions)
    fixed = np.nonzero(slots > MOVED_SLOTS)[0]
    if len(fixed):
        atoms.set_constraint(FixAtoms(indices=fixed))
    atoms.calc = law
    return atoms, law, float(keys['dt']), taoscope, slots


def ase_relax(path, fmax, max_steps, method='FIRE'):
    atoms, law, dt, _, _ = make_atoms(path)
    if method == 'FIRE':
        optimizer = SameStopFIRE(atoms, logfile=None, dt=dt, dtmax=10 * dt)
    else:
        optimizer = SameStopLBFGS(atoms, logfile=None)
    converged = optimizer.run(fmax=fmax, steps=max_steps)
    return bool(converged), law.evaluations, atoms.get_potential_energy()


def cli_lines(cli, args):
    done = subprocess.run([cli] + args, capture_output=True, text=True)
    if done.returncode not in (0,):
        sys.exit('%s %s failed: %s' % (cli, ' '.join(args), done.stderr.strip()))
    return dict(line.split(': ', 1) for line in done.stdout.splitlines() if ': ' in line)


def read_longdouble_positions(path):
    with open(path) as f:
        lines = f.read().splitlines()
    count = int(lines[0])
    return np.array([[np.longdouble(v) for v in line.split()[1:4]] for line in lines[2:2 + count]])


def check_law(cli, path):
    """The numpy law against korvaline-cli at the start `path`."""
    atoms, law, _, taoscope, slots = make_atoms(path)
    energy, forces = law.energy_forces(atoms.positions)
    mode = ['--taoscope'] if taoscope else []
    with tempfile.TemporaryDirectory() as tmp:
        start, moved, moved_xyz = (os.path.join(tmp, n) for n in ('start.var', 'moved.var', 'moved.xyz'))
        subprocess.run([cli, 'import', path, '-o', start], check=True, capture_output=True)
        measured = cli_lines(cli, ['relax', start, '-o', moved, '--max-steps', '0'] + mode)
        cli_lines(cli, ['relax', start, '-o', moved, '--max-steps', '1', '--dt', '1', '--method', 'fire'] + mode)
        subprocess.run([cli, 'export', moved, '-o', moved_xyz], check=True, capture_output=True)
        ours = (read_longdouble_positions(moved_xyz) - read_longdouble_positions(path)).astype(np.float64)
    moving = slots <= MOVED_SLOTS
    scale = np.abs(ours[moving]).max()
    force_error = np.abs(ours[moving] - forces[moving]).max() / scale
    ours_energy = float(measured['energy before'])
    energy_error = abs(energy - ours_energy) / max(abs(ours_energy), 1e-300)
    largest = float(measured['largest force'])
    print('law check %s: largest force %.6g (korvaline-cli %.6g), force components agree to %.1e of '
          'the largest, energy %.12g (korvaline-cli %.12g, %.1e)'
          % (os.path.basename(path), np.abs(forces[moving]).max(), largest, force_error, energy,
             ours_energy, energy_error))
    if force_error > 1e-9 or energy_error > 1e-9:
        sys.exit('the numpy law does not match korvaline-cli')


def median(values):
    return float(np.median(values)) if values else math.nan


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('starts', help='the folder korvaline-relax-bench --export wrote')
    parser.add_argument('--gravons', type=int, nargs='*', default=[13])
    parser.add_argument('--cli', default='build/bin/korvaline-cli')
    parser.add_argument('--max-steps', type=int, default=100000)
    parser.add_argument('--csv', help="write ASE's relaxation of every start to this file")
    args = parser.parse_args()
    out = None
    if args.csv:
        out = csv.writer(open(args.csv, 'w', newline=''))
        out.writerow(['gravons', 'mode', 'start', 'fmax', 'converged', 'evaluations', 'energy'])

    ours = {}
    with open(os.path.join(args.starts, 'relaxations.csv')) as f:
        for row in csv.DictReader(f):
            key = (int(row['gravons']), row['mode'], float(row['fmax']))
            ours.setdefault(key, {}).setdefault(row['method'], []).append(row)

    checked = set()
    print('| N | mode | fmax | method | converged | median evaluations | same minimum as ASE | '
          'fewer evaluations than ASE |')
    print('|---|---|---|---|---|---|---|---|')
    for (gravons, mode, fmax), methods in sorted(ours.items(), key=lambda kv: (kv[0][0], kv[0][1], -kv[0][2])):
        if gravons not in args.gravons:
            continue
        paths = {int(row['start']): os.path.join(args.starts, 'start-%d-%s-%s.xyz' % (gravons, mode, row['start']))
                 for row in next(iter(methods.values()))}
        if mode not in checked:
            check_law(args.cli, paths[min(paths)])
            checked.add(mode)
        ase = {}
        for k, path in sorted(paths.items()):
            ase[k] = ase_relax(path, fmax, args.max_steps)
            if out:
                out.writerow([gravons, mode, k, fmax, int(ase[k][0]), ase[k][1], repr(ase[k][2])])
        evals = [e for ok, e, _ in ase.values() if ok]
        print('| %d | %s | %g | ASE FIRE | %d/%d | %.1f | | |'
              % (gravons, mode, fmax, len(evals), len(ase), median(evals)))
        lbfgs = [ase_relax(path, fmax, args.max_steps, 'LBFGS') for _, path in sorted(paths.items())]
        evals = [e for ok, e, _ in lbfgs if ok]
        print('| %d | %s | %g | ASE L-BFGS | %d/%d | %.1f | | |'
              % (gravons, mode, fmax, len(evals), len(lbfgs), median(evals)))
        for method, rows in sorted(methods.items()):
            done = [r for r in rows if r['stop'] == 'converged']
            both = [r for r in done if ase[int(r['start'])][0]]
            same = sum(1 for r in both
                       if abs(float(r['energy']) - ase[int(r['start'])][2]) <= 1e-9 * abs(float(r['energy'])))
            fewer = sum(1 for r in both if int(r['evaluations']) < ase[int(r['start'])][1])
            print('| %d | %s | %g | %s | %d/%d | %.1f | %d | %d of %d |'
                  % (gravons, mode, fmax, method, len(done), len(rows),
                     median([int(r['evaluations']) for r in done]), same, fewer, len(both)))
        sys.stdout.flush()


if __name__ == '__main__':
    main()
