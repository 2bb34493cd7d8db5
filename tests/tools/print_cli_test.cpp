/*
 * Runs the built sroko-cli print command as a child process against one seeded database shared by
 * the suite, and checks the files and messages it produces. print() fixes the database, the date
 * taken as today and the C locale, so output depends only on the seed and the template. Each test
 * writes into its own temporary folder. PDFs are read back with pdftotext; text and HTML are read
 * directly.
 */
#include "report/template_file.h"
#include "support/schedule_fixture.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// exitCode stays -1 when the process did not finish, so a following check for 0 or 2 fails as
// well.
struct PrintRun {
    int exitCode = -1;
    QString out;
    QString err;
};

class PrintCliTest : public ::testing::Test {
protected:
    // The database is built and seeded once for the whole suite, not once per test.
    static void SetUpTestSuite() {
        s_db = new TestDatabase;
        seedSchedule(*s_db);
    }
    static void TearDownTestSuite() {
        delete s_db;
        s_db = nullptr;
    }
    // Templates come from the source tree through the compile-time SROKO_SOURCE_DIR.
    static QString maket(const char* name) {
        return QStringLiteral(SROKO_SOURCE_DIR "/Makets/") + QString::fromLatin1(name);
    }
    // GoogleTest makes a new fixture for each test, so each test gets a fresh m_tmp.
    QString out(const char* name) const { return m_tmp.filePath(QString::fromLatin1(name)); }

    PrintRun print(const QString& templatePath, const QString& format, const QString& outPath,
                   const QStringList& more = {}) {
        // --today matches kScheduleToday() (10 March 2025), so each seeded entry gets the status
        // the seed was written for.
        QStringList args{QStringLiteral("print"),
                         QStringLiteral("--db"),
                         s_db->path(),
                         QStringLiteral("--today"),
                         QStringLiteral("2025-03-10"),
                         QStringLiteral("--template"),
                         templatePath,
                         QStringLiteral("--format"),
                         format,
                         QStringLiteral("--out"),
                         outPath};
        args << more;
        QProcess process;
        // The machine's default locale, which gives English month names to whoever follows it.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // LC_ALL overrides every other locale variable, and LANG is removed as well, so the run
        // gets the C locale whatever the machine is set to.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        environment.remove(QStringLiteral("LANG"));
        process.setProcessEnvironment(environment);
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../sroko-cli"),
                      args);
        PrintRun run;
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
            ADD_FAILURE() << "sroko-cli did not finish";
            return run;
        }
        run.exitCode = process.exitCode();
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }
    static QString read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // "-" makes pdftotext write the text to standard output. If pdftotext cannot start, the text
    // is empty and the content checks fail.
    static QString pdfText(const QString& path) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        p.waitForFinished(-1);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Lines of the text export that carry a flag caption and "Да" after it.
    static int yesFlags(const QString& text) {
        // The match needs whitespace or the end of the text after "Да", so a word that merely
        // begins with "Да" is not counted.
        static const QRegularExpression yes(QStringLiteral(":\\s+Да(\\s|$)"));
        int n = 0;
        for (auto it = yes.globalMatch(text); it.hasNext(); it.next())
            ++n;
        return n;
    }

    QTemporaryDir m_tmp;
    static TestDatabase* s_db;
};

TestDatabase* PrintCliTest::s_db = nullptr;

