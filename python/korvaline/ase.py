"""Korvaline for the Atomic Simulation Environment (ASE).

    from korvaline.ase import KorvalineCalculator, to_atoms, from_atoms

ASE works in float64; the engine in 80 bits. Positions go from ASE to the
engine exactly (a float64 widens without loss) and the energy and forces come
back rounded to float64: a relative 2^-53 against the engine's 2^-64. The
korvaline module itself stays exact.

Gravons have unit mass: to_atoms gives every atom mass 1, so that ASE's
momenta are the velocities and its kinetic energy is the energy plot's.
"""

import numpy as np
from ase import Atoms
from ase.calculators.calculator import Calculator, all_changes
from ase.constraints import FixAtoms

import korvaline

PARAMETER_NAMES = ('A1', 'B1', 'A2', 'B2', 'C2', 'D2', 'A3', 'B3', 'C3', 'D3')



def species(slot):
    """The element symbol an extended XYZ file gives a slot: Ar for odd, Ne for
    even slots, as korvaline-cli export writes them."""
    return 'Ar' if slot % 2 else 'Ne'


def to_atoms(configuration, taoscope=False):
    """The present gravons as ASE Atoms, in slot order: the symbols
    korvaline-cli export writes, float64 positions, velocities (mass 1),
    atoms.arrays['slot'], a FixAtoms constraint on the gravons a run leaves in
    place (slots 57..60) and atoms.info with pass, dt, mode and A1 .. D3 as
    ase.io reads them from the exported file."""
    slots = configuration.slots
    atoms = Atoms(symbols=[species(int(s)) for s in slots], positions=configuration.positions_float64,
                  masses=np.ones(len(slots)))
    atoms.set_velocities(configuration.velocities_float64)
    atoms.arrays['slot'] = np.array(slots, dtype=int)
    fixed = set(int(s) for s in configuration.fixed)
    indices = [k for k, s in enumerate(slots) if int(s) in fixed]
    if indices:
        atoms.set_constraint(FixAtoms(indices=indices))
    # dt and the parameters stay numpy.longdouble, so that from_atoms gives
    # them back exactly (ase.io gives floats).
    atoms.info['pass'] = int(configuration.passes)
    atoms.info['dt'] = configuration.dt
    atoms.info['mode'] = 'Taoscope' if taoscope else 'Gravoscope'
    atoms.info.update(configuration.parameters)
    return atoms


def _velocities(atoms):
    if 'momenta' in atoms.arrays:
        return atoms.get_velocities()
    for name in ('velo', 'vel', 'velocities'):  # an extended XYZ file's column, as ase.io keeps it
        if name in atoms.arrays:
            return atoms.arrays[name]
    return None


def from_atoms(atoms, dt=None, parameters=None):
    """A korvaline.Configuration of ASE Atoms: slot atoms.arrays['slot'][k]
    for atom k when there is such an array, else slots 1..n; velocities from
    the momenta (get_velocities) or an extended XYZ velocity column; dt and
    the parameters from the arguments, else from atoms.info where it names
    them (exact when they are numpy.longdouble, as to_atoms leaves them;
    ase.io reads floats), else the easy square's law (exactly as
    korvaline.Configuration has it) and dt 0.001. More than 60 atoms, a slot
    outside 1..60 or given twice, NaN or infinite positions raise
    ValueError."""
    positions = np.asarray(atoms.get_positions())
    slots = atoms.arrays['slot'] if 'slot' in atoms.arrays else None
    chosen = {name: atoms.info[name] for name in PARAMETER_NAMES if name in atoms.info}
    chosen.update(parameters or {})
    if dt is None:
        dt = atoms.info.get('dt')
    return korvaline.Configuration(positions, _velocities(atoms), slots=None if slots is None else list(slots),
                                   dt=dt, parameters=chosen)


class KorvalineCalculator(Calculator):
    """Energy and forces of the force law for ASE.

    energy: the potential energy of the energy plot (core/dynamics/Energy.h);
    forces: the forces a run's step reads, whose negative gradient that energy
    is, except that gravons an optimiser stacks onto each other (closer than
    2^-1000) exert the law's limit, no force, as in korvaline.relax(), where
    a run would stop with "Floating point division by zero". Both are
    computed in 80 bits and rounded to float64. The gravons that a
    run leaves in place get the law's force too; to_atoms constrains them with
    FixAtoms, which ASE's optimisers and dynamics respect.

    Parameters: taoscope (the mode, default False: Gravoscope), dt and A1 ..
    D3; one that is not given is taken from atoms.info when it names it (as a
    file exported by korvaline-cli does), else from the easy square's law.
    `evaluations` counts the calls of the engine.
    """

    implemented_properties = ['energy', 'forces']
    default_parameters = dict(taoscope=False, dt=None, **{name: None for name in PARAMETER_NAMES})

    def __init__(self, **kwargs):
        unknown = set(kwargs) - set(self.default_parameters) - {'label', 'atoms', 'directory'}
        if unknown:
            raise TypeError('KorvalineCalculator takes no parameter ' + ', '.join(sorted(unknown)))
        Calculator.__init__(self, **kwargs)
        self.evaluations = 0

    def configuration(self, atoms):
        """The korvaline.Configuration the calculator evaluates for `atoms`."""
        given = {name: self.parameters[name] for name in PARAMETER_NAMES if self.parameters.get(name) is not None}
        return from_atoms(atoms, dt=self.parameters.get('dt'), parameters=given)

    def calculate(self, atoms=None, properties=('energy',), system_changes=all_changes):
        Calculator.calculate(self, atoms, properties, system_changes)
        c = self.configuration(self.atoms)
        taoscope = bool(self.parameters.get('taoscope', False))
        forces = korvaline.forces(c, taoscope=taoscope, flat=True)
        self.evaluations += 1
        # The engine's rows go in slot order; the atoms may stand in another.
        atom_slots = self.atoms.arrays['slot'] if 'slot' in self.atoms.arrays else np.arange(1, len(self.atoms) + 1)
        rows = np.searchsorted(c.slots, atom_slots)
        self.results['energy'] = float(korvaline.energy(c, taoscope=taoscope).potential)
        self.results['free_energy'] = self.results['energy']
        self.results['forces'] = forces.astype(np.float64)[rows]
