/*
 * Builds the fixed-size About dialog: a raised panel holding the same standard computer icon in
 * both top corners, seven credit lines centred across it, and a default OK button that accepts the
 * dialog. Each credit line is a label owned by the panel and is placed from the panel's width, so
 * the panel must have its final geometry before the first line is made.
 */
#include "qt/main/AboutBox.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "core/Version.h"

namespace korvaline {
namespace {

// One line of the credits, centred across the panel at height `top`; a line
// wider than the panel gives up a pixel of font size at a time until it fits.
QLabel* CreditLine(QWidget* panel, const char* name, const QString& text, int top, int pixels, bool bold,
                   const QColor& color, const QString& family = QString())
{
  auto* label = new QLabel(text, panel);
  label->setObjectName(QLatin1String(name));
  QFont f = label->font();
  if (!family.isEmpty()) f.setFamily(family);
  f.setBold(bold);
  constexpr int Margin = 6;
  // The smallest size tried is 7 pixels; a line still too wide at 7 keeps that size. On a
  // 345-pixel panel a line fits when its label is at most 345 - 12 = 333 pixels wide.
  for (int size = pixels; size > 6; --size) {
    f.setPixelSize(size);
    label->setFont(f);
    // adjustSize brings the label's width to the text at the size just set, so the width test
    // below measures this size and not the previous one.
    label->adjustSize();
    if (label->width() <= panel->width() - 2 * Margin) break;
  }
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, color);
  label->setPalette(p);
  // Integer centring: a 201-pixel label on the 345-pixel panel goes to x = 72.
  label->move((panel->width() - label->width()) / 2, top);
  return label;
}

}  // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("About"));
  // The panel below (8, 8, 345 x 169) and the OK button at y 188 are placed by hand inside this
  // fixed client size.
  setFixedSize(363, 222);
  QFont f(QStringLiteral("Sans Serif"));
  f.setPixelSize(11);
  setFont(f);

  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  // Set before any CreditLine call, because CreditLine shrinks and centres each line against
  // panel->width().
  panel->setGeometry(8, 8, 345, 169);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(2);

  const QIcon icon = style()->standardIcon(QStyle::SP_ComputerIcon);
  auto* image1 = new QLabel(panel);
  image1->setObjectName(QStringLiteral("Image1"));
  image1->setPixmap(icon.pixmap(33, 33));
  image1->setGeometry(16, 16, 33, 33);
  auto* programIcon = new QLabel(panel);
  programIcon->setObjectName(QStringLiteral("ProgramIcon"));
  programIcon->setPixmap(icon.pixmap(33, 33));
  programIcon->setGeometry(296, 16, 33, 33);

  const QColor maroon(128, 0, 0), blue(0, 0, 255);
  CreditLine(panel, "ProductName", QStringLiteral("Korvaline"), 10, 24, false, QColor(255, 0, 0),
             QStringLiteral("Serif"));
  CreditLine(panel, "Comments", QStringLiteral("Gravons and taons in three dimensions"), 48, 13, true,
             maroon);
  // The version is read as UTF-8 bytes from the pointer and length that ProgramVersion() gives.
  CreditLine(panel, "Version",
             QStringLiteral("Version ") + QString::fromUtf8(ProgramVersion().data(), ProgramVersion().size()),
             66, 11, true, blue);
  CreditLine(panel, "Precision", QStringLiteral("80-bit extended precision throughout"), 88, 13, true,
             maroon);
  // QT_VERSION_STR is the Qt version this was compiled against, joined to the literal at compile
  // time.
  CreditLine(panel, "BuiltWith", QStringLiteral("Built with Qt " QT_VERSION_STR), 106, 11, true, blue);
  CreditLine(panel, "Developers", QStringLiteral("The Korvaline developers"), 122, 11, true, blue);
  CreditLine(panel, "Copyright", QStringLiteral("Copyright \u00A9 2026"), 144, 11, false, Qt::black);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("OKButton"));
  ok->setGeometry(135, 188, 75, 25);
  // As the default button, OK is pressed by Enter.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace korvaline
