/*
 * Builds the picture-settings tool window as a form and loads the remembered values into
 * m_settings. It then copies them into the controls. After each user edit, changed() reads every
 * control back, stores all five settings and hands m_settings to onChanged. The background colour
 * has no control of its own: it is kept in m_settings and in one colour dialog, and it is written
 * back only when that dialog is accepted. The m_showing flag marks the times when showSettings
 * fills the controls. During those times the controls' own change signals are not taken as edits.
 */
#include "qt/view/PictureSettingsPanel.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <cmath>

#include "qt/shared/DialogProvider.h"
#include "qt/shared/Guarded.h"
#include "qt/shared/Placement.h"
#include "qt/shared/Settings.h"
#include "qt/shared/WidgetHelpers.h"

namespace korvaline {

using namespace viewer;

namespace {

// Where each setting is remembered.
const QString BackgroundKey = QStringLiteral("PictureSettings/Background");
const QString TransparentKey = QStringLiteral("PictureSettings/Transparent");
const QString RadiusKey = QStringLiteral("PictureSettings/RadiusScale");
const QString SchemeKey = QStringLiteral("PictureSettings/Scheme");
const QString SupersampleKey = QStringLiteral("PictureSettings/Supersample");

// The spheres' size: small enough to see the structure through, large
// enough to close the gaps.
constexpr double LeastRadiusScale = 0.25, MostRadiusScale = 4;

// QColor(r, g, b) has full alpha, so the colour is always opaque.
QColor ToQColor(Rgb c)
{
  return QColor(c.r, c.g, c.b);
}

Rgb FromQColor(const QColor& c)
{
  // Qt's red, green and blue lie between 0 and 255, so these narrowing casts keep them exactly;
  // alpha is dropped.
  return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
          static_cast<std::uint8_t>(c.blue())};
}

}  // namespace

// Qt::Tool makes this a separate tool window that belongs to its parent rather than a child widget
// inside it.
PictureSettingsPanel::PictureSettingsPanel(QWidget* parent) : QWidget(parent, Qt::Tool)
{
  setObjectName(QStringLiteral("PictureSettingsPanel"));
  setWindowTitle(QStringLiteral("Picture Settings"));
  // Beside the View, not over its picture; then where the user leaves it.
  KeepPlaceBesideMainWindow(*this, QStringLiteral("PictureSettings"));
  auto* form = new QFormLayout(this);

  m_backgroundButton = Named(new QPushButton(this), "PictureBackground");
  m_backgroundButton->setToolTip(QStringLiteral("The picture's background; far spheres fade towards it"));
  form->addRow(QStringLiteral("Background:"), m_backgroundButton);
  m_transparentCheck =
      Named(new QCheckBox(QStringLiteral("Transparent background in exported pictures"), this),
            "PictureTransparent");
  m_transparentCheck->setToolTip(
      QStringLiteral("PNG and SVG pictures get no background of their own; movies stay opaque"));
  form->addRow(m_transparentCheck);
  m_radiusBox = Named(new QDoubleSpinBox(this), "PictureRadius");
  // The same bounds that restore() checks, so any remembered radius it accepts can be shown by the
  // box.
  m_radiusBox->setRange(LeastRadiusScale, MostRadiusScale);
  m_radiusBox->setDecimals(2);
  m_radiusBox->setSingleStep(0.1);
  // The suffix shows the value as a factor, e.g. "1.50 ×".
  m_radiusBox->setSuffix(QString::fromUtf8(" \u00d7"));
  m_radiusBox->setToolTip(QStringLiteral("The spheres' radius, times the one that suits their spacing"));
  form->addRow(QStringLiteral("Sphere size:"), m_radiusBox);
  m_schemeBox = Named(new QComboBox(this), "PictureScheme");
  // The item order is the mapping: index 1 is ColourBlind and every other index is Classic, both
  // in showSettings and in changed().
  m_schemeBox->addItem(QStringLiteral("Classic"));
  m_schemeBox->addItem(QStringLiteral("Colour-blind safe"));
  m_schemeBox->setToolTip(
      QStringLiteral("Colour-blind safe: Taoscope's odd and even slots in orange and sky blue, which "
                     "red-green colour blindness tells apart, instead of red and lime"));
  form->addRow(QStringLiteral("Colours:"), m_schemeBox);
  m_supersampleBox = Named(new QSpinBox(this), "PictureSupersample");
  m_supersampleBox->setRange(1, MaxSupersample);
  // A spin box shows its special text at its minimum, so 1, drawing at the export's own size,
  // reads "off".
  m_supersampleBox->setSpecialValueText(QStringLiteral("off"));
  m_supersampleBox->setToolTip(
      QStringLiteral("Exports are drawn S times as wide and high and averaged down: smoother edges"));
  form->addRow(QStringLiteral("Export supersampling:"), m_supersampleBox);

  // Made once and kept at the background's colour, which it offers.
  m_backgroundDialog = Named(new QColorDialog(this), "PictureBackgroundDialog");
  m_backgroundDialog->setWindowTitle(QStringLiteral("Background"));
  m_backgroundDialog->setOption(QColorDialog::DontUseNativeDialog);

  // Settings are restored and shown before any signal is connected, so filling the controls here
  // triggers no changed() and no saving.
  restore();
  showSettings();
  // Every control reports to the same changed(), which rereads all controls instead of only the
  // one that moved.
  connectGuarded(m_backgroundButton, &QPushButton::clicked, this, &PictureSettingsPanel::chooseBackground);
  connectGuarded(m_transparentCheck, &QCheckBox::toggled, this, &PictureSettingsPanel::changed);
  connectGuarded(m_radiusBox, &QDoubleSpinBox::valueChanged, this, &PictureSettingsPanel::changed);
  connectGuarded(m_schemeBox, &QComboBox::currentIndexChanged, this, &PictureSettingsPanel::changed);
  connectGuarded(m_supersampleBox, &QSpinBox::valueChanged, this, &PictureSettingsPanel::changed);
}

