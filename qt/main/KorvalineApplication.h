#pragma once
// The application object. Errors are reported where the handler that raised
// them starts (qt/shared/Guarded.h); notify() is only the last resort for an error
// that escaped every guard: it reports it as a guard would, after the paint
// when it came from one, and the program goes on.

#include <QApplication>

namespace korvaline {

class KorvalineApplication : public QApplication {
 public:
  KorvalineApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace korvaline
