/*
 * Opens the reports directory form as a modal picker, set up either for assigning a report to an
 * organisation or for a schedule window's report filter. The "none" choice is disabled in both
 * cases, and "any" is disabled for assignment. pick returns nothing on cancel, an empty Choice (id
 * -1) when a filter picks any report, and otherwise the selected ID and name.
 */
#include "books/report_picker.h"

#include "books/buh_account_form.h"
#include "widgets/dialogs.h"
#include "widgets/note_colours.h"

#include <QLabel>
#include <QRadioButton>

namespace report_picker {

QString Choice::filterText() const {
    return id == -1 ? QStringLiteral("Любая бухгалтерская отчётность") : name;
}

namespace {

// For assignment, the schedule buttons are hidden, "any" is disabled and a bold coloured note
// reminds the user to switch the report on.
void prepareForAssignment(TBuhAccountForm& picker) {
    picker.hideScheduleButtons();
    picker.RBtn_Any->setEnabled(false);
    picker.setWindowTitle(QStringLiteral("Бухгалтерская отчётность - присвоение организации"));
    picker.Label_Info2->setText(QStringLiteral("После присвоения отчётности, не забудьте включить "
                                               "отчётность или она не попадёт в расписание"));
    QFont bold = picker.Label_Info2->font();
    bold.setBold(true);
    picker.Label_Info2->setFont(bold);
    note_colours::showAsNote(picker.Label_Info2, QColor(132, 254, 30));
}

// For a filter, the toolbar is hidden and the visible reports are limited only when onlyReports is
// set. The form then preselects "any" for -1, or else the current report.
void prepareForFilter(TBuhAccountForm& picker, const Request& request) {
    picker.ToolBar_Main->hide();
    if (request.onlyReports)
        picker.SetVisibleReportIds(*request.onlyReports);
    picker.setAllowArchived(request.allowArchived);
    if (request.current == -1)
        picker.preselectAny();
    else
        picker.preselectReport(request.current);
}

} // namespace

std::optional<Choice> pick(BooksEnvironment& env, Dialogs& dialogs, QWidget* owner,
                           const Request& request) {
    TBuhAccountForm picker(env, owner);
    picker.RBtn_None->setEnabled(false);
    if (request.purpose == Purpose::Assignment)
        prepareForAssignment(picker);
    else
        prepareForFilter(picker, request);
    if (dialogs.exec(picker) != QDialog::Accepted)
        return std::nullopt;
    // "Any" can be checked only when filtering, because assignment disables it.
    if (request.purpose == Purpose::Filter && picker.RBtn_Any->isChecked())
        return Choice{};
    // The selected ID is converted with toInt.
    return Choice{picker.selectedId().toInt(), picker.selectedName()};
}

} // namespace report_picker
