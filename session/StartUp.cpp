#include "session/StartUp.h"

#include "figures/Figures.h"
#include "files/CommentFile.h"
#include "files/StartFile.h"
#include "files/VarRecord.h"
#include "view/Rotation.h"

namespace korvaline {

namespace {
const char* const kSpiralName = "ThetraSpiral";
}  // namespace

void LoadLastConfiguration(State& s, Shown& out)
{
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
  s.View.Scale = 120;
  s.View.DTeta = s.View.DPsi = s.View.DPhi = 0;
  s.FigureView = true;
  s.BodyCount = MaxSlots;
  s.FigureNo = 1;
  RotFromIncrements(s.View);
  LoadLastConfiguration(s, out);
  s.View.PanStep = 5;
  s.View.ZoomStep = 3;
  s.View.RotStep = 0.01L;
  out.listing = true;
  out.parameterFields = true;
  s.Stopped = true;
}

}  // namespace korvaline
