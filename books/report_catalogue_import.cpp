/*
 * Loads a catalogue file of statutory reports into the reports directory. The user picks a file,
 * which defaults to the shipped catalogue. The file and the current directory are read, and the
 * preview form turns them into a plan. report_catalogue_import::apply writes that plan, and the
 * schedule is generated again for every report ID apply returns. Each failure before apply
 * succeeds shows an error and returns false; after that the function returns true, and it
 * refreshes the assignments dataset when one is open.
 */
#include "books/report_catalogue_import.h"

#include "books/books_environment.h"
#include "books/report_catalogue_import_form.h"
#include "books/run_messages.h"
#include "catalogue/report_catalogue_import.h"
#include "core/clock.h"
#include "fb/dataset.h"
#include "fb/error.h"
#include "schedule/event_pump.h"
#include "schedule/schedule_engine.h"
#include "widgets/busy_indicator.h"
#include "widgets/dialogs.h"
#include "widgets/file_choice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace report_catalogue_flow {
namespace {

// Joins the parts with newlines, making one message text.
QString lines(const QStringList& parts) {
    return parts.join(QLatin1Char('\n'));
}

// The box that an edit of a report's terms shows before its schedule is generated again.
QString regenerationText() {
    return lines({QStringLiteral("Вы изменили в бухгалтерской отчётности параметр \"Количество "
                                 "дней, до крайней даты сдачи отчётности ... \"."),
                  QStringLiteral("При изменении данного параметра, необходимо пересоздать "
                                 "расписание для этой отчётности на остаток текущего года."),
                  QStringLiteral(" "),
                  QStringLiteral("Пожалуйста, нажмите \"Ок\" и дождитесь окончания этой "
                                 "операции.")});
}

// Runs schedule generation once per report and adds up the stored, changed and failed counts.
// endedEarly is set if any run ended early, and lastErrorText keeps the last non-empty error.
// Example: runs of (3 stored, 0 failed) and (2 stored, 1 failed with an error) give 5 stored, 1
// failed and that error's text.
RunResult regenerate(BooksEnvironment& env, QWidget* owner, const QList<int>& reportIds) {
    RunResult total;
    // The busy indicator stays up for the whole loop and goes when busy leaves scope.
    BusyScope busy(env.busy, owner, QStringLiteral("Выпоняется операция...."));
    EventPump pump;
    for (int id : reportIds) {
        // The progress callback ignores its argument, pumps pending events on each call to keep
        // the window responsive, and always returns true.
        const RunResult part = env.engine.CreateBuhHistoryForAccount(id, [&pump](int) {
            pump();
            return true;
        });
        total.stored += part.stored;
        total.changed += part.changed;
        total.failed += part.failed;
        total.endedEarly = total.endedEarly || part.endedEarly;
        if (!part.lastErrorText.isEmpty())
            total.lastErrorText = part.lastErrorText;
    }
    return total;
}

} // namespace

QString shippedCataloguePath(const BooksEnvironment& env) {
    // An empty programFolder falls back to the executable's folder; the catalogue sits under
    // Catalogue/reports.xml there.
    const QString folder =
        env.programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : env.programFolder;
    return QDir(folder).filePath(QStringLiteral("Catalogue/reports.xml"));
}

bool importReportCatalogue(BooksEnvironment& env, QWidget* owner) {
    const QString caption = QString::fromUtf8(kCaption);
    const QString path = file_choice::choose(
        env.dialogs, owner, "OpenDialogCatalogue", file_choice::Mode::Open, caption,
        QStringLiteral("Перечень отчётностей (*.xml);;Все файлы (*)"), shippedCataloguePath(env));
    // An empty path means the user closed the file dialog, so nothing happens.
    if (path.isEmpty())
        return false;
    report_catalogue::Catalogue catalogue;
    QList<store::reports::Record> directory;
    // A catalogue file error and a database error each get their own message, and both leave the
    // directory untouched.
    try {
        catalogue = report_catalogue::readFile(path);
        directory = store::reports::readAll(env.attachment);
    } catch (const report_catalogue::FileError& e) {
        env.dialogs.error(
            owner, e.message() + QStringLiteral("\nСправочник отчётностей не изменён."), caption);
        return false;
    } catch (const fb::Error& e) {
        env.dialogs.error(owner,
                          QStringLiteral("Не удалось прочитать справочник отчётностей.\n") +
                              e.message().trimmed(),
                          caption);
        return false;
    }
    // The preview starts on the default reporting year for today's date and receives the file's
    // name only, not its folder.
    TReportCatalogueImportForm preview(catalogue, QFileInfo(path).fileName(),
                                       report_terms::defaultReportingYear(env.clock.today()),
                                       directory, owner);
    if (env.dialogs.exec(preview) != QDialog::Accepted)
        return false;
    // The plan is read after acceptance, so it matches the year last chosen in the preview.
    const report_import_plan::Plan plan = preview.plan();
    QList<int> changed;
    try {
        // apply returns the IDs of the reports whose schedules must be generated again; a database
        // error shows a message and returns false.
        changed = report_catalogue_import::apply(env.attachment, catalogue, plan);
    } catch (const fb::Error& e) {
        env.dialogs.error(owner,
                          QStringLiteral("Перечень не загружен: база данных не приняла "
                                         "изменения, справочник остался прежним.\n") +
                              e.message().trimmed(),
                          caption);
        return false;
    }
    // The counts come from the accepted plan, not from what apply returned.
    env.dialogs.information(
        owner,
        QStringLiteral("Перечень отчётностей %1 загружен: добавлено отчётностей — %2, изменены "
                       "сроки — %3, без изменений — %4.")
            .arg(catalogue.version)
            .arg(plan.added.size())
            .arg(plan.changed.size())
            .arg(plan.kept.size()),
        caption);
    // Regeneration and its notices run only when apply returned some report IDs.
    if (!changed.isEmpty()) {
        env.dialogs.information(owner, regenerationText(),
                                QString::fromUtf8(run_messages::kGenerationCaption));
        const RunResult result = regenerate(env, owner, changed);
        // A clean run ends without a word, as after an edit; lost entries are said.
        if (!result.clean())
            env.dialogs.message(run_messages::generationDone(result, owner));
    }
    // An open assignments view is re-read so it shows the loaded reports; a missing or closed one
    // is left alone.
    if (env.assignments && env.assignments->isOpen())
        env.assignments->refresh();
    return true;
}

} // namespace report_catalogue_flow
