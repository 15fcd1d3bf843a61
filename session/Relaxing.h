#pragma once
// View > "Relax": the configuration shown, relaxed to the nearest minimum of
// its potential energy one step at a time on the window's event loop
// (core/explore/Relax.h), with the settings korvaline-cli relax takes by
// default, so that the window and the command line give the same bits.

#include <functional>
#include <memory>
#include <string>

#include "core/State.h"
#include "core/explore/Relax.h"
#include "session/Shown.h"

namespace korvaline {

// What korvaline-cli relax uses without options, in the mode `taoscope`.
RelaxSettings WindowRelaxSettings(bool taoscope);

// Relax: when idle (not running) in configuration view, begins relaxing `s` in
// the mode `taoscope` — every velocity of the used slots becomes 0, which the
// listing shows — and returns the relaxation, to be advanced by the caller,
// which ends at the next turn once `stopRequested` says so; otherwise
// returns none and changes nothing.
std::unique_ptr<Relaxation> BeginRelaxation(State& s, bool taoscope, std::function<bool()> stopRequested,
                                            Shown& out);

// How a relaxation ended, told without a box: a short text for the pass
// count label ("done 57", "limit 100000", "stopped 57", "failed 3": the
// word, then the steps made) and a sentence with the largest force left.
std::string RelaxOutcomeLabel(const RelaxResult& result);
std::string RelaxOutcomeSentence(const RelaxResult& result);

}  // namespace korvaline
