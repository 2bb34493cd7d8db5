/*
 * Builds a PDF file page by page around Canvas. newPage closes the previous page and hands out a
 * fresh canvas. That canvas's device is a 1 x 1 image set to kDpi, so text is shaped at the
 * document's resolution. endPage writes the page's content stream and page object at once. Images
 * and opacity states become named resources shared by all pages. finish writes the fonts, that
 * shared resource dictionary, the page tree, the catalog and the info, then closes the file.
 */
#include "report/pdf_document.h"

#include "report/pdf_canvas.h"

#include <QDateTime>
#include <QPageSize>

namespace report::pdf {
namespace {

// The sheet in points as Qt's PDF writer gives it: a known paper size keeps its own.
QSizeF sheetPoints(const QSizeF& mm) {
    const bool landscape = mm.width() > mm.height();
    const QSizeF portrait = landscape ? mm.transposed() : mm;
    const QSizeF points = QPageSize(portrait, QPageSize::Millimeter).sizePoints();
    return landscape ? points.transposed() : points;
}

// The picture's colours as 8-bit RGB rows, and its alpha apart where it has one (a PDF keeps
// transparency as a second, grey image).
QByteArray imageStream(const QImage& image, QByteArray* alpha) {
    // Converting to ARGB32 gives every picture one 32-bit layout to read; alpha bytes are gathered
    // only when the source has an alpha channel, so an opaque picture gets no mask.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const bool hasAlpha = image.hasAlphaChannel();
    QByteArray pixels;
    pixels.reserve(static_cast<qsizetype>(argb.width()) * argb.height() * 3);
    if (hasAlpha)
        alpha->reserve(static_cast<qsizetype>(argb.width()) * argb.height());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            pixels.append(static_cast<char>(qRed(line[x])));
            pixels.append(static_cast<char>(qGreen(line[x])));
            pixels.append(static_cast<char>(qBlue(line[x])));
            if (hasAlpha)
                alpha->append(static_cast<char>(qAlpha(line[x])));
        }
    }
    return pixels;
}

} // namespace

Document::Document(QIODevice& out, const QString& title)
    : m_file(out), m_fonts(m_file), m_title(title), m_device(1, 1, QImage::Format_ARGB32) {
    // Dots per inch over 0.0254 metres per inch gives dots per metre.
    const int dotsPerMetre = qRound(kDpi / 0.0254);
    m_device.setDotsPerMeterX(dotsPerMetre);
    m_device.setDotsPerMeterY(dotsPerMetre);
    // Reserved now so page objects can name the page tree and resource dictionary before either is
    // written.
    m_pageTree = m_file.reserve();
    m_resources = m_file.reserve();
}

Document::~Document() = default;

PageCanvas& Document::newPage(const QSizeF& sizeMm) {
    endPage();
    m_pageSizePt = sheetPoints(sizeMm);
    m_canvas = std::make_unique<Canvas>(*this, &m_device, m_pageSizePt.height());
    return *m_canvas;
}

void Document::endPage() {
    if (!m_canvas)
        return;
    const int page = m_file.reserve();
    const int contents = m_file.reserve();
    // The content stream is written first; the page dictionary after it names the stream by its
    // reserved number.
    m_file.writeStream(contents, {}, m_canvas->finish());
    m_canvas.reset();
    QByteArray d = "<< /Type /Page /Parent " + QByteArray::number(m_pageTree) + " 0 R /Resources " +
                   QByteArray::number(m_resources) + " 0 R /MediaBox [0 0 ";
    appendNumber(d, m_pageSizePt.width(), 3);
    d += ' ';
    appendNumber(d, m_pageSizePt.height(), 3);
    d += "] /Contents " + QByteArray::number(contents) + " 0 R >>";
    m_file.writeObject(page, d);
    m_pages.push_back(page);
}

QByteArray Document::imageResource(const QImage& image) {
    // Images are keyed by QImage cacheKey, so an image drawn again on any page reuses one XObject;
    // names run Im1, Im2 in order of first use.
    auto it = m_imageNames.constFind(image.cacheKey());
    if (it != m_imageNames.constEnd())
        return *it;
    const QByteArray name = "Im" + QByteArray::number(m_imageNames.size() + 1);
    const int id = m_file.reserve();
    QByteArray alpha;
    const QByteArray pixels = imageStream(image, &alpha);
    const QByteArray size = "/Width " + QByteArray::number(image.width()) + " /Height " +
                            QByteArray::number(image.height()) + " /BitsPerComponent 8";
    QByteArray dict = "/Type /XObject /Subtype /Image " + size + " /ColorSpace /DeviceRGB";
    if (!alpha.isEmpty()) {
        // The alpha bytes become a grey image that the colour image names as its soft mask.
        const int mask = m_file.reserve();
        m_file.writeStream(
            mask, "/Type /XObject /Subtype /Image " + size + " /ColorSpace /DeviceGray", alpha);
        dict += " /SMask " + QByteArray::number(mask) + " 0 R";
    }
    m_file.writeStream(id, dict, pixels);
    m_imageEntries += '/' + name + ' ' + QByteArray::number(id) + " 0 R ";
    m_imageNames.insert(image.cacheKey(), name);
    return name;
}

QByteArray Document::alphaResource(int alpha, bool stroke) {
    // Fill and stroke opacity are separate entries, so strokes add 256 to the key: alpha 128 gives
    // Af128 with /ca 0.502 for fills and As128 with /CA for strokes.
    const int key = alpha + (stroke ? 256 : 0);
    auto it = m_alphaNames.constFind(key);
    if (it != m_alphaNames.constEnd())
        return *it;
    const QByteArray name = (stroke ? "As" : "Af") + QByteArray::number(alpha);
    m_alphaEntries += '/' + name + (stroke ? " << /CA " : " << /ca ");
    appendNumber(m_alphaEntries, alpha / 255.0, 3);
    m_alphaEntries += " >> ";
    m_alphaNames.insert(key, name);
    return name;
}

void Document::finish() {
    // With no page drawn, a blank 210 x 297 mm (A4) sheet is added.
    if (m_pages.isEmpty() && !m_canvas)
        newPage(QSizeF(210, 297)); // a document has at least one page
    endPage();
    // Fonts are written only now, after every page has reported the glyphs it uses.
    m_fonts.writeAll();
    // This one dictionary is the resources of every page.
    QByteArray resources = "<< /ProcSet [/PDF /Text /ImageC] /Font << " +
                           m_fonts.resourceEntries() + ">> /XObject << " + m_imageEntries +
                           ">> /ExtGState << " + m_alphaEntries + ">> >>";
    m_file.writeObject(m_resources, resources);
    QByteArray kids;
    for (int page : m_pages)
        kids += QByteArray::number(page) + " 0 R\n";
    m_file.writeObject(m_pageTree, "<< /Type /Pages /Kids [\n" + kids + "] /Count " +
                                       QByteArray::number(m_pages.size()) + " >>");
    const int catalog = m_file.reserve();
    m_file.writeObject(catalog,
                       "<< /Type /Catalog /Pages " + QByteArray::number(m_pageTree) + " 0 R >>");
    const int info = m_file.reserve();
    const QByteArray created =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddhhmmss")).toLatin1();
    m_file.writeObject(info, "<< /Title " + textString(m_title) + " /Creator " +
                                 textString(QStringLiteral("Сроковед")) + " /Producer " +
                                 textString(QStringLiteral("Сроковед")) +
                                 " /CreationDate (D:" + created + "Z) >>");
    m_file.finish(catalog, info);
}

} // namespace report::pdf
