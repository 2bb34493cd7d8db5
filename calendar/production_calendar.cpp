/*
 * Turns a published production calendar file into a Calendar that maps each year to the days the
 * file marks. parse decodes the bytes as UTF-8 or Windows-1251 and picks a reader by content.
 * XmlReader handles text that starts with '<' and contains "<calendar"; readCsv handles text whose
 * first line is the "Год/Месяц" header. Both readers fill a Year with DayMarks. A CSV Year also
 * records that it lists every day off, which changes how Year::isDayOff treats unmarked weekends.
 * Each refusal is thrown as FileError, most with a "Строка N" prefix; readFile checks the file's
 * size before parse runs.
 */
#include "calendar/production_calendar.h"

#include "core/win1251.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace production_calendar {
namespace {

// Indexed by month minus one. readCsv requires exactly these names in header columns 1 to 12 and
// also uses them in its error prefixes.
const char* const kMonthsNominative[] = {"Январь",   "Февраль", "Март",   "Апрель",
                                         "Май",      "Июнь",    "Июль",   "Август",
                                         "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};

// Indexed by month minus one; only monthGenitive reads it.
const char* const kMonthsGenitive[] = {"января",   "февраля", "марта",  "апреля",
                                       "мая",      "июня",    "июля",   "августа",
                                       "сентября", "октября", "ноября", "декабря"};

// Qt numbers weekdays from Monday = 1 to Sunday = 7, so this is true for Saturday and Sunday only.
bool isWeekend(const QDate& date) {
    return date.dayOfWeek() >= 6;
}

// UTF-8 when the bytes are valid UTF-8 (a byte-order mark is dropped), Windows-1251 otherwise:
// the portal has published both.
QString decodeText(const QByteArray& bytes) {
    // The byte-order mark is removed before either decoding, so neither the UTF-8 text nor the
    // Windows-1251 fallback receives its bytes as ordinary characters.
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    // One stateless decode of the whole body; if any sequence is invalid, hasError is set and the
    // whole body is decoded as Windows-1251, not only the bad part.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    return win1251::decode(body.constData(), static_cast<int>(body.size()));
}

QString lineText(qint64 line) {
    return QStringLiteral("Строка %1: ").arg(line);
}

// --- XML: <calendar year="2026"><holidays><holiday id title/></holidays>
//          <days><day d="MM.DD" t="1|2|3" h="id" f="MM.DD"/></days></calendar>

class XmlReader {
public:
    explicit XmlReader(const QString& text) : m_xml(text) {}

    // The first start element must be <calendar> with a valid year. After it, every start element
    // is examined in document order whatever its nesting: <holiday> and <day> are collected and
    // all others are ignored. Days are stored with their line numbers and applied after the scan,
    // so an error still cites the line of its own <day>.
    Calendar read() {
        Calendar calendar;
        calendar.format = FileFormat::Xml;
        if (!nextElement() || m_xml.name() != QLatin1String("calendar"))
            fail(QStringLiteral("в начале файла нет элемента <calendar>."));
        const int year = yearAttribute();
        Year days(year);
        // Holiday id to title; a repeated id keeps the last title inserted.
        QMap<QString, QString> titles;
        QList<std::pair<qint64, QXmlStreamAttributes>> dayElements;
        while (nextElement()) {
            if (m_xml.name() == QLatin1String("holiday")) {
                const QXmlStreamAttributes a = m_xml.attributes();
                titles.insert(a.value(QLatin1String("id")).toString().trimmed(),
                              a.value(QLatin1String("title")).toString().simplified());
            } else if (m_xml.name() == QLatin1String("day")) {
                dayElements.append({m_xml.lineNumber(), m_xml.attributes()});
            }
        }
        // An XML error stops nextElement early. It is reported here, before any day is checked, so
        // a damaged file is never read as if it simply ended there.
        if (m_xml.hasError())
            fail(QStringLiteral("файл XML повреждён (%1).").arg(m_xml.errorString()));
        // Holidays may follow the days in a file written by hand; titles are applied last.
        for (const auto& [line, attributes] : dayElements)
            readDay(days, line, attributes, titles);
        // An XML file yields exactly one year.
        calendar.years.insert(year, days);
        return calendar;
    }

private:
    // Skips text, comments and end tags; returns false at the end of the document or at an XML
    // error.
    bool nextElement() {
        while (!m_xml.atEnd()) {
            if (m_xml.readNext() == QXmlStreamReader::StartElement)
                return true;
        }
        return false;
    }

    // The year must parse as an integer from 1900 to 2999; a missing attribute or year="26" fails,
    // and the message quotes the text.
    int yearAttribute() {
        const QString text = m_xml.attributes().value(QLatin1String("year")).toString().trimmed();
        bool ok = false;
        const int year = text.toInt(&ok);
        if (!ok || year < 1900 || year > 2999)
            fail(QStringLiteral("элемент <calendar> без года (year=\"%1\").").arg(text));
        return year;
    }

    // t="1" is a day off, t="2" a shortened working day and t="3" a working day. An explicit t="3"
    // makes isDayOff false even on a Saturday or Sunday. A later <day> for the same date replaces
    // the earlier mark.
    void readDay(Year& days, qint64 line, const QXmlStreamAttributes& a,
                 const QMap<QString, QString>& titles) {
        const QString d = a.value(QLatin1String("d")).toString().trimmed();
        const QString t = a.value(QLatin1String("t")).toString().trimmed();
        const QString element = QStringLiteral("<day d=\"%1\" t=\"%2\">").arg(d, t);
        const QDate date = monthDay(days.year(), d);
        if (!date.isValid())
            failAt(line, QStringLiteral("%1: нет такого дня в %2 году (d — месяц и день, ММ.ДД).")
                             .arg(element)
                             .arg(days.year()));
        DayMark mark;
        if (t == QLatin1String("1")) {
            mark.dayOff = true;
        } else if (t == QLatin1String("2")) {
            mark.shortened = true;
        } else if (t == QLatin1String("3")) {
            mark.dayOff = false;
        } else {
            failAt(line, QStringLiteral("%1: неизвестный тип дня (t: 1 — выходной, 2 — "
                                        "сокращённый, 3 — рабочий).")
                             .arg(element));
        }
        // Only the presence of f matters; its date is not read.
        mark.moved = !a.value(QLatin1String("f")).isEmpty();
        // A day whose h names no collected holiday gets an empty title.
        mark.title = titles.value(a.value(QLatin1String("h")).toString().trimmed());
        days.setMark(date, mark);
    }

    // One or two digits each, month first: "2.3" and "02.03" both give 3 February. "02.30" matches
    // the pattern, but QDate rejects it, and readDay reports it.
    static QDate monthDay(int year, const QString& text) {
        static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})$"));
        const QRegularExpressionMatch m = pattern.match(text);
        if (!m.hasMatch())
            return QDate();
        return QDate(year, m.captured(1).toInt(), m.captured(2).toInt());
    }

