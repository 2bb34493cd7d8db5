/*
 * Tests DataGrid on a live list of reports: the fixture builds a dataset with a fetch step of 200,
 * wraps it in a DatasetModel with the five report columns, and shows a 900x400 grid before opening
 * the dataset, so the grid sees the open happen. The tests cover how the selection and the
 * dataset's current row drive each other, the grid's read-only look, row colours from the
 * delegate, the column chooser, saving and applying column layouts, and title, row and
 * context-menu mouse handling. Dialogs and message boxes go through ScriptedDialogs, whose onExec
 * handlers stand in for the user and whose logs record every exec and message.
 */
#include "core/form_state.h"
#include "core/ini_file.h"
#include "grid_fixture.h"
#include "support/scripted_dialogs.h"
#include "widgets/data_grid.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

class DataGridTest : public ReportsDatabase {
protected:
    // The model and grid exist and the grid is shown before open(), so the first-row selection
    // checked in the first test comes from the grid reacting to the dataset opening.
    void SetUp() override {
        ReportsDatabase::SetUp();
        m_ds = reports(200);
        m_model = std::make_unique<DatasetModel>(m_ds.get(), reportColumns());
        m_grid = std::make_unique<DataGrid>(m_model.get(), &m_dialogs);
        m_grid->resize(900, 400);
        m_grid->show();
        m_ds->open();
        QApplication::processEvents();
    }
    // The grid holds a raw pointer to the model and the model one to the dataset, so they are
    // destroyed in that order, each before what it points to.
    void TearDown() override {
        m_grid.reset();
        m_model.reset();
        m_ds.reset();
    }

    // Viewport coordinates of a cell's middle, which is where mouse events sent to the grid's
    // viewport must land.
    QPoint cellCentre(int row, int column) const {
        return m_grid->visualRect(m_model->index(row, column)).center();
    }
    // sectionViewportPosition takes a logical index, so the point follows a column after
    // moveSection; the y is half the header's height.
    QPoint titleCentre(int column) const {
        const QHeaderView* header = m_grid->horizontalHeader();
        return {header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                header->height() / 2};
    }

    // Declared before m_grid, so it is destroyed after the grid that was given its address.
    ScriptedDialogs m_dialogs;
    std::unique_ptr<fb::Dataset> m_ds;
    std::unique_ptr<DatasetModel> m_model;
    std::unique_ptr<DataGrid> m_grid;
};

using Layout = QMap<QString, ColumnState>;

// What the window system delivers for a double click: press, release, press, double click,
// release.
void doubleClick(QWidget* widget, const QPoint& at) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

} // namespace

TEST_F(DataGridTest, SelectionAndCurrentRowFollowEachOther) {
    // Opening selects the first row.
    EXPECT_EQ(m_ds->currentRow(), 0);
    EXPECT_EQ(m_grid->selectedRow(), 0);

    // The dataset moves: the grid follows and shows the row.
    m_ds->setCurrentRow(150);
    // Row 150 lies below the first 400 pixels, so the viewport check shows the grid scrolled to
    // it.
    EXPECT_EQ(m_grid->selectedRow(), 150);
    EXPECT_TRUE(m_grid->selectionModel()->isRowSelected(150, QModelIndex()));
    EXPECT_EQ(m_grid->selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(m_grid->viewport()->rect().contains(cellCentre(150, 0)));

    // The user clicks a row, then walks with the keyboard.
    m_ds->setCurrentRow(0);
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, cellCentre(3, 1));
    EXPECT_EQ(m_ds->currentRow(), 3);
    // Rows are ordered by ID from 1, so row 3 is ID 4, and its name is the ID padded to five
    // digits.
    EXPECT_EQ(m_ds->fieldValue(QStringLiteral("NAME")).toString(), QStringLiteral("Отчёт 00004"));
    m_grid->setFocus();
    QTest::keyClick(m_grid.get(), Qt::Key_Down);
    EXPECT_EQ(m_ds->currentRow(), 4);
    EXPECT_EQ(m_grid->selectedRow(), 4);

    // Ctrl+click on the selected row keeps the selection.
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(4, 0));
    EXPECT_EQ(m_grid->selectedRow(), 4);

    // A local sort and a filter keep the row; closing clears the selection.
    m_ds->setSort(QStringLiteral("NAME"), false);
    EXPECT_EQ(m_ds->fieldValue(QStringLiteral("NAME")).toString(), QStringLiteral("Отчёт 00005"));
    EXPECT_EQ(m_grid->selectedRow(), m_ds->currentRow());
    m_ds->close();
    EXPECT_EQ(m_grid->selectedRow(), -1);
    m_ds->clearSort();
    m_ds->open();
    EXPECT_EQ(m_grid->selectedRow(), 0);

    // With two rows left, a click below them keeps the selection too.
    m_ds->setFilter([](const fb::Dataset& d, int source) {
        return d.sourceValue(source, QStringLiteral("ID")).toInt() <= 2;
    });
    m_ds->setCurrentRow(1);
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {},
                      QPoint(20, m_grid->viewport()->height() - 5));
    EXPECT_EQ(m_grid->selectedRow(), 1);
    EXPECT_EQ(m_ds->currentRow(), 1);
}

