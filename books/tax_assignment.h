#pragma once

struct BooksEnvironment;
struct RunResult;
class QWidget;

namespace store::organizations {
struct Record;
}

// "Назначить отчётности по системе налогообложения ...": the preview, then the ticked reports
// assigned and switched on in one transaction and the organisation's schedule generated.
namespace tax_assignment_flow {

inline constexpr char kCaption[] = "Назначение отчётностей по системе налогообложения";

// True when reports were assigned.
bool assignByTax(BooksEnvironment& env, const store::organizations::Record& organisation,
                 QWidget* owner);

} // namespace tax_assignment_flow
