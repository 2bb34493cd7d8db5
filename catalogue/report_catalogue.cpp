/*
 * Reads the XML catalogue of reports. The root <report-catalogue> carries format, version, date
 * and checked-for attributes, and its children are <title> and <report>. Reader walks the document
 * with one QXmlStreamReader. read checks the root, readHeader checks its attributes, and readEntry
 * handles each <report>. readEntry collects the child elements in any order and then validates
 * name, periodicity, term, applies and basis. m_subject names the entry being read in every
 * message and grows more precise as its code and name become known. m_codes and m_names catch
 * duplicates across the whole catalogue. The first refusal throws FileError, so no partial
 * catalogue is ever returned. The free functions at the end turn tax systems, periodicity codes,
 * days and terms back into display text.
 */
#include "catalogue/report_catalogue.h"

#include "core/win1251.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

namespace report_catalogue {
namespace {

// The only root element accepted.
const QString kRoot = QStringLiteral("report-catalogue");

// Trims and collapses each run of whitespace, line breaks included, into one space. A name wrapped
// over several XML lines therefore reads as one line and compares equal in the duplicate check.
QString collapsed(const QString& text) {
    return text.simplified();
}

// Anything that does not parse gives an invalid QDate, which every caller refuses.
QDate isoDate(const QString& text) {
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

// Reads one catalogue; every refusal names the entry it is about.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : m_xml(bytes) {}

    Catalogue read() {
        if (!nextElement())
            fail(QStringLiteral("Файл пуст или не является XML."));
        if (m_xml.name() != kRoot)
            fail(QStringLiteral("Это не перечень отчётностей: в начале файла элемент <%1>, а "
                                "ожидался <%2>.")
                     .arg(m_xml.name().toString(), kRoot));
        Catalogue catalogue;
        readHeader(catalogue);
        // nextChild visits only direct children of the root. Each <report> gets its 1-based
        // position, which names it in messages until its code is known.
        while (nextChild()) {
            if (m_xml.name() == QLatin1String("title"))
                catalogue.title = collapsed(m_xml.readElementText());
            else if (m_xml.name() == QLatin1String("report"))
                catalogue.entries.append(readEntry(catalogue.entries.size() + 1));
            else
                fail(QStringLiteral("Неизвестный элемент <%1> в перечне (строка %2).")
                         .arg(m_xml.name().toString())
                         .arg(m_xml.lineNumber()));
        }
        // Catches an XML error that ended the loop, before the empty-catalogue check can report
        // the wrong fault.
        checkXml();
        if (catalogue.entries.isEmpty())
            fail(QStringLiteral("В перечне нет ни одной отчётности."));
        return catalogue;
    }

private:
    // Every refusal ends here, so reading stops at the first problem.
    [[noreturn]] void fail(const QString& message) { throw FileError(message); }

    void checkXml() {
        if (m_xml.hasError())
            fail(QStringLiteral("Файл повреждён: это не правильный XML (строка %1, позиция %2).")
                     .arg(m_xml.lineNumber())
                     .arg(m_xml.columnNumber()));
    }

    // Checks for an XML error at the end, so damaged input gets the "повреждён" message rather
    // than "Файл пуст".
    bool nextElement() {
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement())
                return true;
        }
        checkXml();
        return false;
    }

    // The next child element of the current one; false at its end.
    bool nextChild() {
        // readNextStartElement also returns false on an XML error. Checking every time keeps an
        // error from being taken as the end of the current element's children.
        const bool found = m_xml.readNextStartElement();
        checkXml();
        return found;
    }

    QString attribute(const char* name) const {
        return m_xml.attributes().value(QLatin1String(name)).toString().trimmed();
    }

    // The format must equal kFormat exactly, so both older and newer formats are refused. The
    // version must be non-empty, the date must be ISO, and checked-for must lie between 2000 and
    // 2200.
    void readHeader(Catalogue& catalogue) {
        const QString format = attribute("format");
        bool ok = false;
        catalogue.format = format.toInt(&ok);
        if (!ok)
            fail(QStringLiteral("В перечне не указан формат (атрибут format)."));
        if (catalogue.format != kFormat)
            fail(QStringLiteral("Перечень записан в формате %1, а программа читает формат %2: "
                                "нужна более новая версия программы.")
                     .arg(catalogue.format)
                     .arg(kFormat));
        catalogue.version = attribute("version");
        if (catalogue.version.isEmpty())
            fail(QStringLiteral("В перечне не указана версия (атрибут version)."));
        catalogue.date = isoDate(attribute("date"));
        if (!catalogue.date.isValid())
            fail(QStringLiteral("В перечне нет даты составления в виде ГГГГ-ММ-ДД (атрибут "
                                "date)."));
        catalogue.checkedFor = attribute("checked-for").toInt(&ok);
        if (!ok || catalogue.checkedFor < 2000 || catalogue.checkedFor > 2200)
            fail(QStringLiteral("В перечне не указан год, на который он проверен (атрибут "
                                "checked-for)."));
    }

