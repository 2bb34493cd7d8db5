/*
 * Drives the organisations list and its add and change form from end to end through BooksFixture.
 * Each test first registers, with onExec, a handler that acts as the user inside the modal
 * TOrganization_AE_Form, and queues any message-box answers. It then triggers a menu action or a
 * grid signal that opens the form. Afterwards it checks the stored rows, the list model and the
 * message boxes that m_dialogs recorded. OrganizationsTest starts from two seeded organisations
 * that share one report and its history rows; NoOrganizationsTest starts with an empty
 * ORGANIZATION table.
 */
#include "books_fixture.h"

#include "books/organization_ae_form.h"
#include "widgets/data_grid.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Two clients; Ромашка files a report that has schedule entries, one of them submitted.
constexpr char kSeed[] =
    "INSERT INTO ORGANIZATION (ID, NAME, BUH_TAX_SYSTEM_MAIN, BUH_TAX_SYSTEM_ADDIT, USERS_ID, "
    "REQ_INN, REQ_KPP, COMMENTS) VALUES (10, 'ООО Ромашка', 1, 0, 7, '7707083893', '770701001', "
    "'Оптовая торговля');"
    "INSERT INTO ORGANIZATION (ID, NAME, BUH_TAX_SYSTEM_MAIN, BUH_TAX_SYSTEM_ADDIT, USERS_ID) "
    "VALUES (20, 'ИП Лютик', 2, 1, 0);"
    "INSERT INTO BUH_ACCOUNT (ID, NAME, DAY_ACTION, CYCLING, DAY_WARNING, DEL) VALUES (1, 'НДС', "
    "25, 1, 5, 0);"
    "INSERT INTO BUH_ACCOUNT_ORGANIZATION (BUH_ACCOUNT_ID, ORGANIZATION_ID, ON_OFF) VALUES (1, 10, "
    "1);"
    "INSERT INTO BUH_ACCOUNT_ORGANIZATION (BUH_ACCOUNT_ID, ORGANIZATION_ID, ON_OFF) VALUES (1, 20, "
    "1);"
    "INSERT INTO BUH_HISTORY (ORGANIZATION_ID, BUH_ACCOUNT_ID, CYCLING, DT_END_ACCOUNT, DT_ACTION, "
    "DT_ACTUAL) VALUES (10, 1, 1, '2020-03-31', '2020-04-25', '2020-04-20');"
    "INSERT INTO BUH_HISTORY (ORGANIZATION_ID, BUH_ACCOUNT_ID, CYCLING, DT_END_ACCOUNT, DT_ACTION) "
    "VALUES (10, 1, 1, '2030-03-31', '2030-04-25');"
    "INSERT INTO BUH_HISTORY (ORGANIZATION_ID, BUH_ACCOUNT_ID, CYCLING, DT_END_ACCOUNT, DT_ACTION) "
    "VALUES (20, 1, 1, '2030-03-31', '2030-04-25');";

// Seeded organisations have ids 10 and 20 and are both assigned report 1. Only 10 has comments, a
// KPP and two history rows, so the comment and delete tests can tell the two organisations apart.
class OrganizationsTest : public BooksFixture {
protected:
    // Gives the fixture the rows to load for every test of this class.
    QString seedSql() const override { return QString::fromUtf8(kSeed); }

    // Moves the dataset's current row to the matching ID, so Edit and Delete then act on that
    // organisation. Tests assert on the result, so a missing id stops the test at once.
    bool locate(int id) { return qOrgan().locate(QStringLiteral("ID"), id); }
    // Counts rows in the database itself rather than in the dataset, so it also sees rows the list
    // has not read.
    int organisations() const { return count(QStringLiteral("SELECT COUNT(*) FROM ORGANIZATION")); }
};

// With no seedSql override, the organisations table starts empty.
class NoOrganizationsTest : public BooksFixture {};

// Expected text colours of a checked box: black when its value is accepted, red when it is
// refused.
const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);

} // namespace

