#include "widgets/data_grid.h"

#include "fb/dataset.h"
#include "widgets/dialogs.h"

#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

const char* const kChooserCaption = "Настройка видимых колонок";
const char* const kNoColumnWarning = "Хотя бы одна колонка должна быть видимой";

// The narrow column left of the rows: it carries the column chooser's arrow in its title cell
// and marks the current row with a small triangle.
class IndicatorHeader : public QHeaderView {
public:
    explicit IndicatorHeader(DataGrid* grid) : QHeaderView(Qt::Vertical, grid), m_grid(grid) {
        setSectionResizeMode(QHeaderView::Fixed);
        setSectionsClickable(false);
        setHighlightSections(false);
    }

    static constexpr int kWidth = 14;

    QSize sizeHint() const override { return {kWidth, QHeaderView::sizeHint().height()}; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        // The style may leave a clip behind that would hide the marker.
        painter->save();
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        if (logicalIndex != m_grid->selectedRow())
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect).center();
        QPainterPath triangle;
        triangle.moveTo(centre.x() - 2.5, centre.y() - 4);
        triangle.lineTo(centre.x() + 2.5, centre.y());
        triangle.lineTo(centre.x() - 2.5, centre.y() + 4);
        triangle.closeSubpath();
        painter->fillPath(triangle, palette().color(QPalette::ButtonText));
        painter->restore();
    }

private:
    DataGrid* m_grid;
};

// Used when a window gave the grid no dialogs service.
Dialogs& fallbackDialogs() {
    static QtDialogs dialogs;
    return dialogs;
}

} // namespace

// --- RowColourDelegate ---

QStyleOptionViewItem RowColourDelegate::styleOptionFor(const QModelIndex& index,
                                                       const QStyleOptionViewItem& base) {
    QStyleOptionViewItem option = base;
    initStyleOption(&option, index);
    return option;
}

void RowColourDelegate::initStyleOption(QStyleOptionViewItem* option,
                                        const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    option->state &= ~QStyle::State_HasFocus;
    if (!(option->state & QStyle::State_Selected))
        return;
    // The selection colour stays the background of the highlighted row; the row's own marking
    // moves to its text.
    option->backgroundBrush = QBrush();
    const QVariant font = index.data(DatasetModel::HighlightedForegroundRole);
    if (font.canConvert<QColor>() && font.value<QColor>().isValid()) {
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            option->palette.setColor(group, QPalette::HighlightedText, font.value<QColor>());
    }
}

// --- ColumnChooserDialog ---

