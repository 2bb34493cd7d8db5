/*
 * Tests the production-calendar import started from the holidays form. A scripted file dialog
 * picks a file, and the preview dialog lists the days that will be added, removed and kept for the
 * chosen year. OK replaces the BUH_HOLIDAY rows, then a summary box and the schedule-correction
 * question follow. The fixture seeds the typed calendar plus report account 3, whose DAY_ACTION is
 * 2. It also sets the clock to 10 March 2025 and builds the history before each test. The
 * file-dialog handler, the preview handler and the queued message answers must all be registered
 * before the button click that runs the dialogs.
 */
#include "books_fixture.h"
#include "holidays_seed.h"
#include "support/calendar_data.h"

#include "books/buh_holidays_form.h"
#include "books/calendar_import_form.h"
#include "calendar/holiday_plan.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

namespace {

// The typed calendar and a monthly report due two days after the month ends (so April's
// report falls on Friday 2 May).
constexpr char kReportSeed[] =
    "INSERT INTO BUH_ACCOUNT (ID, NAME, DAY_ACTION, CYCLING, DAY_WARNING, DEL) VALUES (3, "
    "'Сводка', 2, 0, 3, 0);"
    "INSERT INTO BUH_ACCOUNT_ORGANIZATION (BUH_ACCOUNT_ID, ORGANIZATION_ID, ON_OFF) VALUES (3, 10, "
    "1);";

class CalendarImportFormTest : public BooksFixture {
protected:
    // Both seeds are needed: the calendar and organization 10 come from kHolidaysSeed, and the
    // report account linked to that organization comes from kReportSeed.
    QString seedSql() const override {
        return QString::fromUtf8(kHolidaysSeed) + QString::fromUtf8(kReportSeed);
    }
    void SetUp() override {
        BooksFixture::SetUp();
        // The clock is set before the history is built, so the April deadline is computed with the
        // typed calendar and the year 2025 is the one the preview selects first.
        m_clock.setToday(QDate(2025, 3, 10));
        ASSERT_TRUE(m_engine->CreateBuhHistoryForAccount(-1).clean());
    }
    // Registers a handler for the dialog named OpenDialogCalendar that selects the path and
    // accepts without showing anything, so it must be called before the click that opens the
    // dialog.
    void chooseFile(const QString& path) {
        m_dialogs.onExec(QStringLiteral("OpenDialogCalendar"), [path](QDialog& d) {
            static_cast<QFileDialog&>(d).selectFile(path);
            return int(QDialog::Accepted);
        });
    }
    // Formats each stored day as "day.month kind name" from the raw values, so there are no
    // leading zeros: 2 May with kind 0 reads "2.5 0 …". The ORDER BY keeps comparisons between two
    // reads stable.
    QStringList calendar() const {
        QStringList rows;
        fb::Transaction tr(*m_att, fb::Transaction::Mode::ReadOnly);
        fb::Statement q(tr, QStringLiteral("SELECT DAY_MONTH, MONTH_YEAR, HOLIDAY_WORK, NAME FROM "
                                           "BUH_HOLIDAY ORDER BY MONTH_YEAR, DAY_MONTH, ID"));
        q.open();
        while (q.fetch())
            rows << QStringLiteral("%1.%2 %3 %4")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString());
        return rows;
    }
    // Reads the deadline of the history entry for the period ending 30 April 2025. With DAY_ACTION
    // 2, that deadline is 2 May in the typed calendar.
    QDate aprilDeadline() const {
        return scalar(QStringLiteral("SELECT DT_ACTION FROM BUH_HISTORY WHERE DT_END_ACCOUNT = "
                                     "'2025-04-30'"))
            .toDateTime()
            .date();
    }
    // Joins columns 0 and 1 of each top-level row with a space, for example "03.03 Без типа"; the
    // notes in later columns are left out.
    static QStringList items(const QTreeWidget* list) {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts << list->topLevelItem(i)->text(0) + QLatin1Char(' ') +
                         list->topLevelItem(i)->text(1);
        return texts;
    }
};