    // fail cites the reader's current line; failAt takes a stored line for days checked after the
    // scan.
    [[noreturn]] void fail(const QString& what) { failAt(m_xml.lineNumber(), what); }
    [[noreturn]] static void failAt(qint64 line, const QString& what) {
        throw FileError(lineText(line) + what);
    }

    QXmlStreamReader m_xml;
};

// --- CSV: Год/Месяц,Январь,...,Декабрь,<totals...>
//          2026,"1,2,3,...","...",...   (days off; 7* shortened, 2+ moved day off)

// One line of comma-separated values; quoted values may hold commas and doubled quotes.
QStringList splitCsvLine(const QString& line, bool* ok) {
    QStringList fields;
    QString field;
    bool quoted = false;
    *ok = true;
    // Worked example: `2026,"1,2",""""` gives three fields: "2026", "1,2" and one quote character.
    // A quote outside quoting opens a quoted run wherever it stands. Inside a run, a doubled quote
    // adds one quote and a single quote closes the run.
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields.append(field);
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field has no comma after it, so it is appended here; an empty line gives one empty
    // field.
    fields.append(field);
    // A quote left open at the end of the line clears ok, but the fields read so far are still
    // returned.
    if (quoted)
        *ok = false;
    return fields;
}

bool isCsvHeader(const QString& firstLine) {
    return firstLine.trimmed().startsWith(QStringLiteral("Год/Месяц"));
}

