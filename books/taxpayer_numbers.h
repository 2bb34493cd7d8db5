#pragma once

#include <QString>
#include <QStringList>

// The rules of an organisation's taxpayer numbers: what the boxes let in, and what makes a
// number doubtful. A doubtful number may still be saved after one question: the accountant
// may copy a number from a paper that is itself wrong and correct it later.
namespace taxpayer_numbers {

// What typing or pasting leaves in the boxes: an INN keeps its digits, a KPP its digits and
// Latin letters (in upper case); everything else is dropped.
QString filterInn(const QString& text);
QString filterKpp(const QString& text);

// Whether the last 1 (10 digits) or 2 (12 digits) control digits agree with the others.
bool innControlDigitsAgree(const QString& inn);

// Why the number is doubtful, empty when it is fine or empty (an empty number is allowed).
QString innProblem(const QString& inn);
QString kppProblem(const QString& kpp);

// The question asked on save about the given problems; one text for all of them.
QString saveAnywayQuestion(const QStringList& problems);

// The problem of a second organisation with the same INN and KPP.
QString duplicateProblem();

} // namespace taxpayer_numbers