// On an empty list only Add may be enabled. A double click, the Delete key and Ctrl+Insert must
// all open nothing.
TEST_F(NoOrganizationsTest, AnEmptyListOffersOnlyAddAndADoubleClickDoesNothing) {
    // The window must be shown and active so that the mouse and key events reach the grid and its
    // viewport.
    m_organizations->resize(600, 400);
    m_organizations->show();
    m_organizations->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_organizations.get()));
    // Emitting aboutToShow by hand lets the test read the action states the popup would get,
    // without opening the menu.
    emit m_organizations->PM_Org->aboutToShow();
    EXPECT_TRUE(m_organizations->PM_Org_Add->isEnabled());
    EXPECT_FALSE(m_organizations->PM_Org_Edit->isEnabled());
    EXPECT_FALSE(m_organizations->PM_Org_Del->isEnabled());

    QWidget* viewport = m_organizations->DBGrid_Organs->viewport();
    // On an empty grid this point hits no row.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(40, 40));
    // The shortcuts work while the menu is closed, and do nothing on an empty list.
    m_organizations->DBGrid_Organs->setFocus();
    QTest::keyClick(m_organizations->DBGrid_Organs, Qt::Key_Delete);
    QTest::keyClick(m_organizations->DBGrid_Organs, Qt::Key_Insert, Qt::ControlModifier);
    // execs records modal dialogs and shown records message boxes; both must stay empty.
    EXPECT_TRUE(m_dialogs.execs().isEmpty());
    EXPECT_TRUE(m_dialogs.shown().isEmpty());
}

// Adding the first row enables Edit and Delete by itself; no second aboutToShow is emitted before
// the check.
TEST_F(NoOrganizationsTest, TheFirstOrganizationEnablesEditAndDeleteWithoutThePopup) {
    emit m_organizations->PM_Org->aboutToShow();
    ASSERT_FALSE(m_organizations->PM_Org_Edit->isEnabled());
    // The handler's return value stands in for exec's result. f.result() is Accepted only if OK's
    // checks let the form close.
    onExec<TOrganization_AE_Form>(QStringLiteral("TOrganization_AE_Form"),
                                  [](TOrganization_AE_Form& f) {
                                      typeText(f.Edit_Name, QStringLiteral("Первая"));
                                      f.Btn_OK->click();
                                      return f.result();
                                  });
    m_organizations->PM_Org_Add->trigger();
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ORGANIZATION")), 1);
    EXPECT_TRUE(m_organizations->PM_Org_Edit->isEnabled());
    EXPECT_TRUE(m_organizations->PM_Org_Del->isEnabled());
}

// OK starts disabled for a blank name. With no other rows there is nothing to collide with, so the
// typed name is stored as it is.
TEST_F(NoOrganizationsTest, AnEmptyListAcceptsAnyNameThatIsNotBlank) {
    onExec<TOrganization_AE_Form>(QStringLiteral("TOrganization_AE_Form"),
                                  [](TOrganization_AE_Form& f) {
                                      f.show();
                                      EXPECT_FALSE(f.Btn_OK->isEnabled());
                                      typeText(f.Edit_Name, QStringLiteral("Первая"));
                                      EXPECT_TRUE(f.Btn_OK->isEnabled());
                                      f.Btn_OK->click();
                                      return f.result();
                                  });
    m_organizations->PM_Org_Add->trigger();
    EXPECT_EQ(scalar(QStringLiteral("SELECT NAME FROM ORGANIZATION")).toString(),
              QStringLiteral("Первая"));
    emit m_organizations->PM_Org->aboutToShow();
    EXPECT_TRUE(m_organizations->PM_Org_Edit->isEnabled());
}

