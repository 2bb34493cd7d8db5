/*
 * Shows a prepared report in a dialog: a PageView draws the pages, and two toolbar rows above it
 * hold printing, page setup, export and zoom, then navigation and search. The dialog owns its
 * PreparedReport and hands the view a pointer to it. The view's currentPageChanged and zoomChanged
 * signals update the page spin box and the zoom box, and those controls call back into the view.
 * The search position persists between findNext calls and is reset whenever the search text
 * changes. Export and printing run under a ProgressRunner, and the m_savePath and m_message hooks,
 * when set, replace the file dialog and the message boxes.
 */
#include "report/ui/preview_window.h"

#include "report/exports.h"
#include "report/ui/page_view.h"
#include "report/ui/progress_runner.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {
namespace {

// Used as the window title prefix and as the title of every message box.
const QString kCaption = QStringLiteral("Предварительный просмотр");

// Zoom presets in percent, ascending; the zoom-in and zoom-out handlers rely on this order.
const QList<int> kZoomSteps{25, 50, 75, 100, 150, 200, 300, 400};

// The switch has no default, so a value outside the enum falls through to an empty filter.
QString formatFilter(PreviewWindow::Format format) {
    switch (format) {
    case PreviewWindow::Format::Pdf:
        return QStringLiteral("Документ PDF (*.pdf)");
    case PreviewWindow::Format::Xlsx:
        return QStringLiteral("Книга Excel (*.xlsx)");
    case PreviewWindow::Format::Text:
        return QStringLiteral("Текстовый файл (*.txt)");
    case PreviewWindow::Format::Html:
        return QStringLiteral("Страница HTML (*.html *.htm)");
    }
    return {};
}

// Used both for the suggested file name and to complete a typed name that has no suffix.
QString formatSuffix(PreviewWindow::Format format) {
    switch (format) {
    case PreviewWindow::Format::Pdf:
        return QStringLiteral("pdf");
    case PreviewWindow::Format::Xlsx:
        return QStringLiteral("xlsx");
    case PreviewWindow::Format::Text:
        return QStringLiteral("txt");
    case PreviewWindow::Format::Html:
        return QStringLiteral("html");
    }
    return {};
}

} // namespace