// Header columns 1 to 12 must be the nominative month names in order; column 0 and any total
// columns after December are not checked. Each later non-blank line is one year: field 0 holds the
// year and fields 1 to 12 hold comma-separated day numbers. parse calls this only when the split
// list's first line is the header.
Calendar readCsv(const QStringList& lines) {
    Calendar calendar;
    calendar.format = FileFormat::Csv;
    bool ok = false;
    const QStringList header = splitCsvLine(lines.first(), &ok);
    for (int month = 1; month <= 12; ++month) {
        if (!ok || header.size() <= month ||
            header.at(month).trimmed() != QString::fromUtf8(kMonthsNominative[month - 1]))
            throw FileError(lineText(1) + QStringLiteral("в заголовке за «Год/Месяц» должны "
                                                         "идти месяцы от «Январь» до «Декабрь»."));
    }
    // A day number with an optional suffix: "12" is a day off, "7*" a shortened working day (not a
    // day off), "2+" a moved day off.
    static const QRegularExpression dayPattern(QStringLiteral("^(\\d{1,2})([*+]?)$"));
    for (int i = 1; i < lines.size(); ++i) {
        const QString line = lines.at(i);
        if (line.trimmed().isEmpty())
            continue;
        const QStringList fields = splitCsvLine(line, &ok);
        if (!ok)
            throw FileError(lineText(i + 1) + QStringLiteral("кавычка не закрыта."));
        const QString yearText = fields.first().trimmed();
        bool isNumber = false;
        const int year = yearText.toInt(&isNumber);
        if (!isNumber || year < 1900 || year > 2999)
            throw FileError(lineText(i + 1) +
                            QStringLiteral("«%1» — не год.").arg(yearText.left(40)));
        // Fields after the thirteenth, such as totals, are ignored.
        if (fields.size() < 13)
            throw FileError(lineText(i + 1) +
                            QStringLiteral("у %1 года не все двенадцать месяцев.").arg(year));
        if (calendar.years.contains(year))
            throw FileError(lineText(i + 1) +
                            QStringLiteral("%1 год указан в файле второй раз.").arg(year));
        Year days(year);
        // The CSV lists every day off, so isDayOff treats an unlisted Saturday or Sunday of this
        // year as worked.
        days.setListsEveryDayOff(true);
        for (int month = 1; month <= 12; ++month) {
            const QString where = QStringLiteral("Строка %1, %2 %3: ")
                                      .arg(i + 1)
                                      .arg(QString::fromUtf8(kMonthsNominative[month - 1]))
                                      .arg(year);
            // splitCsvLine has already removed the quotes, so this splits the month's field again
            // at its own commas; empty items, e.g. from a trailing comma, are skipped.
            for (const QString& item : fields.at(month).split(QLatin1Char(','))) {
                const QString token = item.trimmed();
                if (token.isEmpty())
                    continue;
                const QRegularExpressionMatch m = dayPattern.match(token);
                if (!m.hasMatch())
                    throw FileError(where +
                                    QStringLiteral("«%1» — не номер дня.").arg(token.left(40)));
                const QDate date(year, month, m.captured(1).toInt());
                // "31" in April matches dayPattern, but QDate makes it invalid.
                if (!date.isValid())
                    throw FileError(where + QStringLiteral("в месяце нет дня %1.").arg(token));
                DayMark mark;
                mark.shortened = m.captured(2) == QLatin1String("*");
                mark.dayOff = !mark.shortened;
                mark.moved = m.captured(2) == QLatin1String("+");
                days.setMark(date, mark);
            }
        }
        calendar.years.insert(year, days);
    }
    // A header followed only by blank lines is refused.
    if (calendar.years.isEmpty())
        throw FileError(QStringLiteral("В файле есть заголовок, но нет ни одной строки года."));
    return calendar;
}

} // namespace