ColumnChooserDialog::ColumnChooserDialog(const QStringList& captions, const QList<bool>& visible,
                                         Dialogs* dialogs, QWidget* parent)
    : QDialog(parent), m_dialogs(dialogs) {
    setWindowTitle(QString::fromUtf8(kChooserCaption));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    for (int i = 0; i < captions.size(); ++i) {
        auto* item = new QListWidgetItem(captions.at(i), m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(visible.value(i, true) ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &ColumnChooserDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ColumnChooserDialog::reject);
    layout->addWidget(buttons);
    const int rows = std::clamp(static_cast<int>(captions.size()), 4, 14);
    resize(340, rows * m_list->fontMetrics().height() * 3 / 2 + 90);
}

int ColumnChooserDialog::count() const {
    return m_list->count();
}

QString ColumnChooserDialog::caption(int item) const {
    return m_list->item(item) ? m_list->item(item)->text() : QString();
}

bool ColumnChooserDialog::isChecked(int item) const {
    return m_list->item(item) && m_list->item(item)->checkState() == Qt::Checked;
}

void ColumnChooserDialog::setChecked(int item, bool checked) {
    if (m_list->item(item))
        m_list->item(item)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

QList<bool> ColumnChooserDialog::checkedStates() const {
    QList<bool> states;
    for (int i = 0; i < count(); ++i)
        states << isChecked(i);
    return states;
}

void ColumnChooserDialog::accept() {
    if (!checkedStates().contains(true)) {
        Dialogs& dialogs = m_dialogs ? *m_dialogs : fallbackDialogs();
        dialogs.warning(this, QString::fromUtf8(kNoColumnWarning),
                        QString::fromUtf8(kChooserCaption));
        return;
    }
    QDialog::accept();
}

// --- DataGrid ---

DataGrid::DataGrid(QWidget* parent) : QTableView(parent) {
    setupView();
}

DataGrid::DataGrid(DatasetModel* model, Dialogs* dialogs, QWidget* parent)
    : QTableView(parent), m_dialogs(dialogs) {
    setupView();
    setDatasetModel(model);
}

void DataGrid::setupView() {
    setVerticalHeader(new IndicatorHeader(this));
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setItemDelegate(new RowColourDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView* header = horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    // Long captions take two lines, so that a column need not be wider than its values.
    header->setDefaultAlignment(
        Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter | int(Qt::TextWordWrap)));
    // Titles a little smaller than the values, as in a printed table, so that many columns fit.
    QFont titleFont = header->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 0.85);
    header->setFont(titleFont);
    header->setMinimumHeight(2 * header->fontMetrics().lineSpacing() + 8);
    setTextElideMode(Qt::ElideRight);
    // A double click on a title is one click and one double click, as the second press is the
    // double click: the release that follows it is not another click.
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        if (m_titleDoubleClicked) {
            m_titleDoubleClicked = false;
            return;
        }
        emit titleClicked(fieldAt(section));
    });
    connect(header, &QHeaderView::sectionDoubleClicked, this, [this](int section) {
        m_titleDoubleClicked = true;
        emit titleDoubleClicked(fieldAt(section));
    });
    connect(header, &QHeaderView::sectionPressed, this,
            [this](int) { m_titleDoubleClicked = false; });
    // A column the user sized keeps its width from then on.
    connect(header, &QHeaderView::sectionResized, this, [this] {
        if (m_fitting)
            return;
        m_autoFit = false;
        fitTitleHeight();
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit rowDoubleClicked(index.row());
    });

    // The selection stays in its colours when the grid loses the focus.
    QPalette pal = palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        pal.setColor(QPalette::Inactive, role, pal.color(QPalette::Active, role));
    setPalette(pal);

    m_chooserButton = new QToolButton(this);
    m_chooserButton->setObjectName(QStringLiteral("columnChooserButton"));
    m_chooserButton->setArrowType(Qt::DownArrow);
    m_chooserButton->setAutoRaise(false);
    m_chooserButton->setFocusPolicy(Qt::NoFocus);
    m_chooserButton->setToolTip(QString::fromUtf8(kChooserCaption));
    connect(m_chooserButton, &QToolButton::clicked, this, [this] { chooseColumns(); });
}

void DataGrid::setDatasetModel(DatasetModel* model) {
    for (const auto& connection : m_modelConnections)
        disconnect(connection);
    m_modelConnections.clear();
    m_model = model;
    setModel(model);
    if (!model)
        return;
    m_modelConnections << connect(
        selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex& current, const QModelIndex&) { onCurrentIndexChanged(current); });
    m_modelConnections << connect(model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_model && m_model->dataset())
            followDatasetRow(m_model->dataset()->currentRow());
        // New rows may need other widths while the columns still follow the grid.
        if (m_autoFit && !m_fitting)
            autoFitColumns();
    });
    // A list is read in steps: its first rows tell what the columns hold.
    m_modelConnections << connect(model, &QAbstractItemModel::rowsInserted, this,
                                  [this](const QModelIndex&, int first) {
                                      if (first == 0 && m_autoFit && !m_fitting)
                                          autoFitColumns();
                                  });
    if (fb::Dataset* dataset = model->dataset()) {
        m_modelConnections << connect(dataset, &fb::Dataset::currentRowChanged, this,
                                      &DataGrid::followDatasetRow);
    }
    resetColumnLayout();
    if (model->dataset())
        followDatasetRow(model->dataset()->currentRow());
}

QString DataGrid::fieldAt(int logicalColumn) const {
    return m_model ? m_model->fieldOf(logicalColumn) : QString();
}

int DataGrid::columnOf(const QString& field) const {
    return m_model ? m_model->columnOf(field) : -1;
}

bool DataGrid::isColumnVisible(const QString& field) const {
    const int column = columnOf(field);
    return column >= 0 && !isColumnHidden(column);
}

