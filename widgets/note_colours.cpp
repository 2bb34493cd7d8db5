/*
 * Computes the relative luminance and the contrast ratio of two colours and uses them to choose
 * black or white text for a note's designed background.
 */
#include "widgets/note_colours.h"

#include <QLabel>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace note_colours {

namespace {

double channel(double value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour) {
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) +
           0.0722 * channel(colour.blue());
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor textOn(const QColor& background) {
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    // For a background of luminance L, black's ratio is (L+0.05)/0.05 and white's is
    // 1.05/(L+0.05), so black wins above about L = 0.18, and on a tie.
    return contrastRatio(black, background) >= contrastRatio(white, background) ? black : white;
}

void showAsNote(QLabel* label, const QColor& designed) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, designed);
    palette.setColor(QPalette::WindowText, textOn(designed));
    label->setPalette(palette);
    label->setAutoFillBackground(true);
    label->setMargin(std::max(label->margin(), 3));
}

} // namespace note_colours
