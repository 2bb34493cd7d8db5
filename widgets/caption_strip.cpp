#include "widgets/caption_strip.h"

CaptionStrip::CaptionStrip(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setAutoFillBackground(true);
    QPalette p = palette();
    // Dark enough for the white text to read (contrast above 4.5).
    p.setColor(QPalette::Window, QColor(96, 96, 96));
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    QFont f = font();
    f.setBold(true);
    setFont(f);
    setMinimumHeight(20);
    setContentsMargins(2, 2, 2, 2);
    // A caption longer than its panel takes a second line instead of being cut.
    setWordWrap(true);
}
