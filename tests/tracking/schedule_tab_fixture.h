/*
 * Builds a test fixture that seeds a test database with the small schedule, opens a connection and
 * wires an ini file, a schedule engine and a books environment into a ScheduleTab. The tab sits in
 * a shown top-level window, with both year spin boxes set to 2025. Some helpers drive the tab as
 * the user would: show() runs the create command, popup() emits the menu's aboutToShow, and header
 * clicks land at a column's centre. Other helpers read state back through the grid's dataset, the
 * model's display text, the detail labels, or single values read through a separate read-only
 * transaction. Tests script their dialog answers in m_dialogs before they trigger an action.
 */
#pragma once

#include "support/qstring_print.h"
#include "support/schedule_fixture.h"

#include "books/books_environment.h"
#include "core/clock.h"
#include "core/ini_file.h"
#include "fb/dataset.h"
#include "schedule/schedule_engine.h"
#include "support/scripted_dialogs.h"
#include "tracking/schedule_tab.h"
#include "widgets/busy_indicator.h"
#include "widgets/data_grid.h"
#include "widgets/dataset_model.h"
#include "widgets/spin_edit.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <functional>
#include <memory>
#include <ostream>

// Types text one key event per character (Cyrillic included).
inline void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        // Printable ASCII goes through the ordinary key click; any other character, Cyrillic for
        // one, cannot pass through toLatin1, so it is sent with Qt::Key_unknown and carries the
        // character as the event's text.
        if (c.unicode() < 128 && c.isPrint())
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// The schedule tab over the small schedule, on the clock of 10 March 2025 at 09:00, with the
// pickers and the busy window of the main window's environment.
class ScheduleTabFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_db = std::make_unique<TestDatabase>();
        seedSchedule(*m_db);
        m_att = m_db->connect();
        m_lostHook = 0;
        // Counts each call of the connection-lost hook so tests can check whether it fired; the
        // lambda captures this, and TearDown resets m_att while the fixture is still alive.
        m_att->setConnectionLostHook([this] { ++m_lostHook; });
        m_ini = std::make_unique<IniFile>(m_db->folder() + QStringLiteral("/Sroko.ini"));
        m_engine = std::make_unique<ScheduleEngine>(*m_att, m_clock);
        m_env = std::make_unique<BooksEnvironment>(
            BooksEnvironment{*m_att, m_dialogs, m_clock, *m_ini, m_busy, *m_engine});
        m_window = std::make_unique<QWidget>();
        m_window->setWindowTitle(QStringLiteral("Сроковед"));
        m_window->resize(1200, 800);
        // The tab is parented to m_window, so resetting m_window in TearDown deletes it and m_tab
        // is left dangling from then on.
        m_tab = new ScheduleTab(*m_att, &m_dialogs, m_clock, m_window.get());
        m_tab->setBooksEnvironment(m_env.get());
        m_tab->resize(1200, 800);
        m_tab->SE_BuhYear_Begin->setValue(2025);
        m_tab->SE_BuhYear_End->setValue(2025);
        m_window->show();
        QApplication::processEvents();
    }

    void TearDown() override {
        // Teardown runs in reverse order of dependency: the window and its tab, then the
        // environment, the engine, the connection and the database, so each object goes before the
        // ones it refers to.
        m_window.reset();
        m_env.reset();
        m_engine.reset();
        m_att.reset();
        m_db.reset();
        m_dialogs.clear();
    }

    fb::Dataset& list() { return *m_tab->qBuhAccShed; }
    void show() { m_tab->PM_BuhAcc_CreateClick(); }
    void popup() { emit m_tab->PM_BuhAccShed->aboutToShow(); }

    // The IDs of the grid's rows in their order, after reading the whole list.
    QList<int> shownIds() {
        // Without fetchAll, rowCount would count only the rows the grid has fetched so far, not
        // the whole list.
        list().fetchAll();
        QList<int> ids;
        for (int row = 0; row < list().rowCount(); ++row)
            ids << list().value(row, QStringLiteral("ID")).toInt();
        return ids;
    }
    QSet<int> shownIdSet() {
        const QList<int> ids = shownIds();
        return QSet<int>(ids.begin(), ids.end());
    }
    // Makes the entry with this ID the dataset's current row, which the tab's menu commands act
    // on.
    bool goTo(int id) { return list().locate(QStringLiteral("ID"), id); }
    QString cell(int row, const char* field) {
        return m_tab->model->displayText(row, m_tab->model->columnOf(QString::fromLatin1(field)));
    }
    QString detail(const char* label) {
        return m_tab->detailValue(QString::fromLatin1(label))->text();
    }

    QVariant scalar(const QString& sql) const {
        fb::Transaction tr(*m_att, fb::Transaction::Mode::ReadOnly);
        fb::Statement query(tr, sql);
        query.open();
        // A query that returns no row gives an invalid QVariant.
        return query.fetch() ? query.value(0) : QVariant();
    }
    QVariant entryValue(int id, const char* column) const {
        // The column name and the ID are substituted into the SQL text, so entryValue(4,
        // "COMMENTS") runs SELECT COMMENTS FROM BUH_HISTORY WHERE ID = 4.
        return scalar(QStringLiteral("SELECT %1 FROM BUH_HISTORY WHERE ID = %2")
                          .arg(QLatin1String(column))
                          .arg(id));
    }

    // Adapts a handler typed on a form class to the QDialog& handler that m_dialogs takes; the
    // static_cast assumes the dialog that opens under className is a Form.
    template <class Form> void onExec(const QString& className, std::function<int(Form&)> handler) {
        m_dialogs.onExec(
            className, [handler](QDialog& dialog) { return handler(static_cast<Form&>(dialog)); });
    }

    // A click on the column's title as the mouse gives it.
    void clickTitle(const QString& field) {
        QHeaderView* header = m_tab->DBGrid_BuhHistory->horizontalHeader();
        const int column = m_tab->DBGrid_BuhHistory->columnOf(field);
        // The point is the middle of the section in viewport coordinates: a section that starts at
        // 200 and is 80 wide gives x = 240.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    void doubleClickTitle(const QString& field) {
        QHeaderView* header = m_tab->DBGrid_BuhHistory->horizontalHeader();
        const int column = m_tab->DBGrid_BuhHistory->columnOf(field);
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        // The click comes before the press, double-click and release, so the header sees the whole
        // event sequence of a real double click.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, at);
    }

    ScriptedDialogs m_dialogs;
    FixedClock m_clock{QDateTime(kScheduleToday(), QTime(9, 0))};
    BusyIndicator m_busy;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<fb::Attachment> m_att;
    std::unique_ptr<IniFile> m_ini;
    std::unique_ptr<ScheduleEngine> m_engine;
    std::unique_ptr<BooksEnvironment> m_env;
    std::unique_ptr<QWidget> m_window;
    ScheduleTab* m_tab = nullptr;
    int m_lostHook = 0;
};
