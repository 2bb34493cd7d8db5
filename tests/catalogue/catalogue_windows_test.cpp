/*
 * Drives the catalogue windows over the demo books: the import preview, the refusal of a faulty
 * catalogue, the tax assignment preview and its menu entry. Each window is answered by a callback
 * registered under its name before the flow starts. The callback reads the form's labels and lists
 * and returns the dialog result in place of the user. The flows under test are
 * report_catalogue_flow::importReportCatalogue and tax_assignment_flow::assignByTax, and each test
 * then checks the messages shown and the rows stored. Today is fixed at 13 December 2026.
 */
#include "books/books_fixture.h"
#include "books/report_catalogue_import.h"
#include "books/report_catalogue_import_form.h"
#include "books/tax_assignment.h"
#include "books/tax_assignment_form.h"
#include "catalogue/report_catalogue_import.h"
#include "qstring_stream.h"
#include "store/organization_records.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// The program folder as the build makes it: Catalogue/reports.xml beside the program.
QString programFolder() {
    // The parent of the test executable's folder, made absolute; the catalogue is expected under
    // Catalogue/reports.xml inside it.
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
}

// Returns the texts of a top-level item's cells, or an empty list when the index is past the end,
// because a null item stops the loop.
QStringList row(const QTreeWidget* list, int index) {
    QStringList cells;
    const QTreeWidgetItem* item = list->topLevelItem(index);
    for (int c = 0; item && c < list->columnCount(); ++c)
        cells << item->text(c);
    return cells;
}

class CatalogueWindowsTest : public BooksFixture {
protected:
    // The expected counts below (5 added, 1 changed, 9 kept, 3 already assigned) rest on the demo
    // books this asks for.
    bool withDemo() const override { return true; }

    void SetUp() override {
        BooksFixture::SetUp();
        // The flows find the catalogue through the environment's program folder, so it is set
        // before any test runs a flow.
        m_env->programFolder = programFolder();
        m_clock.setToday(QDate(2026, 12, 13));
    }

    // Registers the answer to the file dialog named OpenDialogCatalogue: it selects the given path
    // and accepts the dialog. It has to be registered before the flow opens that dialog.
    void chooseFile(const QString& path) {
        m_dialogs.onExec(QStringLiteral("OpenDialogCatalogue"), [path](QDialog& d) {
            static_cast<QFileDialog&>(d).selectFile(path);
            return int(QDialog::Accepted);
        });
    }

    // Loads the catalogue for 2026 straight through prepare and apply, with no preview window, so
    // the assignment tests find its reports in the directory.
    void loadCatalogue() {
        const auto catalogue =
            report_catalogue::readFile(programFolder() + QStringLiteral("/Catalogue/reports.xml"));
        report_catalogue_import::apply(*m_att, catalogue,
                                       report_catalogue_import::prepare(*m_att, catalogue, 2026));
    }

    // Returns a default Record when no organisation has that name.
    store::organizations::Record organisation(const QString& name) {
        for (const auto& o : store::organizations::readAll(*m_att))
            if (o.name == name)
                return o;
        return {};
    }
};

