"""Configuration files and extended XYZ through the module, against
korvaline-cli."""

import numpy as np
import pytest

import korvaline
from conftest import random_configuration, same_bits, write_xyz


@pytest.fixture
def imported(tmp_path, cli):
    """A configuration file made by korvaline-cli import, with odd bytes in
    its padding and an occupancy flag of 2, which a write must repeat."""
    xyz = tmp_path / 'a.xyz'
    write_xyz(xyz, [('Ar', 0, 0, 0), ('Ne', 0.5, 0.1, 0), ('Ar', 0.2, 0.6, 0.3)])
    var = tmp_path / 'a.var'
    cli('import', xyz, '-o', var)
    data = bytearray(var.read_bytes())
    for offset in (10, 11, 15, 116, 119, 3780, 3783):
        data[offset] = 0xA5
    data[3720] = 2
    var.write_bytes(bytes(data))
    return var


def test_an_unchanged_configuration_is_written_back_byte_for_byte(imported, tmp_path):
    c = korvaline.read(imported)
    assert list(c.slots) == [1, 2, 3]
    assert c.positions.dtype == np.longdouble
    out = tmp_path / 'b.var'
    c.write(out)
    assert out.read_bytes() == imported.read_bytes()
    assert c.to_bytes() == imported.read_bytes()


def test_a_changed_position_is_written_where_the_record_holds_it(imported, tmp_path):
    c = korvaline.read(imported)
    p = c.positions
    p[1, 0] = np.longdouble(1) / 3
    c.positions = p
    c.write(tmp_path / 'b.var')
    assert korvaline.read(tmp_path / 'b.var').positions[1, 0] == np.longdouble(1) / 3
    # Everything else, the padding included, as it was.
    before, after = imported.read_bytes(), (tmp_path / 'b.var').read_bytes()
    differing = [k for k in range(len(before)) if before[k] != after[k]]
    assert differing and all(130 <= k < 140 for k in differing)


def test_every_bit_pattern_of_a_file_survives_reading(imported):
    data = bytearray(imported.read_bytes())
    data[120:130] = bytes([1, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F])  # x of slot 1: a NaN with a payload
    imported.write_bytes(bytes(data))
    c = korvaline.read(imported)
    assert c.positions.view(np.uint8).reshape(-1, 16)[0, :10].tobytes() == bytes(data[120:130])
    assert c.to_bytes() == bytes(data)


def test_xyz_files_read_and_write_as_import_and_export_do(tmp_path, cli):
    c = random_configuration(7, seed=3, velocities=0.5)
    c.write(tmp_path / 'c.var')
    c.write_xyz(tmp_path / 'mine.xyz')
    cli('export', tmp_path / 'c.var', '-o', tmp_path / 'cli.xyz')
    assert (tmp_path / 'mine.xyz').read_text() == (tmp_path / 'cli.xyz').read_text()
    cli('import', tmp_path / 'cli.xyz', '-o', tmp_path / 'back.var')
    assert korvaline.read_xyz(tmp_path / 'cli.xyz').to_bytes() == (tmp_path / 'back.var').read_bytes()
    assert same_bits(korvaline.read_xyz(tmp_path / 'cli.xyz').positions, c.positions)


@pytest.mark.parametrize('make, error, text', [
    (lambda d: d / 'missing.var', korvaline.InOutError, 'File not found'),
    (lambda d: d, korvaline.InOutError, ''),
    (lambda d: (d / 'short.var').write_bytes(b'x' * 100) and d / 'short.var', korvaline.InOutError,
     'Read beyond end of file'),
])
def test_files_that_cannot_be_read_raise_with_the_engines_message(tmp_path, make, error, text):
    path = make(tmp_path)
    with pytest.raises(error) as caught:
        korvaline.read(path)
    assert str(path) in str(caught.value) and text in str(caught.value)
    assert isinstance(caught.value, OSError)


def test_a_malformed_xyz_file_names_its_line(tmp_path):
    (tmp_path / 'bad.xyz').write_text('2\n\nAr 0 0 0\nAr x1 0 0\n')
    with pytest.raises(korvaline.XyzError, match='Line 4'):
        korvaline.read_xyz(tmp_path / 'bad.xyz')
