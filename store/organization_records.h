#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace fb {
class Attachment;
}

// The organisations as plain rows, for the commands that work on them without a window.
namespace store::organizations {

struct Record {
    int id = 0;
    QString name;
    QVariant taxMain;  // BUH_TAX_SYSTEM_MAIN
    QVariant taxAddit; // BUH_TAX_SYSTEM_ADDIT
    QString inn;
};

// Every organisation by name. Throws fb::Error.
QList<Record> readAll(fb::Attachment& attachment);

} // namespace store::organizations