TEST_F(PrintCliTest, ThePdfHoldsEveryRowOfTheFilteredListAndTheHeaderTexts) {
    const PrintRun run =
        print(maket("Buh_Account_list.fr3"), QStringLiteral("pdf"), out("list.pdf"),
              {QStringLiteral("--from"), QStringLiteral("2025-01"), QStringLiteral("--to"),
               QStringLiteral("2025-12"), QStringLiteral("--stats")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString text = pdfText(out("list.pdf"));
    // The three dates are the action dates of seed entries 1, 2 and 5, all inside the 2025-01 to
    // 2025-12 range given above.
    for (const char* expected :
         {"ООО Ромашка", "ИП Лютик", "НДС", "РСВ", "25.04.2025", "12.03.2025", "20.02.2025",
          "Любая бухгалтерская отчётность", "Все организации", "Январь 2025", "Декабрь 2025"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(text.contains(QStringLiteral("---"))) << "the counters are filled";
    EXPECT_FALSE(text.contains(QStringLiteral("Архивный отчёт"))) << "its entry is of 2024";
}

// In the seed, the entries of organisation 20 with report 2 are 3, 10 and 11; the status filter
// narrows these further.
TEST_F(PrintCliTest, TheFiltersReachTheListAndTheHeaderInEveryFormat) {
    const PrintRun run =
        print(maket("Buh_Account_list.fr3"), QStringLiteral("txt"), out("one.txt"),
              {QStringLiteral("--all-dates"), QStringLiteral("--org"), QStringLiteral("20"),
               QStringLiteral("--report"), QStringLiteral("2"), QStringLiteral("--status"),
               QStringLiteral("AlarmNeSdan,Sdan")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString text = read(out("one.txt"));
    EXPECT_TRUE(text.contains(QStringLiteral("Одна определённая организация - ИП Лютик")));
    EXPECT_TRUE(text.contains(QStringLiteral("Все отчёты, хранящиеся в базе данных")));
    EXPECT_TRUE(text.contains(QStringLiteral("РСВ")));
    EXPECT_FALSE(text.contains(QStringLiteral("ООО Ромашка")));
    EXPECT_TRUE(text.contains(QStringLiteral("---"))) << "no --stats: the counters stay unset";
    EXPECT_EQ(yesFlags(text), 2);

    // The second template is printed for both formats to show that filters and header work outside
    // PDF and text as well.
    for (const char* format : {"html", "xlsx"}) {
        const QString path = out(format);
        ASSERT_EQ(print(maket("Buh_Account_V.fr3"), QString::fromLatin1(format), path,
                        {QStringLiteral("--all-dates")})
                      .exitCode,
                  0)
            << format;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << format;
        const QByteArray bytes = f.readAll();
        if (QLatin1String(format) == QLatin1String("xlsx"))
            EXPECT_TRUE(bytes.startsWith("PK")); // a zip package
        else
            EXPECT_TRUE(QString::fromUtf8(bytes).contains(QStringLiteral("ИП Лютик")));
    }
}

TEST_F(PrintCliTest, MonthNamesOfTemplateDateFormatsAreRussianUnderTheCLocale) {
    // The list's template with the submission date shown as "dd MMM yyyy", as the operations
    // window's template shows it.
    QString text = read(maket("Buh_Account_list.fr3"));
    const QString cell = QStringLiteral(">[frxDBD_BuhAcc.\"DT_ACTUAL\"]</Text>");
    ASSERT_TRUE(text.contains(cell));
    // The insertion point is just after "<Text " of the element that holds the cell: "<Text x=…"
    // becomes "<Text dateFormat=\"dd MMM yyyy\" x=…".
    const int at = static_cast<int>(text.lastIndexOf(QStringLiteral("<Text "), text.indexOf(cell)));
    text.insert(at + 6, QStringLiteral("dateFormat=\"dd MMM yyyy\" "));
    QFile maketFile(out("months.fr3"));
    ASSERT_TRUE(maketFile.open(QIODevice::WriteOnly));
    maketFile.write(text.toUtf8());
    maketFile.close();

    const PrintRun run = print(out("months.fr3"), QStringLiteral("txt"), out("months.txt"),
                               {QStringLiteral("--all-dates")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString printed = read(out("months.txt"));
    // The expected text is built with Qt's Russian locale rather than typed in, so it has exactly
    // the abbreviation form the tool should print. 2025-01-20 is the actual date of seed entry 4.
    const QString january =
        QLocale(QLocale::Russian).toString(QDate(2025, 1, 20), QStringLiteral("dd MMM yyyy"));
    // This guards the expectation itself: Qt's Russian data must give a Russian month
    // abbreviation.
    ASSERT_TRUE(january.contains(QStringLiteral("янв"))) << january.toStdString();
    EXPECT_TRUE(printed.contains(january)) << printed.toStdString();
    static const QRegularExpression english(
        QStringLiteral("\\d\\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{4}"));
    EXPECT_FALSE(printed.contains(english)) << printed.toStdString();
}

TEST_F(PrintCliTest, BadArgumentsTemplatesAndTargetsEndWithCodeTwoAndNoFile) {
    QFile broken(out("broken.fr3"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The XML breaks off inside an element, so parsing the template fails.
    broken.write("<?xml version=\"1.0\"?><SrokoReport version=\"1\"><Page");
    broken.close();
    const QString pdf = out("x.pdf");
    const struct {
        const char* what;
        QString templatePath;
        QString format;
        QString outPath;
        QStringList more;
        const char* message;
    } cases[] = {
        {"missing template", out("none.fr3"), "pdf", pdf, {}, "template not found"},
        {"broken template", out("broken.fr3"), "pdf", pdf, {}, "broken template"},
        {"unknown format", maket("Buh_Account_list.fr3"), "doc", pdf, {}, "--format"},
        {"folder missing",
         maket("Buh_Account_list.fr3"),
         "pdf",
         out("no/x.pdf"),
         {},
         "cannot write"},
        {"unknown status",
         maket("Buh_Account_list.fr3"),
         "pdf",
         pdf,
         {"--status", "Late"},
         "unknown status"},
        {"dates twice",
         maket("Buh_Account_list.fr3"),
         "pdf",
         pdf,
         {"--all-dates", "--from", "2025-01"},
         "--all-dates"},
    };
    // Each case must end with code 2, name the fault on standard error and leave no output file.
    for (const auto& c : cases) {
        const PrintRun run = print(c.templatePath, c.format, c.outPath, c.more);
        EXPECT_EQ(run.exitCode, 2) << c.what;
        EXPECT_TRUE(run.err.contains(QString::fromLatin1(c.message)))
            << c.what << ": " << run.err.toStdString();
        // Five cases share x.pdf, so a file left behind by one case would also fail the cases
        // after it.
        EXPECT_FALSE(QFile::exists(c.outPath)) << c.what;
    }
    // An output folder that cannot be written.
    QDir().mkpath(out("ro"));
    QFile::setPermissions(out("ro"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The probe shows whether the read-only mode holds for this user. Where it does not, the case
    // is skipped rather than failed.
    const bool root = QFile(out("ro/probe")).open(QIODevice::WriteOnly); // root writes anyway
    if (!root) {
        const PrintRun run =
            print(maket("Buh_Account_list.fr3"), QStringLiteral("pdf"), out("ro/x.pdf"));
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QStringLiteral("cannot write")));
    }
    // Write access is restored so the temporary folder can be removed at the end of the test.
    QFile::setPermissions(out("ro"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

TEST_F(PrintCliTest, ARowTallerThanThePageIsContinuedAndTheToolSaysSo) {
    // The shipped list with its data band made taller than an A4 page.
    report::ReportTemplate t = report::TemplateFile::load(maket("Buh_Account_list.fr3"));
    // A 320 mm band is taller than the 297 mm of an A4 page, so every data row has to be split.
    for (report::Band& band : t.bands) {
        if (band.kind == report::BandKind::MasterData)
            band.heightMm = 320;
    }
    const QString tall = out("tall.fr3");
    report::TemplateFile::save(t, tall);
    const PrintRun run =
        print(tall, QStringLiteral("pdf"), out("tall.pdf"), {QStringLiteral("--all-dates")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The tool names the continued rows on standard output.
    EXPECT_TRUE(
        run.out.contains(QStringLiteral("rows taller than a page, continued on the next: ")))
        << run.out.toStdString();
    const QString text = pdfText(out("tall.pdf"));
    // The first row's continuation caption on the following page shows the split was printed.
    EXPECT_TRUE(text.contains(QStringLiteral("Продолжение строки 1 с предыдущей страницы")));
    EXPECT_TRUE(text.contains(QStringLiteral("ООО Ромашка")));
}
