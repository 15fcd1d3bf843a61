#pragma once
// A one-line label that never asks its window for more room: text wider
// than the label ends in "…", and the tooltip holds all of it.

#include <QLabel>

namespace korvaline {

class ElidedLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

  // The text as given, before any eliding.
  const QString& fullText() const { return m_fullText; }
  void setFullText(const QString& text);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void elide();

  QString m_fullText;
};

}  // namespace korvaline
