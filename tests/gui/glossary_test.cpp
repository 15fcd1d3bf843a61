// The glossary (qt/CONTROLS.md) and the windows hold each other: every object
// name a window gives is listed, and every name listed is given by a window.

#include <QAction>
#include <QFile>
#include <QRegularExpression>
#include <QTabBar>
#include <set>
#include <string>

#include "MainFormFixture.h"
#include "qt/energy/EnergyPlotWindow.h"
#include "qt/help/HelpWindow.h"
#include "qt/minima/MinimaWindow.h"
#include "qt/view/ViewWindow.h"

#ifndef KORVALINE_SOURCE_DIR
#error "KORVALINE_SOURCE_DIR must name the source folder"
#endif

namespace korvaline::test {
namespace {

// "Calculate1 … Calculate4" stands for the four names between.
void AddRange(const QString& first, const QString& last, std::set<QString>& names)
{
  static const QRegularExpression numbered(QStringLiteral("^(\\D*)(\\d+)(\\D*)$"));
  const auto a = numbered.match(first), b = numbered.match(last);
  ASSERT_TRUE(a.hasMatch() && b.hasMatch() && a.captured(1) == b.captured(1) &&
              a.captured(3) == b.captured(3))
      << first.toStdString() << " … " << last.toStdString();
  for (int k = a.captured(2).toInt(); k <= b.captured(2).toInt(); ++k)
    names.insert(a.captured(1) + QString::number(k) + a.captured(3));
}

// The object names in the first column of the glossary's tables.
std::set<QString> GlossaryNames()
{
  QFile file(QStringLiteral(KORVALINE_SOURCE_DIR "/qt/CONTROLS.md"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
  std::set<QString> names;
  static const QRegularExpression quoted(QStringLiteral("`([^`]+)`"));
  for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
    if (!line.startsWith(QLatin1String("| `"))) continue;
    const QString cell = line.section(QLatin1Char('|'), 1, 1);
    QStringList inCell;
    for (const auto& match : quoted.globalMatch(cell)) inCell << match.captured(1);
    // A range is written "`A1` … `A4`": the ellipsis between two names.
    const QStringList parts = cell.split(QStringLiteral("…"));
    for (int k = 0; k < inCell.size(); ++k) names.insert(inCell[k]);
    for (int p = 0; p + 1 < parts.size(); ++p) {
      const auto before = quoted.globalMatch(parts[p]);
      QString last;
      for (const auto& match : before) last = match.captured(1);
      const QString next = quoted.match(parts[p + 1]).captured(1);
      AddRange(last, next, names);
    }
  }
  return names;
}

// The object names a window and everything in it give; the parts Qt makes
// and names itself ("qt_…", "_layout", a tab bar's scroll buttons) aside.
void AddObjectNames(const QObject& window, std::set<QString>& names)
{
  QList<const QObject*> all = {&window};
  for (const QObject* child : window.findChildren<QObject*>()) all << child;
  for (const QObject* object : all) {
    const QString name = object->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || name.startsWith(QLatin1Char('_')))
      continue;
    if (qobject_cast<const QTabBar*>(object->parent())) continue;
    names.insert(name);
  }
}

// Listed, but made only while something goes on: the progress of an export
// of frames.
const QStringList OnlyWhileWorking = {QStringLiteral("ExportProgress")};

using GlossaryTest = MainFormTest;

TEST_F(GlossaryTest, EveryWindowsObjectNamesAndTheGlossaryAgree)
{
  start();
  trigger("View3D1");
  trigger("EnergyPlot1");
  std::set<QString> given;
  AddObjectNames(*form, given);  // the editor and the About box are the main window's
  AddObjectNames(*form->viewWindow(), given);
  AddObjectNames(*form->energyPlot(), given);
  HelpWindow help;
  AddObjectNames(help, given);
  MinimaWindow minima([](const std::string&) {}, nullptr);
  AddObjectNames(minima, given);

  const std::set<QString> listed = GlossaryNames();
  for (const QString& name : given)
    EXPECT_TRUE(listed.count(name)) << name.toStdString() << " is given by a window but not in the glossary";
  for (const QString& name : listed)
    EXPECT_TRUE(given.count(name) || OnlyWhileWorking.contains(name))
        << name.toStdString() << " is in the glossary but no window gives it";
}

}  // namespace
}  // namespace korvaline::test