TEST_F(CalendarImportFormTest, ThePreviewShowsTheChangeAndTheCorrectionFollowsTheReplacement) {
    // The precondition for the final check is that, before the import, 2 May is a working day, so
    // the deadline sits on it.
    ASSERT_EQ(aprilDeadline(), QDate(2025, 5, 2));
    TBuhHolidaysForm form(*m_env);
    EXPECT_EQ(form.TBtn_ImportCalendar->text(),
              QStringLiteral("Импорт производственного календаря ..."));
    chooseFile(calendarData("calendar_2025_2026.csv"));
    // The returned result becomes the result of the preview dialog's exec in the form.
    onExec<TCalendarImportForm>(QStringLiteral("TCalendarImportForm"), [](TCalendarImportForm& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Импорт производственного календаря"));
        // The clock's year first; the other year of the file offered.
        EXPECT_EQ(f.CB_Year->currentText(), QStringLiteral("2025"));
        // Two entries: the clock's year and the other year the file holds.
        EXPECT_EQ(f.CB_Year->count(), 2);
        // 16 added plus 4 kept gives the 20 rows checked after the import; the 1 removed day is
        // the one without a kind.
        EXPECT_EQ(f.Label_Added->text(), QStringLiteral("Будут добавлены: 16"));
        EXPECT_EQ(f.Label_Removed->text(), QStringLiteral("Будут удалены: 1"));
        EXPECT_EQ(f.Label_Kept->text(), QStringLiteral("Останутся без изменений: 4"));
        EXPECT_EQ(items(f.List_Removed), QStringList{QStringLiteral("03.03 Без типа")});
        EXPECT_EQ(items(f.List_Kept), (QStringList{"01.01 Новый год", "07.01 Рождество",
                                                   "09.05 День Победы", "01.11 Рабочая суббота"}));
        EXPECT_TRUE(items(f.List_Added)
                        .contains("02.05 Перенесённый выходной "
                                  "день, 2 мая"));
        // The file holds 2026, where the 2025 schedule's year-end deadlines fall: no note.
        EXPECT_TRUE(f.Label_UnknownYears->isHidden());
        // 2026 changes the lists (the worked Saturday goes); back to 2025 for the import.
        f.CB_Year->setCurrentIndex(1);
        EXPECT_EQ(f.Label_Kept->text(), QStringLiteral("Останутся без изменений: 3"));
        f.CB_Year->setCurrentIndex(0);
        shot(&f, QStringLiteral("calendar_import_preview"));
        f.Btn_OK->click();
        return f.result();
    });
    // The answers are consumed in the order the boxes appear: Ok for the import summary, then Yes
    // for the correction question.
    m_dialogs.answer({MsgResult::Ok, MsgResult::Yes});
    form.TBtn_ImportCalendar->click();

    const QList<MessageRequest> shown = m_dialogs.messages();
    // On failure, prints the dialogs that were executed and those that had no handler, to show
    // where the flow stopped.
    ASSERT_GE(shown.size(), 2) << m_dialogs.execs().join(',').toStdString() << " / "
                               << m_dialogs.unhandledExecs().join(',').toStdString();
    EXPECT_EQ(shown[0].text, QStringLiteral("Календарь на 2025 год загружен: добавлено дней — 16, "
                                            "удалено — 1, без изменений — 4."));
    EXPECT_EQ(shown[1].text, TBuhHolidaysForm::correctionQuestion(2025));
    // 4 kept plus 16 added; the removed 03.03 row is gone from both the table and the form's
    // dataset.
    EXPECT_EQ(calendar().size(), 20);
    EXPECT_EQ(form.qBuhHolidays->rowCount(), 20);
    EXPECT_TRUE(calendar().contains("2.5 0 Перенесённый выходной день, 2 мая"));
    // The deadline on the moved day off went to the next working day.
    EXPECT_EQ(aprilDeadline(), QDate(2025, 5, 5));
}

