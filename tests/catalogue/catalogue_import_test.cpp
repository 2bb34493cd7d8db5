/*
 * Checks the report catalogue import against a hand-made BUH_ACCOUNT directory of seven rows.
 * report_catalogue_import::prepare compares a catalogue with the directory for a given year and
 * returns a plan of added, changed and kept reports plus notes. apply writes that plan and returns
 * the ids whose terms it changed. The tests call prepare before apply and check that only terms
 * are written and that a second prepare finds nothing. They also check that a row or name altered
 * between the two calls makes apply throw and store nothing.
 */
#include "catalogue/report_catalogue_import.h"
#include "core/clock.h"
#include "fb/error.h"
#include "fb/statement.h"
#include "fb/transaction.h"
#include "qstring_stream.h"
#include "support/qstring_print.h"
#include "support/test_database.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Reads the catalogue from the source tree, so expectations such as the number of added reports
// follow that file's contents.
report_catalogue::Catalogue shipped() {
    return report_catalogue::readFile(
        QDir(QStringLiteral(SROKO_SOURCE_DIR)).filePath(QStringLiteral("Catalogue/reports.xml")));
}

// A directory a bureau made by hand: some of the catalogue's reports under their names (one in
// another letter case and spacing), with old or other terms, and reports of its own.
const char kHandMadeDirectory[] =
    "INSERT INTO BUH_ACCOUNT (ID, NAME, DAY_ACTION, DAY_ACTION_12, CYCLING, DAY_WARNING, DEL, "
    "COMMENTS) VALUES (1, 'Декларация по НДС', 25, NULL, 1, 7, 0, 'наш комментарий');"
    "INSERT INTO BUH_ACCOUNT (ID, NAME, DAY_ACTION, DAY_ACTION_12, CYCLING, DAY_WARNING, DEL) "
    "VALUES (2, 'декларация  по налогу на прибыль', 28, 88, 1, 4, 0);"
    "INSERT INTO BUH_ACCOUNT (ID, NAME, DAY_ACTION, DAY_ACTION_12, CYCLING, DAY_WARNING, DEL) "
    "VALUES (3, 'Декларация по ЕСХН', 90, NULL, 2, 10, 0);"
    "INSERT INTO BUH_ACCOUNT (ID, NAME, DAY_ACTION, DAY_ACTION_12, CYCLING, DAY_WARNING, DEL) "
    "VALUES (4, '6-НДФЛ', 25, NULL, 0, 5, 0);"
    "INSERT INTO BUH_ACCOUNT (ID, NAME, DAY_ACTION, DAY_ACTION_12, CYCLING, DAY_WARNING, DEL) "
    "VALUES (5, 'ЕФС-1 (сведения о стаже)', 30, NULL, 2, 5, 1);"
    "INSERT INTO BUH_ACCOUNT (ID, NAME, DAY_ACTION, DAY_ACTION_12, CYCLING, DAY_WARNING, DEL, "
    "COMMENTS) VALUES (6, 'Статистика П-4', 15, NULL, 0, 3, 0, 'своя');"
    "INSERT INTO BUH_ACCOUNT (ID, NAME, DAY_ACTION, DAY_ACTION_12, CYCLING, DAY_WARNING, DEL) "
    "VALUES (7, 'Декларация по УСН (организации)', 84, NULL, 2, 10, 0);"
    "ALTER SEQUENCE GEN_BUH_ACCOUNT_ID RESTART WITH 100";

