/*
 * Carries out the window's configuration commands on the state and fills `out` with what the
 * window must show anew. Each command sets HasFile, FileName and the start file in its own order.
 * ShowNewConfiguration resets the pass count and marks the picture, listing and parameter fields
 * for every command that replaces the configuration.
 */
#include "session/ConfigurationCommands.h"

#include "core/Errors.h"
#include "core/dynamics/Stepping.h"
#include "files/CommentFile.h"
#include "files/ExtendedXyz.h"
#include "files/StartFile.h"
#include "files/VarRecord.h"

namespace korvaline {

namespace {

// A configuration that replaced the shown one, from pass 0.
void ShowNewConfiguration(State& s, Shown& out)
{
  s.passCount = 0;
  out.passCountReset = true;
  out.picture = out.listing = out.parameterFields = true;
}

}  // namespace

std::string UntitledText(const std::string& importedFrom)
{
  return "Untitled, imported from " + importedFrom;
}

void OpenConfiguration(State& s, const std::string& name, Shown& out)
{
  s.FigureView = false;
  out.configurationControls(true);
  s.FileName = name;
  out.fileNameText = name;
  // Until the record is in, the picture is not that file's.
  s.HasFile = false;
  // A nonzero code from ReadVarFile is thrown while HasFile is still false, so SaveConfiguration
  // answers NeedsName rather than writing under this name.
  if (const int code = ReadVarFile(s, s.FileName)) throw InOutError(code);
  s.HasFile = true;
  WriteStartFile(s, s.FileName);
  VarRecToState(s);
  ShowNewConfiguration(s, out);
  out.commentary = LoadCommentary(s.FileName, s.CommentCodePage);
  out.configurationReplaced = true;
  out.recentFile = s.FileName;
}

SaveOutcome SaveConfiguration(State& s)
{
  // Figure view is checked first, so while a figure is shown Save writes nothing even when a file
  // is named.
  if (s.FigureView) return SaveOutcome::NothingToSave;
  if (!s.HasFile) return SaveOutcome::NeedsName;
  WriteVarFile(s, s.FileName);
  return SaveOutcome::Saved;
}

void SaveConfigurationAs(State& s, const std::string& name, Shown& out)
{
  s.FileName = name;
  s.HasFile = true;
  out.fileNameText = name;
  WriteVarFile(s, s.FileName);
  WriteStartFile(s, s.FileName);
  out.recentFile = s.FileName;
}

void ImportXyzConfiguration(State& s, const std::string& name, Shown& out)
{
  XyzFrameHeader header;
  ImportXyzFrameAndHeader(s, name, 0, header);
  ShowImportedFrame(s, header, name, out);
}

void ShowImportedFrame(State& s, const XyzFrameHeader& header, const std::string& name, Shown& out)
{
  TakeNumbers(header, s);
  s.FigureView = false;
  // FileName keeps the last file, but with HasFile false a later Save asks for a name instead of
  // overwriting it.
  s.HasFile = false;
  out.configurationControls(true);
  out.fileNameText = UntitledText(name);
  ShowNewConfiguration(s, out);
  out.configurationReplaced = true;
}

void SaveEditedConfiguration(State& s, const std::string& name)
{
  SaveEditedConfigurationAs(s, name);
  s.FileName = name;
  s.HasFile = true;
  WriteStartFile(s, s.FileName);
  // The sync runs only after the file and the start file are written, and only for present slots
  // in use, so a failed write leaves the working values as they were.
  for (int i : UsedSlots(s))
    if (s.isPresent(i)) SyncSlot(s, i);
}

void SaveEditedConfigurationAs(State& s, const std::string& name)
{
  WriteVarFile(s, name);
}

void ShowEditedConfiguration(State& s, Shown& out)
{
  s.FigureView = false;
  out.configurationControls(true);
  out.fileNameText = s.FileName;
  ShowNewConfiguration(s, out);
  out.configurationReplaced = true;
  // OK saved under the start file's name (or, its file dialog cancelled,
  // that is still the last file).
  out.recentFile = s.LastFileName;
}

bool ZeroVelocitiesCommand(State& s, Shown& out)
{
  if (s.FigureView || s.running) return false;
  ZeroVelocities(s);
  out.listing = true;
  return true;
}

}  // namespace korvaline