// The report is moved into m_report, and the view is given its address, so the view reads the
// dialog's own copy for as long as the dialog lives.
PreviewWindow::PreviewWindow(PreparedReport report, QWidget* parent)
    : QDialog(parent), m_report(std::move(report)) {
    setWindowTitle(m_report.title.isEmpty() ? kCaption
                                            : kCaption + QStringLiteral(" - ") + m_report.title);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(1000, 760);
    // Created before buildToolBar, whose actions and lambdas connect to m_view.
    m_view = new PageView(this);
    // Must exist before buildToolBar, which fetches it with layout() and static_casts it to
    // QVBoxLayout; the toolbars therefore land above the view.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolBar();
    layout->addWidget(m_view, 1);
    if (!m_report.notes().isEmpty()) {
        // The template did not fit its paper somewhere: say what the pages do about it.
        auto* notes = new QLabel(m_report.notes().text(), this);
        notes->setObjectName(QStringLiteral("layoutNotes"));
        notes->setContentsMargins(6, 3, 6, 3);
        notes->setWordWrap(true);
        layout->addWidget(notes);
    }
    m_view->setReport(&m_report);
    connect(m_view, &PageView::currentPageChanged, this, &PreviewWindow::updatePageControls);
    connect(m_view, &PageView::zoomChanged, this, &PreviewWindow::updateZoomBox);
    // Fills the controls once with page 0 and the view's zoom; after this, changes arrive only
    // through the two connections above.
    updatePageControls(0);
    updateZoomBox(m_view->zoom());
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::buildToolBar() {
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(16, 16));
    // Relies on the constructor having installed a QVBoxLayout before this runs.
    static_cast<QVBoxLayout*>(this->layout())->addWidget(bar);
    QStyle* s = style();

    QAction* print = bar->addAction(s->standardIcon(QStyle::SP_DialogSaveButton),
                                    QStringLiteral("Печать"), this, &PreviewWindow::print);
    print->setShortcut(QKeySequence::Print);
    print->setToolTip(QStringLiteral("Печать (Ctrl+P)"));
    bar->addAction(QStringLiteral("Параметры страницы"), this, &PreviewWindow::pageSetup);

    auto* exportButton = new QToolButton(bar);
    exportButton->setText(QStringLiteral("Экспорт"));
    exportButton->setPopupMode(QToolButton::InstantPopup);
    auto* exportMenu = new QMenu(exportButton);
    exportMenu->addAction(QStringLiteral("Документ PDF ..."), this,
                          [this] { exportAs(Format::Pdf); });
    exportMenu->addAction(QStringLiteral("Книга Excel (XLSX) ..."), this,
                          [this] { exportAs(Format::Xlsx); });
    exportMenu->addAction(QStringLiteral("Текстовый файл ..."), this,
                          [this] { exportAs(Format::Text); });
    exportMenu->addAction(QStringLiteral("Страница HTML ..."), this,
                          [this] { exportAs(Format::Html); });
    exportButton->setMenu(exportMenu);
    bar->addWidget(exportButton);
    bar->addSeparator();

    bar->addAction(QStringLiteral("По ширине"), m_view, &PageView::fitWidth);
    bar->addAction(QStringLiteral("Страница целиком"), m_view, &PageView::fitPage);
    // Picks the largest preset below the rounded current percent: 110% gives 100, 100% gives 75,
    // and 25% stays at 25 because no preset is smaller.
    QAction* zoomOut = bar->addAction(QStringLiteral("−"), this, [this] {
        const int current = qRound(m_view->zoom() * 100);
        int next = kZoomSteps.front();
        for (int step : kZoomSteps) {
            if (step < current)
                next = step;
        }
        m_view->setZoom(next / 100.0);
    });
    zoomOut->setShortcut(QKeySequence::ZoomOut);
    zoomOut->setToolTip(QStringLiteral("Уменьшить"));
    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setEditable(true);
    for (int step : kZoomSteps)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(step), step);
    // Typed values are applied but never added to the preset list.
    m_zoomBox->setInsertPolicy(QComboBox::NoInsert);
    // Strips '%' and spaces, so "150 %" becomes 150; text that does not parse, or a value of 0 or
    // less, only restores the box to the view's current zoom.
    connect(m_zoomBox, &QComboBox::textActivated, this, [this](const QString& text) {
        bool ok = false;
        const int percent = QString(text).remove(QLatin1Char('%')).trimmed().toInt(&ok);
        if (ok && percent > 0)
            m_view->setZoom(percent / 100.0);
        else
            updateZoomBox(m_view->zoom());
    });
    bar->addWidget(m_zoomBox);
    // Walks from the largest preset down and keeps the last one above the current percent, which
    // is the smallest larger preset: 120% gives 150, while 400% or more stays at 400.
    QAction* zoomIn = bar->addAction(QStringLiteral("+"), this, [this] {
        const int current = qRound(m_view->zoom() * 100);
        int next = kZoomSteps.back();
        for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it) {
            if (*it > current)
                next = *it;
        }
        m_view->setZoom(next / 100.0);
    });
    zoomIn->setShortcut(QKeySequence::ZoomIn);
    zoomIn->setToolTip(QStringLiteral("Увеличить"));
    // Navigation and search on a second row, so that nothing hides behind the overflow arrow.
    bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(16, 16));
    static_cast<QVBoxLayout*>(this->layout())->addWidget(bar);

    bar->addAction(s->standardIcon(QStyle::SP_MediaSkipBackward), QStringLiteral("Первая"), this,
                   [this] { goToPage(0); })
        ->setShortcut(Qt::CTRL | Qt::Key_Home);
    bar->addAction(s->standardIcon(QStyle::SP_MediaSeekBackward), QStringLiteral("Предыдущая"),
                   this, [this] { goToPage(currentPage() - 1); })
        ->setShortcut(Qt::Key_PageUp);
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setMinimum(1);
    // The box's minimum is 1, so an empty report still gets a maximum of 1.
    m_pageBox->setMaximum(std::max(1, m_report.pageCount()));
    // valueChanged then fires on Enter or loss of focus, not on every keystroke.
    m_pageBox->setKeyboardTracking(false);
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int page) {
        // Skips navigation when the value already names the shown page, for example after arrow
        // steps that land back on it.
        if (page - 1 != currentPage())
            goToPage(page - 1);
    });
    bar->addWidget(m_pageBox);
    m_pageCount = new QLabel(bar);
    bar->addWidget(m_pageCount);
    bar->addAction(s->standardIcon(QStyle::SP_MediaSeekForward), QStringLiteral("Следующая"), this,
                   [this] { goToPage(currentPage() + 1); })
        ->setShortcut(Qt::Key_PageDown);
    bar->addAction(s->standardIcon(QStyle::SP_MediaSkipForward), QStringLiteral("Последняя"), this,
                   [this] { goToPage(m_report.pageCount() - 1); })
        ->setShortcut(Qt::CTRL | Qt::Key_End);
    bar->addSeparator();

    m_searchEdit = new QLineEdit(bar);
    m_searchEdit->setPlaceholderText(QStringLiteral("Найти текст"));
    m_searchEdit->setClearButtonEnabled(true);
    m_searchEdit->setMaximumWidth(180);
    bar->addWidget(m_searchEdit);
    // Empty text does nothing; a miss is reported as information, not as an error.
    QAction* find = bar->addAction(QStringLiteral("Найти далее"), this, [this] {
        if (!m_searchEdit->text().isEmpty() && !findNext(m_searchEdit->text()))
            showMessage(QStringLiteral("Текст «%1» не найден.").arg(m_searchEdit->text()), false);
    });
    find->setShortcut(QKeySequence::FindNext);
    // Enter in the edit runs the same action as the button.
    connect(m_searchEdit, &QLineEdit::returnPressed, find, &QAction::trigger);
    // With m_foundItem at -1, the next findNext starts again from the report's first page, and the
    // old highlight disappears as soon as the text is edited.
    connect(m_searchEdit, &QLineEdit::textChanged, this, [this] {
        m_foundPage = currentPage();
        m_foundItem = -1;
        m_view->clearHighlight();
    });
    // Added to the dialog itself, not to a toolbar, so the shortcut works anywhere in the window
    // and moves focus into the search edit.
    QAction* findShortcut = new QAction(this);
    findShortcut->setShortcut(QKeySequence::Find);
    connect(findShortcut, &QAction::triggered, this, [this] {
        m_searchEdit->setFocus();
        m_searchEdit->selectAll();
    });
    addAction(findShortcut);
    bar->addSeparator();
    bar->addAction(QStringLiteral("Закрыть"), this, &QDialog::reject);
}