// The callback records the title, the three counts, the year and the first changed row, then moves
// the year to 2027 to read the recomputed count and notes. It sets 2026 back before answering, so
// the load uses the 2026 plan, which the summary counts of 5, 1 and 9 confirm. A disabled OK
// rejects the window, and the ASSERT on the flow then fails.
TEST_F(CatalogueWindowsTest, TheImportPreviewShowsItsThreeListsAndLoadsOnOk) {
    chooseFile(programFolder() + QStringLiteral("/Catalogue/reports.xml"));
    QStringList seen;
    onExec<TReportCatalogueImportForm>(
        QStringLiteral("TReportCatalogueImportForm"), [&seen](TReportCatalogueImportForm& form) {
            seen << form.windowTitle() << form.Label_Added->text() << form.Label_Changed->text()
                 << form.Label_Kept->text() << QString::number(form.SE_Year->value());
            seen << row(form.List_Changed, 0).join(QLatin1Char('|'));
            shot(&form, QStringLiteral("catalogue_import_preview"));
            // Another year shows the leap-year days and the cut 3-НДФЛ term.
            form.SE_Year->setValue(2027);
            seen << form.Label_Changed->text() << form.Label_Notes->text();
            form.SE_Year->setValue(2026);
            return form.Btn_OK->isEnabled() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    ASSERT_TRUE(report_catalogue_flow::importReportCatalogue(*m_env, nullptr));
    ASSERT_GE(seen.size(), 8);
    EXPECT_EQ(seen[0], QStringLiteral("Загрузка перечня отчётностей"));
    EXPECT_EQ(seen[1], QStringLiteral("Будут добавлены: 5"));
    EXPECT_EQ(seen[2], QStringLiteral("Изменятся сроки: 1"));
    EXPECT_EQ(seen[3], QStringLiteral("Останутся без изменений: 9"));
    EXPECT_EQ(seen[4], QStringLiteral("2026"));
    // 84 days from 31 December 2026 are 31 + 28 + 25, which gives the 25.03.2027 shown in the
    // new-term cell.
    EXPECT_EQ(seen[5], QStringLiteral("Декларация по ЕСХН|90 дн.|84 дн. (до 25.03.2027)|Налоговый "
                                      "кодекс РФ, п. 2 ст. 346.10"));
    // Profit tax, both 25 March returns and the statements (31 March) move by a day.
    EXPECT_EQ(seen[6], QStringLiteral("Изменятся сроки: 4"));
    EXPECT_TRUE(seen[7].contains(QStringLiteral("29.04.2028"))) << seen[7];
    // The first text is the summary of the load; the second is the box of the schedule
    // regeneration that the changed terms start.
    EXPECT_EQ(texts().value(0), QStringLiteral("Перечень отчётностей 2026.1 загружен: добавлено "
                                               "отчётностей — 5, изменены сроки — 1, без "
                                               "изменений — 9."));
    // The regeneration an edit of the terms starts, with its usual box.
    EXPECT_TRUE(
        texts().value(1).startsWith(QStringLiteral("Вы изменили в бухгалтерской отчётности")));
    EXPECT_EQ(count(QStringLiteral("SELECT DAY_ACTION FROM BUH_ACCOUNT WHERE NAME = 'Декларация "
                                   "по ЕСХН'")),
              84);
    // The regeneration wrote one ЕСХН deadline on the new 25 March date.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BUH_HISTORY H JOIN BUH_ACCOUNT A ON A.ID "
                                   "= H.BUH_ACCOUNT_ID WHERE A.NAME = 'Декларация по ЕСХН' AND "
                                   "H.DT_ACTION = '2027-03-25'")),
              1);
}

