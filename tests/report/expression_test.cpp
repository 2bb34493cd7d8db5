/*
 * Checks Expression, the bracketed-token text that templates use, and formatValue. A table of
 * texts is bound to a one-row TableRowSource under the name "ds" and evaluated against one fixed
 * Context. The locale test formats dates under a Russian default locale. The last test asks a
 * parsed expression what it depends on (a single field, constant text, page tokens, summed fields)
 * before evaluating it.
 */
#include "report/expression.h"
#include "report/row_source.h"

#include <QDate>
#include <QLocale>
#include <gtest/gtest.h>

using namespace report;

TEST(Expression, TextsOfFieldsPagesAndDates) {
    TableRowSource source({QStringLiteral("NAME"), QStringLiteral("DT_ACTION"),
                           QStringLiteral("DT_ADD"), QStringLiteral("N"), QStringLiteral("X")});
    // The single row holds a text, a date, a date-time and two doubles, so every kind of value
    // gets formatted.
    source.addRow({QStringLiteral("ООО «Ромашка»"), QDate(2018, 3, 31),
                   QDateTime(QDate(2018, 4, 2), QTime(13, 5)), 2.0, 2.5});
    // Dataset and field names match regardless of case, and an unknown field or dataset gives
    // empty text. Brackets that do not form an expression stay as written. Dates default to
    // dd.MM.yyyy, date-times add hh:mm, 2.0 prints as "2" and 2.5 as "2.50".
    const struct {
        QString text;
        QString dateFormat;
        QString expected;
    } cases[] = {
        {QStringLiteral("Имя: [ds.\"NAME\"]"), {}, QStringLiteral("Имя: ООО «Ромашка»")},
        {QStringLiteral("[DS.\"name\"]"), {}, QStringLiteral("ООО «Ромашка»")},
        {QStringLiteral("[ds.\"DT_ACTION\"]"), {}, QStringLiteral("31.03.2018")},
        {QStringLiteral("[ds.\"DT_ACTION\"]"), QStringLiteral("d MMM yy"),
         QStringLiteral("31 Mar 18")},
        {QStringLiteral("[ds.\"DT_ADD\"]"), {}, QStringLiteral("02.04.2018 13:05")},
        {QStringLiteral("[ds.\"DT_ADD\"]"), QStringLiteral("dd.MM"), QStringLiteral("02.04")},
        {QStringLiteral("[ds.\"N\"] [ds.\"X\"]"), {}, QStringLiteral("2 2.50")},
        {QStringLiteral("[ds.\"NO_SUCH_FIELD\"]!"), {}, QStringLiteral("!")},
        {QStringLiteral("[other.\"NAME\"]"), {}, QStringLiteral("")},
        {QStringLiteral("Стр. [Page] из [TotalPages]"), {}, QStringLiteral("Стр. 3 из 7")},
        {QStringLiteral("[Date]"), {}, QStringLiteral("05.06.2019")},
        {QStringLiteral("[Date]"), QStringLiteral("yyyy-MM-dd"), QStringLiteral("2019-06-05")},
        {QStringLiteral("[Line] [Count]"), {}, QStringLiteral("4 9")},
        {QStringLiteral("[1] [не выражение] [ds.\"NAME\""),
         {},
         QStringLiteral("[1] [не выражение] [ds.\"NAME\"")},
        {QStringLiteral("[ds.\"A]B\"]"), {}, QStringLiteral("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Expression e(c.text);
        // Only "ds" is bound, so "[other..." has nothing to read from.
        e.bind(QStringLiteral("ds"), &source);
        Expression::Context ctx;
        ctx.source = &source;
        ctx.row = 0;
        ctx.page = 3;
        ctx.totalPages = 7;
        ctx.date = QDate(2019, 6, 5);
        ctx.line = 4;
        ctx.count = 9;
        // An empty dateFormat keeps the default formats.
        ctx.dateFormat = c.dateFormat;
        EXPECT_EQ(e.evaluate(ctx), c.expected);
    }
}

// The program sets a Russian default locale at start; month names in templates follow it.
TEST(Expression, MonthNamesFollowTheProgramsLocale) {
    // The old default locale is put back before the checks, so later tests see it whatever the
    // outcome.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const QString date = formatValue(QDate(2026, 12, 13), QStringLiteral("dd MMM yyyy"));
    const QString moment = formatValue(QDateTime(QDate(2026, 5, 1), QTime(9, 30)),
                                       QStringLiteral("d MMMM yyyy hh:mm"));
    QLocale::setDefault(before);
    // MMM gives the abbreviated month with its dot, and MMMM gives "мая" for May.
    EXPECT_EQ(date, QStringLiteral("13 дек. 2026"));
    EXPECT_EQ(moment, QStringLiteral("1 мая 2026 09:30"));
}

TEST(Expression, KnowsWhatItNeeds) {
    TableRowSource source({QStringLiteral("A"), QStringLiteral("B")});
    Expression single(QStringLiteral("[ds.\"b\"]"));
    // "DS" matches the text's "ds" and "b" matches field B, so the single field is index 1.
    single.bind(QStringLiteral("DS"), &source);
    EXPECT_EQ(single.singleFieldIndex(), 1);
    EXPECT_FALSE(single.isConstant());

    Expression constant(QStringLiteral("Организация"));
    EXPECT_TRUE(constant.isConstant());
    // -1 means the text reads no single field.
    EXPECT_EQ(constant.singleFieldIndex(), -1);

    Expression pages(QStringLiteral("[Page]/[TotalPages]"));
    EXPECT_TRUE(pages.hasPageTokens());
    // With a default Context, [Page] yields nothing and [TotalPages] yields kTotalPagesMark.
    // mid(0) makes a copy, so prepend leaves the constant untouched.
    EXPECT_EQ(pages.evaluate({}), kTotalPagesMark.mid(0).prepend(QStringLiteral("/")));

    // Both spellings are recognised: Sum with an angle-bracketed field and a band name, and SUM in
    // capitals. sumFields lists their field indexes in order, and evaluate reads each total by
    // position from ctx.sums.
    Expression sums(QStringLiteral("[Sum(<ds.\"A\">, MasterData1)] [SUM(ds.\"B\")]"));
    sums.bind(QStringLiteral("ds"), &source);
    EXPECT_EQ(sums.sumFields(), (QVector<int>{0, 1}));
    const QVector<double> values{3, 4.25};
    Expression::Context ctx;
    ctx.sums = &values;
    EXPECT_EQ(sums.evaluate(ctx), QStringLiteral("3 4.25"));
}
