#pragma once
// The 3-D View's "Picture Settings…": a small tool window, not modal, with
// the background's colour, a transparent background for exports, the
// spheres' size, the colour scheme and the exports' supersampling
// (view/viewer/PictureSettings.h). The View draws with the colour, the size
// and the scheme at once; its exports follow every setting.
//
// The settings are remembered (qt/shared/Settings.h) as they are changed, and
// the next panel, in this View or the next, starts with them. The colour is
// chosen in a colour dialog run through the dialog provider.
//
// Controls are named as qt/CONTROLS.md lists them; every handler runs inside
// a guard (qt/shared/Guarded.h).

#include <QWidget>
#include <functional>

#include "view/viewer/PictureSettings.h"

class QCheckBox;
class QColorDialog;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QSpinBox;

namespace korvaline {

class PictureSettingsPanel : public QWidget {
  Q_OBJECT
 public:
  // Hidden until shown; starts with the remembered settings.
  explicit PictureSettingsPanel(QWidget* parent);

  const viewer::PictureSettings& settings() const { return m_settings; }
  // Called with the settings after every change.
  std::function<void(const viewer::PictureSettings&)> onChanged;

 private:
  void restore();
  void showSettings();
  void chooseBackground();
  // Takes the controls' values, remembers them and tells onChanged.
  void changed();

  viewer::PictureSettings m_settings;
  bool m_showing = false;  // the controls are being set from m_settings
  QPushButton* m_backgroundButton = nullptr;
  QColorDialog* m_backgroundDialog = nullptr;
  QCheckBox* m_transparentCheck = nullptr;
  QDoubleSpinBox* m_radiusBox = nullptr;
  QComboBox* m_schemeBox = nullptr;
  QSpinBox* m_supersampleBox = nullptr;
};

}  // namespace korvaline
