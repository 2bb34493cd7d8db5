/*
 * Tests the taxpayer_numbers helpers directly, then through the organisation form. The plain tests
 * pin the INN control-digit rule, the problem texts of innProblem and kppProblem, the character
 * filters, and saveAnywayQuestion, which joins problems into one question. The fixture tests seed
 * two organisations and add or change rows through the form. They check the live red marking and
 * the reason label, the single save-anyway question with No preselected, the warning for a second
 * row with the same INN and KPP, and where a saved row lands in the sorted list.
 */
#include "books_fixture.h"

#include "books/organization_ae_form.h"
#include "books/taxpayer_numbers.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>

using namespace taxpayer_numbers;

// The result is true only for 10 or 12 digits whose control digits match; a wrong length, a letter
// or an empty string gives false.
TEST(TaxpayerNumbers, InnControlDigits) {
    struct Case {
        const char* inn;
        bool agree;
    } cases[] = {
        {"7707083893", true},    // a bank's INN
        {"7707083894", false},   // last digit off by one
        {"7736207543", true},    // another legal entity
        {"500100732259", true},  // a sole trader's twelve digits
        {"500100732258", false}, // second control digit wrong
        {"500100732269", false}, // first control digit wrong
        {"0000000000", true},    // all zeros add up (the length and sum rules allow it)
        {"770708389", false},    // nine digits
        {"77070838931", false},  // eleven digits
        {"77070838a3", false},   {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(innControlDigitsAgree(QString::fromLatin1(c.inn)), c.agree) << c.inn;
}

// An empty text has no problem for either number. The INN is checked for length before its sum;
// the KPP is checked for length before letters. A KPP takes nine characters, with letters A-Z
// allowed only in the 5th and 6th places.
TEST(TaxpayerNumbers, ProblemsOfInnAndKpp) {
    const QString lengthOfInn =
        QStringLiteral("ИНН должен состоять из 10 цифр (организация) или 12 цифр (индивидуальный "
                       "предприниматель).");
    const QString sumOfInn = QStringLiteral("ИНН не проходит проверку контрольной суммы.");
    const QString lengthOfKpp = QStringLiteral("КПП должен состоять из 9 символов.");
    const QString lettersOfKpp =
        QStringLiteral("КПП состоит из цифр; буквы A-Z допустимы только в 5-м и 6-м знаках.");
    struct Case {
        const char* text;
        bool isInn;
        QString problem;
    } cases[] = {
        {"", true, {}},
        {"7707083893", true, {}},
        {"500100732259", true, {}},
        {"234599999", true, lengthOfInn},
        {"23459999912345", true, lengthOfInn},
        {"7707083894", true, sumOfInn},
        {"", false, {}},
        {"770701001", false, {}},
        {"7707AZ001", false, {}},
        {"77070100", false, lengthOfKpp},
        {"7707010011", false, lengthOfKpp},
        {"A70701001", false, lettersOfKpp},
        {"770701A01", false, lettersOfKpp},
    };
    // The same text is checked as an INN or as a KPP, depending on the case.
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(c.isInn ? innProblem(text) : kppProblem(text), c.problem) << c.text;
    }
}

TEST(TaxpayerNumbers, FiltersKeepWhatTheBoxesTake) {
    EXPECT_EQ(filterInn(QStringLiteral("234599999abc")), QStringLiteral("234599999"));
    EXPECT_EQ(filterInn(QStringLiteral(" 77-07 083 893\n")), QStringLiteral("7707083893"));
    // Digits of other scripts are dropped, so only 0-9 pass.
    EXPECT_EQ(filterInn(QStringLiteral("٣٤")), QString()); // digits of other scripts
    // KPP letters A-Z are upper-cased, while blanks and Cyrillic letters are dropped.
    EXPECT_EQ(filterKpp(QStringLiteral("7707 az 001")), QStringLiteral("7707AZ001"));
    EXPECT_EQ(filterKpp(QStringLiteral("7707ЖЯ001")), QStringLiteral("7707001"));
}

// A single problem shares its line with the question, joined by a blank. Two or more problems each
// take their own line before it.
TEST(TaxpayerNumbers, OneProblemIsOneSentenceSeveralAreLines) {
    EXPECT_EQ(saveAnywayQuestion({QStringLiteral("ИНН не проходит проверку контрольной суммы.")}),
              QStringLiteral("ИНН не проходит проверку контрольной суммы. Сохранить всё равно?"));
    EXPECT_EQ(saveAnywayQuestion({QStringLiteral("А."), QStringLiteral("Б.")}),
              QStringLiteral("А.\nБ.\nСохранить всё равно?"));
}

namespace {

constexpr char kSeed[] =
    "INSERT INTO ORGANIZATION (ID, NAME, BUH_TAX_SYSTEM_MAIN, BUH_TAX_SYSTEM_ADDIT, USERS_ID, "
    "REQ_INN, REQ_KPP) VALUES (10, 'ООО Ромашка', 0, 2, 0, '7707083893', '770701001');"
    "INSERT INTO ORGANIZATION (ID, NAME, BUH_TAX_SYSTEM_MAIN, BUH_TAX_SYSTEM_ADDIT, USERS_ID) "
    "VALUES (20, 'ИП Лютик', 1, 2, 0);";

// Organisation 10 has a valid INN and KPP for the twin test; organisation 20 has none.
class OrganizationNumbersTest : public BooksFixture {
protected:
    QString seedSql() const override { return QString::fromUtf8(kSeed); }
    int organisations() const { return count(QStringLiteral("SELECT COUNT(*) FROM ORGANIZATION")); }

    // Adds an organisation with these numbers, pressing Save once.
    void addWith(const QString& name, const QString& inn, const QString& kpp) {
        // Each call opens the add form once. The caller queues any answer beforehand, because the
        // question is asked while OK runs.
        onExec<TOrganization_AE_Form>(QStringLiteral("TOrganization_AE_Form"),
                                      [=](TOrganization_AE_Form& f) {
                                          f.show();
                                          typeText(f.Edit_Name, name);
                                          typeText(f.Edit_ReqINN, inn);
                                          typeText(f.Edit_ReqKPP, kpp);
                                          f.Btn_OK->click();
                                          return f.result();
                                      });
        m_organizations->PM_Org_Add->trigger();
    }
};

const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

} // namespace

// Nine INN digits give the length reason, and a tenth digit 4 gives the sum reason. Replacing the
// 4 with 3 makes a valid number, so the text turns black and the label hides. A four-character KPP
// then shows its own reason in the same label.
TEST_F(OrganizationNumbersTest, AWrongNumberIsRedWithItsReasonWhileTyping) {
    onExec<TOrganization_AE_Form>(
        QStringLiteral("TOrganization_AE_Form"), [&](TOrganization_AE_Form& f) {
            f.show();
            EXPECT_TRUE(f.Label_ReqProblem->isHidden()); // empty numbers are fine
            typeText(f.Edit_ReqINN, QStringLiteral("770708389"));
            EXPECT_EQ(textColour(f.Edit_ReqINN), kRed);
            EXPECT_TRUE(f.Label_ReqProblem->isVisible());
            EXPECT_TRUE(f.Label_ReqProblem->text().startsWith(QStringLiteral("ИНН должен")));
            typeText(f.Edit_ReqINN, QStringLiteral("4"));
            EXPECT_EQ(f.Label_ReqProblem->text(),
                      QStringLiteral("ИНН не проходит проверку контрольной суммы."));
            QTest::keyClick(f.Edit_ReqINN, Qt::Key_Backspace);
            typeText(f.Edit_ReqINN, QStringLiteral("3"));
            EXPECT_EQ(textColour(f.Edit_ReqINN), kBlack);
            EXPECT_TRUE(f.Label_ReqProblem->isHidden());
            typeText(f.Edit_ReqKPP, QStringLiteral("7707"));
            EXPECT_EQ(textColour(f.Edit_ReqKPP), kRed);
            EXPECT_EQ(f.Label_ReqProblem->text(),
                      QStringLiteral("КПП должен состоять из 9 символов."));
            // The reason is red on the dialog's background.
            EXPECT_EQ(f.Label_ReqProblem->palette().color(QPalette::WindowText), QColor(200, 0, 0));
            shot(&f, QStringLiteral("organization_numbers"));
            return int(QDialog::Rejected);
        });
    m_organizations->PM_Org_Add->trigger();
    EXPECT_TRUE(m_dialogs.shown().isEmpty());
}

// The first OK takes the default No: the form stays open with result 0 and nothing is stored. The
// second OK gets Yes and saves the number as typed. The question's caption is the form's title.
TEST_F(OrganizationNumbersTest, SavingAWrongControlSumAsksOnceWithNoPreselected) {
    // Enter on the question keeps the dialog open and stores nothing.
    int clicks = 0;
    onExec<TOrganization_AE_Form>(QStringLiteral("TOrganization_AE_Form"),
                                  [&](TOrganization_AE_Form& f) {
                                      f.show();
                                      typeText(f.Edit_Name, QStringLiteral("Ошибка в ИНН"));
                                      typeText(f.Edit_ReqINN, QStringLiteral("7736207544"));
                                      // Queued inside the handler because the question appears
                                      // during this click.
                                      m_dialogs.answerWithDefault(); // Enter on the question
                                      f.Btn_OK->click();
                                      ++clicks;
                                      EXPECT_TRUE(f.isVisible());
                                      EXPECT_EQ(f.result(), 0);
                                      // The second try, answered Yes, saves.
                                      m_dialogs.answer(MsgResult::Yes);
                                      f.Btn_OK->click();
                                      ++clicks;
                                      return f.result();
                                  });
    m_organizations->PM_Org_Add->trigger();
    ASSERT_EQ(clicks, 2);
    ASSERT_EQ(m_dialogs.shown().size(), 2);
    const auto first = m_dialogs.shown().first();
    EXPECT_TRUE(first.answeredByDefault);
    EXPECT_EQ(first.request.text,
              QStringLiteral("ИНН не проходит проверку контрольной суммы. Сохранить всё равно?"));
    EXPECT_EQ(first.request.defaultButton, MsgResult::No);
    EXPECT_EQ(first.request.buttons, MsgButtons::YesNo);
    EXPECT_EQ(first.request.icon, MsgIcon::Warning);
    EXPECT_EQ(first.request.caption, QStringLiteral("Новая организация"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT REQ_INN FROM ORGANIZATION WHERE NAME = 'Ошибка в ИНН'"))
                  .toString(),
              QStringLiteral("7736207544"));
}

// Valid or empty numbers, and a KPP with letters in the 5th and 6th places, save without a
// question. The lower-case letters are stored upper-cased.
TEST_F(OrganizationNumbersTest, GoodOrEmptyNumbersSaveWithoutAQuestion) {
    addWith(QStringLiteral("Без реквизитов"), QString(), QString());
    addWith(QStringLiteral("С реквизитами"), QStringLiteral("500100732259"), QString());
    addWith(QStringLiteral("С буквами в КПП"), QStringLiteral("7736207543"),
            QStringLiteral("7736ab001"));
    EXPECT_TRUE(m_dialogs.shown().isEmpty()) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(organisations(), 5);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT REQ_KPP FROM ORGANIZATION WHERE NAME = 'С буквами в КПП'"))
            .toString(),
        QStringLiteral("7736AB001"));
}

// An INN and KPP equal to another row's bring the twin question, and the default No keeps the row
// count. The same INN with another KPP asks nothing.
TEST_F(OrganizationNumbersTest, ASecondOrganizationWithTheSameInnAndKppIsWarnedTheSameWay) {
    m_dialogs.answerWithDefault(); // Enter on the question
    addWith(QStringLiteral("Двойник"), QStringLiteral("7707083893"), QStringLiteral("770701001"));
    ASSERT_EQ(m_dialogs.shown().size(), 1);
    EXPECT_EQ(m_dialogs.lastMessage().text,
              QStringLiteral("Организация с такими же ИНН и КПП уже есть в списке. Сохранить всё "
                             "равно?"));
    EXPECT_EQ(m_dialogs.lastMessage().defaultButton, MsgResult::No);
    EXPECT_EQ(organisations(), 2);

    // Another branch (another KPP) of the same company is no twin.
    m_dialogs.clear();
    addWith(QStringLiteral("Филиал"), QStringLiteral("7707083893"), QStringLiteral("772801001"));
    EXPECT_TRUE(m_dialogs.shown().isEmpty());
    EXPECT_EQ(organisations(), 3);
}

// Saving organisation 10 unchanged asks nothing, so its own numbers do not count as a twin. For
// 20, a bad-sum INN and a seven-character KPP bring one question with two lines; the default No
// leaves REQ_INN NULL.
TEST_F(OrganizationNumbersTest, ChangingAnOrganizationIsNoTwinOfItselfAndSeveralProblemsAskOnce) {
    ASSERT_TRUE(qOrgan().locate(QStringLiteral("ID"), 10));
    onExec<TOrganization_AE_Form>(QStringLiteral("TOrganization_AE_Form"),
                                  [](TOrganization_AE_Form& f) {
                                      f.show();
                                      f.Btn_OK->click();
                                      return f.result();
                                  });
    m_organizations->PM_Org_Edit->trigger();
    EXPECT_TRUE(m_dialogs.shown().isEmpty());

    ASSERT_TRUE(qOrgan().locate(QStringLiteral("ID"), 20));
    onExec<TOrganization_AE_Form>(
        QStringLiteral("TOrganization_AE_Form"), [](TOrganization_AE_Form& f) {
            f.show();
            QApplication::clipboard()->setText(QStringLiteral("ИНН: 7707083894, КПП: 770701001"));
            f.Edit_ReqINN->paste();
            // The pasted text's digits are 7707083894770701001. Only the first twelve stay, so the
            // INN box holds at most twelve digits.
            EXPECT_EQ(f.Edit_ReqINN->text(), QStringLiteral("770708389477"));
            f.Edit_ReqINN->setText(QStringLiteral("7707083894"));
            f.Edit_ReqKPP->setText(QStringLiteral("7707010"));
            f.Btn_OK->click();
            return f.result();
        });
    m_dialogs.answerWithDefault(); // Enter on the question
    m_organizations->PM_Org_Edit->trigger();
    ASSERT_EQ(m_dialogs.shown().size(), 1);
    EXPECT_EQ(m_dialogs.lastMessage().text,
              QStringLiteral("ИНН не проходит проверку контрольной суммы.\nКПП должен состоять из "
                             "9 символов.\nСохранить всё равно?"));
    EXPECT_EQ(m_dialogs.lastMessage().caption,
              QStringLiteral("Редактирование параметров организации"));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT REQ_INN FROM ORGANIZATION WHERE ID = 20")).isNull());
}

// The list is sorted by name. The added row goes to row 0 and becomes current. The edit then
// renames that current row, which moves it to row 2 behind the two seeded organisations.
TEST_F(OrganizationNumbersTest, AnAddedOrChangedOrganizationTakesItsPlaceInTheListAtOnce) {
    ASSERT_TRUE(qOrgan().locate(QStringLiteral("ID"), 10)); // "ООО Ромашка", the last row
    addWith(QStringLiteral("Аптека"), QString(), QString());
    EXPECT_EQ(qOrgan().currentRow(), 0);
    EXPECT_EQ(m_organizations->model->index(0, 0).data().toString(), QStringLiteral("Аптека"));

    onExec<TOrganization_AE_Form>(QStringLiteral("TOrganization_AE_Form"),
                                  [](TOrganization_AE_Form& f) {
                                      f.show();
                                      f.Edit_Name->setText(QStringLiteral("Яблоко"));
                                      f.Btn_OK->click();
                                      return f.result();
                                  });
    m_organizations->PM_Org_Edit->trigger();
    ASSERT_EQ(qOrgan().rowCount(), 3);
    EXPECT_EQ(qOrgan().currentRow(), 2);
    EXPECT_EQ(m_organizations->model->index(2, 0).data().toString(), QStringLiteral("Яблоко"));
    EXPECT_EQ(m_organizations->model->index(0, 0).data().toString(), QStringLiteral("ИП Лютик"));
}
