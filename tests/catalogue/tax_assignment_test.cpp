/*
 * Checks how reports are chosen for an organisation by tax system and how assigning them builds
 * its schedule. The pure rules are tested first: personKindOf reads the person kind from an INN,
 * taxSystemsOf turns the main and additional codes into tax systems, and offerOf decides whether a
 * catalogue entry is offered ticked, unticked or not at all. The fixture then loads the catalogue
 * for 2025 into a database with holidays. tax_assignment::prepare lists the offered, already
 * assigned and missing reports. assignAndGenerate switches the chosen ones on and lets
 * ScheduleEngine, under a fixed date, write BUH_HISTORY deadlines that the tests compare with
 * dates worked out by hand.
 */
#include "catalogue/report_catalogue_import.h"
#include "catalogue/tax_assignment.h"
#include "core/clock.h"
#include "fb/statement.h"
#include "fb/transaction.h"
#include "qstring_stream.h"
#include "schedule/schedule_engine.h"
#include "store/organization_records.h"
#include "support/qstring_print.h"
#include "support/test_database.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using report_catalogue::TaxSystem;
using tax_assignment_plan::Offer;
using tax_assignment_plan::PersonKind;

report_catalogue::Catalogue shipped() {
    return report_catalogue::readFile(
        QDir(QStringLiteral(SROKO_SOURCE_DIR)).filePath(QStringLiteral("Catalogue/reports.xml")));
}

// Returns the codes of the entries whose offer equals wanted, kept in catalogue order, so each
// expected list must follow that order.
QStringList codesFor(const report_catalogue::Catalogue& catalogue, PersonKind kind,
                     const QList<TaxSystem>& taxes, Offer wanted) {
    QStringList codes;
    for (const auto& e : catalogue.entries) {
        if (tax_assignment_plan::offerOf(e, kind, taxes) == wanted)
            codes << e.code;
    }
    return codes;
}

// Offered unticked in each entrepreneur case below, and contained in each organisation case's
// ticked list.
const QStringList kEmployer = {QStringLiteral("notice"),     QStringLiteral("ndfl6"),
                               QStringLiteral("rsv"),        QStringLiteral("pers"),
                               QStringLiteral("efs1-stazh"), QStringLiteral("efs1-injury"),
                               QStringLiteral("efs1-work")};

// A 10-digit INN gives an organisation and a 12-digit one an entrepreneur, with surrounding spaces
// ignored. Empty input, the lengths 8, 11 and 13, and a letter O among the digits all give
// Unknown.
TEST(TaxAssignmentRules, TheInnTellsALegalEntityFromAnEntrepreneur) {
    EXPECT_EQ(tax_assignment_plan::personKindOf(QStringLiteral("7701234567")),
              PersonKind::Organisation);
    EXPECT_EQ(tax_assignment_plan::personKindOf(QStringLiteral(" 500100732259 ")),
              PersonKind::Entrepreneur);
    for (const char* inn : {"", "77012345", "77012345678", "77O1234567", "5001007322591"})
        EXPECT_EQ(tax_assignment_plan::personKindOf(QString::fromLatin1(inn)), PersonKind::Unknown)
            << inn;
}

// Each call takes a (main, additional) pair. The results show that both codes can add a system,
// that a pair can yield a single entry, and that null codes give an empty list.
TEST(TaxAssignmentRules, TheOrganisationsCodesAreItsTaxSystems) {
    using tax_assignment_plan::taxSystemsOf;
    EXPECT_EQ(taxSystemsOf(0, 2), QList<TaxSystem>({TaxSystem::Osno}));
    EXPECT_EQ(taxSystemsOf(1, 1), QList<TaxSystem>({TaxSystem::Usn, TaxSystem::Psn}));
    EXPECT_EQ(taxSystemsOf(2, 0), QList<TaxSystem>({TaxSystem::Usn})); // ЕНВД files nothing
    EXPECT_EQ(taxSystemsOf(3, 2), QList<TaxSystem>({TaxSystem::Eshn}));
    EXPECT_EQ(taxSystemsOf(4, 1), QList<TaxSystem>({TaxSystem::Psn}));
    EXPECT_TRUE(taxSystemsOf(QVariant(), QVariant()).isEmpty());
}

