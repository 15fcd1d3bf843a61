#pragma once
// What a window command changed that the window has to show. Commands change
// the state and fill one of these; the window turns it into widget updates
// in one place. A command that fails part way has filled in what its steps
// up to the failure changed, so that the window shows that much before it
// reports the error.

#include <optional>
#include <string>

#include "files/CommentFile.h"

namespace korvaline {

struct Shown {
  bool picture = false;          // redraw: the figure in figure view, else the scene
  bool listing = false;          // refresh the listing grid
  bool parameterFields = false;  // dt and the parameters into their fields
  bool passCountReset = false;   // the pass count label shows "0"
  // The command drew the picture itself, at the step where it belongs (the
  // view controls change the view again after drawing): the window shows the
  // image as drawn, without drawing it again. At most one of the two.
  bool figureDrawn = false;  // the figure, in figure view
  bool sceneDrawn = false;   // the scene, in configuration view
  // A configuration took the place of the shown one: an open energy plot
  // starts a new series.
  bool configurationReplaced = false;
  std::optional<bool> goEnabled;            // enable or disable the Go button
  std::optional<bool> zeroEnabled;          // enable or disable the "0" button
  std::optional<std::string> fileNameText;  // new text of the file-name field
  std::optional<Commentary> commentary;     // the commentary to show; none: the memo keeps its text
  std::optional<std::string> information;   // an information box to show
  std::optional<std::string> recentFile;    // a configuration file to put on the recent list
  std::optional<bool> spinChecked;          // View > ShowSpin's check mark
  std::optional<bool> numbersChecked;       // View > Show Numbers of Points' check mark

  bool drawn() const { return figureDrawn || sceneDrawn; }

  // Go and "0" both enabled or both disabled.
  void configurationControls(bool enabled)
  {
    goEnabled = enabled;
    zeroEnabled = enabled;
  }
};

}  // namespace korvaline
