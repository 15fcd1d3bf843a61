// Korvaline: gravons and taons in three dimensions.

#include <QRadioButton>

#include "app/AboutBox.h"
#include "app/KorvalineApplication.h"
#include "app/MainForm.h"
#include "editor/EditDlg.h"

int main(int argc, char** argv)
{
  korvaline::KorvalineApplication app(argc, argv);
  static korvaline::State state;

  korvaline::TMainForm mainForm(state);
  try {
    mainForm.FormCreate();
  } catch (...) {
    korvaline::ReportException(std::current_exception());
  }
  korvaline::TEditDlg editDlg(state, &mainForm);
  editDlg.setTaoscopeQuery([&mainForm] { return mainForm.Taoscope->isChecked(); });
  korvaline::TAboutBox aboutBox(&mainForm);
  mainForm.setDialogs(&editDlg, &aboutBox);

  mainForm.show();
  return app.exec();
}