// A name is usable only when it is not blank and differs from every listed name, compared without
// regard to letter case and with runs of blanks collapsed. Usability drives both OK's state and
// the text colour, so the loop checks the two together for each case.
TEST_F(OrganizationsTest, TheLiveNameCheckFollowsEveryKeystroke) {
    struct Case {
        const char* typed;
        const char* boxShows;
        bool usable;
    } cases[] = {
        {"", "", false},                           // the dialog opens for a new row
        {"ооо ромашка", "ооо ромашка", false},     // taken, other letter case
        {"ООО   Ромашка", "ООО   Ромашка", false}, // taken, runs of blanks
        {" ", "", false},                          // a leading blank vanishes at once
        {"   ", "", false},                        // so does a name of blanks only
        {" Новая  фирма  ", "Новая  фирма  ", true},
        {"ИП Лютик2", "ИП Лютик2", true},
    };
    // editMode 0 goes with the new-organisation title; the change tests see 1.
    onExec<TOrganization_AE_Form>(
        QStringLiteral("TOrganization_AE_Form"), [&](TOrganization_AE_Form& f) {
            EXPECT_EQ(f.windowTitle(), QStringLiteral("Новая организация"));
            EXPECT_EQ(f.editMode(), 0);
            f.show();
            for (const Case& c : cases) {
                // The box is cleared for each case, so every row of the table is typed from an
                // empty box.
                f.Edit_Name->clear();
                typeText(f.Edit_Name, QString::fromUtf8(c.typed));
                EXPECT_EQ(f.Edit_Name->text(), QString::fromUtf8(c.boxShows)) << c.typed;
                EXPECT_EQ(f.Btn_OK->isEnabled(), c.usable) << c.typed;
                EXPECT_EQ(textColour(f.Edit_Name), c.usable ? kBlack : kRed) << c.typed;
            }
            // A valid name with a double blank inside and two trailing blanks is entered with the
            // other fields. The stored row then shows what saving does to the name and how each
            // field maps to its column.
            f.Edit_Name->clear();
            typeText(f.Edit_Name, QStringLiteral("Новая  фирма  "));
            typeText(f.Edit_ReqINN, QStringLiteral("500100732259"));
            // Combo positions are stored as the column codes: index 3 becomes BUH_TAX_SYSTEM_MAIN
            // 3, and index 1 becomes BUH_TAX_SYSTEM_ADDIT 1.
            f.CB_Buh_Tax_System_Main->setCurrentIndex(3);
            f.CB_Buh_Tax_System_Addit->setCurrentIndex(1);
            f.Memo_Comments->setPlainText(QStringLiteral("Новый клиент"));
            shot(&f, QStringLiteral("organization_ae_form"));
            f.Btn_OK->click();
            return f.result();
        });
    m_organizations->PM_Org_Add->trigger();

    // A clean add must show no box. On failure, the recorded texts are printed to show which box
    // appeared.
    ASSERT_TRUE(m_dialogs.shown().isEmpty()) << texts().join(QLatin1Char('|')).toStdString();
    // The two seeded rows plus the new one.
    EXPECT_EQ(organisations(), 3);
    // Runs of blanks become one, a trailing blank stays one blank.
    fb::Transaction tr(*m_att, fb::Transaction::Mode::ReadOnly);
    fb::Statement row(tr, QStringLiteral("SELECT NAME, BUH_TAX_SYSTEM_MAIN, BUH_TAX_SYSTEM_ADDIT, "
                                         "USERS_ID, REQ_INN, REQ_KPP, COMMENTS FROM ORGANIZATION "
                                         "WHERE NAME STARTING WITH 'Новая'"));
    row.open();
    ASSERT_TRUE(row.fetch());
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("Новая фирма "));
    EXPECT_EQ(row.value(1).toInt(), 3);
    EXPECT_EQ(row.value(2).toInt(), 1);
    // A new row gets USERS_ID 0.
    EXPECT_EQ(row.value(3).toInt(), 0);
    EXPECT_EQ(row.value(4).toString(), QStringLiteral("500100732259"));
    EXPECT_TRUE(row.value(5).isNull()); // an empty KPP is stored as NULL
    EXPECT_EQ(row.value(6).toString(), QStringLiteral("Новый клиент"));
    // The new row is current and its comments show beside the list.
    EXPECT_EQ(m_organizations->Memo_Comments->toPlainText(), QStringLiteral("Новый клиент"));
}

