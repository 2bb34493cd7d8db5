// The PDF export's own writer: the pages it writes hold the texts of the pages the preview
// shows, searchable, with the fonts embedded, and look as Qt's own PDF writer draws them.

#include "report/engine.h"
#include "report/exports.h"
#include "report/paged_paint.h"
#include "report_fixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Runs a command-line tool, waits up to 60 s and returns its standard output. The exit status is
// not checked, so a tool that fails to start gives empty text and the caller's checks fail.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPageCount(const QString& path) {
    // pdfinfo prints "Pages: N" on a line of its own, and MultilineOption lets ^ match there. The
    // function returns -1 when no such line appears.
    const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"),
                                   QRegularExpression::MultilineOption);
    const auto match = pages.match(run(QStringLiteral("pdfinfo"), {path}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QStringList pdfPages(const QString& path) {
    // The piece after the final form feed is blank and is dropped, so a three-page PDF gives three
    // strings.
    QStringList pages = fixtures::pdfText(path).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QString squeeze(QString s) {
    // Every run of whitespace, newlines included, becomes one space, so a text broken across lines
    // still matches.
    return s.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
}

QByteArray circlePng() {
    // The transparent fill leaves the corners outside the circle see-through.
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(200, 30, 30));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(2, 2, 36, 36));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The list of the other export tests with a title that holds every kind of object and text a
// template may have: fills, single frame sides, bold, italic, underline, alignments, a clipped
// text, a line, a rectangle, a picture with a see-through background, typographic characters
// and a character the template's font lacks.
ReportTemplate everyKindTemplate() {
    ReportTemplate t = fixtures::listTemplate();
    // bands[0] is the title. At 62 mm it holds objects down to the typography line, which ends at
    // 53 + 6 = 59 mm. Its first object shrinks to the top 8 mm strip.
    Band& title = t.bands[0];
    title.heightMm = 62;
    title.objects[0].rect = QRectF(0, 0, 190, 8);

    ReportObject bold = fixtures::text(QStringLiteral("Bold"), {0, 10, 60, 8},
                                       QStringLiteral("Жирный подчёркнутый"));
    bold.font.bold = true;
    bold.font.underline = true;
    bold.fillColor = QColor(255, 200, 190);
    bold.frame.sides = FrameLeft | FrameBottom;
    bold.frame.color = Qt::blue;
    bold.frame.widthMm = 0.5;
    ReportObject italic = fixtures::text(QStringLiteral("Italic"), {65, 10, 60, 12},
                                         QStringLiteral("Курсив по центру"));
    italic.font.italic = true;
    italic.hAlign = HAlign::Center;
    italic.vAlign = VAlign::Bottom;
    italic.frame.sides = FrameAll;
    ReportObject right = fixtures::text(QStringLiteral("Right"), {130, 10, 60, 8},
                                        QStringLiteral("Справа, красным"));
    right.hAlign = HAlign::Right;
    right.textColor = Qt::red;
    right.font.sizePt = 12;
    ReportObject clipped =
        fixtures::text(QStringLiteral("Clipped"), {0, 24, 30, 5},
                       QStringLiteral("Текст длиннее своей рамки, который обрезается у её края"));
    // Without wrapping, the long text runs past its 30 mm frame and is cut at its edge, so only
    // its start can be found in the PDF.
    clipped.wordWrap = false;
    clipped.frame.sides = FrameAll;
    // The tick is the character the template's font lacks, and "office fluffy" holds letter pairs
    // a font may join into ligatures.
    ReportObject typography = fixtures::text(
        QStringLiteral("Typography"), {0, 53, 190, 6},
        QStringLiteral("office fluffy — № 15 «ёлка» 1 234,56 ₽ ✓ готово"));
    ReportObject line;
    line.kind = ObjectKind::Line;
    line.name = QStringLiteral("Line");
    line.rect = QRectF(0, 32, 120, 10);
    line.lineWidthMm = 0.5;
    line.lineColor = Qt::darkGreen;
    ReportObject rectangle;
    rectangle.kind = ObjectKind::Rectangle;
    rectangle.name = QStringLiteral("Box");
    rectangle.rect = QRectF(125, 32, 30, 20);
    rectangle.fillColor = QColor(200, 255, 200);
    rectangle.lineWidthMm = 0.3;
    ReportObject picture;
    picture.kind = ObjectKind::Picture;
    picture.name = QStringLiteral("Picture");
    picture.rect = QRectF(160, 32, 30, 20);
    picture.png = circlePng();
    picture.frame.sides = FrameAll;
    title.objects += {bold, italic, right, clipped, typography, line, rectangle, picture};
    return t;
}

class PdfWriter : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The pages rendered by poppler, as the user's viewer shows them.
    QVector<QImage> pictures(const QString& pdf, int dpi) {
        // pdftoppm writes one prefix-N.png per page with N zero-padded to one width, so sorting by
        // name keeps page order. RGB32 makes each pixel a single QRgb for the comparisons.
        const QString prefix = pdf + QStringLiteral("-page");
        run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), pdf, prefix});
        QVector<QImage> images;
        QDir dir(m_dir.path());
        // Each PDF has its own prefix, so the wildcard picks only this PDF's pages.
        const QString stem = QFileInfo(prefix).fileName();
        for (const QString& name :
             dir.entryList({stem + QStringLiteral("-*.png")}, QDir::Files, QDir::Name))
            images.push_back(QImage(dir.filePath(name)).convertToFormat(QImage::Format_RGB32));
        return images;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(PdfWriter, ManyPagesHoldTheirRowsAndPageNumbers) {
    const TableRowSource rows = fixtures::rows(400);
    const PreparedReport prepared =
        prepareReport(fixtures::listTemplate(), {{fixtures::kDataSet, &rows}});
    const int pages = prepared.pageCount();
    ASSERT_GT(pages, 5);
    const QString pdf = path(QStringLiteral("list.pdf"));
    exportPdf(prepared, pdf);

    // pdfinfo's page count must equal the preview's.
    EXPECT_EQ(pdfPageCount(pdf), pages);
    const QStringList text = pdfPages(pdf);
    ASSERT_EQ(text.size(), pages);
    int row = 1;
    for (int p = 0; p < pages; ++p) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(text[p].contains(QStringLiteral("Страница %1 из %2").arg(p + 1).arg(pages)));
        // Every row of the page the preview shows is on the PDF's page, in its order.
        const PreparedPage page = prepared.page(p);
        // from only moves forward, so each record must appear after the previous one on its page.
        // The (?!\d) lookahead stops "Организация 1" from matching inside "Организация 10".
        qsizetype from = 0;
        for (const PreparedItem& item : page.items) {
            const QString value = item.text();
            if (!value.startsWith(QStringLiteral("Организация ")))
                continue;
            EXPECT_EQ(value, QStringLiteral("Организация %1").arg(row));
            const QRegularExpression exact(QRegularExpression::escape(value) +
                                           QStringLiteral("(?!\\d)"));
            const qsizetype at = text[p].indexOf(exact, from);
            EXPECT_GE(at, 0) << value.toStdString();
            // A row that is not found gives -1 and leaves from where it was.
            from = std::max(from, at);
            ++row;
        }
    }
    // Counting all 400 records across all pages leaves row at 401.
    EXPECT_EQ(row, 401);
    // 80200 is 400 × 401 / 2, the sum of the amounts.
    EXPECT_TRUE(squeeze(text.back()).contains(QStringLiteral("Всего строк: 400, сумма: 80200")));
}

