/*
 * Runs the two commands that mark the controller's current row as submitted or clear that mark.
 * setSubmitted fills the check form, using the stored date and comment when the row already has
 * DT_ACTUAL, and has the controller write the mark. cancelSubmitted first checks that a mark
 * exists and asks the user before the controller clears it. Both commands stop on an empty list
 * and show a database error unless the connection was lost. They then pass the controller's result
 * to told, which warns when the row could not be read back and re-reads the list when the entry is
 * gone.
 */
#include "tracking/submission_marking.h"

#include "core/clock.h"
#include "fb/dataset.h"
#include "fb/error.h"
#include "tracking/buh_account_check_form.h"
#include "tracking/schedule_list_controller.h"
#include "widgets/dialogs.h"

#include <QDateEdit>
#include <QLabel>
#include <QLocale>

namespace {

const char kSetCaption[] = "Сдача отчёта";
const char kCancelCaption[] = "Отмена сдачи отчёта";

// Only the date part is shown, with Russian month abbreviations, and the time of the deadline is
// dropped. The locale is built once and then reused.
QString deadlineText(const QDateTime& deadline) {
    static const QLocale russian(QLocale::Russian);
    return russian.toString(deadline.date(), QStringLiteral("dd MMM yyyy"));
}

// A field counts as empty when it is missing (an invalid variant) and also when it holds a null
// value, so an unsubmitted row fails both checks.
bool isEmpty(const QVariant& value) {
    return !value.isValid() || value.isNull();
}

} // namespace

SubmissionMarking::SubmissionMarking(ScheduleListController& list, Dialogs& dialogs,
                                     const Clock& clock, QWidget* owner, Options options)
    : m_list(list), m_dialogs(dialogs), m_clock(clock), m_owner(owner),
      m_options(std::move(options)) {}

QString SubmissionMarking::emptyListText() {
    return QStringLiteral("Список отчётов пуст. Для вывода отчётов в таблицу этого окна, можно "
                          "попробовать поменять параметры фильтров.");
}

bool SubmissionMarking::listIsEmpty() const {
    return !m_list.hasCurrentRow();
}

QString SubmissionMarking::reportName() const {
    return m_list.list().fieldValue(m_list.reportNameField()).toString();
}

void SubmissionMarking::sayEntryGone(const QString& caption) {
    m_dialogs.error(m_owner,
                    QStringLiteral("Этого отчёта уже нет в расписании: его удалили из базы "
                                   "данных (возможно, вместе с организацией). Список отчётов "
                                   "будет прочитан заново."),
                    caption);
    // The refresh follows the message, so the list is read again only after the user has closed
    // it. A failed refresh is reported only when the connection is still up.
    try {
        m_list.list().refresh();
    } catch (const fb::Error& e) {
        if (!e.isConnectionLost())
            m_dialogs.unhandledError(e.displayText());
    }
}

bool SubmissionMarking::setSubmitted() {
    const QString caption = QString::fromUtf8(kSetCaption);
    if (listIsEmpty()) {
        m_dialogs.error(m_owner, emptyListText(), caption);
        return false;
    }
    const fb::Dataset& row = m_list.list();
    // The form starts with the clock's today, so a first mark defaults to the current date.
    TBuhAccountCheckForm form(m_clock.today(), m_owner);
    form.Label_Info2->setText(reportName());
    form.Label_Info3->setText(
        QStringLiteral("Отчёт должен быть сдан до  ( включительно ) : ") +
        deadlineText(row.fieldValue(QStringLiteral("DT_ACTION")).toDateTime()));
    // A row that already has a submission date opens the form for editing. Its stored date and
    // comment replace the defaults, so saving again changes the existing mark.
    const QVariant actual = row.fieldValue(QStringLiteral("DT_ACTUAL"));
    if (!isEmpty(actual)) {
        form.setWindowTitle(QStringLiteral("Изменение параметров уже сданного отчёта"));
        form.DT_Date->setDate(actual.toDateTime().date());
        form.showStoredComment(row.fieldValue(QStringLiteral("COMMENTS")).toString());
    }
    if (m_dialogs.exec(form) != QDialog::Accepted)
        return false;
    ScheduleListController::RowResult result;
    try {
        // The user id is sent only when the options ask for it, and otherwise nullopt goes
        // through. setUser may change both values between calls.
        result = m_list.markCurrent(form.DT_Date->date(), form.storedComment(),
                                    m_options.writesUserId ? std::optional<int>(m_options.userId)
                                                           : std::nullopt);
    } catch (const fb::Error& e) {
        // A lost connection returns false with no message. Any other error shows its trimmed text,
        // and the mark counts as not saved.
        if (e.isConnectionLost())
            return false;
        const QString reason = e.displayText();
        m_dialogs.error(m_owner,
                        QStringLiteral("Отметка о сдаче отчёта не сохранена:\n") + reason.trimmed(),
                        caption);
        return false;
    }
    return told(result, caption);
}

bool SubmissionMarking::told(const ScheduleListController::RowResult& result,
                             const QString& caption) {
    switch (result.outcome) {
    case ScheduleListController::Outcome::Stored:
        return true;
    case ScheduleListController::Outcome::StoredNotReread:
        // The mark is committed; only reading the row back failed, and the row shows the values
        // as written.
        m_dialogs.warning(m_owner, result.warning, caption);
        return true;
    case ScheduleListController::Outcome::Gone:
        sayEntryGone(caption);
        return false;
    }
    // This is reached only for an outcome outside the three cases above, which is then treated as
    // not stored.
    return false;
}

bool SubmissionMarking::cancelSubmitted() {
    const QString caption = QString::fromUtf8(kCancelCaption);
    if (listIsEmpty()) {
        m_dialogs.error(m_owner, emptyListText(), caption);
        return false;
    }
    // Only a row with a submission date can be unmarked, so the row is checked before the question
    // and an unsubmitted report never reaches it.
    if (isEmpty(m_list.list().fieldValue(QStringLiteral("DT_ACTUAL")))) {
        m_dialogs.error(m_owner, QStringLiteral("Этот отчёт ещё не сдан, его невозможно отменить."),
                        caption);
        return false;
    }
    const QString question =
        QStringLiteral("Вы выбрали отмену сдачи отчёта : \n\"") + reportName() +
        QStringLiteral("\".\n \nВы в любой момент сможете снова установить пометку о том, что "
                       "данный отчёт сдан, но дата записи изменений (!) по данному отчёту в базе "
                       "данных будет так-же обновлена.\n \nВы действительно хотите снять отметку "
                       "о сдаче этого отчёта?");
    // If the user declines or closes the question, the row stays as it is and false is returned.
    if (!m_dialogs.ask(m_owner, question, caption, MsgIcon::Warning))
        return false;
    ScheduleListController::RowResult result;
    try {
        // The result goes through told, just as for setting the mark.
        result = m_list.unmarkCurrent();
    } catch (const fb::Error& e) {
        // What the application's general error display shows.
        if (!e.isConnectionLost())
            m_dialogs.unhandledError(e.displayText());
        return false;
    }
    return told(result, caption);
}