// The name limit is 128 characters, counted after runs of blanks collapse. 128 letters pass and
// 129 fail. 127 letters plus three blanks collapse to 128 characters and pass.
TEST_F(OrganizationsTest, ANameLongerThanTheColumnIsRefusedByTheCheck) {
    onExec<TOrganization_AE_Form>(
        QStringLiteral("TOrganization_AE_Form"), [](TOrganization_AE_Form& f) {
            f.show();
            f.Edit_Name->setText(QString(128, QChar(u'Я')));
            EXPECT_TRUE(f.Btn_OK->isEnabled());
            f.Edit_Name->setText(QString(129, QChar(u'Я')));
            EXPECT_FALSE(f.Btn_OK->isEnabled());
            EXPECT_EQ(textColour(f.Edit_Name), kRed);
            // Blanks that collapse do not count.
            f.Edit_Name->setText(QString(127, QChar(u'Я')) + QStringLiteral("   "));
            EXPECT_TRUE(f.Btn_OK->isEnabled());
            // Returning Rejected closes the form without saving, so only the one exec is checked.
            return int(QDialog::Rejected);
        });
    m_organizations->PM_Org_Add->trigger();
    EXPECT_EQ(m_dialogs.execs(), QStringList{QStringLiteral("TOrganization_AE_Form")});
}

// In change mode the row's own name is not counted as taken, even typed in another case with a
// doubled blank, while the other row's name is. Saving writes USERS_ID 0 although the seed stored
// 7.
TEST_F(OrganizationsTest, ChangingKeepsItsOwnNameAndStoresUsersIdZero) {
    ASSERT_TRUE(locate(10));
    onExec<TOrganization_AE_Form>(
        QStringLiteral("TOrganization_AE_Form"), [&](TOrganization_AE_Form& f) {
            EXPECT_EQ(f.windowTitle(), QStringLiteral("Редактирование параметров организации"));
            EXPECT_EQ(f.editMode(), 1);
            f.show();
            // Filled from the row, and its own name is usable at once.
            EXPECT_EQ(f.Edit_Name->text(), QStringLiteral("ООО Ромашка"));
            EXPECT_EQ(f.Edit_ReqINN->text(), QStringLiteral("7707083893"));
            // The counters show the lengths of the numbers: 10 INN digits and 9 KPP characters.
            EXPECT_EQ(f.Label_CountINN->text(), QStringLiteral("10"));
            EXPECT_EQ(f.Label_CountKPP->text(), QStringLiteral("9"));
            // Seeded main code 1 and additional code 0 select these combo entries.
            EXPECT_EQ(f.CB_Buh_Tax_System_Main->currentText(), QStringLiteral("УСНО - 6%"));
            EXPECT_EQ(f.CB_Buh_Tax_System_Addit->currentText(), QStringLiteral("ЕНВД"));
            EXPECT_EQ(f.Memo_Comments->toPlainText(), QStringLiteral("Оптовая торговля"));
            EXPECT_TRUE(f.Btn_OK->isEnabled());
            f.Edit_Name->selectAll();
            typeText(f.Edit_Name, QStringLiteral("ип лютик"));
            EXPECT_FALSE(f.Btn_OK->isEnabled());
            f.Edit_Name->selectAll();
            typeText(f.Edit_Name, QStringLiteral("ооо  РОМАШКА"));
            EXPECT_TRUE(f.Btn_OK->isEnabled());
            f.CB_Buh_Tax_System_Main->setCurrentIndex(2);
            f.Btn_OK->click();
            return f.result();
        });
    m_organizations->PM_Org_Edit->trigger();

    // The double blank collapses to one; the letter case stays as typed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NAME FROM ORGANIZATION WHERE ID = 10")).toString(),
              QStringLiteral("ооо РОМАШКА"));
    // count returns the query's single value, so here it reads the column itself rather than
    // counting rows.
    EXPECT_EQ(count(QStringLiteral("SELECT USERS_ID FROM ORGANIZATION WHERE ID = 10")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT BUH_TAX_SYSTEM_MAIN FROM ORGANIZATION WHERE ID = 10")),
              2);
    // The list shows the row as stored, with the list text of the tax system.
    const int row = qOrgan().currentRow();
    // Model column 0 holds the name and column 1 the list text for the main tax code; code 2 reads
    // as shown here.
    EXPECT_EQ(m_organizations->model->index(row, 0).data().toString(),
              QStringLiteral("ооо РОМАШКА"));
    EXPECT_EQ(m_organizations->model->index(row, 1).data().toString(), QStringLiteral("УСНО-15%"));
}