TEST_F(PdfWriter, TextOfEveryKindIsSearchableAndItsFontsEmbedded) {
    const TableRowSource rows = fixtures::rows(10);
    const PreparedReport prepared =
        prepareReport(everyKindTemplate(), {{fixtures::kDataSet, &rows}});
    const QString pdf = path(QStringLiteral("kinds.pdf"));
    exportPdf(prepared, pdf);

    const QString text = squeeze(fixtures::pdfText(pdf));
    for (const char* expected :
         {"Жирный подчёркнутый", "Курсив по центру", "Справа, красным", "Текст длиннее",
          "office fluffy — № 15 «ёлка» 1 234,56 ₽ ✓ готово",
          "Организация 10"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected)))
            << expected << " in " << text.toStdString();
    }

    // Regular, bold and italic Liberation Sans, and a font that has the tick.
    const QStringList fonts =
        run(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    // At least four fonts are expected: three Liberation Sans faces and one that has the tick.
    EXPECT_GE(fonts.size(), 4);
    bool regular = false;
    bool bold = false;
    bool italic = false;
    for (const QString& font : fonts) {
        SCOPED_TRACE(font.toStdString());
        const QStringList columns = font.simplified().split(QLatin1Char(' '));
        ASSERT_GE(columns.size(), 7);
        // Embedded, as a subset, with a map back to the characters.
        EXPECT_EQ(
            columns.mid(columns.size() - 5, 3),
            (QStringList{QStringLiteral("yes"), QStringLiteral("yes"), QStringLiteral("yes")}));
        // A subset font's name carries a tag and '+' before the base name.
        EXPECT_TRUE(columns[0].contains(QLatin1Char('+')));
        regular = regular || columns[0].endsWith(QStringLiteral("+LiberationSans-Regular"));
        bold = bold || columns[0].endsWith(QStringLiteral("+LiberationSans-Bold"));
        italic = italic || columns[0].endsWith(QStringLiteral("+LiberationSans-Italic"));
    }
    EXPECT_TRUE(regular && bold && italic);
}

