#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace fb {
class Attachment;
}

// The trail of a schedule entry's submission marks: every mark, unmark and deletion, with the
// login that made it and the server's time. The database writes it; nobody here does.
namespace store::audit_trail {

enum class Action { Mark, Unmark, Delete };

struct Row {
    QDateTime loggedAt;
    QString login;
    Action action = Action::Mark;
    QDate oldSubmitted; // null: not submitted
    QDate newSubmitted;
    QString oldComment;
    QString newComment;
};

// "Сдан", "Отметка снята", "Удалена"; and the codes the command-line tool prints.
QString actionText(Action action);
QString actionCode(Action action);

// The entry's rows, oldest first; nothing when the database keeps no trail (made before the
// trail existed). Throws fb::Error.
std::optional<QList<Row>> read(fb::Attachment& attachment, int entryId);

} // namespace store::audit_trail