TEST_F(CalendarImportFormTest, ABadFileOrACancelLeavesTheCalendarAsItWas) {
    const QStringList before = calendar();
    TBuhHolidaysForm form(*m_env);
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.xml"));
    {
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<calendar year=\"2025\">\n<days>\n<day d=\"13.01\" t=\"1\"/>\n</days>\n"
                   "</calendar>\n");
    }
    chooseFile(bad);
    form.TBtn_ImportCalendar->click();
    // A file that fails to parse stops the flow before the preview dialog is executed.
    EXPECT_FALSE(m_dialogs.execs().contains(QStringLiteral("TCalendarImportForm")));
    EXPECT_EQ(m_dialogs.lastMessage().icon, MsgIcon::Error);
    EXPECT_EQ(m_dialogs.lastMessage().caption,
              QStringLiteral("Импорт производственного календаря"));
    EXPECT_EQ(m_dialogs.lastMessage().text,
              QStringLiteral("Строка 3: <day d=\"13.01\" t=\"1\">: нет такого дня в 2025 году (d — "
                             "месяц и день, ММ.ДД).\nКалендарь не изменён."));
    EXPECT_EQ(calendar(), before);

    // Clears the recorded dialogs so the checks below see only the cancelled attempt.
    m_dialogs.clear();
    chooseFile(calendarData("calendar_2026.xml"));
    onExec<TCalendarImportForm>(QStringLiteral("TCalendarImportForm"), [](TCalendarImportForm& f) {
        EXPECT_EQ(f.CB_Year->currentText(), QStringLiteral("2026")); // the only year of the file
        f.Btn_Cancel->click();
        return f.result();
    });
    form.TBtn_ImportCalendar->click();
    // Cancelling the preview shows neither the summary nor the correction question.
    EXPECT_TRUE(m_dialogs.messages().isEmpty());
    EXPECT_EQ(calendar(), before);
}

TEST_F(CalendarImportFormTest, The2026PreviewKeepsTheWeekendHolidaysAndSaysWhatItCannotKnow) {
    // With the clock in 2026, that year is preselected and the schedule's year-end deadlines reach
    // into 2027.
    m_clock.setToday(QDate(2026, 2, 1));
    TBuhHolidaysForm form(*m_env);
    chooseFile(calendarData("calendar_2026.xml"));
    onExec<TCalendarImportForm>(QStringLiteral("TCalendarImportForm"), [](TCalendarImportForm& f) {
        // The year-end deadlines of 2026 fall into 2027, which the file does not hold.
        EXPECT_FALSE(f.Label_UnknownYears->isHidden());
        // The note text comes from holiday_plan::unknownYearsNote, called with the one year
        // missing from the file.
        EXPECT_EQ(f.Label_UnknownYears->text(), holiday_plan::unknownYearsNote({2027}));
        EXPECT_TRUE(f.Label_UnknownYears->text().contains(
            QStringLiteral("Повторите импорт, когда календарь на 2027 год будет опубликован.")));
        // 9 May 2026 is a Saturday: kept, and said to stay for every year.
        EXPECT_EQ(items(f.List_Kept),
                  (QStringList{"01.01 Новый год", "07.01 Рождество", "09.05 День Победы"}));
        EXPECT_EQ(f.List_Kept->topLevelItem(2)->text(2),
                  QStringLiteral("Праздничный день, сохраняется на все годы"));
        EXPECT_EQ(items(f.List_Removed), (QStringList{"03.03 Без типа", "01.11 Рабочая суббота"}));
        const QStringList added = items(f.List_Added);
        EXPECT_TRUE(added.contains("08.03 Международный женский день"));
        // The title is looked up in its shortened form, ending in "…", because titles are cut to
        // the 64 characters the table allows.
        const int fourth = static_cast<int>(added.indexOf(
            "04.01 Новогодние каникулы (в ред. Федерального закона от 23…, 4 января"));
        EXPECT_GE(fourth, 0) << added.join('\n').toStdString();
        // std::max keeps the row index at 0 or above, so a missing row fails the expectations
        // above instead of dereferencing the null item returned for -1.
        const QTreeWidgetItem* cut = f.List_Added->topLevelItem(std::max(fourth, 0));
        EXPECT_EQ(cut->text(2), QStringLiteral("Праздничный день, сохраняется на все годы"));
        EXPECT_EQ(cut->text(3), QStringLiteral("сокращено"));
        // The tooltip on the title column keeps the full title from the file and states the
        // 64-character limit.
        EXPECT_EQ(cut->toolTip(1),
                  QStringLiteral("В файле: «Новогодние каникулы (в ред. Федерального закона от "
                                 "23.04.2012 № 35-ФЗ)».\nВ справочнике название не длиннее 64 "
                                 "символов."));
        const int moved =
            static_cast<int>(added.indexOf("09.03 Перенесённый выходной день, 9 марта"));
        EXPECT_GE(moved, 0);
        const QTreeWidgetItem* movedItem = f.List_Added->topLevelItem(std::max(moved, 0));
        EXPECT_EQ(movedItem->text(2), QStringLiteral("Праздничный день"));
        EXPECT_EQ(movedItem->text(3), QString());
        // The summary counts 18 days after the replacement and 6 shortened titles.
        EXPECT_EQ(f.Label_Summary->text(),
                  QStringLiteral("После замены в справочнике будет дней: 18. Названий из файла "
                                 "сокращено до 64 символов: 6."));
        shot(&f, QStringLiteral("calendar_import_preview_2026"));
        f.Btn_OK->click();
        return f.result();
    });
    // No to the correction question, so only the calendar changes and the history is left as it
    // is.
    m_dialogs.answer({MsgResult::Ok, MsgResult::No});
    form.TBtn_ImportCalendar->click();
    const QStringList rows = calendar();
    EXPECT_EQ(rows.size(), 18);
    // filter() matches substrings, so each pattern ends where a unique row's text does; each must
    // match exactly one row.
    for (const char* day :
         {"3.1 0 ", "4.1 0 ", "8.3 0 Международный женский день", "9.5 0 День Победы"}) {
        EXPECT_EQ(rows.filter(QString::fromUtf8(day)).size(), 1) << day;
    }
}

