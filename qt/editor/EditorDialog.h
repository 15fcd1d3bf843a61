#pragma once
// The gravon editor dialog: views and edits single slots, the time step and
// the parameters, saves the edited configuration and measures distances
// between gravons. Created once by the main window and shown modally by New;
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
// Every handler runs inside a guard (qt/shared/Guarded.h): the program's errors it
// throws (ConvertError, InOutError, ListIndexError) end it at the failing
// step and are shown in the error report. OK is the exception: the dialog
// closes with the result OK in every case, after its error was reported over
// the dialog.
//
// Controls keep their design names as object names ("EditX", "Submit",
// "OKBtn", ...); qt/CONTROLS.md maps each one to its member and handler.

#include <QDialog>
#include <array>
#include <functional>
#include <string>

#include "core/State.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace korvaline {

struct ConfigurationNumber;

class EnergyPicture;

class EditorDialog : public QDialog {
  Q_OBJECT
 public:
  // `isTaoscope` tells whether the main window's "Taoscope" is selected (the
  // grid's corner cell and the potential plot follow it); without it the
  // dialog assumes "Gravoscope".
  EditorDialog(State& state, QWidget* parent = nullptr, std::function<bool()> isTaoscope = {});

  // The text of grid cell (column, row) as the calculators read it: row 0 the
  // headers, rows 1..60 the slots, "" beyond; throws ListIndexError for a
  // negative row.
  QString cellText(int column, int row) const;
  // The slot of the selected grid row, 1..60.
  int selectedSlot() const;
  // Selects the row of `slot` (1..60), as a click on it does.
  void selectSlot(int slot);
  // The grid's mode: velocities instead of positions. Independent of the
  // main window's listing; a double click on the grid switches it.
  bool listsVelocities() const { return m_listVelocities; }

  // Told, with the step's name, before "&Yes" or OK changes the
  // configuration: the main window's undo history begins a step there.
  std::function<void(const std::string& step)> onChanging;
  // Whether the last OK saved the configuration, which then became the
  // current file.
  bool okSaved() const { return m_okSaved; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // One distance calculator; the four differ only in their controls.
  struct Calculator {
    QLineEdit* first = nullptr;  // the serial numbers of the two gravons
    QLineEdit* second = nullptr;
    QLineEdit* result = nullptr;
    QPushButton* calculate = nullptr;
    QPushButton* reset = nullptr;
  };

  // Construction (EditorDialogUi.cpp).
  void buildControls();
  void buildGrid();
  void buildCalculators();
  void connectHandlers();

  // Reloads every field from the state: the file name, the shown gravon,
  // dt and the ten parameters, and the grid. Runs whenever the dialog is
  // shown anew.
  void loadFields();
  void fillSlotTable();
  void loadGravonFields();
  void loadParameterFields();

  // Handlers.
  void showSelectedGravon();
  void toggleListingMode();
  void storeGravon();
  void saveAs();
  // OK: saves under a chosen name and takes the configuration over; then
  // closes with the result OK whatever happened.
  void acceptWithSave();
  void saveAndTakeOver();
  void calculateDistance(int k);  // calculator k, 1..4
  void resetCalculator(int k);

  // dt, then A1 .. D3 from their fields, each stored before the next is
  // read; throws at the first field that holds no number.
  void takeParameters();
  // The field of dt or a parameter, found by its object name.
  QLineEdit* numberField(const ConfigurationNumber& number) const;
  // Shows U(r) for the ranges in the fields (the stored value where a field
  // holds no number).
  void updatePotentialPlot();
  bool taoscope() const;

  State& m_state;
  std::function<bool()> m_isTaoscope;
  bool m_listVelocities = false;
  bool m_okSaved = false;

  EnergyPicture* m_potentialPicture = nullptr;
  QLabel* m_slotNumberLabel = nullptr;  // the slot of the shown gravon
  QLineEdit* m_dtField = nullptr;
  // The parameters A1..D2 take part in every configuration but stay hidden.
  QLineEdit *m_a1Field = nullptr, *m_b1Field = nullptr;
  QLineEdit *m_a2Field = nullptr, *m_b2Field = nullptr, *m_c2Field = nullptr, *m_d2Field = nullptr;
  QLineEdit *m_a3Field = nullptr, *m_b3Field = nullptr, *m_c3Field = nullptr, *m_d3Field = nullptr;
  QLineEdit *m_xField = nullptr, *m_yField = nullptr, *m_zField = nullptr;
  QLineEdit *m_uxField = nullptr, *m_uyField = nullptr, *m_uzField = nullptr;
  QCheckBox* m_presentCheck = nullptr;
  QPushButton* m_storeButton = nullptr;  // "&Yes"
  QPushButton* m_saveAsButton = nullptr;
  QPushButton* m_okButton = nullptr;
  QPushButton* m_cancelButton = nullptr;
  QTableWidget* m_slotTable = nullptr;
  QLineEdit* m_fileNameField = nullptr;
  std::array<Calculator, 4> m_calculators;  // calculator k is m_calculators[k - 1]
};

}  // namespace korvaline
