/*
 * Adapts a dataset to Qt's table model: each column reads one dataset field, found by name, and
 * turns its value into text through the column's display rule or a default formatting. The model
 * keeps its own row count and changes it only inside the begin/end pairs it opens in answer to the
 * dataset's reset, insert and remove notices, so views and the count move together. Notices that
 * arrive out of step fall back to a full reset, and no rows are fetched while any change is open.
 * Row colours come from a callback asked per cell and per colour role.
 */
#include "widgets/dataset_model.h"

#include "fb/dataset.h"

#include <QBrush>
#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace {

// A value counts as NULL when the variant holds nothing at all or holds a null of some type.
bool isNullValue(const QVariant& value) {
    return !value.isValid() || value.isNull();
}

// NULL gives the empty text; dates show as day.month.four-digit year, date-times add hours and
// minutes, and any other type goes through QVariant::toString.
QString defaultText(const QVariant& value) {
    if (isNullValue(value))
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return QLocale().toString(value.toDate(), QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime:
        return QLocale().toString(value.toDateTime(), QStringLiteral("dd.MM.yyyy hh:mm"));
    default:
        return value.toString();
    }
}

} // namespace

namespace display {

// The map is captured by value, so the rule outlives the caller's map; a value that does not
// convert to int, or a code missing from the map, shows as the empty text because QMap::value then
// returns an empty QString.
ColumnDef::DisplayFn codes(const QMap<int, QString>& texts) {
    return [texts](const QVariant& value, const fb::Dataset&, int) {
        if (isNullValue(value))
            return QString();
        bool ok = false;
        const int code = value.toInt(&ok);
        return ok ? texts.value(code) : QString();
    };
}

// Only NULL is replaced; every other value keeps the default formatting, dates included.
ColumnDef::DisplayFn nullAs(const QString& nullText) {
    return [nullText](const QVariant& value, const fb::Dataset&, int) {
        return isNullValue(value) ? nullText : defaultText(value);
    };
}

// A plain date becomes the start of its day, so a format with time parts still works and shows
// midnight.
ColumnDef::DisplayFn dateTime(const QString& format) {
    return [format](const QVariant& value, const fb::Dataset&, int) {
        if (isNullValue(value))
            return QString();
        if (value.typeId() == QMetaType::QDate)
            return QLocale().toString(value.toDate().startOfDay(), format);
        return QLocale().toString(value.toDateTime(), format);
    };
}

} // namespace display

// Fields are resolved and the count taken before connecting, so a model built over a dataset that
// already holds rows shows them at once; without a dataset the model stays empty with every field
// index at -1.
DatasetModel::DatasetModel(fb::Dataset* dataset, QList<ColumnDef> columns, QObject* parent)
    : QAbstractTableModel(parent), m_dataset(dataset), m_columns(std::move(columns)) {
    resolveFields();
    m_rowCount = datasetRows();
    if (!dataset)
        return;
    connect(dataset, &fb::Dataset::aboutToReset, this, &DatasetModel::onAboutToReset);
    connect(dataset, &fb::Dataset::resetDone, this, &DatasetModel::onResetDone);
    connect(dataset, &fb::Dataset::rowsAboutToBeInserted, this,
            &DatasetModel::onRowsAboutToBeInserted);
    connect(dataset, &fb::Dataset::rowsInserted, this, &DatasetModel::onRowsInserted);
    connect(dataset, &fb::Dataset::rowAboutToBeRemoved, this, &DatasetModel::onRowAboutToBeRemoved);
    connect(dataset, &fb::Dataset::rowRemoved, this, &DatasetModel::onRowRemoved);
    connect(dataset, &fb::Dataset::rowChanged, this, &DatasetModel::onRowChanged);
    // A dataset that goes first leaves an empty grid behind, not dangling rows.
    connect(dataset, &QObject::destroyed, this, [this] {
        // The dataset pointer is a QPointer and reads null from here on, so the count must drop to
        // zero inside a reset for views to stop asking for rows.
        beginResetModel();
        m_rowCount = 0;
        endResetModel();
    });
}

// Case-insensitive linear search; with two columns on the same field the first one wins.
int DatasetModel::columnOf(const QString& field) const {
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString DatasetModel::fieldOf(int column) const {
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).field : QString();
}

void DatasetModel::setRowColours(RowColourFn colours) {
    // A new colour rule repaints every row the views know.
    m_rowColours = std::move(colours);
    refreshDisplay();
}

