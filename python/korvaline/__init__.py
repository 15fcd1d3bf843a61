"""Korvaline's engine for Python: configurations, forces, energies, runs,
relaxation, the search for low minima and pictures, with every real an exact
80-bit numpy.longdouble. korvaline.ase holds an ASE calculator.

    import korvaline
    c = korvaline.read("a.var")
    f = korvaline.forces(c)            # (n, 3) numpy.longdouble
    d = korvaline.run(c, passes=100)   # as korvaline-cli run --passes 100
    d.write("b.var")

See docs/python.md.
"""

from collections import namedtuple

import numpy as _np

from korvaline.errors import ConvertError, Error, FloatError, InOutError, XyzError

if _np.finfo(_np.longdouble).nmant != 63:
    raise ImportError('korvaline needs numpy.longdouble to be the 80-bit extended format (x86-64 Linux)')

from korvaline._korvaline import (  # noqa: E402
    Configuration, _engine_force_seconds, _literal_forces, forces, read, read_xyz, render, run)
from korvaline import _korvaline  # noqa: E402

__all__ = ['Configuration', 'Energies', 'Minimum', 'read', 'read_xyz', 'forces', 'energy', 'run', 'relax',
           'search', 'render', 'Error', 'InOutError', 'ConvertError', 'XyzError', 'FloatError']

Energies = namedtuple('Energies', 'kinetic potential total')
Energies.__doc__ = """The energies of the energy plot, numpy.longdouble: kinetic Σ ½|u|² over the
present gravons, potential Σ over present pairs of the pair energy whose
negative gradient is the force, and their sum."""

Minimum = namedtuple('Minimum', 'energy configuration walker hop largest_force')
Minimum.__doc__ = """A minimum a search found: its energy (the energy plot's potential), its
configuration (velocities 0), the walker and hop that found it, and the
largest force component left on a moved gravon."""


def energy(configuration, taoscope=False):
    """Kinetic, potential and total energy as the energy plot computes them
    (Energies of numpy.longdouble). Never raises for a floating-point
    error: where the law is not finite the sums are not either."""
    return Energies(*_korvaline._energies(configuration, taoscope))


def relax(configuration, fmax=1e-10, max_steps=100000, taoscope=False, method='lbfgs', dt=None,
          full_output=False):
    """Relaxes to the nearest minimum of the potential energy exactly as
    `korvaline-cli relax` does (core/explore/Relax.h): the slots a plain pass
    moves move, every velocity becomes 0. Returns the relaxed Configuration;
    with full_output=True (configuration, info), info a dict of
    energy_before, energy_after, largest_force, steps, stopped_by
    ('converged', 'step limit', 'stopped') and evaluations (force
    evaluations, the steps plus one).

    A floating-point error raises FloatError with `configuration` (the last
    completed step) and `steps`; Ctrl-C raises KeyboardInterrupt with
    `configuration`, the positions reached."""
    return _korvaline._relax(configuration, fmax, max_steps, taoscope, method, dt, full_output)


def search(gravons=None, walkers=1, hops=100, seed=0, taoscope=False, start=None, grow=False, temperature=1,
           keep=10, density=1, fmax=1e-10, max_steps=20000, method='lbfgs', jobs=1):
    """Basin hopping for the lowest distinct minima, as `korvaline-cli search`
    does (core/explore/Search.h): `walkers` walkers from random starts of
    `gravons` gravons (or from the Configuration `start`; with grow=True from
    it with one gravon more), `hops` hops each, random numbers from `seed`.
    Returns up to `keep` Minimum tuples (energy, configuration, walker, hop,
    largest_force), best first: the minima the CLI writes to minima.csv and
    minimum-NNN.var, in that order. The result does not depend on `jobs`.

    Ctrl-C lets every walker finish its hop and raises KeyboardInterrupt
    with `minima`, what was found so far."""
    return [Minimum(*m) for m in _korvaline._search(gravons, walkers, hops, seed, taoscope, start, grow,
                                                    temperature, keep, density, fmax, max_steps, method, jobs)]
