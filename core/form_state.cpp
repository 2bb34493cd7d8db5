/*
 * Saves and restores one window's layout as integer keys in its own section of the settings file.
 * save turns a FormState into a list of key/value pairs and checks every name first. Inside one
 * batch it then erases the section's keys missing from that list and writes the rest. load reads
 * the section back and matches key names without regard to letter case. It drops values that are
 * unreadable or out of range, and it rebuilds a size, a position or a grid column only when all of
 * its keys are present.
 */
#include "core/form_state.h"

#include "core/ini_file.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <stdexcept>
#include <utility>

// Key scheme of a window's section:
//   Version=1
//   WindowState=0|2, Width=, Height=, Left=, Top=
//   Prop.<property>=<int>
//   Grid.<grid>.<field>.Position=, Grid.<grid>.<field>.Width=
namespace {

constexpr int kVersion = 1;

const QString kVersionKey = QStringLiteral("Version");
const QString kWindowStateKey = QStringLiteral("WindowState");
const QString kWidthKey = QStringLiteral("Width");
const QString kHeightKey = QStringLiteral("Height");
const QString kLeftKey = QStringLiteral("Left");
const QString kTopKey = QStringLiteral("Top");
const QString kPropPrefix = QStringLiteral("Prop.");
const QString kGridPrefix = QStringLiteral("Grid.");
const QString kPositionSuffix = QStringLiteral(".Position");
const QString kColumnWidthSuffix = QStringLiteral(".Width");

// Key names match regardless of letter case, so "width" in the file is read as Width.
bool is(const QString& key, const QString& name) {
    return key.compare(name, Qt::CaseInsensitive) == 0;
}

// Anything that is not a whole base-10 number fitting an int gives nullopt, e.g. "12px" or "0x10".
std::optional<int> toInt(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Trailing backslashes are dropped, so "MAIN_WINDOW\" and "MAIN_WINDOW" name the same section; a
// path that is empty or only backslashes throws.
QString sectionOf(const QString& path) {
    QString section = path;
    while (section.endsWith(u'\\'))
        section.chop(1);
    if (section.isEmpty())
        throw std::invalid_argument("FormStateStorage: the path names no section");
    return section;
}

// Gathers one column's two keys during load, since they may come in either order or one may be
// missing.
struct PartialColumn {
    std::optional<int> position;
    std::optional<int> width;
};

} // namespace

FormStateStorage::FormStateStorage(IniFile& ini, const QString& path)
    : m_ini(ini), m_section(sectionOf(path)) {}

void FormStateStorage::save(const FormState& state) {
    // Every pair is built and every name checked before the batch opens, so a
    // std::invalid_argument throw leaves the file untouched.
    QList<std::pair<QString, int>> values;
    values.append({kVersionKey, kVersion});
    if (state.windowState)
        values.append({kWindowStateKey, *state.windowState});
    if (state.size) {
        values.append({kWidthKey, state.size->width()});
        values.append({kHeightKey, state.size->height()});
    }
    if (state.position) {
        values.append({kLeftKey, state.position->x()});
        values.append({kTopKey, state.position->y()});
    }
    for (auto it = state.properties.cbegin(); it != state.properties.cend(); ++it) {
        if (it.key().isEmpty())
            throw std::invalid_argument("FormStateStorage: empty property name");
        values.append({kPropPrefix + it.key(), it.value()});
    }
    for (auto grid = state.grids.cbegin(); grid != state.grids.cend(); ++grid) {
        // The first dot after the prefix ends the grid name.
        if (grid.key().isEmpty() || grid.key().contains(u'.'))
            throw std::invalid_argument("FormStateStorage: a grid name must be non-empty and "
                                        "have no dot");
        for (auto column = grid->cbegin(); column != grid->cend(); ++column) {
            if (column.key().isEmpty())
                throw std::invalid_argument("FormStateStorage: empty field name");
            // Grid "Orders" and field "Sum" give Grid.Orders.Sum.Position and
            // Grid.Orders.Sum.Width; a field name may hold dots, because load splits at the first
            // dot after the prefix.
            const QString stem = kGridPrefix + grid.key() + u'.' + column.key();
            values.append({stem + kPositionSuffix, column->position});
            values.append({stem + kColumnWidthSuffix, column->width});
        }
    }

    // Names are compared case-folded, so a key spelled "width" in the file counts as kept and is
    // overwritten rather than erased.
    QSet<QString> kept;
    for (const auto& value : std::as_const(values))
        kept.insert(value.first.toCaseFolded());
    IniFile::Batch batch(m_ini);
    // Keys of an earlier save that this state no longer has (a column gone, no placement) go,
    // so that a restore does not bring them back.
    for (const QString& key : m_ini.keys(m_section)) {
        if (!kept.contains(key.toCaseFolded()))
            m_ini.eraseKey(m_section, key);
    }
    for (const auto& [key, value] : values)
        m_ini.writeInteger(m_section, key, value);
    // Erasures and writes reach the file together here.
    batch.commit();
}

FormState FormStateStorage::load() const {
    FormState state;
    std::optional<int> width, height, left, top;
    QMap<QString, QMap<QString, PartialColumn>> columns;

    // Set by any bad Width, Height, Left or Top; then neither size nor position is restored.
    bool placementDamaged = false;
    // A size or position key's value when it is in its range; otherwise the placement is
    // damaged.
    const auto placementValue = [&](const std::optional<int>& value, int lowest) {
        // Width and Height must lie in 1..32767, Left and Top in -32767..32767; Width=0 or
        // Left=40000 marks the placement damaged.
        if (value && *value >= lowest && *value <= FormState::kMaxExtent)
            return value;
        placementDamaged = true;
        return std::optional<int>();
    };

    // Placement keys are tested before the skip for unreadable values, so an unreadable Width
    // still marks the placement damaged instead of being ignored.
    for (const auto& [key, text] : m_ini.readSection(m_section)) {
        const std::optional<int> value = toInt(text);
        if (is(key, kWidthKey)) {
            width = placementValue(value, 1);
        } else if (is(key, kHeightKey)) {
            height = placementValue(value, 1);
        } else if (is(key, kLeftKey)) {
            left = placementValue(value, -FormState::kMaxExtent);
        } else if (is(key, kTopKey)) {
            top = placementValue(value, -FormState::kMaxExtent);
        } else if (!value) {
            // Any other key with an unreadable value is skipped.
            continue;
        } else if (is(key, kWindowStateKey)) {
            // Only 0 and 2 are kept; WindowState=1, for example, leaves windowState empty.
            if (*value == FormState::kNormal || *value == FormState::kMaximized)
                state.windowState = *value;
        } else if (key.startsWith(kPropPrefix, Qt::CaseInsensitive)) {
            const QString name = key.mid(kPropPrefix.size());
            // A key that is just "Prop." names no property and is dropped.
            if (!name.isEmpty())
                state.properties.insert(name, *value);
        } else if (key.startsWith(kGridPrefix, Qt::CaseInsensitive)) {
            const bool isPosition = key.endsWith(kPositionSuffix, Qt::CaseInsensitive);
            const bool isWidth = key.endsWith(kColumnWidthSuffix, Qt::CaseInsensitive);
            if (!isPosition && !isWidth)
                continue;
            // "Grid.Orders.Sum.Width" gives the stem "Orders.Sum"; "Grid.Orders.Width" gives
            // "Orders", which has no dot and is skipped below.
            const QString stem = key.mid(
                kGridPrefix.size(), key.size() - kGridPrefix.size() -
                                        (isPosition ? kPositionSuffix : kColumnWidthSuffix).size());
            const qsizetype dot = stem.indexOf(u'.');
            // A dot at position 0 would mean an empty grid name, and a dot at the end an empty
            // field name.
            if (dot <= 0 || dot == stem.size() - 1)
                continue;
            PartialColumn& column = columns[stem.left(dot)][stem.mid(dot + 1)];
            // Positions must be zero or more; widths may be -1 (hidden) up to kMaxExtent. A
            // rejected value leaves that half unset, so the column is dropped below.
            if (isPosition && *value >= 0)
                column.position = value;
            if (isWidth && *value >= -1 && *value <= FormState::kMaxExtent)
                column.width = value;
        }
    }

    if (!placementDamaged) {
        // Size and position each need both keys: a Width without a Height gives no size.
        if (width && height)
            state.size = QSize(*width, *height);
        if (left && top)
            state.position = QPoint(*left, *top);
    }
    for (auto grid = columns.cbegin(); grid != columns.cend(); ++grid) {
        for (auto column = grid->cbegin(); column != grid->cend(); ++column) {
            // A column is restored only with both its position and its width.
            if (column->position && column->width)
                state.grids[grid.key()].insert(column.key(), {*column->position, *column->width});
        }
    }
    return state;
}
