/*
 * Palette helpers for the design's colours. SetTextColor and SetBaseColor copy a widget's palette,
 * change a few roles and set it back. DesignPalette builds a fixed palette from a table: Active
 * and Inactive share each row's enabled colour, and Disabled gets the row's own colour.
 * WithDesignDisabledLook rebuilds an icon's disabled pixmaps with that palette, so a greyed button
 * matches the design rather than the desktop.
 */
#include "qt/shared/WidgetColors.h"

#include <QIcon>
#include <QPalette>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace korvaline {

void SetTextColor(QWidget* widget, const QColor& color)
{
  // Only these roles change; every other role keeps what the widget already had.
  QPalette p = widget->palette();
  p.setColor(QPalette::WindowText, color);
  p.setColor(QPalette::ButtonText, color);
  p.setColor(QPalette::Text, color);
  widget->setPalette(p);
}

void SetBaseColor(QWidget* field, const QColor& color)
{
  QPalette p = field->palette();
  p.setColor(QPalette::Base, color);
  // Text is set with the ground. A later SetTextColor on the same field replaces it, since that
  // call sets Text too.
  p.setColor(QPalette::Text, Qt::black);
  field->setPalette(p);
}

QPalette DesignPalette()
{
  struct RoleColours {
    QPalette::ColorRole role;
    QRgb enabled;
    QRgb disabled;
  };
  // Each row holds a role, its enabled colour and its disabled colour, as 0xAARRGGBB words.
  static const RoleColours colours[] = {
      {QPalette::WindowText, 0xff000000, 0xffbebebe},
      {QPalette::Button, 0xffefefef, 0xffefefef},
      {QPalette::Light, 0xffffffff, 0xffffffff},
      {QPalette::Midlight, 0xffcacaca, 0xffcacaca},
      {QPalette::Dark, 0xff9f9f9f, 0xffbebebe},
      {QPalette::Mid, 0xffb8b8b8, 0xffb8b8b8},
      {QPalette::Text, 0xff000000, 0xffbebebe},
      {QPalette::BrightText, 0xffffffff, 0xffffffff},
      {QPalette::ButtonText, 0xff000000, 0xffbebebe},
      {QPalette::Base, 0xffffffff, 0xffefefef},
      {QPalette::Window, 0xffefefef, 0xffefefef},
      {QPalette::Shadow, 0xff767676, 0xffb1b1b1},
      {QPalette::Highlight, 0xff308cc6, 0xff919191},
      {QPalette::HighlightedText, 0xffffffff, 0xffffffff},
      {QPalette::Link, 0xff0000ff, 0xff0000ff},
      {QPalette::LinkVisited, 0xffff00ff, 0xffff00ff},
      {QPalette::AlternateBase, 0xfff7f7f7, 0xfff7f7f7},
      {QPalette::NoRole, 0xff000000, 0xff000000},
      {QPalette::ToolTipBase, 0xffffffdc, 0xffffffdc},
      {QPalette::ToolTipText, 0xff000000, 0xff000000},
      {QPalette::PlaceholderText, 0x80000000, 0x80000000},
  };
  QPalette palette;
  for (const RoleColours& c : colours) {
    // fromRgba keeps each entry's alpha byte as well as its colour.
    const QColor enabled = QColor::fromRgba(c.enabled), disabled = QColor::fromRgba(c.disabled);
    palette.setColor(QPalette::Active, c.role, enabled);
    palette.setColor(QPalette::Inactive, c.role, enabled);
    palette.setColor(QPalette::Disabled, c.role, disabled);
  }
  return palette;
}

QIcon WithDesignDisabledLook(const QIcon& icon, const QStyle& style)
{
  QStyleOption option;
  // generatedIconPixmap greys with the option's palette, here the design's, instead of the
  // application's.
  option.palette = DesignPalette();
  QIcon fixed;
  QList<QSize> sizes = icon.availableSizes();
  const int buttonIconSize = style.pixelMetric(QStyle::PM_ButtonIconSize);
  // The button icon size is added so a button's usual size has its own pixmaps, even for an icon
  // that lists no sizes.
  sizes << QSize(buttonIconSize, buttonIconSize);
  for (const QSize& size : sizes) {
    const QPixmap normal = icon.pixmap(size);
    fixed.addPixmap(normal, QIcon::Normal);
    // Only Normal and Disabled pixmaps are added; other modes come from what QIcon derives from
    // them.
    fixed.addPixmap(style.generatedIconPixmap(QIcon::Disabled, normal, &option), QIcon::Disabled);
  }
  return fixed;
}

}  // namespace korvaline
