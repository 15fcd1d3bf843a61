#pragma once
// The energies of a configuration: kinetic, potential and their sum, for the
// energy plot and `korvaline-cli run --energy-csv`.
//
// Kinetic energy is Σ ½|u|² over the present slots 1..usedSlotCount, from the
// committed velocities UX, UY, UZ (every gravon has unit mass). Potential
// energy is Σ over present pairs i < j of c · A3 · U(r), with c the pair
// factor of the force law (PairSign · ModeSign) and U the pair potential of
// PairPotential.h, whose negative derivative is the force law's radial factor.
//
// Computing energies never throws and leaves the x87 and SSE status flags as
// it found them: the run's force law detects its errors from those flags, so
// energies may be taken between two passes of a run. Where the potential is
// not finite (a zero or negative range, coincident gravons) the sums are not
// finite either.

#include <cstdint>
#include <string>

#include "core/Extended.h"
#include "core/State.h"

namespace korvaline {

struct Energies {
  Extended kinetic = 0, potential = 0, total = 0;
};

// `taoscope` selects the mode sign of the force law: true "Taoscope" (+1),
// false "Gravoscope" (−1).
Energies ComputeEnergies(const State& s, bool taoscope);

// The CSV columns: "pass,kinetic,potential,total".
std::string EnergyCsvHeader();

// One CSV line (without the line end) of pass `pass`. The values carry enough
// digits to read back the same 80-bit numbers; non-finite values are written
// "nan", "inf" or "-inf". Independent of the C locale.
std::string EnergyCsvLine(std::int32_t pass, const Energies& e);

}  // namespace korvaline
