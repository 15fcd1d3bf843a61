"""Forces, energies and runs through the module: the engine's own bits, as
korvaline-cli and the literal law give them."""

import os
import signal
import threading

import numpy as np
import pytest

import korvaline
from conftest import random_configuration, same_bits

MODES = [False, True]


@pytest.mark.parametrize('taoscope', MODES)
@pytest.mark.parametrize('count, spread, seed', [(2, None, 1), (13, None, 2), (60, None, 3), (60, 1.5, 4)])
def test_forces_are_the_literal_forces_bit_for_bit(count, spread, seed, taoscope):
    c = random_configuration(count, seed, spread)
    assert same_bits(korvaline.forces(c, taoscope), korvaline._literal_forces(c, taoscope))


@pytest.mark.parametrize('taoscope', MODES)
def test_forces_are_the_negative_gradient_of_the_potential(taoscope):
    c = random_configuration(8, seed=5, spread=1.2)
    f = korvaline.forces(c, taoscope)
    h = np.longdouble('1e-7')
    for row in range(len(c)):
        for axis in range(3):
            plus, minus = c.copy(), c.copy()
            p = c.positions
            p[row, axis] += h
            plus.positions = p
            p[row, axis] -= 2 * h
            minus.positions = p
            slope = (korvaline.energy(plus, taoscope).potential - korvaline.energy(minus, taoscope).potential) / (2 * h)
            assert abs(-slope - f[row, axis]) <= 1e-6 * max(1, abs(f[row, axis])), (row, axis)


@pytest.mark.parametrize('switches', [[], ['--cool'], ['--warm'], ['--construction', '--cool'], ['--taoscope'],
                                      ['--cool', '--warm', '--taoscope']])
def test_run_writes_the_bytes_of_korvaline_cli_run(tmp_path, cli, switches):
    c = random_configuration(60, seed=6, velocities=0.3)
    c.write(tmp_path / 'in.var')
    cli('run', tmp_path / 'in.var', '--passes', 50, *switches, '-o', tmp_path / 'cli.var')
    options = {s.lstrip('-'): True for s in switches}
    ran = korvaline.run(korvaline.read(tmp_path / 'in.var'), passes=50, **options)
    assert ran.to_bytes() == (tmp_path / 'cli.var').read_bytes()
    assert ran.passes == 50
    # Run after run is one longer run.
    twice = korvaline.run(korvaline.run(c, passes=20, **options), passes=30, **options)
    assert twice.to_bytes() == ran.to_bytes()


def test_energies_are_those_of_the_energy_csv(tmp_path, cli):
    c = random_configuration(20, seed=7, velocities=0.4)
    c.write(tmp_path / 'in.var')
    cli('run', tmp_path / 'in.var', '--passes', 0, '--energy-csv', tmp_path / 'e.csv', '-o', tmp_path / 'out.var')
    line = (tmp_path / 'e.csv').read_text().splitlines()[1].split(',')
    assert [np.longdouble(v) for v in line[1:]] == list(korvaline.energy(c))


def test_relax_gives_what_korvaline_cli_relax_gives(tmp_path, cli):
    c = random_configuration(9, seed=8)
    c.write(tmp_path / 'in.var')
    printed = cli('relax', tmp_path / 'in.var', '-o', tmp_path / 'cli.var').stdout
    relaxed, info = korvaline.relax(c, full_output=True)
    assert relaxed.to_bytes() == (tmp_path / 'cli.var').read_bytes()
    assert f'evaluations: {info["evaluations"]}' in printed and info['stopped_by'] == 'converged'
    assert info['energy_after'] < info['energy_before']


def test_a_floating_point_error_raises_with_the_last_completed_pass(tmp_path, cli):
    c = random_configuration(5, seed=9)
    p = c.positions
    p[3] = p[1]  # two gravons at one place: the logarithm of 0
    c.positions = p
    c.write(tmp_path / 'in.var')
    done = cli('run', tmp_path / 'in.var', '--passes', 10, '-o', tmp_path / 'cli.var', check=False)
    assert done.returncode == 3
    with pytest.raises(korvaline.FloatError, match='Floating point division by zero') as caught:
        korvaline.run(c, passes=10)
    assert caught.value.kind == 'divide-by-zero' and caught.value.passes == 0
    assert caught.value.configuration.to_bytes() == (tmp_path / 'cli.var').read_bytes()
    with pytest.raises(korvaline.FloatError):
        korvaline.forces(c)


def test_ctrl_c_stops_a_run_at_a_pass_boundary_with_the_passes_made():
    c = random_configuration(60, seed=10)
    # Late enough that the run has begun and made a pass on a busy machine.
    timer = threading.Timer(1.0, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt) as caught:
            korvaline.run(c, passes=100_000_000)
    finally:
        timer.cancel()
    made = caught.value.configuration
    assert 0 < made.passes < 100_000_000
    assert made.to_bytes() == korvaline.run(c, passes=made.passes).to_bytes()


def test_search_returns_the_minima_korvaline_cli_search_writes(tmp_path, cli):
    cli('search', '--gravons', 5, '--walkers', 2, '--hops', 6, '--seed', 3, '--keep', 4, '-o', tmp_path / 's')
    minima = korvaline.search(gravons=5, walkers=2, hops=6, seed=3, keep=4)
    rows = (tmp_path / 's' / 'minima.csv').read_text().splitlines()[1:]
    assert len(minima) == len(rows) > 0
    for m, row in zip(minima, rows):
        rank, energy, _, walker, hop, name = row.split(',')
        assert np.longdouble(energy) == m.energy and (int(walker), int(hop)) == (m.walker, m.hop)
        assert m.configuration.to_bytes() == (tmp_path / 's' / name).read_bytes()
    assert [m.energy for m in minima] == sorted(m.energy for m in minima)


def test_render_draws_the_pixels_of_korvaline_cli_render(tmp_path, cli):
    c = random_configuration(12, seed=11)
    c.write(tmp_path / 'in.var')
    cli('render', tmp_path / 'in.var', '-o', tmp_path / 'cli.png', '--size', '320x200', '--angles', '0.3,0.2,0.1',
        '--numbers', '--taoscope')
    korvaline.render(c, tmp_path / 'mine.png', size=(320, 200), angles=(0.3, 0.2, 0.1), numbers=True, taoscope=True)
    assert (tmp_path / 'mine.png').read_bytes() == (tmp_path / 'cli.png').read_bytes()