// Each test gets a fresh database seeded with the directory above, and one attachment that the
// code under test and the helpers share.
class CatalogueImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_db = std::make_unique<TestDatabase>(false);
        // Seeding goes through the database object, and later edits through m_db act as another
        // seat's while the plan is pending.
        m_db->exec(QString::fromUtf8(kHandMadeDirectory));
        m_att = m_db->connect();
    }

    // Joins the row's seven columns with '|' and writes NULL for empty values, so a missing
    // year-end term shows; an absent id gives "(none)". For example, row 3 as seeded reads
    // "Декларация по ЕСХН|90|NULL|2|10|0|NULL".
    QString row(int id) const {
        fb::Transaction tr(*m_att, fb::Transaction::Mode::ReadOnly);
        fb::Statement q(tr, QStringLiteral("SELECT NAME, DAY_ACTION, DAY_ACTION_12, CYCLING, "
                                           "DAY_WARNING, DEL, COMMENTS FROM BUH_ACCOUNT WHERE ID "
                                           "= :ID"));
        q.setParam(QStringLiteral("ID"), id);
        q.open();
        if (!q.fetch())
            return QStringLiteral("(none)");
        QStringList parts;
        for (int c = 0; c < 7; ++c)
            parts << (q.isNull(c) ? QStringLiteral("NULL") : q.value(c).toString());
        return parts.join(QLatin1Char('|'));
    }

    // Counts every row, the archived one (DEL = 1) included, so the seeded directory gives 7.
    int reportCount() const {
        fb::Transaction tr(*m_att, fb::Transaction::Mode::ReadOnly);
        fb::Statement q(tr, QStringLiteral("SELECT COUNT(*) FROM BUH_ACCOUNT"));
        q.open();
        q.fetch();
        return q.value(0).toInt();
    }

    // Flattens one list of a plan. 0 gives the added names, 1 gives the changed reports as "name
    // old/old12 -> new/new12", and 2 gives the kept names followed by ": reason" when there is
    // one; any other value gives an empty list. An empty DAY_ACTION_12 prints as -1000, the value
    // the expectations show for a catalogue term without year-end days, so both sides compare
    // alike.
    static QStringList names(const report_import_plan::Plan& plan, int list) {
        QStringList out;
        if (list == 0)
            for (const auto& a : plan.added)
                out << a.entry.name;
        if (list == 1)
            for (const auto& c : plan.changed)
                out << QStringLiteral("%1 %2/%3 -> %4/%5")
                           .arg(c.report.name)
                           .arg(c.report.dayAction.toInt())
                           .arg(c.report.dayAction12.isNull() ? -1000
                                                              : c.report.dayAction12.toInt())
                           .arg(c.terms.dayAction)
                           .arg(c.terms.dayAction12);
        if (list == 2)
            for (const auto& k : plan.kept)
                out << (k.report.name +
                        (k.reason.isEmpty() ? QString() : QStringLiteral(": ") + k.reason));
        return out;
    }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<fb::Attachment> m_att;
};

// For 2026, row 2 matches its catalogue report despite the lower case and the doubled space, and
// 28/88 becomes 25/84, since 84 = 31 + 28 + 25 days from 31 December to 25 March. Rows 1 and 7
// already hold the catalogue's terms and are kept with no reason. Row 4 is kept because its
// periodicity differs, and row 5 because it is archived.
TEST_F(CatalogueImportTest, ThePreviewsThreeListsAgainstAHandMadeDirectory) {
    const auto catalogue = shipped();
    const report_import_plan::Plan plan = report_catalogue_import::prepare(*m_att, catalogue, 2026);
    EXPECT_EQ(names(plan, 1),
              QStringList({QStringLiteral("декларация  по налогу на прибыль 28/88 -> 25/84"),
                           QStringLiteral("Декларация по ЕСХН 90/-1000 -> 84/-1000")}));
    EXPECT_EQ(names(plan, 2),
              QStringList({QStringLiteral("Декларация по НДС"),
                           QStringLiteral("Декларация по УСН (организации)"),
                           QStringLiteral("6-НДФЛ: в справочнике периодичность «Месяц», в перечне "
                                          "«Квартал» — не изменяется"),
                           QStringLiteral("ЕФС-1 (сведения о стаже): в архиве — не изменяется")}));
    // The six matched rows are the two changed and four kept ones; row 6 is the bureau's own
    // report and appears in no list.
    EXPECT_EQ(plan.added.size(), catalogue.entries.size() - 6);
    EXPECT_FALSE(names(plan, 0).contains(QStringLiteral("Статистика П-4")));
    EXPECT_TRUE(plan.notes.isEmpty());

    // For the reports of 2027 (due in the leap year 2028) 25 March is 85 days away.
    const report_import_plan::Plan leap = report_catalogue_import::prepare(*m_att, catalogue, 2027);
    EXPECT_EQ(names(leap, 1).first(),
              QStringLiteral("декларация  по налогу на прибыль 28/88 -> 25/85"));
    EXPECT_TRUE(names(leap, 1).contains(
        QStringLiteral("Декларация по УСН (организации) 84/-1000 -> 85/-1000")));
    // The single note names 29.04.2028 rather than the 30 April that lies 121 days away; the 2026
    // plan has no notes.
    ASSERT_EQ(leap.notes.size(), 1); // 3-НДФЛ: 30.04.2028 is 121 days away
    EXPECT_TRUE(leap.notes.first().contains(QStringLiteral("29.04.2028")));
}

