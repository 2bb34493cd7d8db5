/*
 * Tests the reading of the report catalogue and the arithmetic of report terms. parse and readFile
 * turn the catalogue XML into a Catalogue whose entries carry a code, name, cycling, optional days
 * term, optional year-end DayOfYear and legal basis. Every refused file throws FileError, which
 * names the entry at fault where there is one. report_terms turns an entry and a reporting year
 * into Terms for the directory: year-end days are counted from 31 December, and a term that would
 * pass the directory's limit is cut to the limit and marked shortened.
 */
#include "catalogue/report_catalogue.h"
#include "catalogue/report_terms.h"
#include "qstring_stream.h"
#include "support/qstring_print.h"

#include <QDir>
#include <QSet>
#include <gtest/gtest.h>

namespace {

using report_catalogue::Catalogue;
using report_catalogue::FileError;

QString shippedPath() {
    return QDir(QStringLiteral(SROKO_SOURCE_DIR)).filePath(QStringLiteral("Catalogue/reports.xml"));
}

// A catalogue of one entry whose parts the cases replace.
QByteArray catalogueWith(const QString& report, const QString& header = QString()) {
    // An empty header gives a valid default: format 1, a version, a date and checked-for 2026.
    // Cases pass their own header to test a later format or a missing date.
    const QString head = header.isEmpty()
                             ? QStringLiteral("format=\"1\" version=\"t.1\" date=\"2026-01-10\" "
                                              "checked-for=\"2026\"")
                             : header;
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report-catalogue %1>%2"
                          "</report-catalogue>")
        .arg(head, report)
        .toUtf8();
}

// One <report> with code x and a valid basis. QString::arg with several arguments replaces %1 to
// %5 in a single pass, so text that contains "%" is not expanded again.
QString entry(const QString& name, const QString& periodicity, const QString& term,
              const QString& applies = QStringLiteral("persons=\"organisation\""),
              const QString& extra = QString()) {
    return QStringLiteral("<report code=\"x\" since=\"2023-01-01\"><name>%1</name>"
                          "<periodicity>%2</periodicity><term %3/><applies %4/>"
                          "<basis law=\"НК РФ\" article=\"ст. 1\"/>%5</report>")
        .arg(name, periodicity, term, applies, extra);
}

// Checks the catalogue header, that every entry cites a law and article with a valid since date,
// and that all 15 listed codes are present. Extra codes are allowed.
TEST(ReportCatalogueFormat, TheShippedCatalogueReadsAndCitesTheLawForEveryEntry) {
    const Catalogue catalogue = report_catalogue::readFile(shippedPath());
    EXPECT_EQ(catalogue.format, 1);
    EXPECT_EQ(catalogue.checkedFor, 2026);
    EXPECT_TRUE(catalogue.date.isValid());
    QSet<QString> codes;
    for (const auto& e : catalogue.entries) {
        codes.insert(e.code);
        EXPECT_FALSE(e.law.isEmpty()) << e.code;
        EXPECT_FALSE(e.article.isEmpty()) << e.code;
        EXPECT_TRUE(e.since.isValid()) << e.code;
    }
    for (const char* code :
         {"notice", "vat", "profit", "usn-org", "usn-ip", "eshn", "ndfl6", "rsv", "pers",
          "efs1-stazh", "efs1-injury", "efs1-work", "fin", "property", "ndfl3"})
        EXPECT_TRUE(codes.contains(QString::fromLatin1(code))) << code;
}

// value_or(-1) turns an entry with no days term into -1, to match the table. Each yearEnd is
// compared as "DD.MM" text, or as empty text when the entry has none.
TEST(ReportCatalogueFormat, TheShippedTermsAreTheLaws) {
    const Catalogue catalogue = report_catalogue::readFile(shippedPath());
    // code, cycling, days (-1 none), year-end ("" none), as the articles say
    struct Case {
        const char* code;
        int cycling;
        int days;
        const char* yearEnd;
    };
    const QList<Case> cases = {
        {"notice", 0, 25, ""},        {"vat", 1, 25, ""},         {"profit", 1, 25, "25.03"},
        {"usn-org", 2, -1, "25.03"},  {"usn-ip", 2, -1, "25.04"}, {"eshn", 2, -1, "25.03"},
        {"property", 2, -1, "25.03"}, {"ndfl3", 2, -1, "30.04"},  {"ndfl6", 1, 25, "25.02"},
        {"rsv", 1, 25, ""},           {"pers", 0, 25, ""},        {"efs1-stazh", 2, -1, "25.01"},
        {"efs1-injury", 1, 25, ""},   {"efs1-work", 0, 25, ""},   {"fin", 2, -1, "31.03"},
    };
    for (const Case& c : cases) {
        const auto it =
            std::find_if(catalogue.entries.begin(), catalogue.entries.end(),
                         [&](const auto& e) { return e.code == QLatin1String(c.code); });
        ASSERT_NE(it, catalogue.entries.end()) << c.code;
        EXPECT_EQ(it->cycling, c.cycling) << c.code;
        EXPECT_EQ(it->days.value_or(-1), c.days) << c.code;
        EXPECT_EQ(it->yearEnd ? report_catalogue::dayText(*it->yearEnd) : QString(),
                  QString::fromLatin1(c.yearEnd))
            << c.code;
    }
}