// The catalogue names a tax system outside ОСНО, УСН, ЕСХН and ПСН. The flow must return false and
// show a single error box naming the entry and its code, without opening the preview and without
// adding rows.
TEST_F(CatalogueWindowsTest, ABrokenCatalogueIsRefusedNamingTheEntryAndNothingIsStored) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("reports.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "<report-catalogue format=\"1\" version=\"x\" date=\"2026-01-01\" checked-for=\"2026\">"
        "<report code=\"a\" since=\"2023-01-01\"><name>Отчёт по ЕНВД</name><periodicity>"
        "quarter</periodicity><term days=\"20\"/><applies persons=\"organisation\" "
        "taxes=\"ЕНВД\"/><basis law=\"НК\" article=\"346.32\"/></report></report-catalogue>");
    file.close();
    chooseFile(path);
    // Taken before the flow, so the check does not depend on the demo's row count.
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM BUH_ACCOUNT"));
    EXPECT_FALSE(report_catalogue_flow::importReportCatalogue(*m_env, nullptr));
    ASSERT_EQ(m_dialogs.messages().size(), 1);
    EXPECT_EQ(m_dialogs.lastMessage().icon, MsgIcon::Error);
    EXPECT_EQ(m_dialogs.lastMessage().text,
              QStringLiteral("Отчётность «Отчёт по ЕНВД» (код a): неизвестная система "
                             "налогообложения «ЕНВД» (допустимы ОСНО, УСН, ЕСХН, ПСН). Перечень не "
                             "загружен.\nСправочник отчётностей не изменён."));
    EXPECT_FALSE(m_dialogs.execs().contains(QStringLiteral("TReportCatalogueImportForm")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BUH_ACCOUNT")), before);
}

// With REQ_INN emptied the person kind is unknown, so the form shows the entrepreneur choice and
// keeps OK disabled until a choice is made. Choosing entrepreneur lists five reports, with only
// the УСН return ticked, and counts three already assigned reports apart. The callback stores
// chosenReportIds before accepting, giving one id, which the run then switches on for this
// organisation and schedules in BUH_HISTORY.
TEST_F(CatalogueWindowsTest, TheAssignmentPreviewAsksWhoItIsWithoutInnAndTicksAsTheRulesSay) {
    loadCatalogue();
    // Done before the record is read, so ip carries the empty INN.
    m_db->exec(QStringLiteral("UPDATE ORGANIZATION SET REQ_INN = NULL WHERE NAME = 'ИП Иванов "
                              "Иван Иванович'"));
    const auto ip = organisation(QStringLiteral("ИП Иванов Иван Иванович"));
    QStringList seen;
    QList<int> chosen;
    onExec<TTaxAssignmentForm>(QStringLiteral("TTaxAssignmentForm"), [&](TTaxAssignmentForm& form) {
        seen << QString::number(form.RBtn_Entrepreneur->isVisibleTo(&form))
             << QString::number(form.Btn_OK->isEnabled()) << form.Label_Question->text();
        form.RBtn_Entrepreneur->click();
        seen << form.Label_Assign->text() << form.Label_Assigned->text()
             << QString::number(form.Btn_OK->isEnabled());
        for (int i = 0; i < form.List_Assign->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = form.List_Assign->topLevelItem(i);
            seen << (item->checkState(0) == Qt::Checked ? QStringLiteral("[x] ")
                                                        : QStringLiteral("[ ] ")) +
                        item->text(0);
        }
        shot(&form, QStringLiteral("catalogue_assignment_preview"));
        chosen = form.chosenReportIds();
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(tax_assignment_flow::assignByTax(*m_env, ip, nullptr));
    EXPECT_EQ(seen.value(0), QStringLiteral("1"));
    EXPECT_EQ(seen.value(1), QStringLiteral("0"));
    EXPECT_EQ(seen.value(2), QStringLiteral("Укажите, юридическое лицо это или индивидуальный "
                                            "предприниматель."));
    EXPECT_EQ(seen.value(3), QStringLiteral("Будут назначены и включены (отмеченные): 5"));
    EXPECT_EQ(seen.value(4), QStringLiteral("Уже назначены — останутся как есть: 3"));
    EXPECT_EQ(seen.value(5), QStringLiteral("1"));
    EXPECT_EQ(seen.mid(6),
              QStringList({QStringLiteral("[ ] Уведомление об исчисленных налогах"),
                           QStringLiteral("[x] Декларация по УСН (индивидуальные предприниматели)"),
                           QStringLiteral("[ ] Расчёт по страховым взносам (РСВ)"),
                           QStringLiteral("[ ] ЕФС-1 (взносы на травматизм)"),
                           QStringLiteral("[ ] ЕФС-1 (сведения о трудовой деятельности)")}));
    EXPECT_EQ(chosen.size(), 1);
    EXPECT_EQ(m_dialogs.lastMessage().text,
              QStringLiteral("Операция по созданию расписания завершена."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BUH_ACCOUNT_ORGANIZATION BAO JOIN "
                                   "BUH_ACCOUNT A ON A.ID = BAO.BUH_ACCOUNT_ID WHERE "
                                   "BAO.ON_OFF = 1 AND A.NAME = 'Декларация по УСН "
                                   "(индивидуальные предприниматели)' AND BAO.ORGANIZATION_ID = ") +
                    QString::number(ip.id)),
              1);
    EXPECT_GT(
        count(QStringLiteral("SELECT COUNT(*) FROM BUH_HISTORY H JOIN BUH_ACCOUNT A ON A.ID = "
                             "H.BUH_ACCOUNT_ID WHERE A.NAME = 'Декларация по УСН "
                             "(индивидуальные предприниматели)'")),
        0);
}

TEST_F(CatalogueWindowsTest, NoOnCancelsTheAssignmentAndTheMenuOffersIt) {
    loadCatalogue();
    ASSERT_NE(m_assignments->PM_BuhAcc_ByTax, nullptr);
    EXPECT_EQ(m_assignments->PM_BuhAcc_ByTax->text(),
              QStringLiteral("Назначить отчётности по системе налогообложения ..."));
    // Calls the popup handler as the menu would before showing, after which the entry must be
    // enabled.
    m_assignments->PM_BuhAccRepPopup();
    EXPECT_TRUE(m_assignments->PM_BuhAcc_ByTax->isEnabled());
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM BUH_ACCOUNT_ORGANIZATION"));
    // Answering the form's Cancel, labelled Нет, rejects the assignment: no message follows and no
    // BUH_ACCOUNT_ORGANIZATION row is added.
    onExec<TTaxAssignmentForm>(QStringLiteral("TTaxAssignmentForm"), [](TTaxAssignmentForm& form) {
        EXPECT_EQ(form.Btn_Cancel->text(), QStringLiteral("Нет"));
        return int(QDialog::Rejected);
    });
    m_assignments->PM_BuhAcc_ByTaxClick();
    EXPECT_TRUE(m_dialogs.execs().contains(QStringLiteral("TTaxAssignmentForm")));
    EXPECT_TRUE(m_dialogs.messages().isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BUH_ACCOUNT_ORGANIZATION")), before);
}

} // namespace