// apply returns the changed ids in ascending order here, and each changed row gets new DAY_ACTION
// and DAY_ACTION_12 values while its name, CYCLING, DAY_WARNING, DEL and COMMENTS stay as they
// were.
TEST_F(CatalogueImportTest, LoadingChangesOnlyTheCataloguesReportsAndOnlyTheirTerms) {
    const auto catalogue = shipped();
    const report_import_plan::Plan plan = report_catalogue_import::prepare(*m_att, catalogue, 2026);
    const QList<int> changed = report_catalogue_import::apply(*m_att, catalogue, plan);
    EXPECT_EQ(changed, QList<int>({2, 3}));
    // Terms only: the name, the warning days and the comment stay the user's.
    EXPECT_EQ(row(2), QStringLiteral("декларация  по налогу на прибыль|25|84|1|4|0|NULL"));
    EXPECT_EQ(row(3), QStringLiteral("Декларация по ЕСХН|84|NULL|2|10|0|NULL"));
    EXPECT_EQ(row(1), QStringLiteral("Декларация по НДС|25|NULL|1|7|0|наш комментарий"));
    EXPECT_EQ(row(4), QStringLiteral("6-НДФЛ|25|NULL|0|5|0|NULL"));
    EXPECT_EQ(row(5), QStringLiteral("ЕФС-1 (сведения о стаже)|30|NULL|2|5|1|NULL"));
    EXPECT_EQ(row(6), QStringLiteral("Статистика П-4|15|NULL|0|3|0|своя"));
    // Seven seeded rows plus one per added entry, so no row was removed or duplicated.
    EXPECT_EQ(reportCount(), 7 + plan.added.size());
    // A new report with the catalogue's terms, warning and the law in its comment.
    fb::Transaction tr(*m_att, fb::Transaction::Mode::ReadOnly);
    fb::Statement q(tr, QStringLiteral("SELECT DAY_ACTION, DAY_ACTION_12, CYCLING, DAY_WARNING, "
                                       "COMMENTS FROM BUH_ACCOUNT WHERE NAME = 'Декларация по УСН "
                                       "(индивидуальные предприниматели)'"));
    q.open();
    ASSERT_TRUE(q.fetch());
    // 115 = 31 + 28 + 31 + 25, which counts from 31 December to 25 April.
    EXPECT_EQ(q.value(0).toInt(), 115);
    EXPECT_TRUE(q.isNull(1));
    EXPECT_EQ(q.value(2).toInt(), 2);
    EXPECT_EQ(q.value(3).toInt(), 10);
    EXPECT_TRUE(q.value(4).toString().startsWith(
        QStringLiteral("Основание: Налоговый кодекс РФ, пп. 2 п. 1 ст. 346.23.")));
    tr.commit();

    // Loading again finds nothing to do.
    EXPECT_TRUE(report_catalogue_import::prepare(*m_att, catalogue, 2026).changesNothing());
}

// After the preview, row 2's DAY_ACTION moves to 30, so apply finds it unlike the plan and throws
// an fb::Error naming the report in «» quotes. Nothing is kept: no report is added, and row 3,
// which the plan would change, still has 90.
TEST_F(CatalogueImportTest, ARowChangedAfterThePreviewStopsTheWholeLoad) {
    const auto catalogue = shipped();
    const report_import_plan::Plan plan = report_catalogue_import::prepare(*m_att, catalogue, 2026);
    // Another seat edits the profit tax terms meanwhile.
    m_db->exec(QStringLiteral("UPDATE BUH_ACCOUNT SET DAY_ACTION = 30 WHERE ID = 2"));
    try {
        report_catalogue_import::apply(*m_att, catalogue, plan);
        ADD_FAILURE() << "loaded over a changed row";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.displayText().contains(QStringLiteral("«декларация  по налогу на прибыль»")));
    }
    EXPECT_EQ(reportCount(), 7);
    EXPECT_EQ(row(3), QStringLiteral("Декларация по ЕСХН|90|NULL|2|10|0|NULL"));
}

// The inserted row takes, in upper case, the name of a report the plan meant to add, so apply
// throws. The count of 8 is the seven seeded rows plus this one, and row 2 keeps 28/88, so nothing
// of the plan was written.
TEST_F(CatalogueImportTest, ANameTakenMeanwhileStopsTheWholeLoad) {
    const auto catalogue = shipped();
    const report_import_plan::Plan plan = report_catalogue_import::prepare(*m_att, catalogue, 2026);
    m_db->exec(QStringLiteral("INSERT INTO BUH_ACCOUNT (ID, NAME, DAY_ACTION, CYCLING, "
                              "DAY_WARNING, DEL) VALUES (50, 'РАСЧЁТ ПО СТРАХОВЫМ ВЗНОСАМ (РСВ)', "
                              "25, 1, 5, 0)"));
    EXPECT_THROW(report_catalogue_import::apply(*m_att, catalogue, plan), fb::Error);
    EXPECT_EQ(reportCount(), 8);
    EXPECT_EQ(row(2), QStringLiteral("декларация  по налогу на прибыль|28|88|1|4|0|NULL"));
}

} // namespace