void DataGrid::setColumnVisible(const QString& field, bool visible) {
    const int column = columnOf(field);
    if (column < 0)
        return;
    setColumnHidden(column, !visible);
    if (visible && columnWidth(column) <= 0)
        setColumnWidth(column, designWidth(column));
}

QStringList DataGrid::visualFields() const {
    QStringList fields;
    const QHeaderView* header = horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual)
        fields << fieldAt(header->logicalIndex(visual));
    return fields;
}

int DataGrid::selectedRow() const {
    const QModelIndex current = selectionModel() ? selectionModel()->currentIndex() : QModelIndex();
    return current.isValid() && selectionModel()->isRowSelected(current.row(), QModelIndex())
               ? current.row()
               : -1;
}

bool DataGrid::chooseColumns() {
    if (!m_model)
        return false;
    const QHeaderView* header = horizontalHeader();
    QStringList captions;
    QList<bool> visible;
    QList<int> logical;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        logical << column;
        captions << m_model->columns().at(column).caption;
        visible << !isColumnHidden(column);
    }
    ColumnChooserDialog dialog(captions, visible, m_dialogs, this);
    Dialogs& dialogs = m_dialogs ? *m_dialogs : fallbackDialogs();
    if (dialogs.exec(dialog) != QDialog::Accepted)
        return false;
    const QList<bool> checked = dialog.checkedStates();
    for (int i = 0; i < logical.size(); ++i)
        setColumnVisible(fieldAt(logical.at(i)), checked.value(i, true));
    return true;
}

QMap<QString, ColumnState> DataGrid::columnLayout() const {
    QMap<QString, ColumnState> layout;
    if (!m_model)
        return layout;
    const QHeaderView* header = horizontalHeader();
    for (int column = 0; column < m_model->columnCount(); ++column) {
        ColumnState state;
        state.position = header->visualIndex(column);
        state.width = isColumnHidden(column) ? -1 : columnWidth(column);
        layout.insert(fieldAt(column), state);
    }
    return layout;
}

void DataGrid::resetColumnLayout() {
    if (!m_model)
        return;
    m_fitting = true;
    QHeaderView* header = horizontalHeader();
    for (int column = 0; column < m_model->columnCount(); ++column) {
        header->moveSection(header->visualIndex(column), column);
        setColumnHidden(column, false);
        setColumnWidth(column, designWidth(column));
    }
    m_fitting = false;
    m_autoFit = true;
    m_fittedWidth = -1;
}

void DataGrid::applyColumnLayout(const QMap<QString, ColumnState>& layout) {
    if (!m_model)
        return;
    resetColumnLayout();
    // Stored widths are the user's: they are not fitted again, not even while they are applied.
    m_autoFit = layout.isEmpty();
    struct Place {
        int key;
        bool stored;
        int column;
    };
    QList<Place> places;
    m_fitting = true;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const auto found = layout.constFind(fieldAt(column));
        if (found == layout.constEnd()) {
            places << Place{column, false, column};
            continue;
        }
        places << Place{found->position, true, column};
        if (found->width < 0)
            setColumnHidden(column, true);
        else if (found->width > 0)
            setColumnWidth(column, found->width);
    }
    // A column without a stored value keeps its designed place; on a tie it goes first, so the
    // stored columns close up around it.
    std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
        if (a.key != b.key)
            return a.key < b.key;
        return !a.stored && b.stored;
    });
    QHeaderView* header = horizontalHeader();
    for (int visual = 0; visual < places.size(); ++visual)
        header->moveSection(header->visualIndex(places.at(visual).column), visual);
    m_fitting = false;
    if (m_autoFit)
        autoFitColumns();
}

void DataGrid::saveTo(FormState& state, const QString& gridName) const {
    state.grids.insert(gridName, columnLayout());
}

void DataGrid::restoreFrom(const FormState& state, const QString& gridName) {
    applyColumnLayout(state.grids.value(gridName));
}

