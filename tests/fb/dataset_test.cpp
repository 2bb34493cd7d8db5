/*
 * Tests fb::Dataset against a live test database. Most cases share a fixture that seeds three
 * holidays and opens a dataset with select, refresh, insert, update and delete statements plus a
 * key generator. They then drive append, edit, setFieldValue, post, cancel or deleteCurrent the
 * way a form would. Each case checks the dataset's state and current row, its rows in memory, and
 * what a separate query or connection finds in the table. The standalone cases build their own
 * database to cover stepwise fetching with a parameter, clearing rows, shared text storage and a
 * stored row that cannot be reread.
 */
#include "fb/dataset.h"
#include "fb/error.h"
#include "fb/statement.h"
#include "support/test_database.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Orders by month, then day, so the three seeded rows load as row 0 ID 1 (1 January), row 1 ID 2
// (9 May) and row 2 ID 3 (1 November); several tests rely on these positions.
const char* kSelect = "SELECT ID, NAME, DAY_MONTH, MONTH_YEAR, HOLIDAY_WORK FROM BUH_HOLIDAY ORDER "
                      "BY MONTH_YEAR, DAY_MONTH";

class DatasetTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_db = std::make_unique<TestDatabase>();
        // The generator is set to 100 so that the next key the dataset draws is predictable; the
        // insert test expects 101.
        m_db->exec(QStringLiteral("INSERT INTO BUH_HOLIDAY (ID, NAME, DAY_MONTH, MONTH_YEAR, "
                                  "HOLIDAY_WORK) VALUES (1, 'Новый год', 1, 1, 0);"
                                  "INSERT INTO BUH_HOLIDAY (ID, NAME, DAY_MONTH, MONTH_YEAR, "
                                  "HOLIDAY_WORK) VALUES (2, 'День Победы', 9, 5, 0);"
                                  "INSERT INTO BUH_HOLIDAY (ID, NAME, DAY_MONTH, MONTH_YEAR, "
                                  "HOLIDAY_WORK) VALUES (3, 'Рабочая суббота', 1, 11, 1);"
                                  "SET GENERATOR GEN_BUH_HOLIDAY_ID TO 100;"));
        m_att = m_db->connect();
        m_list = std::make_unique<fb::Dataset>(*m_att);
        m_list->setSelectSql(QString::fromUtf8(kSelect));
        // The refresh statement rereads one row by its former key after a post; the update and
        // delete statements also find their row through :OLD_ID, so they still address the stored
        // row while its fields are being changed.
        m_list->setRefreshSql(QStringLiteral("SELECT ID, NAME, DAY_MONTH, MONTH_YEAR, HOLIDAY_WORK "
                                             "FROM BUH_HOLIDAY WHERE BUH_HOLIDAY.ID = :OLD_ID"));
        m_list->setInsertSql(QStringLiteral(
            "INSERT INTO BUH_HOLIDAY ( ID, NAME, DAY_MONTH, MONTH_YEAR, HOLIDAY_WORK ) VALUES ( "
            ":ID, :NAME, :DAY_MONTH, :MONTH_YEAR, :HOLIDAY_WORK )"));
        m_list->setUpdateSql(QStringLiteral(
            "UPDATE BUH_HOLIDAY SET NAME = :NAME, DAY_MONTH = :DAY_MONTH, MONTH_YEAR = "
            ":MONTH_YEAR, HOLIDAY_WORK = :HOLIDAY_WORK WHERE ID = :OLD_ID"));
        m_list->setDeleteSql(QStringLiteral("DELETE FROM BUH_HOLIDAY WHERE ID = :OLD_ID"));
        // The insert statement binds :ID but the tests never set ID on an appended row, so the key
        // has to come from this generator.
        m_list->setGenerator(QStringLiteral("GEN_BUH_HOLIDAY_ID"));
        m_list->open();
    }
    // Counts matching rows in a transaction of its own, separate from the rows the dataset holds
    // in memory, so the tests can check what actually reached the table.
    int countInDb(const QString& where) {
        fb::Transaction tr(*m_att);
        fb::Statement st(tr, QStringLiteral("SELECT COUNT(*) FROM BUH_HOLIDAY WHERE ") + where);
        st.open();
        st.fetch();
        return st.value(0).toInt();
    }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<fb::Attachment> m_att;
    std::unique_ptr<fb::Dataset> m_list;
};

} // namespace

