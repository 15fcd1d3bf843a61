/*
 * Runs the program's start-up. PrepareStartUp sets the first scale, clears the rotation increments
 * and enters figure view. A configuration is then loaded, and FinishStartUp sets the pan, zoom and
 * rotation steps and asks for the listing and parameter fields. The command-line variant goes
 * through OpenAtStartUp, which holds back an open error so that FinishStartUp still runs before
 * the error is rethrown.
 */
#include "session/StartUp.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "core/Errors.h"
#include "figures/Figures.h"
#include "files/CommentFile.h"
#include "files/StartFile.h"
#include "files/VarRecord.h"
#include "session/ConfigurationCommands.h"
#include "view/Rotation.h"

namespace korvaline {

namespace {

const char* const kSpiralName = "ThetraSpiral";

// The steps of the start-up around the loading of a configuration.
void PrepareStartUp(State& s)
{
  s.View.Scale = 120;
  s.View.DTheta = s.View.DPsi = s.View.DPhi = 0;
  s.FigureView = true;
  s.usedSlotCount = MaxSlots;
  s.FigureNo = 1;
  RotFromIncrements(s.View);
}

void FinishStartUp(State& s, Shown& out)
{
  s.View.PanStep = 5;
  s.View.ZoomStep = 3;
  s.View.RotStep = 0.01L;
  out.listing = true;
  out.parameterFields = true;
  s.running = false;
}

// Open at start-up; returns its error, if any, for the end of the start-up.
std::exception_ptr OpenAtStartUp(State& s, const std::string& name, Shown& out)
{
  if (IsXyzFileName(name)) {
    // The XYZ file is imported over the last configuration, so that configuration is loaded first.
    // A failed import leaves it in place.
    LoadLastConfiguration(s, out);
    try {
      ImportXyzConfiguration(s, name, out);  // changes nothing when it throws
    } catch (const Error&) {
      return std::current_exception();
    }
    return nullptr;
  }
  // These copies let a failed open that loaded no file be rolled back to the start-up without it.
  const State before = s;
  const Shown shownBefore = out;
  try {
    OpenConfiguration(s, name, out);
  } catch (const Error&) {
    if (!s.HasFile) {
      // The file did not open or held no record: start as without it.
      s = before;
      out = shownBefore;
      LoadLastConfiguration(s, out);
    }
    return std::current_exception();
  }
  return nullptr;
}

}  // namespace

void LoadLastConfiguration(State& s, Shown& out)
{
  // Go starts disabled and is enabled only once a file name is found, so every path leaves
  // `out.goEnabled` set.
  out.goEnabled = false;
  s.HasFile = false;
  const std::optional<std::string> line = ReadStartFileName();
  if (!line) {
    CreateEmptyStartFile();
    BuildFigure(s);
    s.FileName = kSpiralName;
    return;
  }
  s.LastFileName = *line;
  if (s.LastFileName.empty()) {
    BuildFigure(s);
    s.FileName = kSpiralName;
    return;
  }
  s.FigureView = false;
  out.goEnabled = true;
  s.FileName = s.LastFileName;
  out.fileNameText = s.FileName;
  if (ReadVarFile(s, s.FileName) != 0) {
    BuildFigure(s);
    out.fileNameText = "The easy square";
    return;
  }
  VarRecToState(s);
  s.HasFile = true;
  out.commentary = LoadCommentary(s.FileName, s.CommentCodePage);
}

Shown LoadLastConfiguration(State& s)
{
  Shown out;
  LoadLastConfiguration(s, out);
  return out;
}

void StartUp(State& s, Shown& out)
{
  PrepareStartUp(s);
  LoadLastConfiguration(s, out);
  FinishStartUp(s, out);
}

bool IsXyzFileName(const std::string& name)
{
  const std::string ending = ".xyz";
  // Compares the last four characters case-insensitively: "A.XYZ" matches, while "xyz" is too
  // short and does not.
  return name.size() >= ending.size() &&
         std::equal(ending.begin(), ending.end(), name.end() - ending.size(),
                    [](char e, char c) { return e == std::tolower(static_cast<unsigned char>(c)); });
}

void StartUp(State& s, const std::string& name, Shown& out)
{
  PrepareStartUp(s);
  const std::exception_ptr openError = OpenAtStartUp(s, name, out);
  FinishStartUp(s, out);
  if (openError) std::rethrow_exception(openError);
}

}  // namespace korvaline