TEST_F(CalendarImportFormTest, AReplacedTitleIsMarkedAndCounted) {
    m_clock.setToday(QDate(2026, 2, 1));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("calendar.xml"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The string is encoded to UTF-8 so the star character reaches the file intact. d="06.12"
        // is month 06, day 12, which the preview shows as "12.06".
        file.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<calendar year=\"2026\"><holidays>"
                                  "<holiday id=\"1\" title=\"День России \u2605\"/>"
                                  "</holidays><days><day d=\"06.12\" t=\"1\" h=\"1\"/>"
                                  "</days></calendar>\n")
                       .toUtf8());
    }
    TBuhHolidaysForm form(*m_env);
    chooseFile(path);
    onExec<TCalendarImportForm>(QStringLiteral("TCalendarImportForm"), [](TCalendarImportForm& f) {
        const QStringList added = items(f.List_Added);
        // The listed title has no star, yet the row is still found under the plain name.
        const int russia = static_cast<int>(added.indexOf("12.06 День России"));
        EXPECT_GE(russia, 0) << added.join('\n').toStdString();
        const QTreeWidgetItem* item = f.List_Added->topLevelItem(std::max(russia, 0));
        EXPECT_EQ(item->text(3), QStringLiteral("заменено"));
        EXPECT_EQ(item->toolTip(3),
                  QStringLiteral("В файле: «День России \u2605».\nВ кодировке Windows-1251 базы "
                                 "данных нет некоторых знаков этого названия."));
        EXPECT_TRUE(f.Label_Summary->text().endsWith(
            QStringLiteral("Названий из файла заменено (их знаков нет в Windows-1251): 1.")))
            << f.Label_Summary->text().toStdString();
        // No title was shortened, so the summary leaves out the shortened-count part.
        EXPECT_FALSE(f.Label_Summary->text().contains(QStringLiteral("сокращено")));
        // Cancelling leaves the database untouched; the test only inspects the preview.
        f.Btn_Cancel->click();
        return f.result();
    });
    form.TBtn_ImportCalendar->click();
}

} // namespace