namespace {

// Room in a title beside its text: margins and the sort arrow.
constexpr int kTitlePadding = 10;
// Room in a cell beside its text.
constexpr int kCellPadding = 8;

// The width a caption needs on at most the given number of lines: the narrowest line break at
// blanks (the words are few, so every split is tried).
int linesWidth(const QFontMetrics& metrics, const QStringList& words, int lines) {
    const QString whole = words.join(QLatin1Char(' '));
    int best = metrics.horizontalAdvance(whole);
    if (lines <= 1 || words.size() <= 1)
        return best;
    for (int take = 1; take < words.size(); ++take) {
        const int first = metrics.horizontalAdvance(words.mid(0, take).join(QLatin1Char(' ')));
        if (first >= best)
            break;
        best = std::min(best, std::max(first, linesWidth(metrics, words.mid(take), lines - 1)));
    }
    return best;
}

int captionLinesWidth(const QFontMetrics& metrics, const QString& caption, int lines) {
    return linesWidth(metrics, caption.simplified().split(QLatin1Char(' ')), lines) + kTitlePadding;
}

// Values never get narrower than a date (elided after it) while their caption allows it.
int dateWidth(const QFontMetrics& metrics) {
    return metrics.horizontalAdvance(QStringLiteral("00.00.0000…")) + kCellPadding;
}

// Whether a column's first value starts with a date: such columns give up room last.
bool startsWithDate(const QString& text) {
    static const QRegularExpression date(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}"));
    return date.match(text).hasMatch();
}

} // namespace

int DataGrid::captionWidth(int column, int lines) const {
    if (!m_model || column < 0 || column >= m_model->columnCount())
        return horizontalHeader()->defaultSectionSize();
    return std::max(40, captionLinesWidth(horizontalHeader()->fontMetrics(),
                                          m_model->columns().at(column).caption, lines));
}

void DataGrid::fitTitleHeight() {
    if (!m_model)
        return;
    const QFontMetrics metrics = horizontalHeader()->fontMetrics();
    int lines = 1;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (isColumnHidden(column))
            continue;
        const QRect text = metrics.boundingRect(
            QRect(0, 0, std::max(1, columnWidth(column) - kTitlePadding), 10000), Qt::TextWordWrap,
            m_model->columns().at(column).caption);
        lines =
            std::max(lines, (text.height() + metrics.lineSpacing() / 2) / metrics.lineSpacing());
    }
    horizontalHeader()->setMinimumHeight(std::clamp(lines, 2, 3) * metrics.lineSpacing() + 8);
}

int DataGrid::designWidth(int column) const {
    if (!m_model || column < 0 || column >= m_model->columnCount())
        return horizontalHeader()->defaultSectionSize();
    const ColumnDef& def = m_model->columns().at(column);
    // A designed width is what the values need; the caption on two lines never gets less.
    return std::max({def.width, captionWidth(column, 2), contentWidth(column)});
}

int DataGrid::contentWidth(int column) const {
    // The first screenful of rows tells what the column holds; reading more would cost time on a
    // long list and rarely change the answer.
    constexpr int kSampleRows = 60;
    if (!m_model)
        return 0;
    const QFontMetrics metrics(font());
    int widest = 0;
    const int rows = std::min(m_model->rowCount(), kSampleRows);
    for (int row = 0; row < rows; ++row)
        widest = std::max(widest,
                          metrics.horizontalAdvance(m_model->index(row, column).data().toString()));
    return widest > 0 ? widest + kCellPadding : 0;
}

void DataGrid::autoFitColumns() {
    if (!m_model || !m_autoFit || m_fitting || !isVisible() || viewport()->width() <= 200)
        return;
    m_fitting = true;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (!isColumnHidden(column))
            setColumnWidth(column, designWidth(column));
    }
    fitColumnsToView();
    fitTitleHeight();
    m_fittedWidth = viewport()->width();
    m_fitting = false;
}

