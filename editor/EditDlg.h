#pragma once
// The gravon editor dialog `EditDlg`: views and edits single slots, the time
// step and the parameters, saves the edited configuration and measures
// distances between gravons. Created once at start and shown modally by New;
// it keeps its fields, its grid selection and its grid mode between showings.
//
// Editing works on the committed state: "&Yes" stores the shown gravon into
// the committed arrays at once; OK saves the whole configuration under a new
// name, makes it the current file and brings the working arrays and display
// coordinates of the occupied slots up to date.
//
// Fields are reloaded from the state when the dialog is shown, when another
// grid row is selected and after a value is stored; never on a mere repaint,
// so that what the user is typing stays.
//
// Handlers throw the program's errors (ConvertError, InOutError,
// ListIndexError) for the application's error report, and end at the failing
// step. OK is the exception: the dialog closes with the result OK after its
// handler in every case, so OK reports an error itself before closing.

#include <QDialog>
#include <array>
#include <functional>

#include "core/State.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace korvaline {

class EnergyPicture;

class TEditDlg : public QDialog {
  Q_OBJECT
 public:
  // `taoscopeChecked` tells whether the main window's "Taoscope" is selected
  // (the grid's corner cell and the potential plot follow it); without it the
  // dialog assumes "Gravoscope".
  TEditDlg(State& state, QWidget* parent = nullptr, std::function<bool()> taoscopeChecked = {});

  void setTaoscopeQuery(std::function<bool()> taoscopeChecked);

  // The text of grid cell (column, row) as the calculators read it: row 0 the
  // headers, rows 1..60 the slots, "" beyond; throws ListIndexError for a
  // negative row.
  QString cellText(int column, int row) const;
  // The slot of the selected grid row, 1..60.
  int selectedSlot() const;
  // Selects the row of `slot` (1..60), as a click on it does.
  void selectSlot(int slot);

  // Reloads every field from the state: the file name, the shown gravon,
  // dt and the ten parameters, and the grid. Runs whenever the dialog is
  // shown anew.
  void FormShow();
  void FillDaonsTable();
  void LoadGravonFields();

  // Handlers.
  void DaonsTableClick();
  void DaonsTableDblClick();
  void SubmitClick();
  void SaveasClick();
  void OKBtnClick();
  void CalculateClick(int k);  // Calculate1Click .. Calculate4Click
  void ResetClick(int k);      // Reset1Click .. Reset4Click

  // The grid's mode: velocities instead of positions. Independent of the
  // main window's listing.
  bool DlgListVelocities = false;

  // Controls, named as the program's design names them.
  EnergyPicture* Image1 = nullptr;
  QLabel *Label15 = nullptr, *Label12 = nullptr, *NumberOfTaon = nullptr;
  QLineEdit* EditDT = nullptr;
  // The parameters A1..D2 take part in every configuration but stay hidden.
  QLineEdit *EditA1 = nullptr, *EditB1 = nullptr, *EditA2 = nullptr, *EditB2 = nullptr, *EditC2 = nullptr,
            *EditD2 = nullptr;
  QLabel *Label17 = nullptr, *Label21 = nullptr, *Label22 = nullptr, *Label16 = nullptr;
  QLineEdit *EditA3 = nullptr, *EditB3 = nullptr, *EditC3 = nullptr, *EditD3 = nullptr;
  QLabel *Label4 = nullptr, *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr;
  QLineEdit *EditX = nullptr, *EditY = nullptr, *EditZ = nullptr;
  QLabel *Label8 = nullptr, *Label9 = nullptr, *Label10 = nullptr, *Label11 = nullptr;
  QLineEdit *EditV = nullptr, *EditU = nullptr, *EditW = nullptr;
  QCheckBox* DaoTrue = nullptr;
  QPushButton *Submit = nullptr, *Saveas = nullptr, *OKBtn = nullptr, *CancelBtn = nullptr;
  QTableWidget* DaonsTable = nullptr;
  QLabel* Label13 = nullptr;
  QLineEdit* EditFileName = nullptr;

  // One distance calculator; the four differ only in their controls.
  struct Calculator {
    QLabel* caption = nullptr;  // "Calculation of distance k"
    QLineEdit* part1 = nullptr;
    QLineEdit* part2 = nullptr;
    QLabel* resultCaption = nullptr;  // "Result k"
    QLineEdit* result = nullptr;
    QPushButton* calculate = nullptr;
    QPushButton* reset = nullptr;
  };
  std::array<Calculator, 4> Calculators;  // calculator k is Calculators[k - 1]
  QLabel *Label30 = nullptr, *Label35 = nullptr, *Label37 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void buildControls();
  void buildGrid();
  void buildCalculators();
  void connectHandlers();

  void runOk();
  // dt, then A1 .. D3 from their fields, each stored before the next is
  // read; throws at the first field that holds no number.
  void takeParameters();
  void loadParameterFields();
  // Shows U(r) for the ranges in the fields (the stored value where a field
  // holds no number).
  void updatePotentialPlot();
  bool taoscope() const;

  State& m_state;
  std::function<bool()> m_taoscopeChecked;
};

}  // namespace korvaline
