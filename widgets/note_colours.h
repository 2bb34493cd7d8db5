#pragma once

#include <QColor>

class QLabel;

// Notes in windows must be readable: pale designed colours (yellow, light green) are kept as the
// note's background, and its text is black or white, whichever stands out more.
namespace note_colours {

// The contrast ratio of two colours as the web's accessibility guidelines define it: 1 for the
// same colour, 21 for black on white. Text wants at least 4.5.
double contrastRatio(const QColor& a, const QColor& b);

// The text colour (black or white) that reads best on the background.
QColor textOn(const QColor& background);

// Shows the label as a note: the designed colour behind its text, the text readable on it.
void showAsNote(QLabel* label, const QColor& designed);

} // namespace note_colours