    Entry readEntry(int number) {
        Entry entry;
        entry.code = attribute("code");
        m_subject = QStringLiteral("Отчётность № %1").arg(number);
        // The code starts with a lowercase Latin letter or a digit, followed by those characters,
        // '_' or '-'. "ndfl-6" passes; "NDFL" and "-x" fail.
        static const QRegularExpression codePattern(QStringLiteral("^[a-z0-9][a-z0-9_-]*$"));
        if (!codePattern.match(entry.code).hasMatch())
            entryFail(QStringLiteral("нет кода или код «%1» не из строчных латинских букв, цифр "
                                     "и дефиса")
                          .arg(entry.code));
        m_subject = QStringLiteral("Отчётность с кодом «%1»").arg(entry.code);
        // Codes must be unique across the catalogue, with case counting; the set lives as long as
        // the Reader.
        if (m_codes.contains(entry.code))
            entryFail(QStringLiteral("код повторяется"));
        m_codes.insert(entry.code);
        entry.since = isoDate(attribute("since"));
        if (!entry.since.isValid())
            entryFail(QStringLiteral("нет даты, с которой она действует (since=\"ГГГГ-ММ-ДД\")"));

        // Children may come in any order, and a repeated element replaces the earlier value.
        // Periodicity and term are only held here and checked after the loop, because which term
        // is allowed depends on periodicity.
        bool hasTerm = false;
        bool hasApplies = false;
        QString periodicity;
        QString daysText;
        QString yearEndText;
        while (nextChild()) {
            const QString element = m_xml.name().toString();
            if (element == QLatin1String("name")) {
                readName(entry);
            } else if (element == QLatin1String("periodicity")) {
                periodicity = m_xml.readElementText().trimmed();
            } else if (element == QLatin1String("term")) {
                hasTerm = true;
                daysText = attribute("days");
                yearEndText = attribute("year-end");
                // Elements with only attributes are skipped to their end tag so that nextChild
                // resumes at the next sibling. readElementText already consumes up to the end tag.
                m_xml.skipCurrentElement();
            } else if (element == QLatin1String("warning")) {
                entry.warning = numberOf(attribute("days"), QStringLiteral("предупреждение"));
                if (entry.warning < kMinWarning || entry.warning > kMaxWarning)
                    entryFail(QStringLiteral("предупреждение за %1 дн. — справочник допускает от "
                                             "%2 до %3")
                                  .arg(entry.warning)
                                  .arg(kMinWarning)
                                  .arg(kMaxWarning));
                m_xml.skipCurrentElement();
            } else if (element == QLatin1String("applies")) {
                hasApplies = true;
                readApplies(entry);
                m_xml.skipCurrentElement();
            } else if (element == QLatin1String("basis")) {
                entry.law = collapsed(attribute("law"));
                entry.article = collapsed(attribute("article"));
                m_xml.skipCurrentElement();
            } else if (element == QLatin1String("note")) {
                entry.note = collapsed(m_xml.readElementText());
                if (const std::optional<QString> offending = win1251::firstOutside(entry.note))
                    entryFail(QStringLiteral("в примечании знак «%1», которого нет в кодировке "
                                             "Windows-1251 базы данных")
                                  .arg(*offending));
            } else {
                entryFail(QStringLiteral("неизвестный элемент <%1>").arg(element));
            }
        }
        // The order of these checks decides which fault is reported when several occur: name
        // first, then periodicity, term, applies and basis.
        if (entry.name.isEmpty())
            entryFail(QStringLiteral("нет наименования (<name>)"));
        readCycling(entry, periodicity);
        if (!hasTerm)
            entryFail(QStringLiteral("нет срока (<term>)"));
        readTerm(entry, daysText, yearEndText);
        if (!hasApplies)
            entryFail(QStringLiteral("не сказано, кто её сдаёт (<applies>)"));
        if (entry.law.isEmpty() || entry.article.isEmpty())
            entryFail(QStringLiteral("нет основания: закона и статьи (<basis law=... "
                                     "article=...>)"));
        return entry;
    }

