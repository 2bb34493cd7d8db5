#pragma once

#include "report/report_template.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

namespace report {

// One printed thing on a prepared page, in millimetres from the sheet's top left corner.
struct PreparedItem {
    ObjectKind kind = ObjectKind::Text;
    const ReportObject* style = nullptr; // font, colours, frame, alignment, picture
    QRectF rect;
    QStringList lines; // text objects: the text broken into the lines it prints as
    QColor fill;       // resolved fill (invalid: none)
    float lineHeightMm = 0;
    float ascentMm = 0;
    bool clip = false; // the text is larger than its box and is clipped to it

    QString text() const { return lines.join(QLatin1Char('\n')); }
};

struct PreparedPage {
    QSizeF sizeMm;
    QVector<PreparedItem> items;
    // Keeps the styles the items point to alive as long as the page is.
    std::shared_ptr<const void> owner;
};

// The rows of the data band as a table, for exports that keep cells rather than pages:
// columns by the left edges of the data band's objects, captions from the column header.
struct ExportTable {
    struct Column {
        double xMm = 0;
        double widthMm = 0;
        QString caption;
    };
    QStringList headerTexts; // texts of the report title and the page header, top to bottom
    // The same texts with where they print, so that a label and its value stay side by side.
    struct HeaderText {
        double xMm = 0;
        double yMm = 0;
        QString text;
    };
    QVector<HeaderText> headerItems;
    QVector<Column> columns;
    QString dateFormat = QStringLiteral("dd.MM.yyyy");
};

// What the layout had to do to a template that does not fit its paper.
struct LayoutNotes {
    int splitBands = 0;   // bands taller than the room on a page, continued on the next
    int clippedTexts = 0; // texts larger than their box, cut at its edge

    bool isEmpty() const { return splitBands == 0 && clippedTexts == 0; }
    // A Russian sentence for the user; empty when the layout needed nothing of the kind.
    QString text() const;
};

class ReportLayout;

// A template laid out over its rows. Preparing keeps only what page breaks and the page count
// need (where each page starts), never the drawn pages: a page is laid out again when it is
// asked for, so a list of a million rows costs no more memory than one of a hundred. The rows
// the report was prepared over must stay as they are while it lives (the windows show their
// preview modally, and lists are not read again under a modal window).
class PreparedReport {
public:
    PreparedReport();
    explicit PreparedReport(std::shared_ptr<ReportLayout> layout);
    ~PreparedReport();
    PreparedReport(const PreparedReport&);
    PreparedReport& operator=(const PreparedReport&);
    PreparedReport(PreparedReport&&) noexcept;
    PreparedReport& operator=(PreparedReport&&) noexcept;

    QString title;

    int pageCount() const;
    bool isEmpty() const { return pageCount() == 0; }
    QSizeF pageSizeMm() const;

    // One page (0-based), laid out again unless it is among the few last asked for.
    PreparedPage page(int index) const;
    // The pages from..to in order, laid out in one go; `visit` returns false to stop. Throws
    // what `visit` throws (Cancelled).
    using PageVisitor = std::function<bool(int index, const PreparedPage& page)>;
    void forEachPage(int from, int to, const PageVisitor& visit) const;

    // Columns and header texts of the table the spreadsheet export writes.
    const ExportTable& table() const;
    int tableRowCount() const;
    // The table's rows in order, computed from the data as they are read; `visit` returns false
    // to stop.
    using RowVisitor = std::function<bool(int index, const QVector<QVariant>& values)>;
    void forEachTableRow(const RowVisitor& visit) const;

    const LayoutNotes& notes() const;
    // The template as it was prepared (the items' styles point into it).
    const ReportTemplate& source() const;

private:
    std::shared_ptr<ReportLayout> m_layout;
};

} // namespace report