int PreviewWindow::currentPage() const {
    return m_view->currentPage();
}

void PreviewWindow::goToPage(int page) {
    m_view->goToPage(page);
}

// The blocker keeps setValue from emitting valueChanged, which would send the view to a page it is
// already on.
void PreviewWindow::updatePageControls(int page) {
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setValue(page + 1);
    m_pageCount->setText(QStringLiteral(" из %1 ").arg(m_report.pageCount()));
}

// Rounds to whole percent, so a zoom of 0.753 shows as "75%".
void PreviewWindow::updateZoomBox(double zoom) {
    m_zoomBox->setEditText(QStringLiteral("%1%").arg(qRound(zoom * 100)));
}

// Case-insensitive search that resumes after the previous match; reaching the end clears the
// state, so the call after a miss starts again from the report's first page.
bool PreviewWindow::findNext(const QString& text) {
    if (text.isEmpty() || m_report.isEmpty())
        return false;
    // Walk from just after the last place found, page by page, item by item, line by line.
    int page = m_foundItem < 0 ? 0 : m_foundPage;
    int item = m_foundItem < 0 ? 0 : m_foundItem;
    int line = m_foundItem < 0 ? 0 : m_foundLine;
    // The +1 skips the match just found while still allowing overlaps: "aa" in "aaa" is found at
    // 0, then at 1.
    int from = m_foundItem < 0 ? 0 : m_foundPos + 1;
    // The pages are laid out one after another from where the search stands, as it reads them.
    bool found = false;
    // The callback returns false once a match is recorded and true after exhausting a page, so the
    // walk goes on to the next one.
    m_report.forEachPage(page, m_report.pageCount() - 1, [&](int p, const PreparedPage& shown) {
        const QVector<PreparedItem>& items = shown.items;
        // The increment resets line and from, so the resume point applies only to the first item
        // visited.
        for (; item < items.size(); ++item, line = 0, from = 0) {
            const QStringList& lines = items[item].lines;
            for (; line < lines.size(); ++line, from = 0) {
                const qsizetype at = lines[line].indexOf(text, from, Qt::CaseInsensitive);
                if (at < 0)
                    continue;
                m_foundPage = p;
                m_foundItem = item;
                m_foundLine = line;
                m_foundPos = static_cast<int>(at);
                found = true;
                return false;
            }
        }
        // Every page after the first one visited starts at its first item.
        item = 0;
        line = 0;
        from = 0;
        return true;
    });
    if (found) {
        m_view->setHighlight(m_foundPage,
                             {m_foundItem, m_foundLine, m_foundPos, static_cast<int>(text.size())});
        return true;
    }
    // Not found through the last page: the next call restarts from the top.
    m_foundItem = -1;
    m_view->clearHighlight();
    return false;
}