TEST_F(PdfWriter, PagesLookAsQtDrawsThem) {
    const TableRowSource rows = fixtures::rows(60);
    const PreparedReport prepared =
        prepareReport(everyKindTemplate(), {{fixtures::kDataSet, &rows}});
    ASSERT_GE(prepared.pageCount(), 2);
    const QString ours = path(QStringLiteral("ours.pdf"));
    exportPdf(prepared, ours);
    const QString qts = path(QStringLiteral("qt.pdf"));
    {
        // Qt's own PDF writer draws the same pages into a second file, committed before rendering.
        QSaveFile file(qts);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        writeQtPdf(prepared, file, {}, QStringLiteral("PDF"));
        ASSERT_TRUE(file.commit());
    }

    // Both files are rendered at 100 dpi and compared pixel by pixel, page by page.
    const QVector<QImage> mine = pictures(ours, 100);
    const QVector<QImage> theirs = pictures(qts, 100);
    ASSERT_EQ(mine.size(), prepared.pageCount());
    ASSERT_EQ(theirs.size(), mine.size());
    for (qsizetype p = 0; p < mine.size(); ++p) {
        SCOPED_TRACE(p);
        ASSERT_EQ(mine[p].size(), theirs[p].size());
        // Antialiased edges may differ where a glyph sits a hair apart; nothing else may.
        qint64 inked = 0;
        qint64 different = 0;
        for (int y = 0; y < mine[p].height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(mine[p].constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(theirs[p].constScanLine(y));
            for (int x = 0; x < mine[p].width(); ++x) {
                // Any pixel that is not white in Qt's rendering counts as ink.
                if (b[x] != qRgb(255, 255, 255))
                    ++inked;
                // d is the largest channel difference, and more than 96 of 255 makes a pixel
                // different.
                const int d = std::max({std::abs(qRed(a[x]) - qRed(b[x])),
                                        std::abs(qGreen(a[x]) - qGreen(b[x])),
                                        std::abs(qBlue(a[x]) - qBlue(b[x]))});
                if (d > 96)
                    ++different;
            }
        }
        // More than 10000 inked pixels proves the page has content, so the ratio below means
        // something. Fewer than 1 in 200 of those (0.5%) may differ.
        EXPECT_GT(inked, 10000);
        EXPECT_LT(different, inked / 200) << different << " of " << inked << " inked pixels";
    }
}

TEST_F(PdfWriter, AFontWithoutTrueTypeOutlinesIsWrittenByQt) {
    // A PostScript-outline font, where the machine has one (Debian's URW fonts).
    const QString family = QStringLiteral("Nimbus Sans");
    const QRawFont raw = QRawFont::fromFont(QFont(family));
    // If QRawFont reports another family, the font is not installed. A TrueType font has a "glyf"
    // table, so an empty one means other outlines.
    if (raw.familyName() != family || !raw.fontTable("glyf").isEmpty())
        GTEST_SKIP() << "no font with PostScript outlines on this machine";
    ReportTemplate t = fixtures::listTemplate();
    for (Band& band : t.bands) {
        for (ReportObject& o : band.objects)
            o.font.family = family;
    }
    const TableRowSource rows = fixtures::rows(200);
    const PreparedReport prepared = prepareReport(t, {{fixtures::kDataSet, &rows}});
    const QString pdf = path(QStringLiteral("nimbus.pdf"));
    exportPdf(prepared, pdf);
    EXPECT_EQ(pdfPageCount(pdf), prepared.pageCount());
    const QString text = squeeze(fixtures::pdfText(pdf));
    EXPECT_TRUE(text.contains(QStringLiteral("Организация 200")));
    // The PDF's font list must name the Nimbus font it used.
    EXPECT_TRUE(run(QStringLiteral("pdffonts"), {pdf}).contains(QStringLiteral("Nimbus")));
}

TEST_F(PdfWriter, ABoldFaceTheFamilyLacksIsStillPrintedBold) {
    // A family with no bold face: Qt draws its letters thicker, and so must the PDF.
    const QString family = QStringLiteral("DejaVu Math TeX Gyre");
    if (QRawFont::fromFont(QFont(family)).familyName() != family)
        GTEST_SKIP() << "no font without a bold face on this machine";
    // ink[0] sums the thin run and ink[1] the bold run, indexed by the bool.
    qint64 ink[2] = {0, 0};
    for (bool bold : {false, true}) {
        ReportTemplate t;
        Band title{BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 20};
        ReportObject o = fixtures::text(QStringLiteral("Memo1"), {0, 0, 190, 20},
                                        QStringLiteral("Отчётность 2018 года"));
        o.font.family = family;
        o.font.sizePt = 24;
        o.font.bold = bold;
        title.objects.push_back(o);
        t.bands.push_back(title);
        const QString pdf = path(bold ? QStringLiteral("bold.pdf") : QStringLiteral("thin.pdf"));
        exportPdf(prepareReport(t, {}), pdf);
        EXPECT_TRUE(fixtures::pdfText(pdf).contains(QStringLiteral("Отчётность 2018 года")));
        const QVector<QImage> pages = pictures(pdf, 100);
        ASSERT_EQ(pages.size(), 1);
        for (int y = 0; y < pages[0].height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(pages[0].constScanLine(y));
            for (int x = 0; x < pages[0].width(); ++x)
                ink[bold] += 255 - qGray(line[x]);
        }
    }
    // The bold text must lay down at least 10% more ink than the thin one.
    EXPECT_GT(ink[1], ink[0] * 11 / 10);
}

TEST_F(PdfWriter, SeeThroughColoursStaySeeThrough) {
    ReportTemplate t;
    Band title{BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 40};
    ReportObject under;
    under.kind = ObjectKind::Rectangle;
    under.name = QStringLiteral("Under");
    under.rect = QRectF(0, 0, 40, 40);
    under.fillColor = QColor(0, 0, 255);
    under.lineWidthMm = 0;
    ReportObject over = under;
    over.name = QStringLiteral("Over");
    over.rect = QRectF(20, 0, 40, 40);
    // Alpha 128 is about half opacity.
    over.fillColor = QColor(255, 0, 0, 128);
    title.objects = {under, over};
    t.bands.push_back(title);
    const QString pdf = path(QStringLiteral("alpha.pdf"));
    exportPdf(prepareReport(t, {}), pdf);
    const QVector<QImage> pages = pictures(pdf, 72);
    ASSERT_EQ(pages.size(), 1);
    // At 72 dpi a pixel is one point, so a millimetre is 72 / 25.4 ≈ 2.83 pixels. Each sample sits
    // 10 mm further in than its band coordinates. (40, 30) mm lies in both rectangles, at pixel
    // (113, 85). (60, 30) mm lies in the red one only, at pixel (170, 85).
    const double mm = 72 / 25.4;
    const QRgb both = pages[0].pixel(qRound((10 + 30) * mm), qRound((10 + 20) * mm));
    const QRgb redOnly = pages[0].pixel(qRound((10 + 50) * mm), qRound((10 + 20) * mm));
    // Red at half over blue is purple; over white, pink.
    EXPECT_NEAR(qRed(both), 128, 8);
    EXPECT_NEAR(qBlue(both), 127, 8);
    EXPECT_NEAR(qRed(redOnly), 255, 8);
    EXPECT_NEAR(qGreen(redOnly), 127, 8);
}

TEST_F(PdfWriter, AnEmptyReportIsOneBlankPage) {
    const QString pdf = path(QStringLiteral("empty.pdf"));
    // A default-constructed PreparedReport has no pages, yet the PDF must still hold one blank
    // page.
    exportPdf(PreparedReport(), pdf);
    EXPECT_EQ(pdfPageCount(pdf), 1);
}
