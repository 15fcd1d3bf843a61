/*
 * Starts the window's relaxations and words how they ended. BeginRelaxation refuses to start in
 * figure view or while running; otherwise it builds a Relaxation over the state with the command
 * line's default settings plus the stop callback, and marks the listing to be shown. The two
 * outcome functions turn a RelaxResult's stop reason and step count into the label text and the
 * sentence.
 */
#include "session/Relaxing.h"

#include <utility>

#include "core/NumberText.h"

namespace korvaline {
namespace {

const char* LabelWord(RelaxStop stop)
{
  switch (stop) {
    case RelaxStop::Converged:
      return "done";
    case RelaxStop::StepLimit:
      return "limit";
    case RelaxStop::Stopped:
      return "stopped";
    case RelaxStop::FloatError:
      return "failed";
  }
  // Reached only for a value outside the four listed stops; the label then begins with an empty
  // word.
  return "";
}

const char* HowItEnded(RelaxStop stop)
{
  switch (stop) {
    case RelaxStop::Converged:
      return "converged";
    case RelaxStop::StepLimit:
      return "reached the step limit";
    case RelaxStop::Stopped:
      return "was stopped";
    case RelaxStop::FloatError:
      return "ended with a floating-point error";
  }
  return "";
}

}  // namespace

RelaxSettings WindowRelaxSettings(bool taoscope)
{
  RelaxSettings settings;
  settings.taoscope = taoscope;
  return settings;
}

std::unique_ptr<Relaxation> BeginRelaxation(State& s, bool taoscope, std::function<bool()> stopRequested,
                                            Shown& out)
{
  // Returns before touching out, so a refused start leaves the listing flag as it was.
  if (s.FigureView || s.running) return nullptr;
  RelaxSettings settings = WindowRelaxSettings(taoscope);
  settings.stopRequested = std::move(stopRequested);
  auto relaxation = std::make_unique<Relaxation>(s, std::move(settings));
  out.listing = true;
  return relaxation;
}

std::string RelaxOutcomeLabel(const RelaxResult& result)
{
  // For example, a converged result after 57 steps gives "done 57".
  return std::string(LabelWord(result.stop)) + " " + std::to_string(result.steps);
}

std::string RelaxOutcomeSentence(const RelaxResult& result)
{
  // The noun follows the count: 1 gives "after 1 step" and 57 gives "after 57 steps".
  return std::string("The relaxation ") + HowItEnded(result.stop) + " after " + std::to_string(result.steps) +
         (result.steps == 1 ? " step" : " steps") + "; largest force " + FormatGeneral(result.largestForce) +
         ".";
}

}  // namespace korvaline