    [[noreturn]] void entryFail(const QString& what) {
        fail(QStringLiteral("%1: %2. Перечень не загружен.").arg(m_subject, what));
    }

    int numberOf(const QString& text, const QString& what) {
        bool ok = false;
        const int value = text.toInt(&ok);
        if (!ok)
            entryFail(QStringLiteral("%1 «%2» — не целое число").arg(what, text));
        return value;
    }

    // An empty name returns early and is reported after the loop as missing. m_subject is set
    // before the length and character checks so that those messages quote the name. Duplicates are
    // found through toUpper, so "НДФЛ" and "ндфл" clash.
    void readName(Entry& entry) {
        entry.name = collapsed(m_xml.readElementText());
        if (entry.name.isEmpty())
            return;
        m_subject = QStringLiteral("Отчётность «%1» (код %2)").arg(entry.name, entry.code);
        if (entry.name.size() > kMaxNameLength)
            entryFail(QStringLiteral("наименование длиннее %1 знаков").arg(kMaxNameLength));
        if (const std::optional<QString> offending = win1251::firstOutside(entry.name))
            entryFail(QStringLiteral("в наименовании знак «%1», которого нет в кодировке "
                                     "Windows-1251 базы данных")
                          .arg(*offending));
        if (m_names.contains(entry.name.toUpper()))
            entryFail(QStringLiteral("такое наименование уже есть в перечне"));
        m_names.insert(entry.name.toUpper());
    }

    // Codes 0, 1 and 2 are the ones cyclingText and termText read back. A missing <periodicity>
    // leaves empty text, which is refused here.
    void readCycling(Entry& entry, const QString& periodicity) {
        if (periodicity == QLatin1String("month"))
            entry.cycling = 0;
        else if (periodicity == QLatin1String("quarter"))
            entry.cycling = 1;
        else if (periodicity == QLatin1String("year"))
            entry.cycling = 2;
        else
            entryFail(QStringLiteral("неизвестная периодичность «%1» (допустимы month, quarter, "
                                     "year)")
                          .arg(periodicity));
    }

    // days must lie between 0 and kMaxDays. year-end is a "ДД.ММ" day of the following year, whose
    // distance from the year's end must also fit kMaxDays.
    void readTerm(Entry& entry, const QString& daysText, const QString& yearEndText) {
        if (!daysText.isEmpty()) {
            entry.days = numberOf(daysText, QStringLiteral("срок"));
            if (*entry.days < 0 || *entry.days > kMaxDays)
                entryFail(QStringLiteral("срок %1 дн. — справочник допускает от 0 до %2")
                              .arg(*entry.days)
                              .arg(kMaxDays));
        }
        if (!yearEndText.isEmpty()) {
            static const QRegularExpression dayPattern(QStringLiteral("^(\\d{2})\\.(\\d{2})$"));
            const QRegularExpressionMatch match = dayPattern.match(yearEndText);
            // 29 February is not a day of every year; a common year's day count must fit.
            const QDate common(2025, match.captured(2).toInt(), match.captured(1).toInt());
            if (!match.hasMatch() || !common.isValid())
                entryFail(QStringLiteral("годовой срок «%1» — не день и месяц вида ДД.ММ")
                              .arg(yearEndText));
            // Days from 31 December to the date, e.g. "30.04" gives 31 + 28 + 31 + 30 = 120.
            const qint64 days = QDate(2024, 12, 31).daysTo(common);
            if (days > kMaxDays)
                entryFail(QStringLiteral("годовой срок %1 — это %2 дн. после конца года, а "
                                         "справочник допускает не более %3")
                              .arg(yearEndText)
                              .arg(days)
                              .arg(kMaxDays));
            // Stored as day first, then month.
            entry.yearEnd = DayOfYear{common.day(), common.month()};
        }
        // Year reports must have year-end and must not have days. Month and quarter reports must
        // have days and may add a year-end term, which termText shows after "за год".
        if (entry.cycling == 2) {
            if (entry.days || !entry.yearEnd)
                entryFail(QStringLiteral("у годовой отчётности срок задаётся днём следующего года "
                                         "(<term year-end=\"ДД.ММ\"/>), без days"));
        } else if (!entry.days) {
            entryFail(QStringLiteral("нет срока в днях после окончания периода (<term "
                                     "days=...>)"));
        }
    }