void DatasetModel::setTitleColour(const QString& field, const QColor& colour) {
    const int column = columnOf(field);
    // An unknown field or an unchanged colour returns without a header repaint.
    if (column < 0 || m_columns.at(column).titleColour == colour)
        return;
    m_columns[column].titleColour = colour;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QColor DatasetModel::titleColour(const QString& field) const {
    const int column = columnOf(field);
    return column >= 0 ? m_columns.at(column).titleColour : QColor();
}

void DatasetModel::refreshDisplay() {
    // One dataChanged over the rectangle from the first to the last cell; nothing with no rows or
    // no columns, where the corner index would be invalid.
    if (m_rowCount > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rowCount - 1, columnCount() - 1));
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rowCount;
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QString DatasetModel::displayText(int row, int column) const {
    if (!m_dataset || column < 0 || column >= m_columns.size())
        return QString();
    // The field index was resolved by resolveFields, one entry per column in the same order.
    const QVariant value = m_dataset->value(row, m_fieldIndex.at(column));
    const ColumnDef& def = m_columns.at(column);
    return def.display ? def.display(value, *m_dataset, row) : defaultText(value);
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    // Only valid top-level indexes get data.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const int row = index.row();
    const int column = index.column();
    // A row beyond the dataset's own count yields nothing, even if the model's count still lists
    // it.
    if (!m_dataset || row >= m_dataset->rowCount())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return displayText(row, column);
    case Qt::ToolTipRole: {
        // A long name is elided in its cell; the whole text shows when the mouse rests on it.
        const QString text = displayText(row, column);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case FieldValueRole:
        return m_dataset->value(row, m_fieldIndex.at(column));
    case Qt::TextAlignmentRole: {
        // A column designed with only a horizontal alignment is centred vertically, e.g.
        // AlignRight becomes AlignRight | AlignVCenter.
        Qt::Alignment alignment = m_columns.at(column).alignment;
        if (!(alignment & Qt::AlignVertical_Mask))
            alignment |= Qt::AlignVCenter;
        return QVariant::fromValue(alignment);
    }
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case HighlightedForegroundRole: {
        if (!m_rowColours)
            return QVariant();
        // The callback runs for every cell and for each of the three colour roles, and one member
        // of its result is picked.
        const GridRowColours colours = m_rowColours(*m_dataset, row);
        const std::optional<QColor>& colour = role == Qt::BackgroundRole ? colours.background
                                              : role == Qt::ForegroundRole
                                                  ? colours.font
                                                  : colours.highlightedFont;
        if (!colour)
            return QVariant();
        // The highlighted text colour goes out as a bare QColor; background and text colours are
        // wrapped in QBrush as views expect for those roles.
        if (role == HighlightedForegroundRole)
            return *colour;
        return QBrush(*colour);
    }
    default:
        return QVariant();
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QVariant();
    const ColumnDef& def = m_columns.at(section);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // The caption serves as the tooltip too, so a title cut short by a narrow column can still
        // be read.
        return def.caption;
    case Qt::ForegroundRole:
        return def.titleColour.isValid() ? QVariant(QBrush(def.titleColour)) : QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Cells are enabled and selectable but never editable.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

bool DatasetModel::canFetchMore(const QModelIndex& parent) const {
    // Fetching is refused while a reset, insert or remove is open, since it would start a new
    // change inside the one still pending.
    return !parent.isValid() && m_dataset && !m_inReset && !m_inInsert && !m_inRemove &&
           m_dataset->canFetchMore();
}

void DatasetModel::fetchMore(const QModelIndex& parent) {
    // The model adds no rows here; its count grows only when the dataset's insert or reset notices
    // arrive.
    if (canFetchMore(parent))
        m_dataset->fetchMore(m_fetchStep);
}

void DatasetModel::onAboutToReset() {
    // A second announcement while a reset is open is ignored, so beginResetModel is never nested.
    if (m_inReset)
        return;
    m_inReset = true;
    beginResetModel();
}

void DatasetModel::onResetDone() {
    if (!m_inReset)
        beginResetModel();
    resolveFields();
    m_rowCount = datasetRows();
    // Views told of the change may ask for more rows at once; they get them after this change.
    endResetModel();
    // The flag is cleared only after endResetModel, so views that ask for more rows during it are
    // refused by canFetchMore.
    m_inReset = false;
}

void DatasetModel::onRowsAboutToBeInserted(int first, int last) {
    // Rows announced out of step with what the views know are taken as a reset.
    if (first < 0 || first > m_rowCount || last < first) {
        onAboutToReset();
        return;
    }
    m_inInsert = true;
    beginInsertRows(QModelIndex(), first, last);
}

void DatasetModel::onRowsInserted() {
    // An insert that was announced out of step opened a reset instead, and onResetDone closes it.
    if (!m_inInsert) {
        onResetDone();
        return;
    }
    m_rowCount = datasetRows();
    endInsertRows();
    m_inInsert = false;
}

void DatasetModel::onRowAboutToBeRemoved(int row) {
    // With 5 rows known, rows 0 to 4 can be removed; row 5 is unknown to views, so the removal
    // becomes a reset.
    if (row < 0 || row >= m_rowCount) {
        onAboutToReset();
        return;
    }
    m_inRemove = true;
    beginRemoveRows(QModelIndex(), row, row);
}

void DatasetModel::onRowRemoved() {
    if (!m_inRemove) {
        onResetDone();
        return;
    }
    m_rowCount = datasetRows();
    endRemoveRows();
    m_inRemove = false;
}

void DatasetModel::onRowChanged(int row) {
    // Changes to rows views do not know yet are dropped; those rows show their current values once
    // they are announced.
    if (row >= 0 && row < m_rowCount && !m_columns.isEmpty())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DatasetModel::resolveFields() {
    // Rebuilt from scratch so the list keeps exactly one entry per column.
    m_fieldIndex.clear();
    for (const ColumnDef& def : m_columns)
        m_fieldIndex << (m_dataset ? m_dataset->fieldIndex(def.field) : -1);
}

int DatasetModel::datasetRows() const {
    return m_dataset ? m_dataset->rowCount() : 0;
}
