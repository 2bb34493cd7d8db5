#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct BooksEnvironment;
class Dialogs;
class QWidget;

// The reports directory opened to pick a report: for the report filter of a schedule window
// (any report, or one) and for assigning a report to an organisation (one report).
namespace report_picker {

enum class Purpose { Filter, Assignment };

struct Request {
    Purpose purpose = Purpose::Filter;
    int current = -1;          // the filter's report now; -1 any
    bool allowArchived = true; // reports switched off may be chosen
    // Only these reports are offered (decimal IDs; none at all when empty); unset: every report.
    std::optional<QStringList> onlyReports;
};

struct Choice {
    int id = -1; // -1: any report
    QString name;
    // What a filter's box shows for the choice.
    QString filterText() const;
};

// Nothing when the user cancelled.
std::optional<Choice> pick(BooksEnvironment& env, Dialogs& dialogs, QWidget* owner,
                           const Request& request);

} // namespace report_picker