TEST_F(DataGridTest, LooksAndBehavesAsAReadOnlyRowGrid) {
    EXPECT_EQ(m_grid->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(m_grid->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(m_grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(m_grid->horizontalHeader()->sectionsMovable());
    EXPECT_EQ(m_grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    // The selection keeps its colours without the focus.
    const QPalette pal = m_grid->palette();
    // Inactive and active highlight colours match, so the selected row looks the same once the
    // grid loses focus.
    EXPECT_EQ(pal.color(QPalette::Inactive, QPalette::Highlight),
              pal.color(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(pal.color(QPalette::Inactive, QPalette::HighlightedText),
              pal.color(QPalette::Active, QPalette::HighlightedText));
    // The arrow sits in the top-left corner, left of the first title.
    const QRect arrow = m_grid->columnChooserButton()->geometry();
    EXPECT_TRUE(m_grid->columnChooserButton()->isVisible());
    // The chooser button's right edge ends at or before the header's left edge, and the button is
    // as tall as the header.
    EXPECT_LE(arrow.right(), m_grid->horizontalHeader()->geometry().left());
    EXPECT_EQ(arrow.height(), m_grid->horizontalHeader()->height());
}

TEST_F(DataGridTest, HighlightedRowTakesItsColourAsText) {
    const QColor pink(255, 200, 190);
    // DEL is 1 on every fifth ID, so row 4 (ID 5) is marked pink and row 0 (ID 1) is not.
    m_model->setRowColours([&](const fb::Dataset& d, int row) {
        return d.value(row, QStringLiteral("DEL")).toInt() == 1 ? GridRowColours::marked(pink)
                                                                : GridRowColours{};
    });
    auto* delegate = qobject_cast<RowColourDelegate*>(m_grid->itemDelegate());
    ASSERT_NE(delegate, nullptr);

    struct Case {
        int row;
        bool selected;
        QColor background; // invalid: none of its own
        QColor highlightedText;
    };
    const QColor normalHighlightedText = m_grid->palette().color(QPalette::HighlightedText);
    // Selected and marked, the row drops its pink background so the selection colour shows, and
    // paints its text pink instead.
    const Case cases[] = {
        {4, false, pink, normalHighlightedText}, // archived report 5, not selected
        {4, true, QColor(), pink},               // archived and selected: pink text
        {0, false, QColor(), normalHighlightedText},
        {0, true, QColor(), normalHighlightedText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("row %1 selected %2").arg(c.row).arg(c.selected).toStdString());
        QStyleOptionViewItem base;
        base.initFrom(m_grid.get());
        base.palette = m_grid->palette();
        base.state |= QStyle::State_HasFocus;
        if (c.selected)
            base.state |= QStyle::State_Selected;
        // styleOptionFor is checked directly, with a focused base option, before the painted
        // pixels are.
        const QStyleOptionViewItem option =
            delegate->styleOptionFor(m_model->index(c.row, 0), base);
        EXPECT_EQ(option.backgroundBrush.style() != Qt::NoBrush, c.background.isValid());
        if (c.background.isValid()) {
            EXPECT_EQ(option.backgroundBrush.color(), c.background);
        }
        // Both colour groups are checked, so the pink text stays when the grid is inactive.
        for (auto group : {QPalette::Active, QPalette::Inactive})
            EXPECT_EQ(option.palette.color(group, QPalette::HighlightedText), c.highlightedText);
        // The focus state is removed in every case, whatever the base option carried.
        EXPECT_FALSE(option.state & QStyle::State_HasFocus);
    }

    // And on screen: row 5 unselected is pink; selected it keeps the selection colour with pink
    // letters, also after the grid lost the focus.
    auto pixelRight = [&](int row) {
        const QRect cell = m_grid->visualRect(m_model->index(row, 0));
        const QImage image = m_grid->viewport()->grab().toImage();
        // Samples near the cell's right edge at mid height, a spot showing only the background.
        return image.pixelColor(cell.right() - 4, cell.center().y());
    };
    EXPECT_EQ(pixelRight(4), pink);
    m_ds->setCurrentRow(4);
    // Drops the focus so the painting below uses the inactive palette.
    m_grid->clearFocus();
    QApplication::processEvents();
    const QColor highlight = m_grid->palette().color(QPalette::Highlight);
    EXPECT_EQ(pixelRight(4), highlight);
    const QRect cell = m_grid->visualRect(m_model->index(4, 0));
    const QImage image = m_grid->viewport()->grab().toImage();
    // Counts pixels within a summed RGB distance of 40 from pink; e.g. (250, 195, 190) is 5+5+0 =
    // 10 away and counts. More than five such pixels means the letters are pink.
    int pinkish = 0;
    for (int x = cell.left(); x < cell.right(); ++x) {
        for (int y = cell.top(); y < cell.bottom(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - pink.red()) + std::abs(c.green() - pink.green()) +
                    std::abs(c.blue() - pink.blue()) <
                40)
                ++pinkish;
        }
    }
    EXPECT_GT(pinkish, 5) << "the letters of the selected archived row are pink";
}

TEST_F(DataGridTest, ColumnChooserRefusesToHideEveryColumn) {
    int rounds = 0;
    // The handler runs in place of the modal loop; its return value becomes exec's result.
    m_dialogs.onExec(QStringLiteral("ColumnChooserDialog"), [&](QDialog& dialog) {
        auto& chooser = static_cast<ColumnChooserDialog&>(dialog);
        EXPECT_EQ(chooser.windowTitle(), QStringLiteral("Настройка видимых колонок"));
        EXPECT_EQ(chooser.count(), 5);
        EXPECT_EQ(chooser.caption(0), QStringLiteral("Наименование отчётности"));
        EXPECT_EQ(chooser.checkedStates(), QList<bool>({true, true, true, true, true}));
        for (int i = 0; i < chooser.count(); ++i)
            chooser.setChecked(i, false);
        // With every box cleared, accept() must be refused: the result stays unaccepted and one
        // warning goes through m_dialogs.
        chooser.accept();
        ++rounds;
        EXPECT_NE(chooser.result(), QDialog::Accepted) << "it stays open";
        // Index 3 in design order is CYCLING, so it becomes the only visible column.
        chooser.setChecked(3, true); // only the periodicity
        chooser.accept();
        EXPECT_EQ(chooser.result(), QDialog::Accepted);
        return chooser.result();
    });

    // The arrow in the corner opens the chooser.
    m_grid->columnChooserButton()->click();
    EXPECT_EQ(rounds, 1);
    ASSERT_EQ(m_dialogs.messages().size(), 1);
    const MessageRequest warning = m_dialogs.lastMessage();
    EXPECT_EQ(warning.text, QStringLiteral("Хотя бы одна колонка должна быть видимой"));
    EXPECT_EQ(warning.caption, QStringLiteral("Настройка видимых колонок"));
    EXPECT_EQ(warning.icon, MsgIcon::Warning);
    EXPECT_EQ(warning.buttons, MsgButtons::Ok);
    // visualFields lists hidden columns too, in visual order.
    EXPECT_EQ(m_grid->visualFields(),
              QStringList({"NAME", "DAY_ACTION", "DAY_ACTION_12", "CYCLING", "DEL"}));
    for (const QString field : {"NAME", "DAY_ACTION", "DAY_ACTION_12", "DEL"})
        EXPECT_FALSE(m_grid->isColumnVisible(field)) << field.toStdString();
    EXPECT_TRUE(m_grid->isColumnVisible(QStringLiteral("CYCLING")));

    // The chooser lists the columns as shown; ticking a hidden one back gives its design width.
    m_grid->horizontalHeader()->moveSection(4, 0); // DEL first
    m_dialogs.onExec(QStringLiteral("ColumnChooserDialog"), [&](QDialog& dialog) {
        auto& chooser = static_cast<ColumnChooserDialog&>(dialog);
        EXPECT_EQ(chooser.caption(0), QStringLiteral("Активность"));
        EXPECT_EQ(chooser.checkedStates(), QList<bool>({false, false, false, false, true}));
        chooser.setChecked(0, true);
        chooser.accept();
        return chooser.result();
    });
    EXPECT_TRUE(m_grid->chooseColumns());
    EXPECT_TRUE(m_grid->isColumnVisible(QStringLiteral("DEL")));
    // Logical column 4 is DEL; a width over 20 shows it came back at its design width, not zero.
    EXPECT_GT(m_grid->columnWidth(4), 20);

    // Cancel changes nothing.
    m_dialogs.onExec(QStringLiteral("ColumnChooserDialog"), [](QDialog& dialog) {
        static_cast<ColumnChooserDialog&>(dialog).setChecked(0, false);
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(m_grid->chooseColumns());
    EXPECT_TRUE(m_grid->isColumnVisible(QStringLiteral("DEL")));
    // Three opens in all: the button click and the two chooseColumns calls.
    EXPECT_EQ(m_dialogs.execs().size(), 3);
}

TEST_F(DataGridTest, ColumnLayoutRoundTrip) {
    const QHeaderView* header = m_grid->horizontalHeader();
    // visualIndex(3) is where CYCLING (logical 3) sits now; it moves to the front.
    m_grid->horizontalHeader()->moveSection(header->visualIndex(3), 0); // CYCLING first
    // Column 0 is NAME, which after the move sits at visual position 1.
    m_grid->setColumnWidth(0, 321);
    m_grid->setColumnVisible(QStringLiteral("DAY_ACTION_12"), false);
    const Layout saved = m_grid->columnLayout();
    // A ColumnState holds visual position and width; the hidden DAY_ACTION_12 keeps its position 3
    // with width -1.
    EXPECT_EQ(saved.value("CYCLING"), (ColumnState{0, m_grid->columnWidth(3)}));
    EXPECT_EQ(saved.value("NAME"), (ColumnState{1, 321}));
    EXPECT_EQ(saved.value("DAY_ACTION_12"), (ColumnState{3, -1}));

    // Through the settings file and into a fresh grid.
    QTemporaryDir dir;
    // The settings file lives in a temporary directory that is removed when dir goes out of scope.
    IniFile ini(dir.filePath(QStringLiteral("Sroko.ini")));
    FormState state;
    m_grid->saveTo(state, QStringLiteral("DBGrid_BuhAccount"));
    FormStateStorage(ini, QStringLiteral("BUH_ACCOUNT\\")).save(state);
    const FormState loaded = FormStateStorage(ini, QStringLiteral("BUH_ACCOUNT\\")).load();

    // A fresh model and grid on the same dataset must rebuild the saved layout from the loaded
    // state alone.
    DatasetModel model(m_ds.get(), reportColumns());
    DataGrid fresh(&model, &m_dialogs);
    fresh.restoreFrom(loaded, QStringLiteral("DBGrid_BuhAccount"));
    EXPECT_EQ(fresh.columnLayout(), saved);
    EXPECT_EQ(fresh.visualFields(),
              QStringList({"CYCLING", "NAME", "DAY_ACTION", "DAY_ACTION_12", "DEL"}));
    EXPECT_FALSE(fresh.isColumnVisible(QStringLiteral("DAY_ACTION_12")));

    // Nothing stored for the grid: the design.
    DataGrid design(&model, &m_dialogs);
    const Layout designed = design.columnLayout();
    // Applying another layout first shows that restoring with nothing stored goes back to the
    // design, not that it leaves the grid as it was.
    design.applyColumnLayout(m_grid->columnLayout());
    design.restoreFrom(FormState(), QStringLiteral("DBGrid_BuhAccount"));
    EXPECT_EQ(design.columnLayout(), designed);
}

// Each case applies a stored layout to a grid in a scrambled state and checks the resulting order,
// the widths given and which columns are hidden.
TEST_F(DataGridTest, AppliedLayoutsKeepTheDesignOfColumnsNotStored) {
    const Layout design = m_grid->columnLayout();
    auto width = [&](const char* field) { return design.value(field).width; };

    struct Case {
        const char* name;
        Layout stored;
        QStringList order;
        QMap<QString, int> widths; // -1 hidden
    };
    // In the tie case DEL is placed at 0, and NAME is stored at 2, where DAY_ACTION_12 sits by
    // design; the unstored column wins that place, which gives DEL, DAY_ACTION, DAY_ACTION_12,
    // NAME, CYCLING.
    const Case cases[] = {
        {"reversed order, all stored",
         {{"NAME", {4, 50}},
          {"DAY_ACTION", {3, 60}},
          {"DAY_ACTION_12", {2, 70}},
          {"CYCLING", {1, 80}},
          {"DEL", {0, 90}}},
         {"DEL", "CYCLING", "DAY_ACTION_12", "DAY_ACTION", "NAME"},
         {{"NAME", 50}, {"DEL", 90}}},
        {"a column added after the layout was stored keeps its designed place and width",
         {{"NAME", {0, 150}}, {"DAY_ACTION_12", {1, 70}}, {"CYCLING", {2, 80}}, {"DEL", {3, 90}}},
         {"NAME", "DAY_ACTION", "DAY_ACTION_12", "CYCLING", "DEL"},
         {{"NAME", 150}, {"DAY_ACTION", width("DAY_ACTION")}}},
        {"on a tie the column not stored keeps its designed place",
         {{"DEL", {0, 90}}, {"NAME", {2, -1}}},
         {"DEL", "DAY_ACTION", "DAY_ACTION_12", "NAME", "CYCLING"},
         {{"NAME", -1}, {"DEL", 90}, {"CYCLING", width("CYCLING")}}},
        {"unknown fields and positions beyond the end are harmless",
         {{"COMMENTS", {0, 40}}, {"NAME", {99, 120}}},
         {"DAY_ACTION", "DAY_ACTION_12", "CYCLING", "DEL", "NAME"},
         {{"NAME", 120}}},
        {"an empty layout is the design",
         {},
         {"NAME", "DAY_ACTION", "DAY_ACTION_12", "CYCLING", "DEL"},
         {{"NAME", width("NAME")}, {"DEL", width("DEL")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Start from something else each time: the result must not depend on it.
        m_grid->horizontalHeader()->moveSection(0, 4);
        m_grid->setColumnHidden(1, true);
        m_grid->applyColumnLayout(c.stored);
        EXPECT_EQ(m_grid->visualFields(), c.order);
        for (auto it = c.widths.cbegin(); it != c.widths.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            if (it.value() < 0) {
                EXPECT_FALSE(m_grid->isColumnVisible(it.key()));
            } else {
                EXPECT_TRUE(m_grid->isColumnVisible(it.key()));
                EXPECT_EQ(m_grid->columnWidth(m_grid->columnOf(it.key())), it.value());
            }
        }
        // DAY_ACTION was hidden above and no case stores it as hidden, so applying a layout shows
        // again every column not stored as hidden.
        EXPECT_TRUE(m_grid->isColumnVisible(QStringLiteral("DAY_ACTION")));
    }
}

TEST_F(DataGridTest, TitleClicksRowDoubleClicksAndContextMenu) {
    QSignalSpy clicked(m_grid.get(), &DataGrid::titleClicked);
    QSignalSpy doubleClicked(m_grid.get(), &DataGrid::titleDoubleClicked);
    QSignalSpy rowDoubleClicked(m_grid.get(), &DataGrid::rowDoubleClicked);
    QWidget* titles = m_grid->horizontalHeader()->viewport();

    // Logical 3 is CYCLING; the signal carries its field name.
    QTest::mouseClick(titles, Qt::LeftButton, {}, titleCentre(3));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.last().at(0).toString(), QStringLiteral("CYCLING"));
    EXPECT_EQ(m_ds->currentRow(), 0) << "a title click selects no column";

    // Titles follow their columns when they are moved.
    m_grid->horizontalHeader()->moveSection(3, 0);
    clicked.clear();
    doubleClick(titles, titleCentre(1));
    ASSERT_EQ(doubleClicked.count(), 1);
    EXPECT_EQ(doubleClicked.last().at(0).toString(), QStringLiteral("DAY_ACTION"));
    // The doubleClick helper sends a click and then a second press; only the first counts as a
    // title click.
    ASSERT_EQ(clicked.count(), 1) << "the second press of a double click is no click";
    EXPECT_EQ(clicked.last().at(0).toString(), QStringLiteral("DAY_ACTION"));

    doubleClick(m_grid->viewport(), cellCentre(7, 0));
    ASSERT_EQ(rowDoubleClicked.count(), 1);
    EXPECT_EQ(rowDoubleClicked.last().at(0).toInt(), 7);

    // A right click makes the row under the mouse current, then opens the menu.
    QMenu menu;
    menu.addAction(QStringLiteral("Сдать отчёт ..."));
    QSignalSpy aboutToShow(&menu, &QMenu::aboutToShow);
    m_grid->setContextMenu(&menu);
    const QPoint at = cellCentre(9, 1);
    // The event is sent straight to the viewport at row 9's cell, so no real right click is
    // needed.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, m_grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(m_grid->viewport(), &event);
    EXPECT_EQ(m_ds->currentRow(), 9);
    EXPECT_EQ(aboutToShow.count(), 1);
    EXPECT_TRUE(menu.isVisible());
    // The menu is a local object, so it is closed before the test ends.
    menu.close();
}