TEST(ReportCatalogueFormat, BadFilesAreRefusedNamingTheEntry) {
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* message; // a part of the Russian message
    };
    const QString good = QStringLiteral("days=\"25\"");
    // Among the limits: 121 days is refused while 30 April (120 days) is accepted elsewhere. 15
    // May is 31 + 28 + 31 + 30 + 15 = 135 days. 29 February is refused as a year-end because not
    // every year has it. Names that differ only in case count as duplicates.
    const QList<Case> cases = {
        {"not XML", QByteArray("Год/Месяц,Январь\n2026,1"), "это не правильный XML"},
        {"broken XML",
         QByteArray("<report-catalogue format=\"1\" version=\"1\" date=\"2026-01-01\" "
                    "checked-for=\"2026\"><report code=\"a\" since=\"2023-01-01\"><name>А"),
         "повреждён"},
        {"foreign root", QByteArray("<calendar year=\"2026\"><days/></calendar>"),
         "не перечень отчётностей"},
        {"later format",
         catalogueWith(entry("А", "month", good),
                       "format=\"2\" version=\"1\" date=\"2026-01-01\" checked-for=\"2026\""),
         "в формате 2"},
        {"no date",
         catalogueWith(entry("А", "month", good),
                       "format=\"1\" version=\"1\" checked-for=\"2026\""),
         "нет даты"},
        {"no entries", catalogueWith(QString()), "нет ни одной"},
        {"unknown periodicity", catalogueWith(entry("Отчёт Ж", "week", good)),
         "Отчётность «Отчёт Ж» (код x): неизвестная периодичность «week»"},
        {"unknown tax system",
         catalogueWith(entry("Отчёт Е", "month", good, "persons=\"organisation\" taxes=\"ЕНВД\"")),
         "«Отчёт Е» (код x): неизвестная система налогообложения «ЕНВД»"},
        {"days out of range", catalogueWith(entry("Отчёт Д", "month", "days=\"121\"")),
         "«Отчёт Д» (код x): срок 121 дн."},
        {"negative days", catalogueWith(entry("Отчёт Д", "quarter", "days=\"-1\"")), "срок -1 дн."},
        {"year-end too late", catalogueWith(entry("Отчёт Г", "year", "year-end=\"15.05\"")),
         "годовой срок 15.05 — это 135 дн."},
        {"year-end not a day", catalogueWith(entry("Отчёт Г", "year", "year-end=\"31.02\"")),
         "годовой срок «31.02»"},
        {"29 February", catalogueWith(entry("Отчёт Г", "year", "year-end=\"29.02\"")),
         "годовой срок «29.02»"},
        {"yearly with days", catalogueWith(entry("Отчёт В", "year", good)), "у годовой"},
        {"warning out of range",
         catalogueWith(
             entry("Отчёт Б", "month", good, "persons=\"organisation\"", "<warning days=\"30\"/>")),
         "«Отчёт Б» (код x): предупреждение за 30 дн."},
        {"name Windows-1251 cannot hold", catalogueWith(entry("Отчёт 😀", "month", good)),
         "«Отчёт 😀» (код x): в наименовании знак «😀»"},
        {"no persons", catalogueWith(entry("Отчёт А", "month", good, "taxes=\"УСН\"")),
         "не сказано, кто её сдаёт"},
        {"no name", catalogueWith(entry("", "month", good)),
         "Отчётность с кодом «x»: нет наименования"},
        {"duplicate code",
         catalogueWith(entry("Первый", "month", good) + entry("Второй", "month", good)),
         "код повторяется"},
        {"duplicate name in another case",
         catalogueWith(entry("Отчёт", "month", good) +
                       entry("ОТЧЁТ", "month", good).replace("code=\"x\"", "code=\"y\"")),
         "такое наименование уже есть"},
        {"no basis",
         catalogueWith(entry("Отчёт З", "month", good)
                           .replace("<basis law=\"НК РФ\" article=\"ст. 1\"/>", "")),
         "нет основания"},
        {"unknown element",
         catalogueWith(entry("Отчёт И", "month", good, "persons=\"organisation\"", "<deadline/>")),
         "неизвестный элемент <deadline>"},
    };
    // A parse that returns is a failure. The message must contain the fragment.
    for (const Case& c : cases) {
        try {
            report_catalogue::parse(c.bytes);
            ADD_FAILURE() << c.what << ": read without a word";
        } catch (const FileError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message)))
                << c.what << ": " << e.message().toStdString();
        }
    }
}

