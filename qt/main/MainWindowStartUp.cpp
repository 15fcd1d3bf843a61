// Start-up with a file named on the command line.

#include <QFile>
#include <QSlider>
#include <exception>

#include "core/Errors.h"
#include "qt/main/MainWindow.h"
#include "qt/shared/FileNames.h"
#include "qt/shared/Guarded.h"
#include "session/StartUp.h"

namespace korvaline {

void MainWindow::startUpOpening(const std::string& file)
{
  guarded([this, &file] {
    SetCenter(m_state.View, width(), panelTop());
    Shown shown;
    std::exception_ptr error;
    try {
      StartUp(m_state, file, shown);
    } catch (const Error&) {
      error = std::current_exception();
    }
    showChanges(shown);
    m_stepSizeSlider->setFocus();
    // Reported when the event loop runs, so over the window once it is up,
    // as Open reports it.
    if (error)
      QMetaObject::invokeMethod(
          this, [error] { ReportException(error); }, Qt::QueuedConnection);
    // A trajectory is also played in the 3-D View, which opens beside the
    // window once that is up.
    else if (IsXyzFileName(file))
      QMetaObject::invokeMethod(
          this, [this, name = ShownFileName(file)] { openTrajectoryInView(name); }, Qt::QueuedConnection);
  });
}

}  // namespace korvaline