// Each case lists the codes offered ticked, in catalogue order. An entrepreneur on the patent
// alone gets none, and adding the patent to ОСНО changes nothing for an organisation. An
// organisation with no tax system still gets kEmployer plus "fin".
TEST(TaxAssignmentRules, ReportsByEachTaxSystemAndForTwoSystems) {
    const auto catalogue = shipped();
    struct Case {
        const char* what;
        PersonKind kind;
        QList<TaxSystem> taxes;
        QStringList ticked;
    };
    const QStringList org = kEmployer + QStringList{QStringLiteral("fin")};
    const QList<Case> cases = {
        {"organisation on ОСНО",
         PersonKind::Organisation,
         {TaxSystem::Osno},
         QStringList{"notice", "vat", "profit", "property", "ndfl6", "rsv", "pers", "efs1-stazh",
                     "efs1-injury", "efs1-work", "fin"}},
        {"organisation on УСН",
         PersonKind::Organisation,
         {TaxSystem::Usn},
         QStringList{"notice", "usn-org", "ndfl6", "rsv", "pers", "efs1-stazh", "efs1-injury",
                     "efs1-work", "fin"}},
        {"organisation on ЕСХН",
         PersonKind::Organisation,
         {TaxSystem::Eshn},
         QStringList{"notice", "eshn", "ndfl6", "rsv", "pers", "efs1-stazh", "efs1-injury",
                     "efs1-work", "fin"}},
        {"entrepreneur on ОСНО",
         PersonKind::Entrepreneur,
         {TaxSystem::Osno},
         QStringList{"vat", "ndfl3"}},
        {"entrepreneur on УСН", PersonKind::Entrepreneur, {TaxSystem::Usn}, QStringList{"usn-ip"}},
        {"entrepreneur on ЕСХН", PersonKind::Entrepreneur, {TaxSystem::Eshn}, QStringList{"eshn"}},
        {"entrepreneur on the patent only",
         PersonKind::Entrepreneur,
         {TaxSystem::Psn},
         QStringList{}},
        {"entrepreneur on УСН and the patent",
         PersonKind::Entrepreneur,
         {TaxSystem::Usn, TaxSystem::Psn},
         QStringList{"usn-ip"}},
        {"organisation on ОСНО and the patent (patent is for entrepreneurs)",
         PersonKind::Organisation,
         {TaxSystem::Osno, TaxSystem::Psn},
         QStringList{"notice", "vat", "profit", "property", "ndfl6", "rsv", "pers", "efs1-stazh",
                     "efs1-injury", "efs1-work", "fin"}},
        {"organisation with no tax system given", PersonKind::Organisation, {}, org},
    };
    // Besides the ticked list, entrepreneurs must get kEmployer unticked, and organisations must
    // get no unticked offers at all.
    for (const Case& c : cases) {
        EXPECT_EQ(codesFor(catalogue, c.kind, c.taxes, Offer::Ticked), c.ticked) << c.what;
        // An entrepreneur's employer reports are offered, unticked.
        EXPECT_EQ(codesFor(catalogue, c.kind, c.taxes, Offer::Unticked),
                  c.kind == PersonKind::Entrepreneur ? kEmployer : QStringList())
            << c.what;
    }
}

// m_catalogue is initialised when the fixture is constructed, before SetUp uses it to fill the
// directory. The holidays the database is created with drive the weekend and holiday shifts
// expected below.
class TaxAssignmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_db = std::make_unique<TestDatabase>(true); // the Labour Code's holidays
        m_att = m_db->connect();
        // The catalogue loaded as a user loads it in January 2026: year-end terms for 2025.
        const auto plan = report_catalogue_import::prepare(*m_att, m_catalogue, 2025);
        report_catalogue_import::apply(*m_att, m_catalogue, plan);
    }

    // Inserts an organisation with the given tax codes and INN, taking its id from the sequence,
    // then reads it back by name. Names must differ within a test, and a default Record comes back
    // when none matches.
    store::organizations::Record addOrganisation(const QString& name, int main, int addit,
                                                 const QString& inn) {
        m_db->exec(QStringLiteral("INSERT INTO ORGANIZATION (ID, NAME, BUH_TAX_SYSTEM_MAIN, "
                                  "BUH_TAX_SYSTEM_ADDIT, USERS_ID, REQ_INN) VALUES (NEXT VALUE "
                                  "FOR GEN_ORGANIZATION_ID, '%1', %2, %3, 0, '%4')")
                       .arg(name)
                       .arg(main)
                       .arg(addit)
                       .arg(inn));
        for (const auto& o : store::organizations::readAll(*m_att))
            if (o.name == name)
                return o;
        return {};
    }

    // "report name|period end|deadline" of the organisation's schedule.
    QStringList schedule(int organisationId, const QString& report) const {
        // Each row reads "period end -> deadline" in dd.MM.yyyy, ordered by period end, and the
        // report is matched by its exact name.
        fb::Transaction tr(*m_att, fb::Transaction::Mode::ReadOnly);
        fb::Statement q(
            tr, QStringLiteral("SELECT H.DT_END_ACCOUNT, H.DT_ACTION FROM BUH_HISTORY H JOIN "
                               "BUH_ACCOUNT A ON A.ID = H.BUH_ACCOUNT_ID WHERE H.ORGANIZATION_ID "
                               "= :ORG AND A.NAME = :NAME ORDER BY H.DT_END_ACCOUNT"));
        q.setParam(QStringLiteral("ORG"), organisationId);
        q.setParam(QStringLiteral("NAME"), report);
        q.open();
        QStringList rows;
        while (q.fetch())
            rows << q.value(0).toDate().toString(QStringLiteral("dd.MM.yyyy")) +
                        QStringLiteral(" -> ") +
                        q.value(1).toDate().toString(QStringLiteral("dd.MM.yyyy"));
        return rows;
    }

    // Counts the organisation's assignments: all of them, or only those switched on (ON_OFF = 1).
    int assignments(int organisationId, bool onOnly) const {
        fb::Transaction tr(*m_att, fb::Transaction::Mode::ReadOnly);
        fb::Statement q(tr, QStringLiteral("SELECT COUNT(*) FROM BUH_ACCOUNT_ORGANIZATION WHERE "
                                           "ORGANIZATION_ID = :ORG") +
                                (onOnly ? QStringLiteral(" AND ON_OFF = 1") : QString()));
        q.setParam(QStringLiteral("ORG"), organisationId);
        q.open();
        q.fetch();
        return q.value(0).toInt();
    }

    report_catalogue::Catalogue m_catalogue = shipped();
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<fb::Attachment> m_att;
};

