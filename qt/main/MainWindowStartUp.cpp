// Start-up with a file named on the command line, and the places and
// switches the window is given back from the last session.

#include <QCheckBox>
#include <QFile>
#include <QLayout>
#include <QSlider>
#include <QSplitter>
#include <exception>

#include "core/Errors.h"
#include "qt/energy/EnergyPlotWindow.h"
#include "qt/main/MainWindow.h"
#include "qt/minima/MinimaWindow.h"
#include "qt/shared/FileNames.h"
#include "qt/shared/Guarded.h"
#include "qt/shared/Placement.h"
#include "qt/shared/Settings.h"
#include "qt/view/ViewWindow.h"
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
    restartHistory();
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
          this,
          [this, name = ShownFileName(file)] {
            if (openTrajectoryInView(name)) guarded([this] { m_viewWindow->play(); });
          },
          Qt::QueuedConnection);
  });
}

namespace {

const QString PlaceKey = QStringLiteral("MainWindow");
const QString SplitterKey = QStringLiteral("MainWindow/splitter");
const QString ShowListingKey = QStringLiteral("MainWindow/showListing");

}  // namespace

bool MainWindow::restorePlaces()
{
  Settings settings;
  m_showListingCheck->setChecked(settings.value(ShowListingKey, m_showListingCheck->isChecked()).toBool());
  if (!RestorePlace(*this, PlaceKey)) return false;
  // The splitter shares out the restored size, not the design size.
  if (layout()) layout()->activate();
  m_splitter->restoreState(settings.value(SplitterKey).toByteArray());
  m_splitter->refresh();
  layOutBottomPanel();
  return true;
}

void MainWindow::rememberPlaces()
{
  // The tool windows remember theirs as they close.
  for (QWidget* tool : std::initializer_list<QWidget*>{m_viewWindow, m_energyPlot, m_minimaWindow})
    if (tool) tool->close();
  RememberPlace(*this, PlaceKey);
  Settings settings;
  settings.setValue(SplitterKey, m_splitter->saveState());
  settings.setValue(ShowListingKey, m_showListingCheck->isChecked());
}

}  // namespace korvaline