// With row 1 (ID 2) current, the appended row is expected at row 2, directly after it. Its ID
// comes from the generator (100 + 1 = 101) and is read back into the field by the post.
TEST_F(DatasetTest, InsertTakesTheKeyFromTheGeneratorCommitsAndRereadsTheRow) {
    m_list->setCurrentRow(1);
    // Counting rowsAboutToBeInserted shows that views were told of exactly one new row, not of a
    // reset.
    QSignalSpy inserted(m_list.get(), &fb::Dataset::rowsAboutToBeInserted);
    m_list->append();
    m_list->setFieldValue(QStringLiteral("NAME"), QStringLiteral("День России"));
    m_list->setFieldValue(QStringLiteral("DAY_MONTH"), 12);
    m_list->setFieldValue(QStringLiteral("MONTH_YEAR"), 6);
    m_list->setFieldValue(QStringLiteral("HOLIDAY_WORK"), 0);
    m_list->post();
    EXPECT_EQ(m_list->state(), fb::Dataset::State::Browse);
    EXPECT_EQ(m_list->fieldValue(QStringLiteral("ID")).toInt(), 101);
    EXPECT_EQ(m_list->currentRow(), 2) << "the new row stands after the row that was current";
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(countInDb(QStringLiteral("ID = 101 AND NAME = 'День России'")), 1);
    // Another connection sees it: the post was committed.
    auto other = m_db->connect();
    fb::Transaction tr(*other);
    fb::Statement st(tr, QStringLiteral("SELECT NAME FROM BUH_HOLIDAY WHERE ID = 101"));
    st.open();
    ASSERT_TRUE(st.fetch());
}

// The upper-case spelling of an existing name is expected to be refused by the database as a
// unique violation. After the refusal the dataset stays in Insert so the user can correct or
// cancel, and the cancel must leave the three original rows both in memory and in the table.
TEST_F(DatasetTest, RefusedPostKeepsTheRowForCancelAndStoresNothing) {
    m_list->append();
    m_list->setFieldValue(QStringLiteral("NAME"), QStringLiteral("НОВЫЙ ГОД"));
    m_list->setFieldValue(QStringLiteral("DAY_MONTH"), 2);
    m_list->setFieldValue(QStringLiteral("MONTH_YEAR"), 1);
    try {
        m_list->post();
        FAIL() << "duplicate name accepted";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.isUniqueViolation());
    }
    EXPECT_EQ(m_list->state(), fb::Dataset::State::Insert);
    m_list->cancel();
    EXPECT_EQ(m_list->state(), fb::Dataset::State::Browse);
    EXPECT_EQ(m_list->rowCount(), 3);
    EXPECT_EQ(countInDb(QStringLiteral("1 = 1")), 3);
}

// Another connection deletes ID 2 and commits between locate and post, so the update matches no
// row. The dataset is expected to report this as an error carrying kRowGoneText instead of
// treating zero updated rows as a save.
TEST_F(DatasetTest, AnEditOfARowDeletedMeanwhileIsRefusedNotReportedAsSaved) {
    ASSERT_TRUE(m_list->locate(QStringLiteral("ID"), 2));
    {
        auto other = m_db->connect();
        fb::Transaction tr(*other);
        fb::Statement(tr, QStringLiteral("DELETE FROM BUH_HOLIDAY WHERE ID = 2")).execute();
        tr.commit();
    }
    m_list->edit();
    m_list->setFieldValue(QStringLiteral("NAME"), QStringLiteral("День Победы (9 мая)"));
    try {
        m_list->post();
        FAIL() << "an update of no row was taken for a save";
    } catch (const fb::Error& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(fb::Dataset::kRowGoneText));
    }
    // The user's values stay for a cancel; nothing came back to life.
    EXPECT_EQ(m_list->state(), fb::Dataset::State::Edit);
    m_list->cancel();
    // After the cancel the deleted row is still absent: neither the failed post nor the cancel
    // wrote it back.
    EXPECT_EQ(countInDb(QStringLiteral("ID = 2")), 0);
}

