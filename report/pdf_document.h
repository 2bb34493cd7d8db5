#pragma once

#include "report/page_canvas.h"
#include "report/pdf_file.h"
#include "report/pdf_fonts.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QVector>
#include <memory>

class QIODevice;

namespace report::pdf {

class Canvas;

// A PDF document written page by page: each page goes to the device when the next begins, so
// the memory it takes does not grow with the pages. Fonts are embedded at the end, as subsets
// of the glyphs the pages drew. Pages are drawn in device pixels of kDpi.
class Document {
public:
    static constexpr double kDpi = 1200;

    Document(QIODevice& out, const QString& title);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // The canvas of a new page of that size; the page before is written out.
    PageCanvas& newPage(const QSizeF& sizeMm);
    // Writes the last page, the fonts, the page tree and the catalogue.
    void finish();

    Fonts& fonts() { return m_fonts; }
    // The resource name of a picture ("Im1"), written once however often it is drawn.
    QByteArray imageResource(const QImage& image);
    // The resource name of a graphics state that paints (fills, or strokes) see-through with
    // that alpha (0-255).
    QByteArray alphaResource(int alpha, bool stroke);

private:
    void endPage();

    File m_file;
    Fonts m_fonts;
    QString m_title;
    QImage m_device; // sets the resolution texts are shaped at
    int m_pageTree = 0;
    int m_resources = 0;
    QVector<int> m_pages;
    QHash<qint64, QByteArray> m_imageNames;
    QByteArray m_imageEntries;
    QHash<int, QByteArray> m_alphaNames; // by alpha, +256 for strokes
    QByteArray m_alphaEntries;
    std::unique_ptr<Canvas> m_canvas;
    QSizeF m_pageSizePt;
};

} // namespace report::pdf