TEST_F(TaxAssignmentTest, ANewOrganisationOnUsnGetsTheDeadlinesWorkedOutByHand) {
    const auto org =
        addOrganisation(QStringLiteral("ООО «Новая»"), 2, 2, QStringLiteral("7812345678"));
    const auto plan = tax_assignment::prepare(*m_att, m_catalogue, org, PersonKind::Organisation);
    EXPECT_EQ(plan.offered.size(), 9);
    EXPECT_TRUE(plan.assigned.isEmpty());
    EXPECT_TRUE(plan.missing.isEmpty());
    FixedClock clock;
    clock.setToday(QDate(2026, 1, 10));
    ScheduleEngine engine(*m_att, clock);
    const RunResult result =
        tax_assignment::assignAndGenerate(*m_att, engine, plan, plan.tickedReportIds());
    EXPECT_TRUE(result.clean());
    EXPECT_EQ(assignments(org.id, true), 9);

    // 2026: 1 January a Thursday; the demo calendar holds the Labour Code's holidays.
    EXPECT_EQ(schedule(org.id, QStringLiteral("Декларация по УСН (организации)")),
              QStringList({"31.12.2025 -> 25.03.2026",    // Wednesday
                           "31.12.2026 -> 25.03.2027"})); // Thursday
    EXPECT_EQ(schedule(org.id, QStringLiteral("Расчёт по страховым взносам (РСВ)")),
              QStringList({"31.12.2025 -> 26.01.2026",    // 25th a Sunday
                           "31.03.2026 -> 27.04.2026",    // Saturday
                           "30.06.2026 -> 27.07.2026",    // Saturday
                           "30.09.2026 -> 26.10.2026",    // Sunday
                           "31.12.2026 -> 25.01.2027"})); // Monday
    // The quarters fall due on the 25th of the following month, but the year's report falls due on
    // 25 February.
    EXPECT_EQ(schedule(org.id, QStringLiteral("6-НДФЛ")),
              QStringList({"31.12.2025 -> 25.02.2026", // the year: 25 February, Wednesday
                           "31.03.2026 -> 27.04.2026", "30.06.2026 -> 27.07.2026",
                           "30.09.2026 -> 26.10.2026", "31.12.2026 -> 25.02.2027"})); // Thursday
    EXPECT_EQ(schedule(org.id, QStringLiteral("Годовая бухгалтерская (финансовая) отчётность")),
              QStringList({"31.12.2025 -> 31.03.2026",    // Tuesday
                           "31.12.2026 -> 31.03.2027"})); // Wednesday
    EXPECT_EQ(schedule(org.id, QStringLiteral("ЕФС-1 (сведения о стаже)")),
              QStringList({"31.12.2025 -> 26.01.2026", "31.12.2026 -> 25.01.2027"}));
    const QStringList monthly =
        schedule(org.id, QStringLiteral("Персонифицированные сведения о физических лицах"));
    // Thirteen month ends: December 2025 and the twelve of 2026.
    ASSERT_EQ(monthly.size(), 13);
    EXPECT_EQ(monthly.mid(0, 6),
              QStringList({"31.12.2025 -> 26.01.2026", "31.01.2026 -> 25.02.2026",
                           "28.02.2026 -> 25.03.2026", "31.03.2026 -> 27.04.2026",
                           "30.04.2026 -> 25.05.2026", "31.05.2026 -> 25.06.2026"}));
    // VAT is not in the УСН set, so nothing is scheduled for it.
    EXPECT_TRUE(schedule(org.id, QStringLiteral("Декларация по НДС")).isEmpty());
}