// The third argument of locate makes the match ignore case, so "день победы" finds "День Победы".
// After the edit the new name must show both in the field and in the table under the unchanged ID
// 2.
TEST_F(DatasetTest, EditUsesTheOldKeyAndDeleteRemovesTheRow) {
    ASSERT_TRUE(m_list->locate(QStringLiteral("NAME"), QStringLiteral("день победы"), true));
    m_list->edit();
    m_list->setFieldValue(QStringLiteral("NAME"), QStringLiteral("День Победы (9 мая)"));
    m_list->post();
    EXPECT_EQ(m_list->fieldValue(QStringLiteral("NAME")).toString(),
              QStringLiteral("День Победы (9 мая)"));
    EXPECT_EQ(countInDb(QStringLiteral("ID = 2 AND NAME = 'День Победы (9 мая)'")), 1);
    // Deleting row 1 of three leaves two rows; the row that followed it (ID 3) moves to position 1
    // and becomes current.
    m_list->deleteCurrent();
    EXPECT_EQ(m_list->rowCount(), 2);
    EXPECT_EQ(m_list->currentRow(), 1);
    EXPECT_EQ(countInDb(QStringLiteral("ID = 2")), 0);
}

// Filter and sort work on the rows already in memory. The filter receives the dataset and a source
// row index, and sourceValue reads that row whatever the current order or filter is.
TEST_F(DatasetTest, LocalFilterAndSortKeepTheCurrentRowByKey) {
    m_list->setCurrentRow(2); // ID 3
    // Once lowered, every seeded name contains "о", so this filter keeps all three rows and only
    // tests that the current row survives a refilter.
    m_list->setFilter([](const fb::Dataset& d, int source) {
        return d.sourceValue(source, QStringLiteral("NAME"))
            .toString()
            .toLower()
            .contains(QStringLiteral("о"));
    });
    EXPECT_EQ(m_list->rowCount(), 3);
    // With false the sort is descending, so "Рабочая суббота" comes before "Новый год" and "День
    // Победы". The current row is expected to follow ID 3 to its new position at index 0 instead
    // of staying at index 2.
    m_list->setSort(QStringLiteral("NAME"), false);
    EXPECT_EQ(m_list->value(0, QStringLiteral("NAME")).toString(),
              QStringLiteral("Рабочая суббота"));
    EXPECT_EQ(m_list->fieldValue(QStringLiteral("ID")).toInt(), 3);
    m_list->clearSort();
    // This filter hides ID 3 (HOLIDAY_WORK 1) and leaves two rows, so the current row must move
    // off the hidden one.
    m_list->setFilter([](const fb::Dataset& d, int source) {
        return d.sourceValue(source, QStringLiteral("HOLIDAY_WORK")).toInt() == 0;
    });
    EXPECT_EQ(m_list->rowCount(), 2);
    EXPECT_NE(m_list->fieldValue(QStringLiteral("ID")).toInt(), 3)
        << "a hidden row cannot stay current";
    m_list->clearFilter();
    EXPECT_EQ(m_list->rowCount(), 3);
}

