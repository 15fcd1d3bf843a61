#pragma once
// The application object. Its notify() is the one place that reports an
// error escaping an event handler: the handler ends, the error box titled
// "Korvaline" shows the message, and the program goes on.

#include <QApplication>

namespace korvaline {

class KorvalineApplication : public QApplication {
 public:
  KorvalineApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  bool m_paintErrorPending = false;
};

// Shows the error report for an exception caught outside notify().
void ReportException(std::exception_ptr error);

}  // namespace korvaline
