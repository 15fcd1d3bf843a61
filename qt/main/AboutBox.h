#pragma once
// The About box: the program's name, icon and credit lines, and OK.

#include <QDialog>

namespace korvaline {

class AboutBox : public QDialog {
 public:
  explicit AboutBox(QWidget* parent = nullptr);
};

}  // namespace korvaline
