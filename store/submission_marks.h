#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace fb {
class Attachment;
}

// One schedule entry's submission mark, read and written outside the windows (the
// command-line tool), with the same columns the windows write.
namespace store::marks {

struct Entry {
    int id = 0;
    QString report;
    QString organisation;
    QDate deadline;
    QDate submitted; // null while not submitted
    QString comment;
    QString submittedBy; // LOGIN ( FIO ) of the user who marked it
    QDateTime recorded;
};

// Nothing when there is no such entry. Throws fb::Error.
std::optional<Entry> read(fb::Attachment& attachment, int id);

// Marks the entry as submitted on the day, with the comment, by the user; the database stamps
// the record date. False when there is no such entry. Throws fb::Error.
bool mark(fb::Attachment& attachment, int id, const QDate& day, const QString& comment, int userId);
// Takes the mark back. False when there is no such entry.
bool unmark(fb::Attachment& attachment, int id);

} // namespace store::marks