// A double click opens the change form for the row under it, the same form Edit opens. Rejected
// leaves the row as it was.
TEST_F(OrganizationsTest, ADoubleClickChangesTheRowUnderIt) {
    ASSERT_TRUE(locate(20));
    onExec<TOrganization_AE_Form>(QStringLiteral("TOrganization_AE_Form"),
                                  [](TOrganization_AE_Form& f) {
                                      EXPECT_EQ(f.editMode(), 1);
                                      EXPECT_EQ(f.Edit_Name->text(), QStringLiteral("ИП Лютик"));
                                      return int(QDialog::Rejected);
                                  });
    // The grid's rowDoubleClicked signal is emitted directly with the current row instead of
    // sending mouse events.
    emit m_organizations->DBGrid_Organs->rowDoubleClicked(qOrgan().currentRow());
    EXPECT_EQ(m_dialogs.execs().size(), 1);
}

TEST_F(OrganizationsTest, ANameTheDatabaseHoldsAlreadyIsRefusedAndNothingIsStored) {
    // Another workstation stores the name after this list was read, so the live check lets it
    // pass and the database refuses it.
    m_db->exec(QStringLiteral("INSERT INTO ORGANIZATION (ID, NAME) VALUES (30, 'ЗАО Василёк')"));
    // Dataset rows before the attempt; the refused insert must not leave a pending row in the
    // list.
    const int rowsBefore = qOrgan().rowCount();
    onExec<TOrganization_AE_Form>(QStringLiteral("TOrganization_AE_Form"),
                                  [](TOrganization_AE_Form& f) {
                                      f.show();
                                      // The stored name differs only in letter case, yet the
                                      // database still refuses the insert.
                                      typeText(f.Edit_Name, QStringLiteral("зао василёк"));
                                      EXPECT_TRUE(f.Btn_OK->isEnabled());
                                      f.Btn_OK->click();
                                      return f.result();
                                  });
    m_organizations->PM_Org_Add->trigger();

    // The refusal is reported in one error box. After it, nothing is stored and the dataset is
    // back in Browse.
    ASSERT_EQ(m_dialogs.shown().size(), 1);
    const MessageRequest box = m_dialogs.lastMessage();
    EXPECT_EQ(box.text, QStringLiteral("Ошибка записи в базу данных - возможно, организция с таким "
                                       "именем, уже существует в базе данных."));
    EXPECT_EQ(box.caption, QStringLiteral("Сроковед"));
    EXPECT_EQ(box.icon, MsgIcon::Error);
    // The two seeded rows plus the one inserted directly; none comes from the form.
    EXPECT_EQ(organisations(), 3);
    EXPECT_EQ(qOrgan().rowCount(), rowsBefore);
    EXPECT_EQ(qOrgan().state(), fb::Dataset::State::Browse);
}

// A name holding a character outside the database code page is refused with a box that quotes the
// character and names the code page. Nothing is stored and the dataset returns to Browse.
TEST_F(OrganizationsTest, TextTheCodePageCannotHoldIsRefusedWithThatReason) {
    onExec<TOrganization_AE_Form>(QStringLiteral("TOrganization_AE_Form"),
                                  [](TOrganization_AE_Form& f) {
                                      f.show();
                                      f.Edit_Name->setText(QStringLiteral("ООО «Улыбка» 😀"));
                                      f.Btn_OK->click();
                                      return f.result();
                                  });
    m_organizations->PM_Org_Add->trigger();

    ASSERT_EQ(m_dialogs.shown().size(), 1);
    const MessageRequest box = m_dialogs.lastMessage();
    EXPECT_TRUE(box.text.contains(QStringLiteral("😀"))) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("Windows-1251")));
    EXPECT_EQ(box.icon, MsgIcon::Error);
    EXPECT_EQ(organisations(), 2);
    EXPECT_EQ(qOrgan().state(), fb::Dataset::State::Browse);
}