// An organisation on ОСНО, whose set has eleven reports, already has VAT assigned but switched
// off. prepare lists VAT as assigned and offers the other ten. The run adds ten rows switched on,
// while the VAT row keeps ON_OFF = 0 and gets no deadlines.
TEST_F(TaxAssignmentTest, AssignedReportsAreListedApartAndLeftAsTheyAre) {
    const auto org =
        addOrganisation(QStringLiteral("ООО «Старая»"), 0, 2, QStringLiteral("7812345679"));
    // The bureau had switched VAT off on purpose.
    m_db->exec(QStringLiteral("INSERT INTO BUH_ACCOUNT_ORGANIZATION (ID, BUH_ACCOUNT_ID, "
                              "ORGANIZATION_ID, ON_OFF) SELECT NEXT VALUE FOR "
                              "GEN_BUH_ACCOUNT_ORGANIZATION_ID, ID, %1, 0 FROM BUH_ACCOUNT WHERE "
                              "NAME = 'Декларация по НДС'")
                   .arg(org.id));
    const auto plan = tax_assignment::prepare(*m_att, m_catalogue, org, PersonKind::Organisation);
    ASSERT_EQ(plan.assigned.size(), 1);
    EXPECT_EQ(plan.assigned.first().report.name, QStringLiteral("Декларация по НДС"));
    EXPECT_EQ(plan.offered.size(), 10);
    FixedClock clock;
    clock.setToday(QDate(2026, 1, 10));
    ScheduleEngine engine(*m_att, clock);
    tax_assignment::assignAndGenerate(*m_att, engine, plan, plan.tickedReportIds());
    EXPECT_EQ(assignments(org.id, false), 11);
    EXPECT_EQ(assignments(org.id, true), 10); // VAT stays off
    EXPECT_TRUE(schedule(org.id, QStringLiteral("Декларация по НДС")).isEmpty());
}

// Codes (1, 1) give УСН and the patent, and the 12-digit INN gives an entrepreneur: one ticked
// return plus the seven employer reports unticked. Only the ticked id is passed, so one assignment
// is switched on. 25 April 2026 is a Saturday, so the deadline moves to Monday 27 April; in 2027
// the 25th is a Sunday, so it moves to the 26th.
TEST_F(TaxAssignmentTest, AnEntrepreneurOnUsnAndThePatentGetsItsReturnAndUntickedEmployerReports) {
    const auto org =
        addOrganisation(QStringLiteral("ИП Петров"), 1, 1, QStringLiteral("500100732260"));
    const auto plan = tax_assignment::prepare(*m_att, m_catalogue, org,
                                              tax_assignment_plan::personKindOf(org.inn));
    EXPECT_EQ(plan.kind, PersonKind::Entrepreneur);
    ASSERT_EQ(plan.tickedReportIds().size(), 1);
    EXPECT_EQ(plan.offered.size(), 1 + kEmployer.size());
    FixedClock clock;
    clock.setToday(QDate(2026, 1, 10));
    ScheduleEngine engine(*m_att, clock);
    tax_assignment::assignAndGenerate(*m_att, engine, plan, plan.tickedReportIds());
    EXPECT_EQ(assignments(org.id, true), 1);
    // 25 April 2026 is a Saturday.
    EXPECT_EQ(
        schedule(org.id, QStringLiteral("Декларация по УСН (индивидуальные предприниматели)")),
        QStringList({"31.12.2025 -> 27.04.2026", "31.12.2026 -> 26.04.2027"}));
}

// One report is deleted from the directory and another is archived before prepare runs. Each is
// named in missing with its own wording and left out of the offer, so the nine reports of the ЕСХН
// set shrink to seven.
TEST_F(TaxAssignmentTest, ReportsMissingFromTheDirectoryAreNamedAndNothingIsStoredForThem) {
    m_db->exec(QStringLiteral("DELETE FROM BUH_ACCOUNT WHERE NAME = 'Декларация по ЕСХН'"));
    m_db->exec(QStringLiteral("UPDATE BUH_ACCOUNT SET DEL = 1 WHERE NAME = '6-НДФЛ'"));
    const auto org =
        addOrganisation(QStringLiteral("ООО «Поле»"), 3, 2, QStringLiteral("3604011224"));
    const auto plan = tax_assignment::prepare(*m_att, m_catalogue, org, PersonKind::Organisation);
    EXPECT_EQ(plan.missing,
              QStringList({QStringLiteral("«Декларация по ЕСХН» нет в справочнике отчётностей — "
                                          "загрузите перечень отчётностей"),
                           QStringLiteral("«6-НДФЛ» в справочнике в архиве — не назначается")}));
    EXPECT_EQ(plan.offered.size(), 7);
}

} // namespace
