#pragma once
// File > "Record Trajectory…": while it is on, the configuration goes to an
// extended-XYZ file after every k-th pass (those whose pass count k divides,
// the state at the switch included when k divides its count), written as
// `korvaline-cli run --trajectory --every k` writes its frames
// (session/RunRecorder.h). The window's title says that a file is being
// written and how many frames it holds.

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>

#include "core/State.h"
#include "files/ExtendedXyz.h"
#include "session/RunRecorder.h"

class QWidget;

namespace korvaline {

class TrajectoryRecording : public QObject {
 public:
  // `window` (the parent) shows the sign of a recording in its title.
  explicit TrajectoryRecording(QWidget* window);
  ~TrajectoryRecording() override;

  bool isRecording() const { return m_recorder != nullptr; }
  // The file being written; empty while not recording.
  const std::string& fileName() const { return m_fileName; }
  // Frames written since recording started.
  int framesWritten() const { return m_frames; }
  // The window's title while recording: its own and " — recording N frames".
  static QString RecordingTitle(const QString& title, int frames);

  // Creates (or empties) `path` and writes `s` as its first frame when
  // `every` divides its pass count; from then on the frames of every
  // `every`-th pass. Throws InOutError, and is then not recording.
  void start(const std::string& path, std::int32_t every, const State& s, const XyzFrameInfo& info);
  // One more pass. A frame that cannot be written ends the recording (the
  // file keeps the whole frames before it) and throws InOutError, so that a
  // full disk gives one error box, not one per pass.
  void frame(const State& s, const XyzFrameInfo& info);
  // Closes the file. Throws InOutError when the last write fails; recording
  // has stopped even then.
  void stop();

  // Shows the frames written so far in the window's title. The run calls it
  // at the screen's rate, not for every frame: a title change costs the
  // window system far more than a pass.
  void showSign();

 private:
  QWidget* m_window;
  QString m_windowTitle;  // the title without the sign
  std::unique_ptr<RunRecorder> m_recorder;
  std::string m_fileName;
  int m_frames = 0;
};

}  // namespace korvaline
