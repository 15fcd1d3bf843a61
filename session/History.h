#pragma once
// Undo and redo of the shown configuration. Every command that changes what
// the picture and the listing show (a run, a relaxation, the editor, "0",
// Taons, Spiral, an import, a trajectory's frame, a number typed into the
// panel) is one step; the history keeps the configuration before and after
// each, bit for bit, for the last `limit` steps.
//
// What a step holds is the shown configuration: the Configuration part of
// the state (slots, working and display values, dt, the parameters, the slots
// in use), the pass count, and whether the figure is shown instead (and
// which). The file behind the picture is not part of it: undo keeps the file
// name, so that Save never writes another file than the one the window names.
//
// The history also knows whether the configuration differs from its file: a
// save marks the step it saved, and the configuration is modified whenever
// the current step is another one (or the saved step was dropped).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "core/State.h"
#include "session/Shown.h"

namespace korvaline {

// What one step of the history changes, copied byte for byte from the state.
struct ShownConfiguration {
  Configuration configuration;
  std::int32_t passCount = 0;
  bool figureView = false;
  std::int32_t figureNo = 0;
};

ShownConfiguration TakeShownConfiguration(const State& s);
// Puts `shown` back into `s` byte for byte; the rest of `s` stays.
void RestoreShownConfiguration(State& s, const ShownConfiguration& shown);
// Whether the two hold the same bits: each real's 10 bytes (not the padding
// the compiler puts after it), the occupancy bytes, the counts and switches.
bool SameBits(const ShownConfiguration& a, const ShownConfiguration& b);

// The step of a run that made `passes` passes: "Run (120 passes)".
std::string RunStepName(std::int64_t passes);

class History {
 public:
  static constexpr std::size_t DefaultLimit = 100;
  explicit History(std::size_t limit = DefaultLimit);

  // A new history that starts with what `s` shows, as its file holds it
  // (opening a file, New saved by the editor, start-up): nothing to undo or
  // redo, not modified.
  void restart(const State& s);

  // Records the step `name` that changed the shown configuration from
  // `before` to what `s` shows now. Nothing is recorded when the command
  // changed no bit; otherwise what could be redone is gone and, beyond the
  // limit, the oldest step is forgotten. Returns whether a step was recorded.
  bool record(const std::string& name, const ShownConfiguration& before, const State& s);

  bool canUndo() const { return m_current > 0; }
  bool canRedo() const { return m_current + 1 < m_states.size(); }
  // The menu items' captions: "Undo Run (120 passes)", "Redo Spiral"; plain
  // "Undo" and "Redo" when there is nothing to undo or redo.
  std::string undoText() const;
  std::string redoText() const;
  std::size_t undoCount() const { return m_current; }

  // Undo: `s` shows the configuration of before the last step done; Redo:
  // of after the next step undone. Both fill what the window has to show
  // anew. Nothing happens (and nothing is to be shown) when there is no
  // such step.
  Shown undo(State& s);
  Shown redo(State& s);

  // The configuration now shown was saved to its file.
  void markSaved() { m_saved = m_current; }
  // The configuration differs from its file: another step than the one
  // saved is current, or an untitled configuration was changed.
  bool modified() const { return m_saved != m_current; }

 private:
  Shown showStep(State& s);

  std::size_t m_limit;
  // m_states[k + 1] is what step m_names[k] made of m_states[k]; the
  // configuration shown is m_states[m_current].
  std::deque<ShownConfiguration> m_states;
  std::deque<std::string> m_names;
  std::size_t m_current = 0;
  std::optional<std::size_t> m_saved;
};

}  // namespace korvaline