// A mark decides if present. Without one, a CSV year counts the day as worked, while an XML year
// falls back to Saturday and Sunday. So an unmarked Saturday is a day off in an XML year and a
// working day in a CSV year.
bool Year::isDayOff(const QDate& date) const {
    if (const DayMark* m = mark(date))
        return m->dayOff;
    return m_listsEveryDayOff ? false : isWeekend(date);
}

// Null for a date the file leaves out; otherwise points at the mark stored in m_marks.
const DayMark* Year::mark(const QDate& date) const {
    const auto it = m_marks.constFind(date);
    return it == m_marks.constEnd() ? nullptr : &*it;
}

// XML is chosen when the trimmed text starts with '<' and contains "<calendar" anywhere. Otherwise
// it is CSV if the first line is the header. Anything else is refused, and so is text that is only
// whitespace.
Calendar parse(const QByteArray& bytes) {
    const QString text = decodeText(bytes);
    if (text.trimmed().isEmpty())
        throw FileError(QStringLiteral("Файл пуст."));
    const QString start = text.trimmed().left(400);
    if (start.startsWith(QLatin1Char('<')) && text.contains(QLatin1String("<calendar")))
        return XmlReader(text).read();
    QString lines = text;
    // "\r\n" is replaced first so a Windows line end becomes one break, not two; otherwise empty
    // lines would be inserted and shift the line numbers in messages. Lone "\r" ends then become
    // breaks too.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList split = lines.split(QLatin1Char('\n'));
    if (isCsvHeader(split.first()))
        return readCsv(split);
    throw FileError(QStringLiteral(
        "Файл не похож на производственный календарь. Ожидается XML с элементом <calendar "
        "year=\"...\"> или CSV портала открытых данных с заголовком «Год/Месяц,Январь,...»."));
}

Calendar readFile(const QString& path) {
    const QFileInfo info(path);
    // isFile is false both for a missing path and for a directory; both are reported as not found.
    if (!info.isFile())
        throw FileError(QStringLiteral("Файл «%1» не найден.").arg(path));
    // Checked before opening. The size is shown in megabytes to one decimal, e.g. 3,145,728 bytes
    // shows as "3.0" against a limit of 2.
    if (info.size() > kMaxFileBytes)
        throw FileError(
            QStringLiteral("Файл «%1» слишком велик для производственного календаря (%2 МБ; "
                           "допускается не более %3 МБ).")
                .arg(info.fileName())
                .arg(static_cast<double>(info.size()) / (1024.0 * 1024.0), 0, 'f', 1)
                .arg(kMaxFileBytes / (1024 * 1024)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(
            QStringLiteral("Файл «%1» не открывается: %2").arg(path, file.errorString()));
    // Reads at most one byte more than the limit.
    return parse(file.read(kMaxFileBytes + 1));
}

// QMap keys come out ascending, so the message lists the held years as, for example, "2025, 2026".
const Year& yearOf(const Calendar& calendar, int year) {
    const auto it = calendar.years.constFind(year);
    if (it != calendar.years.constEnd())
        return *it;
    QStringList held;
    for (int y : calendar.years.keys())
        held.append(QString::number(y));
    throw FileError(QStringLiteral("В файле нет календаря на %1 год (в файле: %2).")
                        .arg(year)
                        .arg(held.join(QStringLiteral(", "))));
}

// Months outside 1 to 12 give an empty string.
QString monthGenitive(int month) {
    if (month < 1 || month > 12)
        return QString();
    return QString::fromUtf8(kMonthsGenitive[month - 1]);
}

} // namespace production_calendar
