#pragma once

#include "core/text_error.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

// The catalogue of statutory reports: an XML file of our own that says, for each kind of
// report, its name as the reports directory shows it, how often and by when it is filed, who
// files it and the law that says so. The README describes the format.
namespace report_catalogue {

// The format this program reads; a file of a later format is refused, not half-read.
inline constexpr int kFormat = 1;
// Anything larger is not a catalogue; it is refused before it is read.
inline constexpr qint64 kMaxFileBytes = 1024 * 1024;

// The directory's ranges (the report edit dialog keeps to them).
inline constexpr int kMaxDays = 120;
inline constexpr int kMinWarning = 1;
inline constexpr int kMaxWarning = 10;
inline constexpr int kMaxNameLength = 255;

enum class TaxSystem { Osno, Usn, Eshn, Psn };

// A calendar day of the year after the period: "25.03".
struct DayOfYear {
    int day = 0;
    int month = 0;
    bool operator==(const DayOfYear&) const = default;
};

struct Entry {
    QString code;                     // stable, unique in the file
    QString name;                     // as the reports directory shows it
    int cycling = 0;                  // 0 month, 1 quarter, 2 year (BUH_ACCOUNT.CYCLING)
    std::optional<int> days;          // days after the period's end (month and quarter)
    std::optional<DayOfYear> yearEnd; // term of the year's last period, in the next year
    int warning = 3;                  // default warning days of a new report
    QList<TaxSystem> taxes;           // empty: whatever the tax system
    bool organisations = false;       // filed by legal entities
    bool entrepreneurs = false;       // filed by individual entrepreneurs
    bool employer = false;            // filed by those who pay people
    QString law;                      // "Налоговый кодекс РФ"
    QString article;                  // "п. 5 ст. 174"
    QDate since;                      // the entry holds from this day
    QString note;

    QString basis() const { return law + QStringLiteral(", ") + article; }
};

struct Catalogue {
    int format = kFormat;
    QString version;    // of the list, e.g. "2026.1"
    QDate date;         // when the list was made
    int checkedFor = 0; // the year whose law the list was checked against
    QString title;
    QList<Entry> entries;
};

// A file that is not a catalogue, is damaged or holds an entry the directory cannot take; the
// Russian text names the entry or the line at fault.
class FileError : public TextError {
public:
    using TextError::TextError;
};

// Reads the whole file. Throws FileError.
Catalogue parse(const QByteArray& bytes);
// Reads the file at path, refusing one that is empty, missing or too large. Throws FileError.
Catalogue readFile(const QString& path);

// "ОСНО", "УСН", "ЕСХН", "ПСН".
QString taxText(TaxSystem tax);
// "Месяц", "Квартал", "Год".
QString cyclingText(int cycling);
// "25.03".
QString dayText(const DayOfYear& day);
// "25 дн. после квартала; за год — 25.03", for lists and the command line.
QString termText(const Entry& entry);

} // namespace report_catalogue
