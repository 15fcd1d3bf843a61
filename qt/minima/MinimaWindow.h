#pragma once
// File > "Open Minima…": the minima of a search folder in a table (rank,
// energy, largest force, walker, hop, file), lowest energy first. A double
// click or Enter on a row opens that minimum's configuration file as Open
// would. The window stays open beside the main window, so that one minimum
// after another can be looked at. Its controls are named "MinimaFolder" (the
// folder shown) and "MinimaTable".

#include <QWidget>
#include <functional>
#include <string>

#include "session/MinimaFolder.h"

class QLabel;
class QModelIndex;
class QTableWidget;

namespace korvaline {

class MinimaWindow : public QWidget {
  Q_OBJECT
 public:
  // `open` is called, inside a guard, with the path of the minimum chosen.
  MinimaWindow(std::function<void(const std::string&)> open, QWidget* parent);

  // Shows the rows of `folder` in place of those shown before.
  void showFolder(MinimaFolder folder);
  const MinimaFolder& folder() const { return m_folder; }

 private:
  void openRow(const QModelIndex& index);

  std::function<void(const std::string&)> m_open;
  MinimaFolder m_folder;
  QLabel* m_folderLabel = nullptr;
  QTableWidget* m_table = nullptr;
};

}  // namespace korvaline
