#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace fb {
class Attachment;
}

// The reports directory as plain rows, and the one write that loads a catalogue into it.
namespace store::reports {

// One BUH_ACCOUNT row as stored (any column may be NULL).
struct Record {
    int id = 0;
    QString name;
    QVariant dayAction;
    QVariant dayAction12;
    QVariant cycling;
    QVariant dayWarning;
    QVariant del;

    bool archived() const { return del.isValid() && !del.isNull() && del.toInt() == 1; }
};

// Every report, alphabetical regardless of letter case. Throws fb::Error.
QList<Record> readAll(fb::Attachment& attachment);

// A report to add; dayAction12 -1000 is stored as NULL.
struct NewReport {
    QString name;
    int cycling = 0;
    int dayAction = 0;
    int dayAction12 = -1000;
    int dayWarning = 3;
    QString comments;
};

// New terms of a report, with the terms the user saw: a row that no longer has them (changed
// or deleted by someone else since) stops the whole load.
struct TermsChange {
    int id = 0;
    QString name;
    QVariant seenDayAction;
    QVariant seenDayAction12;
    int dayAction = 0;
    int dayAction12 = -1000;
};

// Adds the reports and changes the terms in one transaction: all of it or nothing. Returns the
// keys of the added reports in the order given. Throws fb::Error (a client-side one naming the
// report when a row changed since it was read).
QList<int> loadCatalogue(fb::Attachment& attachment, const QList<NewReport>& add,
                         const QList<TermsChange>& change);

} // namespace store::reports
