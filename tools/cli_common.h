#pragma once

#include "core/text_error.h"

// What the commands of sroko-cli share: exit codes, output, options, the database and the
// schedule list's filters.

#include "status/entry_status.h"
#include "store/schedule_list.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <optional>

namespace fb {
class Attachment;
}

namespace cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitRunFailed = 1;  // the run reported failures or was refused as a whole
inline constexpr int kExitUsage = 2;      // bad input: arguments, files, text, a database not ours
inline constexpr int kExitNotChecked = 3; // the check could not be made (rights, a service)

// The exit codes as --help lists them.
extern const char kExitCodesUsage[];

// A message for the user that ends the program with an exit code.
class Failure : public TextError {
public:
    Failure(int exitCode, const QString& message) : TextError(message), code(exitCode) {}
    int code;
};

void print(std::FILE* stream, const QString& text);
void printLine(const QString& text);
// Text from the database as one printable field: line breaks, tabs and other control
// characters (a terminal's escape codes among them) are written as \n, \t, \xHH.
QString shown(const QString& text);
// Refuses text that the database's code page (Windows-1251) cannot hold; option names it.
void requireWin1251(const QString& option, const QString& text);
QString isoDate(const QDate& date);

class Options {
public:
    Options(const QStringList& args, const QSet<QString>& allowed) {
        for (int i = 0; i < args.size(); ++i) {
            QString name = args.at(i);
            QString value;
            if (!name.startsWith(QLatin1String("--")))
                throw Failure{kExitUsage, QStringLiteral("unexpected argument \"%1\"").arg(name)};
            const int eq = name.indexOf(QLatin1Char('='));
            if (eq > 0) {
                value = name.mid(eq + 1);
                name = name.left(eq);
            } else if (i + 1 < args.size()) {
                value = args.at(++i);
            } else {
                throw Failure{kExitUsage, QStringLiteral("option %1 needs a value").arg(name)};
            }
            if (!allowed.contains(name))
                throw Failure{kExitUsage, QStringLiteral("unknown option %1").arg(name)};
            if (m_values.contains(name))
                throw Failure{kExitUsage, QStringLiteral("option %1 given twice").arg(name)};
            m_values.insert(name, value);
        }
    }

    std::optional<QString> text(const QString& name) const {
        const auto it = m_values.constFind(name);
        if (it == m_values.constEnd())
            return std::nullopt;
        return *it;
    }

    QString requiredText(const QString& name) const {
        const std::optional<QString> value = text(name);
        if (!value || value->isEmpty())
            throw Failure{kExitUsage, QStringLiteral("option %1 is required").arg(name)};
        return *value;
    }

    std::optional<int> integer(const QString& name) const {
        const std::optional<QString> value = text(name);
        if (!value)
            return std::nullopt;
        bool ok = false;
        const int number = value->toInt(&ok);
        if (!ok)
            throw Failure{
                kExitUsage,
                QStringLiteral("option %1 needs a whole number, not \"%2\"").arg(name, *value)};
        return number;
    }

    int requiredInteger(const QString& name) const {
        requiredText(name);
        return *integer(name);
    }

    // --today, or the system date.
    QDate today() const {
        const std::optional<QString> value = text(QStringLiteral("--today"));
        if (!value)
            return QDate::currentDate();
        const QDate date = QDate::fromString(*value, QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid())
            throw Failure{
                kExitUsage,
                QStringLiteral("--today needs a date YYYY-MM-DD, not \"%1\"").arg(*value)};
        return date;
    }

private:
    QMap<QString, QString> m_values;
};

// Opens the database named by --db. Throws Failure.
std::unique_ptr<fb::Attachment> openDatabase(const Options& options);
// Opens a local file or "host/port:path". Throws Failure.
std::unique_ptr<fb::Attachment> openDatabaseAt(const QString& path);

// The schedule statuses by the names the options use.
const QList<std::pair<BuhEntryStatus, const char*>>& statusNames();
QString statusName(std::optional<BuhEntryStatus> status);

// The schedule tab's filters from the options (--from, --to, --report, --org, --status), built
// by the tab's own statement builder. Throws Failure.
store::ScheduleStatement scheduleStatement(const Options& options, bool allDates,
                                           const QDate& today,
                                           store::ScheduleFilter* filterOut = nullptr,
                                           QSet<BuhEntryStatus>* statusesOut = nullptr);

} // namespace cli