void PictureSettingsPanel::restore()
{
  // Each value that is missing or cannot be parsed falls back to a default-constructed
  // PictureSettings.
  Settings remembered;
  const PictureSettings defaults;
  m_settings.background =
      ParseColour(remembered.value(BackgroundKey).toString().toStdString()).value_or(defaults.background);
  m_settings.transparent = remembered.value(TransparentKey, defaults.transparent).toBool();
  bool ok = false;
  // A radius that is not a number or lies out of range leaves m_settings.radiusScale as it already
  // was.
  const double radius = remembered.value(RadiusKey).toDouble(&ok);
  // Only a value the spin box can show: the picture and the box never differ.
  if (ok && radius >= LeastRadiusScale && radius <= MostRadiusScale)
    m_settings.radiusScale = std::round(radius * 100) / 100;
  m_settings.scheme =
      ParseColourScheme(remembered.value(SchemeKey).toString().toStdString()).value_or(defaults.scheme);
  m_settings.supersample =
      std::clamp(remembered.value(SupersampleKey, defaults.supersample).toInt(), 1, MaxSupersample);
}

void PictureSettingsPanel::showSettings()
{
  // Each setter below may emit a change signal, and changed() returns at once while this flag is
  // set.
  m_showing = true;
  // A 24×14 swatch of the background becomes the button's icon, beside the colour's text.
  QPixmap swatch(24, 14);
  swatch.fill(ToQColor(m_settings.background));
  m_backgroundButton->setIcon(QIcon(swatch));
  m_backgroundButton->setText(QString::fromStdString(ColourText(m_settings.background)));
  // Keeping the dialog at the current colour makes it open on that colour next time.
  m_backgroundDialog->setCurrentColor(ToQColor(m_settings.background));
  m_transparentCheck->setChecked(m_settings.transparent);
  m_radiusBox->setValue(static_cast<double>(m_settings.radiusScale));
  m_schemeBox->setCurrentIndex(m_settings.scheme == ColourScheme::ColourBlind ? 1 : 0);
  m_supersampleBox->setValue(m_settings.supersample);
  m_showing = false;
}

void PictureSettingsPanel::chooseBackground()
{
  // The dialog runs through the dialog provider, and anything other than Accepted counts as
  // cancelled.
  if (Dialogs().exec(*m_backgroundDialog) != QDialog::Accepted) {
    // Colours tried and left are not offered next time.
    m_backgroundDialog->setCurrentColor(ToQColor(m_settings.background));
    return;
  }
  m_settings.background = FromQColor(m_backgroundDialog->currentColor());
  // showSettings refreshes the button's swatch and text and the dialog's colour. While it runs,
  // its m_showing guard silences the other controls.
  showSettings();
  // Called directly because no control signal reports a new background.
  changed();
}

void PictureSettingsPanel::changed()
{
  if (m_showing) return;
  m_settings.transparent = m_transparentCheck->isChecked();
  // The box's value as it shows it: 1.00 is exactly 1, today's size.
  m_settings.radiusScale = std::round(m_radiusBox->value() * 100) / 100;
  m_settings.scheme = m_schemeBox->currentIndex() == 1 ? ColourScheme::ColourBlind : ColourScheme::Classic;
  m_settings.supersample = m_supersampleBox->value();
  // All five settings are written on every change, not just the one that changed.
  Settings remembered;
  remembered.setValue(BackgroundKey, QString::fromStdString(ColourText(m_settings.background)));
  remembered.setValue(TransparentKey, m_settings.transparent);
  remembered.setValue(RadiusKey, static_cast<double>(m_settings.radiusScale));
  remembered.setValue(SchemeKey, QString::fromStdString(ColourSchemeText(m_settings.scheme)));
  remembered.setValue(SupersampleKey, m_settings.supersample);
  // onChanged may be empty, and the settings are still saved then.
  if (onChanged) onChanged(m_settings);
}

}  // namespace korvaline
