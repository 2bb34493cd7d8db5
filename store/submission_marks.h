#pragma once

#include "store/row_write.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace fb {
class Attachment;
}

// One schedule entry's submission mark, read and written: the one way both schedule windows and
// the command-line tool mark an entry.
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

// Marks the entry as submitted on the day, with the comment (empty: none), by the user; without
// a user the entry keeps the one it names. The database stamps the record date (and, on a
// shared database, the seat's user). Each is one transaction, tried again on a write conflict.
// Throws fb::Error.
RowWrite mark(fb::Attachment& attachment, int id, const QDate& day, const QString& comment,
              std::optional<int> userId);
// Takes the mark back: no date, comment or user.
RowWrite unmark(fb::Attachment& attachment, int id);

} // namespace store::marks
