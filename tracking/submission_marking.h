#pragma once

#include "tracking/schedule_list_controller.h"

#include <QString>

class Clock;
class Dialogs;
class QWidget;

// The two commands that mark the current row of a schedule list as submitted or take the mark
// back, shared by the main window's schedule tab and the operations window: the questions and
// the form; the list's controller writes the mark and reads the row back, so the record date the
// database stamps shows at once.
class SubmissionMarking {
public:
    struct Options {
        bool writesUserId = true; // the main window writes USERS_ID 1; the other leaves it
        int userId = 1;           // on a shared database, the seat's user in both windows
    };

    SubmissionMarking(ScheduleListController& list, Dialogs& dialogs, const Clock& clock,
                      QWidget* owner, Options options);

    // Sets or changes the mark through TBuhAccountCheckForm. True when a mark was saved.
    bool setSubmitted();
    // Asks, then clears the mark. True when the mark was taken back.
    bool cancelSubmitted();

    static QString emptyListText();
    // The user a mark names from now on (the environment of a shared database).
    void setUser(bool writesUserId, int userId) {
        m_options.writesUserId = writesUserId;
        m_options.userId = userId;
    }

private:
    bool listIsEmpty() const;
    QString reportName() const;
    // Tells what a write came to; true when the mark is stored.
    bool told(const ScheduleListController::RowResult& result, const QString& caption);
    // Says the entry is gone from the database and reads the list again.
    void sayEntryGone(const QString& caption);

    ScheduleListController& m_list;
    Dialogs& m_dialogs;
    const Clock& m_clock;
    QWidget* m_owner;
    Options m_options;
};
