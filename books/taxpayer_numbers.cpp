/*
 * Filters and checks an organisation's INN and KPP as they are typed. The filters cut input down
 * to the allowed characters. Each problem function returns a message, or an empty string when
 * there is nothing to report, and saveAnywayQuestion joins the messages into one question. The INN
 * checksum is tested only once the number is all digits of length 10 or 12, so one INN yields at
 * most one message.
 */
#include "books/taxpayer_numbers.h"

#include <array>

namespace taxpayer_numbers {

namespace {

// Accepts only ASCII 0 to 9. QChar::isDigit would also accept decimal digits of other scripts.
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isLatinCapital(QChar c) {
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

// (the sum of the digits times their weights mod 11) mod 10: the rule of every control digit.
template <std::size_t N>
int controlDigit(const QString& digits, const std::array<int, N>& weights) {
    // Reads the first N characters of digits, so callers must pass at least N ASCII digits.
    // Example: a sum of 120 gives 120 % 11 = 10, then 10 % 10 = 0.
    int sum = 0;
    for (std::size_t i = 0; i < N; ++i)
        sum += digits.at(static_cast<qsizetype>(i)).digitValue() * weights[i];
    return sum % 11 % 10;
}

bool allDigits(const QString& text) {
    for (const QChar c : text) {
        if (!isDigit(c))
            return false;
    }
    return true;
}

} // namespace

QString filterInn(const QString& text) {
    QString kept;
    for (const QChar c : text) {
        if (isDigit(c))
            kept += c;
    }
    return kept;
}

// Lower-case Latin letters are kept as capitals. Any character whose upper case is not A to Z,
// Cyrillic included, is dropped.
QString filterKpp(const QString& text) {
    QString kept;
    for (const QChar c : text) {
        const QChar upper = c.toUpper();
        if (isDigit(c) || isLatinCapital(upper))
            kept += upper;
    }
    return kept;
}

// A 10-digit INN has one control digit, computed over places 1 to 9 and compared with place 10. A
// 12-digit INN has two: places 1 to 10 against place 11, then places 1 to 11 against place 12. Any
// other length, or any non-digit, gives false.
bool innControlDigitsAgree(const QString& inn) {
    if (!allDigits(inn))
        return false;
    if (inn.size() == 10) {
        static constexpr std::array<int, 9> kWeights{2, 4, 10, 3, 5, 9, 4, 6, 8};
        return controlDigit(inn, kWeights) == inn.at(9).digitValue();
    }
    if (inn.size() == 12) {
        static constexpr std::array<int, 10> kFirst{7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
        static constexpr std::array<int, 11> kSecond{3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
        return controlDigit(inn, kFirst) == inn.at(10).digitValue() &&
               controlDigit(inn, kSecond) == inn.at(11).digitValue();
    }
    return false;
}

QString innProblem(const QString& inn) {
    // An empty INN is not a problem, so an unset number saves without a question.
    if (inn.isEmpty())
        return {};
    if (!allDigits(inn) || (inn.size() != 10 && inn.size() != 12))
        return QStringLiteral("ИНН должен состоять из 10 цифр (организация) или 12 цифр "
                              "(индивидуальный предприниматель).");
    if (!innControlDigitsAgree(inn))
        return QStringLiteral("ИНН не проходит проверку контрольной суммы.");
    return {};
}

// Returns only the first problem found: the length is checked first, then each character in order.
QString kppProblem(const QString& kpp) {
    if (kpp.isEmpty())
        return {};
    if (kpp.size() != 9)
        return QStringLiteral("КПП должен состоять из 9 символов.");
    for (int i = 0; i < kpp.size(); ++i) {
        const QChar c = kpp.at(i);
        // Places 5 and 6 hold the reason code, which may be letters.
        const bool letterAllowed = i == 4 || i == 5;
        if (!isDigit(c) && !(letterAllowed && isLatinCapital(c)))
            return QStringLiteral("КПП состоит из цифр; буквы A-Z допустимы только в 5-м и "
                                  "6-м знаках.");
    }
    return {};
}

// A single problem stays on one line with the question. Several problems go one per line, with the
// question last.
QString saveAnywayQuestion(const QStringList& problems) {
    const QString ask = QStringLiteral("Сохранить всё равно?");
    if (problems.size() == 1)
        return problems.first() + QLatin1Char(' ') + ask;
    return problems.join(QLatin1Char('\n')) + QLatin1Char('\n') + ask;
}

QString duplicateProblem() {
    return QStringLiteral("Организация с такими же ИНН и КПП уже есть в списке.");
}

} // namespace taxpayer_numbers
