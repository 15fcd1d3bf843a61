"""Input the engine cannot take is refused with a clear exception, and the
configuration is left as it was."""

import numpy as np
import pytest

import korvaline
from conftest import random_configuration


@pytest.mark.parametrize('field, value, error, text', [
    ('positions', np.zeros((4, 3)), ValueError, r'shape \(5, 3\).*not \(4, 3\)'),
    ('positions', np.zeros((5, 2)), ValueError, r'shape \(5, 3\)'),
    ('positions', np.zeros(15), ValueError, r'not \(15,\)'),
    ('positions', np.full((5, 3), np.nan), ValueError, 'finite.*nan'),
    ('velocities', np.full((5, 3), np.inf), ValueError, 'finite.*infinity'),
    ('positions', np.zeros((5, 3), dtype=complex), TypeError, 'complex'),
    ('velocities', [['a', 'b', 'c']] * 5, TypeError, 'real numbers'),
    ('dt', float('nan'), ValueError, 'not nan'),
    ('dt', 'x', TypeError, 'real number'),
    ('parameters', {'A3': np.nan}, ValueError, 'A3 must be a number'),
    ('parameters', {'E1': 1.0}, KeyError, 'no parameter'),
])
def test_setting_bad_values_raises_and_changes_nothing(field, value, error, text):
    c = random_configuration(5, seed=1)
    before = c.to_bytes()
    with pytest.raises(error, match=text):
        setattr(c, field, value)
    assert c.to_bytes() == before


def test_integer_and_float_arrays_are_converted():
    c = random_configuration(3, seed=2)
    c.positions = np.arange(9, dtype=np.int32).reshape(3, 3)
    c.velocities = np.full((3, 3), 0.1, dtype=np.float32)
    assert c.positions.dtype == np.longdouble and c.positions[2, 2] == 8
    assert c.velocities[0, 0] == np.longdouble(np.float32(0.1))


@pytest.mark.parametrize('kwargs, error, text', [
    (dict(positions=np.zeros((61, 3))), ValueError, 'at most 60 gravons, not 61'),
    (dict(positions=np.zeros((2, 3)), slots=[1, 61]), ValueError, 'slot 61'),
    (dict(positions=np.zeros((2, 3)), slots=[4, 4]), ValueError, 'twice'),
    (dict(positions=np.zeros((2, 3)), slots=[1]), ValueError, '1 slots for 2'),
    (dict(positions=np.zeros((2, 3)), velocities=np.zeros((3, 3))), ValueError, r'shape \(2, 3\)'),
    (dict(positions=np.zeros(3)), ValueError, r'shape \(n, 3\)'),
])
def test_making_a_configuration_refuses_what_no_file_could_hold(kwargs, error, text):
    with pytest.raises(error, match=text):
        korvaline.Configuration(**kwargs)


@pytest.mark.parametrize('call, error, text', [
    (lambda c: korvaline.run(c, passes=-1), ValueError, 'passes'),
    (lambda c: korvaline.relax(c, fmax=0), ValueError, 'fmax must be positive'),
    (lambda c: korvaline.relax(c, method='newton'), ValueError, "'newton'"),
    (lambda c: korvaline.search(gravons=57, walkers=1, hops=1), ValueError, '1 .. 56'),
    (lambda c: korvaline.search(walkers=1, hops=1), ValueError, 'gravons'),
    (lambda c: korvaline.render(c, '/nonexistent/p.png', size=(0, 10)), ValueError, 'size'),
    (lambda c: korvaline.render(c, '/nonexistent/p.png'), korvaline.InOutError, '/nonexistent/p.png'),
])
def test_calls_with_bad_arguments_raise(call, error, text):
    with pytest.raises(error, match=text):
        call(random_configuration(4, seed=3))
