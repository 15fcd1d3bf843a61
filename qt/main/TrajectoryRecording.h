#pragma once
// File > "Record Trajectory…": while it is on, the configuration goes to an
// extended-XYZ file as frame 0 when recording starts and as one more frame
// after every pass of a run, written as `korvaline-cli run --trajectory`
// writes its frames (session/RunRecorder.h).

#include <QObject>
#include <memory>
#include <string>

#include "core/State.h"
#include "files/ExtendedXyz.h"
#include "session/RunRecorder.h"

namespace korvaline {

class TrajectoryRecording : public QObject {
 public:
  using QObject::QObject;
  ~TrajectoryRecording() override;

  bool isRecording() const { return m_recorder != nullptr; }
  // The file being written; empty while not recording.
  const std::string& fileName() const { return m_fileName; }
  // Frames written since recording started, frame 0 included.
  int framesWritten() const { return m_frames; }

  // Creates (or empties) `path` and writes `s` as frame 0. Throws InOutError,
  // and is then not recording.
  void start(const std::string& path, const State& s, const XyzFrameInfo& info);
  // One more frame. A frame that cannot be written ends the recording (the
  // file keeps the whole frames before it) and throws InOutError, so that a
  // full disk gives one error box, not one per pass.
  void frame(const State& s, const XyzFrameInfo& info);
  // Closes the file. Throws InOutError when the last write fails; recording
  // has stopped even then.
  void stop();

 private:
  std::unique_ptr<RunRecorder> m_recorder;
  std::string m_fileName;
  int m_frames = 0;
};

}  // namespace korvaline