TEST(DatasetFetching, ReadsInStepsAndFollowsAMasterKey) {
    TestDatabase db;
    db.exec(QStringLiteral("INSERT INTO ORGANIZATION (ID, NAME) VALUES (1, 'А'); INSERT INTO "
                           "ORGANIZATION (ID, NAME) VALUES (2, 'Б');"
                           "SET TERM ^ ;"
                           "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN"
                           "  WHILE (I < 1000) DO BEGIN"
                           "    INSERT INTO BUH_ACCOUNT (ID, NAME, DAY_ACTION, CYCLING, "
                           "DAY_WARNING) VALUES (:I + 1, 'Отчёт ' || :I, 25, 0, 3);"
                           "    INSERT INTO BUH_ACCOUNT_ORGANIZATION (BUH_ACCOUNT_ID, "
                           "ORGANIZATION_ID, ON_OFF) VALUES (:I + 1, 1 + MOD(:I, 2), 1);"
                           "    I = I + 1; END END^"));
    auto att = db.connect();
    fb::Dataset list(*att);
    list.setSelectSql(QStringLiteral("SELECT BUH_ACCOUNT_ORGANIZATION.ID, BUH_ACCOUNT.NAME FROM "
                                     "BUH_ACCOUNT_ORGANIZATION LEFT JOIN BUH_ACCOUNT"
                                     " ON BUH_ACCOUNT.ID = BUH_ACCOUNT_ORGANIZATION.BUH_ACCOUNT_ID "
                                     "WHERE BUH_ACCOUNT_ORGANIZATION.ORGANIZATION_ID = :ID"));
    // With a step of 100, open reads only the first 100 rows and keeps the cursor for fetchMore
    // and fetchAll.
    list.setFetchStep(100);
    list.setParam(QStringLiteral("ID"), 1);
    list.open();
    EXPECT_EQ(list.rowCount(), 100);
    EXPECT_TRUE(list.canFetchMore());
    list.fetchMore(100);
    EXPECT_EQ(list.rowCount(), 200);
    list.fetchAll();
    EXPECT_EQ(list.rowCount(), 500);
    EXPECT_FALSE(list.canFetchMore());
    // Changing the parameter and refreshing reruns the select for organization 2. I = 1 is the
    // first index linked to it, so the first row's name is expected to be "Отчёт 1".
    list.setParam(QStringLiteral("ID"), 2);
    list.refresh();
    list.fetchAll();
    EXPECT_EQ(list.rowCount(), 500);
    EXPECT_EQ(list.value(0, QStringLiteral("NAME")).toString(), QStringLiteral("Отчёт 1"));
}

// A row that was written and committed but could not be read back is stored, and the error
// says so instead of looking like a refused write.
TEST_F(DatasetTest, ARowStoredButNotReadBackStaysInTheListAndSaysWhatFailed) {
    // The division by zero makes the reread fail inside the engine after the insert has already
    // been committed. That leads the post down the path where the row is stored but cannot be
    // refreshed.
    m_list->setRefreshSql(
        QStringLiteral("SELECT ID, NAME FROM BUH_HOLIDAY WHERE ID = :OLD_ID AND 1 / 0 = 1"));
    m_list->append();
    m_list->setFieldValue(QStringLiteral("NAME"), QStringLiteral("День России"));
    m_list->setFieldValue(QStringLiteral("DAY_MONTH"), 12);
    m_list->setFieldValue(QStringLiteral("MONTH_YEAR"), 6);
    m_list->setFieldValue(QStringLiteral("HOLIDAY_WORK"), 0);
    try {
        m_list->post();
        FAIL() << "the re-read cannot succeed";
    } catch (const fb::StoredButNotReread& e) {
        // The exception type itself separates this case from a refused write. The display text
        // opens with a statement that the record was saved, and cause() keeps the engine's error
        // from the reread.
        EXPECT_TRUE(e.displayText().startsWith(QStringLiteral("Запись сохранена в базе данных")))
            << e.message().toStdString();
        EXPECT_TRUE(e.cause().isEngineError());
    }
    // The row is expected in the table, the dataset back in Browse, and the new row kept in memory
    // as it was typed and current, so the list shows four rows.
    EXPECT_EQ(countInDb(QStringLiteral("NAME = 'День России'")), 1);
    EXPECT_EQ(m_list->state(), fb::Dataset::State::Browse);
    EXPECT_EQ(m_list->rowCount(), 4);
    EXPECT_EQ(m_list->fieldValue(QStringLiteral("NAME")).toString(), QStringLiteral("День России"));
}

// One row is read and one is left in the cursor, so clearRows has to drop both the loaded row and
// the pending fetch. It is expected to emit resetDone once and currentRowChanged once as the
// current row goes to -1, while the dataset stays open.
TEST(DatasetClearRows, ForgetsEveryRowAndStaysOpen) {
    TestDatabase db;
    db.exec(QStringLiteral("INSERT INTO BUH_HOLIDAY (ID, NAME, DAY_MONTH, MONTH_YEAR, "
                           "HOLIDAY_WORK) VALUES (1, 'Новый год', 1, 1, 0);"
                           "INSERT INTO BUH_HOLIDAY (ID, NAME, DAY_MONTH, MONTH_YEAR, "
                           "HOLIDAY_WORK) VALUES (2, 'День Победы', 9, 5, 0);"));
    auto att = db.connect();
    fb::Dataset list(*att);
    list.setSelectSql(QString::fromUtf8(kSelect));
    list.setFetchStep(1); // one row read, one still waiting in the cursor
    list.open();
    ASSERT_EQ(list.rowCount(), 1);
    ASSERT_TRUE(list.canFetchMore());
    QSignalSpy reset(&list, &fb::Dataset::resetDone);
    QSignalSpy moved(&list, &fb::Dataset::currentRowChanged);
    list.clearRows();
    EXPECT_TRUE(list.isOpen());
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_FALSE(list.canFetchMore());
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.currentRow(), -1);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(moved.count(), 1);
}