void DataGrid::fitColumnsToView() {
    if (!m_model)
        return;
    const int available = viewport()->width();
    QList<int> shown;
    int total = 0;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (isColumnHidden(column))
            continue;
        shown << column;
        total += columnWidth(column);
    }
    if (shown.isEmpty())
        return;
    if (total < available) {
        // Room to spare goes to the widest column, which holds the names.
        const int widest = *std::max_element(shown.begin(), shown.end(), [this](int a, int b) {
            return columnWidth(a) < columnWidth(b);
        });
        setColumnWidth(widest, columnWidth(widest) + available - total);
        return;
    }
    // Too wide: the columns give up room in proportion to what they have beyond a floor, first
    // down to a date's width (or their caption on three lines, if wider), then down to that
    // caption; their long values are elided (the whole text is in the tooltip).
    const int date = dateWidth(fontMetrics());
    const auto holdsDates = [this](int column) {
        return m_model->rowCount() > 0 &&
               startsWithDate(m_model->index(0, column).data().toString());
    };
    const auto valueFloor = [&](int column) {
        return std::max(captionWidth(column, 3), std::min(contentWidth(column), date));
    };
    const std::function<int(int)> floors[] = {valueFloor,
                                              [&](int column) {
                                                  return holdsDates(column)
                                                             ? valueFloor(column)
                                                             : captionWidth(column, 3);
                                              },
                                              [&](int column) { return captionWidth(column, 3); }};
    for (const auto& floorOf : floors) {
        if (total <= available)
            break;
        int slack = 0;
        for (int column : shown)
            slack += std::max(0, columnWidth(column) - floorOf(column));
        if (slack <= 0)
            continue;
        const double share = std::min(1.0, static_cast<double>(total - available) / slack);
        total = 0;
        for (int column : shown) {
            const int spare = std::max(0, columnWidth(column) - floorOf(column));
            setColumnWidth(column,
                           columnWidth(column) - static_cast<int>(std::ceil(spare * share)));
            total += columnWidth(column);
        }
    }
}

int DataGrid::anchorColumn() const {
    const QModelIndex current = selectionModel() ? selectionModel()->currentIndex() : QModelIndex();
    if (current.isValid() && !isColumnHidden(current.column()))
        return current.column();
    const QHeaderView* header = horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!isColumnHidden(column))
            return column;
    }
    return 0;
}

void DataGrid::followDatasetRow(int row) {
    if (m_syncing || !m_model || !selectionModel())
        return;
    m_syncing = true;
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clear();
    } else {
        const QModelIndex index = m_model->index(row, anchorColumn());
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
        scrollTo(index);
    }
    m_syncing = false;
    verticalHeader()->viewport()->update();
}

void DataGrid::onCurrentIndexChanged(const QModelIndex& current) {
    verticalHeader()->viewport()->update();
    if (m_syncing || !current.isValid() || !m_model || !m_model->dataset())
        return;
    m_syncing = true;
    m_model->dataset()->setCurrentRow(current.row());
    m_syncing = false;
}

QItemSelectionModel::SelectionFlags DataGrid::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const {
    // One row is always selected: a click beside the rows or a Ctrl+click on the selected row
    // leaves the selection as it is.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    const auto flags = QTableView::selectionCommand(index, event);
    if (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    return flags;
}

void DataGrid::updateGeometries() {
    QTableView::updateGeometries();
    // Until the user sizes a column or a stored layout is applied, the columns follow the
    // grid's width: every column in view.
    if (m_autoFit && !m_fitting && viewport()->width() != m_fittedWidth)
        autoFitColumns();
    if (!m_chooserButton)
        return;
    const int frame = frameWidth();
    m_chooserButton->setGeometry(frame, frame, verticalHeader()->width(),
                                 horizontalHeader()->height());
    m_chooserButton->setVisible(horizontalHeader()->isVisible());
    m_chooserButton->raise();
}

bool DataGrid::viewportEvent(QEvent* event) {
    const bool handled = QTableView::viewportEvent(event);
    // A scroll bar that comes or goes changes the room for the columns.
    if (event->type() == QEvent::Resize && m_autoFit && !m_fitting &&
        viewport()->width() != m_fittedWidth)
        autoFitColumns();
    return handled;
}

void DataGrid::contextMenuEvent(QContextMenuEvent* event) {
    if (!m_contextMenu) {
        QTableView::contextMenuEvent(event);
        return;
    }
    if (event->reason() == QContextMenuEvent::Mouse) {
        const QModelIndex index = indexAt(viewport()->mapFromGlobal(event->globalPos()));
        if (index.isValid())
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    }
    m_contextMenu->popup(event->globalPos());
    event->accept();
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit doubleClickedAnywhere();
}
