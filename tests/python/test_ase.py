"""The ASE calculator, to_atoms and from_atoms."""

import numpy as np
import pytest

ase = pytest.importorskip('ase')
import ase.io  # noqa: E402
from ase.constraints import FixAtoms  # noqa: E402
from ase.md.verlet import VelocityVerlet  # noqa: E402
from ase.optimize import BFGS, FIRE, LBFGS  # noqa: E402

import korvaline  # noqa: E402
from conftest import random_configuration  # noqa: E402
from korvaline.ase import KorvalineCalculator, from_atoms, to_atoms  # noqa: E402


def with_fixed_gravons(count, seed):
    """`count` gravons, the last four of them in slots 57..60."""
    c = random_configuration(count, seed, velocities=0.2)
    slots = list(range(1, count - 3)) + [57, 58, 59, 60]
    return korvaline.Configuration(c.positions, c.velocities, slots=slots, dt=c.dt)


def test_to_atoms_and_from_atoms_keep_slots_velocities_and_fixed_gravons():
    c = with_fixed_gravons(10, seed=1)
    atoms = to_atoms(c)
    assert list(atoms.arrays['slot']) == list(c.slots)
    assert np.array_equal(atoms.get_velocities(), c.velocities_float64)
    constraint, = atoms.constraints
    assert isinstance(constraint, FixAtoms) and list(constraint.index) == [6, 7, 8, 9]
    back = from_atoms(atoms)
    # float64 values widen exactly, so a configuration of float64 values comes back bit for bit.
    assert back.to_bytes() == c.to_bytes()


def test_the_exported_xyz_reads_into_the_same_atoms(tmp_path, cli):
    c = with_fixed_gravons(10, seed=2)
    c.write(tmp_path / 'c.var')
    cli('export', tmp_path / 'c.var', '-o', tmp_path / 'c.xyz')
    read = ase.io.read(tmp_path / 'c.xyz')
    mine = to_atoms(c)
    assert read.get_chemical_symbols() == mine.get_chemical_symbols()
    assert np.array_equal(read.positions, mine.positions)
    assert np.array_equal(read.arrays['slot'], mine.arrays['slot'])
    assert np.array_equal(read.arrays['velo'], mine.get_velocities())
    for key in ('dt', 'mode', 'A3', 'B3', 'C3', 'D3'):
        assert read.info[key] == (mine.info[key] if key == 'mode' else float(mine.info[key])), key
    # ase.io reads dt and the parameters as float64 (0.3 is not 0.3 in 80
    # bits); the float64 positions and velocities come back exactly.
    assert from_atoms(read, dt=c.dt, parameters=c.parameters).to_bytes() == c.to_bytes()


def test_the_calculator_gives_the_engines_energy_and_forces_in_float64():
    c = with_fixed_gravons(12, seed=3)
    atoms = to_atoms(c)
    atoms.calc = KorvalineCalculator()
    assert atoms.get_potential_energy() == float(korvaline.energy(c).potential)
    assert np.array_equal(atoms.get_forces(apply_constraint=False), korvaline.forces(c).astype(np.float64))
    assert np.all(atoms.get_forces()[-4:] == 0)
    # Atoms in another order get their own forces.
    shuffled = atoms[::-1]
    shuffled.calc = KorvalineCalculator()
    assert np.array_equal(shuffled.get_forces(apply_constraint=False), atoms.get_forces(apply_constraint=False)[::-1])
    tao = to_atoms(c)
    tao.calc = KorvalineCalculator(taoscope=True, A3=2)
    c.parameters = {'A3': 2}
    assert tao.get_potential_energy() == float(korvaline.energy(c, taoscope=True).potential)


# ASE's L-BFGS with its default longest step (0.2) jumps out of the law's
# narrow wells (0.05 wide) into the region where it is flat: a shorter one.
@pytest.mark.parametrize('optimizer, settings', [(BFGS, {}), (FIRE, {}), (LBFGS, {'maxstep': 0.05})])
def test_ase_optimizers_relax_to_a_lower_energy(optimizer, settings):
    c = random_configuration(8, seed=4)
    atoms = to_atoms(c)
    atoms.calc = KorvalineCalculator()
    start = atoms.get_potential_energy()
    assert optimizer(atoms, logfile=None, **settings).run(fmax=1e-3, steps=3000)
    assert np.abs(atoms.get_forces()).max() < 1e-3
    assert atoms.get_potential_energy() < start
    print(f'{optimizer.__name__}: {start} -> {atoms.get_potential_energy()}, '
          f'{atoms.calc.evaluations} evaluations')


def test_velocity_verlet_keeps_the_energy():
    c = random_configuration(13, seed=5, velocities=0.3)
    atoms = to_atoms(c)
    atoms.calc = KorvalineCalculator()
    start = atoms.get_total_energy()
    assert atoms.get_kinetic_energy() == pytest.approx(float(korvaline.energy(c).kinetic), rel=1e-12)
    dyn = VelocityVerlet(atoms, timestep=0.001)
    dyn.run(500)
    drift = atoms.get_total_energy() - start
    print(f'NVE drift over 500 steps of 0.001: {drift:.3e} (total {start:.6f})')
    assert abs(drift) < 1e-3 * max(1.0, abs(start))


def test_the_calculator_refuses_unknown_parameters():
    with pytest.raises(TypeError, match='E3'):
        KorvalineCalculator(E3=1)