// The constant KIND column gives both rows the same short text. Equal constData pointers show that
// the two QString values share one buffer, and NAME, whose values differ, must still read back
// correctly.
TEST(DatasetSharedTexts, RowsWithTheSameShortTextHoldOneCopy) {
    TestDatabase db;
    db.exec(QStringLiteral("INSERT INTO BUH_HOLIDAY (ID, NAME, DAY_MONTH, MONTH_YEAR, "
                           "HOLIDAY_WORK) VALUES (1, 'Новый год', 1, 1, 0);"
                           "INSERT INTO BUH_HOLIDAY (ID, NAME, DAY_MONTH, MONTH_YEAR, "
                           "HOLIDAY_WORK) VALUES (2, 'День Победы', 9, 5, 0);"));
    auto att = db.connect();
    fb::Dataset list(*att);
    list.setSelectSql(QStringLiteral("SELECT ID, NAME, CAST('Праздник' AS VARCHAR(20)) KIND FROM "
                                     "BUH_HOLIDAY ORDER BY ID"));
    list.open();
    ASSERT_EQ(list.rowCount(), 2);
    const QString first = list.value(0, QStringLiteral("KIND")).toString();
    const QString second = list.value(1, QStringLiteral("KIND")).toString();
    EXPECT_EQ(first, QStringLiteral("Праздник"));
    EXPECT_EQ(first.constData(), second.constData());
    EXPECT_EQ(list.value(1, QStringLiteral("NAME")).toString(), QStringLiteral("День Победы"));
}

// With setKeepSelectOrder the posted row is placed where the select's ORDER BY (month, then day)
// would put it, not after the current row. 7 January sorts between 1 January and 9 May, so it
// lands at index 1.
TEST_F(DatasetTest, AListThatKeepsItsSelectOrderPutsAPostedRowInItsPlaceAndKeepsItCurrent) {
    m_list->setKeepSelectOrder(true);
    m_list->setCurrentRow(2); // "Рабочая суббота", 1 November
    m_list->append();
    m_list->setFieldValue(QStringLiteral("NAME"), QStringLiteral("Рождество"));
    m_list->setFieldValue(QStringLiteral("DAY_MONTH"), 7);
    m_list->setFieldValue(QStringLiteral("MONTH_YEAR"), 1);
    m_list->setFieldValue(QStringLiteral("HOLIDAY_WORK"), 0);
    m_list->post();
    EXPECT_EQ(m_list->currentRow(), 1) << "7 January stands after 1 January";
    EXPECT_EQ(m_list->fieldValue(QStringLiteral("NAME")).toString(), QStringLiteral("Рождество"));

    // Changed to a later day, it moves there and stays current.
    m_list->edit();
    // Month 12 makes the date 7 December, later than 1 November, so the row moves to the last
    // index, 3, and stays current; the loop then checks the whole order.
    m_list->setFieldValue(QStringLiteral("MONTH_YEAR"), 12);
    m_list->post();
    ASSERT_EQ(m_list->rowCount(), 4);
    EXPECT_EQ(m_list->currentRow(), 3);
    EXPECT_EQ(m_list->fieldValue(QStringLiteral("NAME")).toString(), QStringLiteral("Рождество"));
    QStringList names;
    for (int row = 0; row < m_list->rowCount(); ++row)
        names << m_list->value(row, QStringLiteral("NAME")).toString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Новый год"), QStringLiteral("День Победы"),
                                  QStringLiteral("Рабочая суббота"), QStringLiteral("Рождество")}));
}