// Each step presses keys, then checks the INN text and that its counter equals the text's length.
// Only digits get in: the first typing keeps 12345. Backspace drops the 5, Home then Delete drops
// the 1, and Ctrl+X with nothing selected changes nothing.
TEST_F(OrganizationsTest, TaxpayerNumbersKeepWhatTypingLetsInWhetherTypedOrPasted) {
    onExec<TOrganization_AE_Form>(
        QStringLiteral("TOrganization_AE_Form"), [&](TOrganization_AE_Form& f) {
            f.show();
            struct Step {
                std::function<void()> keys;
                const char* inn;
            } steps[] = {
                {[&] { typeText(f.Edit_ReqINN, QStringLiteral("12ab3 4-Ж5")); }, "12345"},
                {[&] { QTest::keyClick(f.Edit_ReqINN, Qt::Key_Backspace); }, "1234"},
                {[&] { QTest::keyClick(f.Edit_ReqINN, Qt::Key_Home); }, "1234"},
                {[&] { QTest::keyClick(f.Edit_ReqINN, Qt::Key_Delete); }, "234"},
                {[&] { QTest::keyClick(f.Edit_ReqINN, Qt::Key_X, Qt::ControlModifier); }, "234"},
                {[&] { QTest::keyClick(f.Edit_ReqINN, Qt::Key_End); }, "234"},
                // Pasted text is filtered as typed text is.
                {[&] {
                     // Pasted at the end after 234, only 9, 8 and 7 are kept, giving 234987.
                     QApplication::clipboard()->setText(QStringLiteral("9 8-7abcdefghij"));
                     QTest::keyClick(f.Edit_ReqINN, Qt::Key_V, Qt::ControlModifier);
                 },
                 "234987"},
                {[&] {
                     // The box refuses no length here: nine digits are kept and the letters
                     // dropped. Length is judged by the problem check, not by the filter.
                     QApplication::clipboard()->setText(QStringLiteral("234599999abc"));
                     f.Edit_ReqINN->clear();
                     QTest::keyClick(f.Edit_ReqINN, Qt::Key_V, Qt::ControlModifier);
                 },
                 "234599999"},
            };
            for (const Step& step : steps) {
                step.keys();
                EXPECT_EQ(f.Edit_ReqINN->text(), QString::fromUtf8(step.inn));
                EXPECT_EQ(f.Label_CountINN->text(), QString::number(f.Edit_ReqINN->text().size()));
            }
            // Copy works.
            f.Edit_ReqINN->setSelection(0, 3);
            QApplication::clipboard()->clear();
            QTest::keyClick(f.Edit_ReqINN, Qt::Key_C, Qt::ControlModifier);
            EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("234"));
            f.Edit_ReqINN->setText(QStringLiteral("234"));

            // A KPP may hold Latin letters (in upper case); Cyrillic ones and signs are dropped.
            typeText(f.Edit_ReqKPP, QStringLiteral("77О10100z1 0123456789"));
            // Trace: 77 kept, the Cyrillic О dropped, 10100 kept, z upper-cased, 1 kept, the blank
            // dropped, then digits until the box holds 16 characters, so 789 are cut off.
            EXPECT_EQ(f.Edit_ReqKPP->text(), QStringLiteral("7710100Z10123456"));
            EXPECT_EQ(f.Label_CountKPP->text(), QStringLiteral("16"));

            // Typed letters do not move the drop-down lists; the arrows do.
            typeText(f.CB_Buh_Tax_System_Main, QStringLiteral("УЕ"));
            // Typed letters leave the combo at index 0; the Down arrow moves it from 0 to 1.
            EXPECT_EQ(f.CB_Buh_Tax_System_Main->currentIndex(), 0);
            QTest::keyClick(f.CB_Buh_Tax_System_Main, Qt::Key_Down);
            EXPECT_EQ(f.CB_Buh_Tax_System_Main->currentIndex(), 1);
            typeText(f.CB_Buh_Tax_System_Addit, QStringLiteral("П"));
            EXPECT_EQ(f.CB_Buh_Tax_System_Addit->currentIndex(), 0);

            // Clearing asks first; No keeps the numbers.
            m_dialogs.answer({MsgResult::No, MsgResult::Yes});
            // The first click gets No and keeps both numbers; the second gets Yes and empties both
            // boxes and their counters.
            f.SBtn_ClearReq->click();
            EXPECT_EQ(f.Edit_ReqKPP->text().size(), 16);
            f.SBtn_ClearReq->click();
            EXPECT_TRUE(f.Edit_ReqINN->text().isEmpty());
            EXPECT_TRUE(f.Edit_ReqKPP->text().isEmpty());
            EXPECT_EQ(f.Label_CountINN->text(), QStringLiteral("0"));
            EXPECT_EQ(f.Label_CountKPP->text(), QStringLiteral("0"));
            return int(QDialog::Rejected);
        });
    m_organizations->PM_Org_Add->trigger();

    // Both clear questions were recorded with the same text, caption and Yes/No buttons.
    ASSERT_EQ(m_dialogs.shown().size(), 2);
    for (const MessageRequest& box : m_dialogs.messages()) {
        EXPECT_EQ(box.text, QStringLiteral(" \nОчистить все реквизиты организации?"));
        EXPECT_EQ(box.caption, QStringLiteral("Очистка реквизитов организации"));
        EXPECT_EQ(box.buttons, MsgButtons::YesNo);
    }
    EXPECT_EQ(organisations(), 2); // cancelled: nothing stored
}

