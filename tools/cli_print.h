#pragma once

#include "status/entry_status.h"
#include "store/schedule_list.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <stdexcept>

namespace fb {
class Attachment;
}

// The schedule list printed through a template without windows, for scheduled mailing.
struct CliPrintJob {
    QString templatePath;
    QString format; // pdf, xlsx, txt, html
    QString outPath;
    store::ScheduleFilter filter;
    store::ScheduleStatement statement;
    QSet<BuhEntryStatus> statuses; // the status boxes the header marks with "Да"
    QDate today;
    bool stats = false; // fill the counters; "---" otherwise, as before "Получить статистику"
};

// A template or an output file that cannot be used; the text says which and why.
class CliPrintError : public std::runtime_error {
public:
    explicit CliPrintError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// True for the formats the print command writes.
bool isPrintFormat(const QString& format);

// What a print job did: the rows printed and what the layout had to do where the template
// did not fit its paper (rows continued on the next page, texts clipped).
struct CliPrintOutcome {
    int rows = 0;
    int splitRows = 0;
    int clippedTexts = 0;
};

// Prepares the list over the template and writes it. Throws CliPrintError; database errors
// come as fb::Error.
CliPrintOutcome runPrintJob(const CliPrintJob& job, fb::Attachment& attachment);