    // persons is space-separated, each token organisation or entrepreneur, and at least one is
    // required.
    void readApplies(Entry& entry) {
        const QStringList persons =
            attribute("persons").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& person : persons) {
            if (person == QLatin1String("organisation"))
                entry.organisations = true;
            else if (person == QLatin1String("entrepreneur"))
                entry.entrepreneurs = true;
            else
                entryFail(QStringLiteral("неизвестный вид налогоплательщика «%1» (допустимы "
                                         "organisation, entrepreneur)")
                              .arg(person));
        }
        if (!entry.organisations && !entry.entrepreneurs)
            entryFail(QStringLiteral("не сказано, кто её сдаёт (persons=\"organisation "
                                     "entrepreneur\")"));
        // Tokens are compared with taxText, so the Russian abbreviations are expected. A repeated
        // token appends its system again. A missing taxes attribute gives no systems and is
        // accepted.
        for (const QString& tax : attribute("taxes").split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            bool known = false;
            for (TaxSystem system :
                 {TaxSystem::Osno, TaxSystem::Usn, TaxSystem::Eshn, TaxSystem::Psn}) {
                if (tax == taxText(system)) {
                    entry.taxes.append(system);
                    known = true;
                }
            }
            if (!known)
                entryFail(QStringLiteral("неизвестная система налогообложения «%1» (допустимы "
                                         "ОСНО, УСН, ЕСХН, ПСН)")
                              .arg(tax));
        }
        // The role is optional; employer is the only value accepted.
        const QString role = attribute("role");
        if (role == QLatin1String("employer"))
            entry.employer = true;
        else if (!role.isEmpty())
            entryFail(QStringLiteral("неизвестная роль «%1» (допустима employer)").arg(role));
    }

    QXmlStreamReader m_xml;
    // Subject of the entry's messages, refined from position to code to name.
    QString m_subject;
    QSet<QString> m_codes;
    // Names upper-cased, for the case-insensitive duplicate check.
    QSet<QString> m_names;
};

} // namespace

Catalogue parse(const QByteArray& bytes) {
    return Reader(bytes).read();
}

// Messages name only the file, not the full path. The size is checked before opening, and
// whitespace-only content is refused before parsing.
Catalogue readFile(const QString& path) {
    QFile file(path);
    const QString name = QFileInfo(path).fileName();
    if (!file.exists())
        throw FileError(QStringLiteral("Файл %1 не найден.").arg(name));
    if (file.size() > kMaxFileBytes)
        throw FileError(QStringLiteral("Файл %1 слишком велик для перечня отчётностей.").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(
            QStringLiteral("Не удаётся открыть файл %1: %2.").arg(name, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (bytes.trimmed().isEmpty())
        throw FileError(QStringLiteral("Файл %1 пуст.").arg(name));
    return parse(bytes);
}

// These strings are also the only tokens readApplies accepts in taxes. A value outside the enum
// gives an empty string.
QString taxText(TaxSystem tax) {
    switch (tax) {
    case TaxSystem::Osno:
        return QStringLiteral("ОСНО");
    case TaxSystem::Usn:
        return QStringLiteral("УСН");
    case TaxSystem::Eshn:
        return QStringLiteral("ЕСХН");
    case TaxSystem::Psn:
        return QStringLiteral("ПСН");
    }
    return QString();
}

// Uses the codes readCycling assigns: 0 month, 1 quarter, 2 year; anything else gives an empty
// string.
QString cyclingText(int cycling) {
    switch (cycling) {
    case 0:
        return QStringLiteral("Месяц");
    case 1:
        return QStringLiteral("Квартал");
    case 2:
        return QStringLiteral("Год");
    default:
        return QString();
    }
}

// Zero-padded day then month, e.g. day 5 of month 3 gives "05.03".
QString dayText(const DayOfYear& day) {
    return QStringLiteral("%1.%2")
        .arg(day.day, 2, 10, QLatin1Char('0'))
        .arg(day.month, 2, 10, QLatin1Char('0'));
}

// Relies on readTerm's rule that year reports hold yearEnd and the others hold days. Example: a
// quarter report with 25 days and year end 28.03 gives "25 дн. после квартала; за год — до 28.03".
QString termText(const Entry& entry) {
    if (entry.cycling == 2)
        return QStringLiteral("до %1 следующего года").arg(dayText(*entry.yearEnd));
    const QString period =
        entry.cycling == 0 ? QStringLiteral("месяца") : QStringLiteral("квартала");
    QString text = QStringLiteral("%1 дн. после %2").arg(*entry.days).arg(period);
    if (entry.yearEnd)
        text += QStringLiteral("; за год — до %1").arg(dayText(*entry.yearEnd));
    return text;
}

} // namespace report_catalogue
