#pragma once
// The About box: the program's name, icon and credit lines, and OK.

#include <QDialog>

namespace korvaline {

class TAboutBox : public QDialog {
 public:
  explicit TAboutBox(QWidget* parent = nullptr);
};

}  // namespace korvaline
