#pragma once

#include <QString>

struct BooksEnvironment;
class QWidget;

// "Загрузить перечень отчётностей ...": choose a catalogue file, preview what it does to the
// reports directory, load it in one transaction and generate again the schedule of the reports
// whose terms changed, as an edit of the terms in the directory does.
namespace report_catalogue_flow {

inline constexpr char kCaption[] = "Загрузка перечня отчётностей";

// The shipped catalogue in the program folder.
QString shippedCataloguePath(const BooksEnvironment& env);

// True when the directory was changed.
bool importReportCatalogue(BooksEnvironment& env, QWidget* owner);

} // namespace report_catalogue_flow
