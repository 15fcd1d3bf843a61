#pragma once
// Number fields: the key filter of the fields that take numbers, and the
// conversions between a field's text and an Extended in the user's locale.

#include <QObject>
#include <QString>

#include "core/Extended.h"

class QLineEdit;

namespace korvaline {

// The decimal separator of the user's regional settings (QLocale's default,
// which is the system locale unless a test sets another).
char DecimalSeparator();

QString FormatNumber(Extended value);
// Throws ConvertError with the field's text when it holds no number.
Extended ReadNumber(const QString& text);

// Lets through digits, Backspace, comma, minus and full stop; discards every
// other typed character (control characters of shortcuts such as Ctrl+V
// included). Keys that type nothing (arrows, Delete) and Enter, Tab and Esc
// keep their usual meaning.
class NumberKeyFilter : public QObject {
 public:
  using QObject::QObject;
  static bool Accepts(QChar c);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs one shared filter on the field.
void InstallNumberKeyFilter(QLineEdit* field);

}  // namespace korvaline
