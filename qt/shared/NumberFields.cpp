#include "qt/shared/NumberFields.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

#include "core/NumberText.h"

namespace korvaline {

char DecimalSeparator()
{
  const QString point = QLocale().decimalPoint();
  return point.size() == 1 && point[0].unicode() < 128 ? static_cast<char>(point[0].unicode()) : '.';
}

QString FormatNumber(Extended value)
{
  return QString::fromStdString(FormatGeneral(value, DecimalSeparator()));
}

Extended ReadNumber(const QString& text)
{
  return ParseExtended(text.toStdString(), DecimalSeparator());
}

bool NumberKeyFilter::Accepts(QChar c)
{
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QChar(8) || c == QLatin1Char(',') ||
         c == QLatin1Char('-') || c == QLatin1Char('.');
}

bool NumberKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
  // Shortcut overrides pass untouched: window shortcuts such as Ctrl+S still
  // work from the field, and the field's own editing shortcuts (Ctrl+V) reach
  // the key press below, where their control character is discarded.
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
      return false;
    default:
      break;
  }
  const QString text = key->text();
  if (text.isEmpty()) return false;  // a key that types nothing
  return !Accepts(text[0]);
}

void InstallNumberKeyFilter(QLineEdit* field)
{
  static NumberKeyFilter* filter = new NumberKeyFilter(qApp);
  field->installEventFilter(filter);
}

}  // namespace korvaline
