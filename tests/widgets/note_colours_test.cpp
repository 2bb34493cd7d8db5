/*
 * Checks contrastRatio against pairs with known ratios. Also checks that showAsNote keeps a
 * label's background in the note's own colour while picking a text colour that can be read on it.
 */
#include "widgets/note_colours.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace note_colours;

TEST(NoteColours, ContrastRatiosAsTheGuidelinesGiveThem) {
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::white), 1.0, 0.001);
    // Grey 119 comes out just under the 4.5 minimum that the next test demands, so a text colour
    // near it would fail there.
    EXPECT_NEAR(contrastRatio(QColor(119, 119, 119), Qt::white), 4.48, 0.02);
    // The notes' designed colours as text on a light grey window cannot be read.
    EXPECT_LT(contrastRatio(QColor(245, 244, 129), QColor(239, 239, 239)), 1.5);
    EXPECT_LT(contrastRatio(QColor(132, 254, 30), QColor(239, 239, 239)), 1.5);
}

TEST(NoteColours, ANoteKeepsItsColourBehindReadableText) {
    // The last colour is dark: black on it gives about 1.3, so no single dark text colour can pass
    // for every note.
    for (const QColor& designed :
         {QColor(245, 244, 129), QColor(132, 254, 30), QColor(91, 249, 134), QColor(104, 140, 248),
          QColor(20, 20, 90)}) {
        QLabel label(QStringLiteral("При редактировании отчётности, нельзя поменять цикличность"));
        showAsNote(&label, designed);
        const QPalette palette = label.palette();
        EXPECT_EQ(palette.color(QPalette::Window), designed);
        // Without autoFillBackground a QLabel does not paint its Window role, so the note colour
        // would not show.
        EXPECT_TRUE(label.autoFillBackground());
        // Streams the colour's name so that a failure says which note broke the 4.5 minimum.
        EXPECT_GE(contrastRatio(palette.color(QPalette::WindowText), designed), 4.5)
            << designed.name().toStdString();
    }
}