// When m_savePath is set, it replaces the dialog entirely. Otherwise characters not allowed in
// Windows file names become '_', so "A/B: totals" suggests "A_B_ totals.pdf" for PDF. A cancelled
// dialog returns an empty path.
QString PreviewWindow::askSavePath(Format format) {
    if (m_savePath)
        return m_savePath(format);
    QString name = m_report.title.isEmpty() ? QStringLiteral("Отчёт") : m_report.title;
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Экспорт"),
                                                name + QLatin1Char('.') + formatSuffix(format),
                                                formatFilter(format));
    // A name typed without a suffix gets the format's suffix; a name with any other suffix is kept
    // as typed.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + formatSuffix(format);
    return path;
}

void PreviewWindow::exportAs(Format format) {
    const QString path = askSavePath(format);
    // An empty path means the user cancelled, so nothing is exported.
    if (!path.isEmpty())
        exportTo(format, path);
}

bool PreviewWindow::exportTo(Format format, const QString& path) {
    // The runner lives for the whole export. A Cancelled exception returns false silently, an
    // ExportError shows its message, and any other exception propagates.
    ProgressRunner runner(this, QStringLiteral("Экспорт в «%1» ...").arg(path));
    try {
        switch (format) {
        case Format::Pdf:
            exportPdf(m_report, path, runner.progress());
            break;
        case Format::Xlsx:
            exportXlsx(m_report, path, runner.progress());
            break;
        case Format::Text:
            exportText(m_report, path, runner.progress());
            break;
        case Format::Html:
            exportHtml(m_report, path, runner.progress());
            break;
        }
        return true;
    } catch (const Cancelled&) {
        return false;
    } catch (const ExportError& e) {
        showMessage(e.message(), true);
        return false;
    }
}

// Same handling as exportTo: cancelling is silent and an ExportError becomes an error message.
bool PreviewWindow::printTo(QPrinter& printer) {
    ProgressRunner runner(this, QStringLiteral("Печать ..."));
    try {
        printReport(m_report, printer, runner.progress());
        return true;
    } catch (const Cancelled&) {
        return false;
    } catch (const ExportError& e) {
        showMessage(e.message(), true);
        return false;
    }
}

void PreviewWindow::print() {
    // Created on first use and kept, so choices made in the print or page setup dialogs carry
    // over. If pageSetup ran first, the printer already exists and the report's paper is not
    // applied here.
    if (!m_printer) {
        // The system's default printer, with the report's paper.
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (!m_report.isEmpty()) {
            const QSizeF mm = m_report.pageSizeMm();
            // A page wider than tall is given as its transposed size with landscape orientation:
            // 297 × 210 mm becomes a 210 × 297 mm page printed landscape.
            const bool landscape = mm.width() > mm.height();
            m_printer->setPageSize(
                QPageSize(landscape ? mm.transposed() : mm, QPageSize::Millimeter));
            m_printer->setPageOrientation(landscape ? QPageLayout::Landscape
                                                    : QPageLayout::Portrait);
        }
    }
    // Resets the range to all pages on every call, with at least 1 for an empty report.
    m_printer->setFromTo(1, std::max(1, m_report.pageCount()));
    QPrintDialog dialog(m_printer.get(), this);
    dialog.setMinMax(1, std::max(1, m_report.pageCount()));
    if (dialog.exec() == QDialog::Accepted)
        printTo(*m_printer);
}

// Settings chosen here stay on m_printer and are used by the next print.
void PreviewWindow::pageSetup() {
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPageSetupDialog dialog(m_printer.get(), this);
    dialog.exec();
}

// When m_message is set, it takes every message; otherwise the dialog shows a critical or
// information box titled with kCaption.
void PreviewWindow::showMessage(const QString& text, bool isError) {
    if (m_message) {
        m_message(text, isError);
        return;
    }
    if (isError)
        QMessageBox::critical(this, kCaption, text);
    else
        QMessageBox::information(this, kCaption, text);
}

} // namespace report