// setText bypasses the typing filter, so the boxes can hold blanks. Saving strips them: '77  01
// 2' becomes 77012 and '  7701' becomes 7701.
TEST_F(OrganizationsTest, NumbersWithBlanksAreStoredWithoutThem) {
    onExec<TOrganization_AE_Form>(QStringLiteral("TOrganization_AE_Form"),
                                  [](TOrganization_AE_Form& f) {
                                      f.show();
                                      typeText(f.Edit_Name, QStringLiteral("Пробелы"));
                                      // Pasted numbers may bring blanks along.
                                      f.Edit_ReqINN->setText(QStringLiteral("77  01   2"));
                                      f.Edit_ReqKPP->setText(QStringLiteral("  7701"));
                                      // Too short both: saved after the one question.
                                      f.Btn_OK->click();
                                      return f.result();
                                  });
    // The answer is queued before the trigger because the question is asked while OK runs inside
    // the open form.
    m_dialogs.answer(MsgResult::Yes);
    m_organizations->PM_Org_Add->trigger();
    ASSERT_EQ(m_dialogs.shown().size(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT REQ_INN FROM ORGANIZATION WHERE NAME = 'Пробелы'"))
                  .toString(),
              QStringLiteral("77012"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT REQ_KPP FROM ORGANIZATION WHERE NAME = 'Пробелы'"))
                  .toString(),
              QStringLiteral("7701"));
}

// Deleting asks a Yes/No warning with No preselected. The default keeps everything. Yes removes
// organisation 10 together with its assignment and history rows, and leaves organisation 20 and
// the report directory as they were.
TEST_F(OrganizationsTest, DeletingAsksAndTheDatabaseTakesTheAssignmentsAndHistoryAlong) {
    ASSERT_TRUE(locate(10));
    // Del and Enter keep the organisation: No is the preselected answer.
    m_dialogs.answerWithDefault();
    m_organizations->PM_Org_Del->trigger();
    ASSERT_EQ(m_dialogs.shown().size(), 1);
    EXPECT_TRUE(m_dialogs.shown().first().answeredByDefault);
    EXPECT_EQ(m_dialogs.lastMessage().defaultButton, MsgResult::No);
    EXPECT_EQ(organisations(), 2);
    // Clears the recorded boxes so the second attempt is counted from zero.
    m_dialogs.clear();

    m_dialogs.answer(MsgResult::Yes);
    m_organizations->PM_Org_Del->trigger();

    ASSERT_EQ(m_dialogs.shown().size(), 1);
    const MessageRequest box = m_dialogs.lastMessage();
    EXPECT_EQ(box.caption, QStringLiteral("Безвозвратное удаление организации"));
    EXPECT_EQ(box.icon, MsgIcon::Warning);
    EXPECT_EQ(box.buttons, MsgButtons::YesNo);
    EXPECT_EQ(box.text,
              QStringLiteral("Вместе с этой организацией, из базы данных, так же будут удалены все "
                             "ссылки на отчётности, связанные с ней, а именно :\n \n- ссылки в "
                             "таблице \"Отчётности для организации\"\n- вся история сдач "
                             "отчётностей для данной организации\n \nСправочники отчётностей и "
                             "праздничных дней при этой операции не изменятся.\n \nВы "
                             "действительно хотите удалить эту организацию из базы данных?"));
    EXPECT_EQ(organisations(), 1);
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM BUH_ACCOUNT_ORGANIZATION WHERE ORGANIZATION_ID = 10")),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BUH_HISTORY WHERE ORGANIZATION_ID = 10")),
              0);
    // The other client and the reports directory are untouched.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BUH_HISTORY WHERE ORGANIZATION_ID = 20")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BUH_ACCOUNT")), 1);
    // Only organisation 20 is left, and it becomes the current row.
    EXPECT_EQ(qOrgan().rowCount(), 1);
    EXPECT_EQ(qOrgan().fieldValue(QStringLiteral("ID")).toInt(), 20);
}

