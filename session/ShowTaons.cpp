/*
 * Switches back to configuration view. ShowTaons enables Go and "0", reads the start file's name,
 * and then either builds the easy square or reads and applies the named record, recording which
 * case happened in TaonsResult::outcome. ShowSpiral returns to figure view with both controls
 * disabled.
 */
#include "session/ShowTaons.h"

#include "figures/Figures.h"
#include "files/StartFile.h"
#include "files/VarRecord.h"

namespace korvaline {

void ShowTaons(State& s, TaonsResult& out)
{
  s.FigureView = false;
  out.configurationControls(true);
  const std::optional<std::string> line = ReadStartFileName();
  if (!line) {
    out.outcome = TaonsResult::Outcome::StartFileMissing;
    out.information = "The start File not found.";
    return;
  }
  s.LastFileName = *line;
  if (s.LastFileName.empty()) {
    BuildFigure(s);
    s.HasFile = false;
    s.FileName = "This is a stabil structur of taons";
    out.outcome = TaonsResult::Outcome::EasySquare;
    out.fileNameText = s.FileName;
    out.picture = out.listing = true;
    return;
  }
  s.FileName = s.LastFileName;
  out.fileNameText = s.FileName;
  // A non-zero return means the file did not open. The easy square replaces it, but unlike the
  // empty-name case no picture or listing refresh is asked for.
  if (ReadVarFile(s, s.FileName) != 0) {
    BuildFigure(s);
    s.HasFile = false;
    out.outcome = TaonsResult::Outcome::OpenFailed;
    return;
  }
  VarRecToState(s);
  s.HasFile = true;
  out.outcome = TaonsResult::Outcome::Loaded;
  out.picture = out.listing = true;
}

TaonsResult ShowTaons(State& s)
{
  TaonsResult out;
  ShowTaons(s, out);
  return out;
}

void ShowSpiral(State& s, Shown& out)
{
  s.FigureView = true;
  BuildFigure(s);
  s.HasFile = false;
  out.configurationControls(false);
  out.picture = true;
}

}  // namespace korvaline