// Blanks at the ends are trimmed, and runs of blanks inside the name become one space.
TEST(ReportCatalogueFormat, NamesAreStoredWithRunsOfBlanksCollapsed) {
    const Catalogue catalogue = report_catalogue::parse(
        catalogueWith(entry("  Декларация   по НДС ", "quarter", "days=\"25\"")));
    EXPECT_EQ(catalogue.entries.first().name, QStringLiteral("Декларация по НДС"));
}

// 25 March after 2026 is 31 + 28 + 25 = 84 days; after 2027 it is 85, since February 2028 has 29
// days. 25 February is 31 + 25 = 56 in every year, as it comes before the leap day.
TEST(ReportTerms, YearEndTermsInDaysForCommonAndLeapYears) {
    struct Case {
        int day;
        int month;
        int reportingYear;
        int days;
    };
    const QList<Case> cases = {
        {25, 3, 2026, 84}, // 25.03.2027, a common year
        {25, 3, 2027, 85}, // 25.03.2028: February 2028 has 29 days
        {25, 3, 2024, 84}, // reports for the leap year 2024 fall due in 2025
        {25, 3, 2023, 85}, {31, 3, 2026, 90},  {31, 3, 2027, 91},
        {25, 2, 2027, 56}, // before 29 February: the same every year
        {25, 1, 2027, 25}, {25, 4, 2026, 115}, {30, 4, 2026, 120},
    };
    for (const Case& c : cases)
        EXPECT_EQ(report_terms::yearEndDays({c.day, c.month}, c.reportingYear), c.days)
            << c.day << "." << c.month << " after " << c.reportingYear;
}

TEST(ReportTerms, ATermBeyondTheDirectorysLimitIsCutToItADayEarly) {
    report_catalogue::Entry ndfl3;
    ndfl3.cycling = 2;
    ndfl3.yearEnd = report_catalogue::DayOfYear{30, 4};
    const report_terms::Terms common = report_terms::termsFor(ndfl3, 2026);
    EXPECT_EQ(common.dayAction, 120);
    EXPECT_FALSE(common.shortened);
    EXPECT_EQ(common.yearEndDate, QDate(2027, 4, 30));
    const report_terms::Terms leap = report_terms::termsFor(ndfl3, 2027);
    EXPECT_EQ(leap.dayAction, 120);
    EXPECT_TRUE(leap.shortened);
    EXPECT_EQ(leap.yearEndDate, QDate(2028, 4, 29));
    EXPECT_EQ(leap.dayAction12, report_terms::kNotSet);

    report_catalogue::Entry profit;
    profit.cycling = 1;
    profit.days = 25;
    profit.yearEnd = report_catalogue::DayOfYear{25, 3};
    const report_terms::Terms quarterly = report_terms::termsFor(profit, 2027);
    EXPECT_EQ(quarterly.dayAction, 25);
    EXPECT_EQ(quarterly.dayAction12, 85);
}

// Up to 30 April the reporting year is the previous year, and from 1 May it is the current year;
// 13 December 2026 gives 2026.
TEST(ReportTerms, TheDefaultReportingYearIsTheOneWhoseYearEndReportsComeNext) {
    EXPECT_EQ(report_terms::defaultReportingYear(QDate(2027, 1, 10)), 2026);
    EXPECT_EQ(report_terms::defaultReportingYear(QDate(2027, 4, 30)), 2026);
    EXPECT_EQ(report_terms::defaultReportingYear(QDate(2027, 5, 1)), 2027);
    EXPECT_EQ(report_terms::defaultReportingYear(QDate(2026, 12, 13)), 2026);
}

} // namespace