// Memo_Comments shows the current row's comments and empties for a row without any. Model columns
// 1 and 2 show organisation 20's main code 2 and additional code 1 as list texts.
TEST_F(OrganizationsTest, TheCommentsFollowTheCurrentRowAndTheListShowsTheCodesAsTexts) {
    ASSERT_TRUE(locate(10));
    EXPECT_EQ(m_organizations->Memo_Comments->toPlainText(), QStringLiteral("Оптовая торговля"));
    ASSERT_TRUE(locate(20));
    EXPECT_TRUE(m_organizations->Memo_Comments->toPlainText().isEmpty());
    const int row = qOrgan().currentRow();
    EXPECT_EQ(m_organizations->model->index(row, 1).data().toString(), QStringLiteral("УСНО-15%"));
    EXPECT_EQ(m_organizations->model->index(row, 2).data().toString(), QStringLiteral("Патент"));
    m_organizations->resize(1000, 300);
    shot(m_organizations.get(), QStringLiteral("organizations_panel"));
}

// A NULL main code and an additional code of 9, neither of which the combos can show, must be
// written back unchanged when only the comments are edited.
TEST_F(OrganizationsTest, EditingKeepsTaxSystemCodesTheListsCannotShow) {
    m_db->exec(QStringLiteral("UPDATE ORGANIZATION SET BUH_TAX_SYSTEM_MAIN = NULL, "
                              "BUH_TAX_SYSTEM_ADDIT = 9 WHERE ID = 20"));
    // Refreshes the dataset so it reads the change made in the database behind it.
    qOrgan().refresh();
    ASSERT_TRUE(locate(20));
    onExec<TOrganization_AE_Form>(QStringLiteral("TOrganization_AE_Form"),
                                  [](TOrganization_AE_Form& f) {
                                      f.Memo_Comments->setPlainText(QStringLiteral("Новый текст"));
                                      f.Btn_OK->click();
                                      return f.result();
                                  });
    m_organizations->PM_Org_Edit->trigger();
    ASSERT_TRUE(m_dialogs.shown().isEmpty()) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COMMENTS FROM ORGANIZATION WHERE ID = 20")).toString(),
              QStringLiteral("Новый текст"));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT BUH_TAX_SYSTEM_MAIN FROM ORGANIZATION WHERE ID = 20"))
                    .isNull());
    EXPECT_EQ(count(QStringLiteral("SELECT BUH_TAX_SYSTEM_ADDIT FROM ORGANIZATION WHERE ID = 20")),
              9);
}
