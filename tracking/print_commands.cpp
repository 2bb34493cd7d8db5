/*
 * Connects the schedule and operations windows' print menus to report templates. Each menu action
 * asks its describe callback for a PrintedList at the moment it is chosen, then either previews
 * the list through the template or opens the designer on it. Both paths run the engine inside
 * failureOf, which turns any exception into a log line while the user sees one fixed message.
 * printList refuses a closed or empty data set, fetches every row, writes the texts into the
 * template, binds the rows under dataSetName and finally puts the grid back on the key it started
 * on.
 */
#include "tracking/print_commands.h"

#include "core/program_paths.h"

#include "core/clock.h"
#include "fb/dataset.h"
#include "report/engine.h"
#include "report/report.h"
#include "report/template_file.h"
#include "report/ui/designer_window.h"
#include "report/ui/prepare_with_progress.h"
#include "report/ui/preview_window.h"
#include "tracking/dataset_row_source.h"
#include "widgets/dialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QStyle>

#include <exception>
#include <functional>
#include <optional>

namespace printing {

namespace {

// Caption of the warning and error dialogs raised by printList.
const QString kListCaption = QStringLiteral("Список бухгалтерских очётов");
const QString kEngineError = QStringLiteral("Непредвиденная ошибка при работе с FastReport.");

// Binds the list to the report and the messages of the engine's windows to the dialogs service.
void bindList(report::Report& rep, const PrintedList& target, const DatasetRowSource& rows) {
    // The report is handed a pointer to rows, so rows must outlive rep; in both callers rows is
    // declared first in the same lambda and is therefore destroyed after the report.
    rep.setDataSet(target.dataSetName, &rows);
}

// The prepared pages are moved into the preview, and the preview is run modally through the
// dialogs service with the list's owner as parent.
void runPreview(report::PreparedReport&& prepared, const PrintedList& target) {
    report::PreviewWindow preview(std::move(prepared), target.owner);
    preview.setObjectName(QStringLiteral("frxPreview"));
    Dialogs* dialogs = target.dialogs;
    // Engine messages become error or information dialogs parented to the preview and titled with
    // its caption; dialogs is copied out of target so the handler does not refer to the
    // PrintedList.
    preview.setMessageHandler([dialogs, &preview](const QString& text, bool isError) {
        if (isError)
            dialogs->error(&preview, text, preview.windowTitle());
        else
            dialogs->information(&preview, text, preview.windowTitle());
    });
    dialogs->exec(preview);
}

// Goes back to the row of that key unless the list is already on it.
void returnTo(fb::Dataset& list, const QVariant& id) {
    // An invalid or null id means no row was current when printing began (or the list is closed
    // now), so there is nothing to go back to.
    if (!list.isOpen() || !id.isValid() || id.isNull())
        return;
    // Example: the current row still has ID 42 and id is 42, so locate is not called and the row
    // stays as it is.
    if (list.currentRow() >= 0 && list.fieldValue(QStringLiteral("ID")) == id)
        return;
    // Searches the list by its ID field and makes the found row current.
    list.locate(QStringLiteral("ID"), id);
}

// Runs the engine's work; what went wrong, if anything, as a line for the log. The user hears
// only that the engine failed, as the printed forms have always said.
std::optional<QString> failureOf(const std::function<void()>& work) {
    // TemplateError is tried first so its own message() is what gets logged; the catch-all keeps
    // any other thrown type from leaving the menu's slot.
    try {
        work();
    } catch (const report::TemplateError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
    // No value also covers a run that finished without showing anything, such as a prepare that
    // returned no pages.
    return std::nullopt;
}

// The action is owned by the menu; its object name is the one the windows know the command by.
QAction* addCommand(QMenu* menu, const char* name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

const QString kEditCaption = QStringLiteral("Отредактировать макет для печати");
const QString kListPrintCaption = QStringLiteral("Простой список отчётов");
const QString kTablePrintCaption =
    QStringLiteral("Печать в виде таблицы \"Организации - Отчётности\"");

} // namespace

// Example: a templates folder of /x/Makets and Buh_Account_list.fr3 give
// /x/Makets/Buh_Account_list.fr3; whether the file exists is not checked here.
QString templatePath(const QString& fileName) {
    return currentProgramPaths().templatesFolder + QLatin1Char('/') + fileName;
}

void printList(const PrintedList& target, const QString& path) {
    fb::Dataset& list = *target.rows;
    // A closed or empty list gets a warning and never reaches the engine.
    if (!list.isOpen() || list.isEmpty()) {
        target.dialogs->warning(target.owner,
                                QStringLiteral("Не могу напечатать отчет, так как нет данных."),
                                kListCaption);
        return;
    }
    // The engine reads rows by index and so never moves the current row: the detail panel
    // stays where it is while the rows are walked; the grid goes back to the row by its key in
    // case anything else moved it.
    const QVariant id = list.currentRow() >= 0 ? list.fieldValue(QStringLiteral("ID")) : QVariant();
    // The data set reads rows in steps as the grid scrolls, so without this the print would hold
    // only the rows fetched so far.
    list.fetchAll();
    const std::optional<QString> failure = failureOf([&] {
        // The row source sees the list through the clock and the window kind given, the same
        // inputs the grid uses for its status texts and colours.
        const DatasetRowSource rows(list, *target.clock, target.which);
        report::Report rep;
        rep.load(path); // a missing file leaves the report empty
        // The texts are written into the template before it is prepared, so the prepared pages
        // carry them.
        for (const TemplateText& text : target.texts)
            rep.setVariable(text.object, text.text);
        bindList(rep, target, rows);
        // An empty result means nothing is previewed and is not treated as a failure.
        if (auto prepared = report::prepareWithProgress(rep, target.owner))
            runPreview(std::move(*prepared), target);
    });
    // The log gets the template path and the detail; the user only sees the fixed engine message.
    if (failure) {
        qWarning().noquote() << "Printing" << path << "failed:" << *failure;
        target.dialogs->error(target.owner, kEngineError, kListCaption);
    }
    // Runs whether or not the engine failed, so the grid always ends on the row it started on when
    // that key is still found.
    returnTo(list, id);
}

// Unlike printList there is no empty check and no fetchAll: the designer works on the list with
// only the rows fetched so far.
void editTemplate(const PrintedList& target, const QString& path) {
    const std::optional<QString> failure = failureOf([&] {
        // The list is bound so the designer's own preview has data to show.
        const DatasetRowSource rows(*target.rows, *target.clock, target.which);
        report::Report rep;
        rep.load(path);
        bindList(rep, target, rows);
        report::DesignerWindow designer(rep, path, target.owner);
        designer.setObjectName(QStringLiteral("frxDesigner"));
        Dialogs* dialogs = target.dialogs;
        // In the designer every engine message is shown as an error, unlike the preview, which
        // also shows information messages.
        designer.setMessageHandler([dialogs, &designer](const QString& text) {
            dialogs->error(&designer, text, designer.windowTitle());
        });
        // target is captured by value, so the runner holds its own PrintedList; a preview started
        // from the designer goes through runPreview like a print does.
        designer.setPreviewRunner([target](report::PreparedReport&& prepared) {
            runPreview(std::move(prepared), target);
        });
        dialogs->exec(designer);
    });
    if (failure) {
        qWarning().noquote() << "Opening the designer on" << path << "failed:" << *failure;
        // Same fixed text as printList, but with its own caption.
        target.dialogs->error(target.owner, kEngineError, QStringLiteral("Ошибка FastReport"));
    }
}

// describe is called only when a command is chosen, so filters and counters are taken as they are
// then; table is true only for the table template. The connections end when context is destroyed.
void addSchedulePrintCommands(QMenu* menu, QObject* context,
                              std::function<PrintedList(bool table)> describe) {
    // print and edit each hold a copy of describe, and every connection lambda copies them in
    // turn.
    const auto print = [describe](const char* file, bool table) {
        printList(describe(table), templatePath(QString::fromLatin1(file)));
    };
    const auto edit = [describe](const char* file, bool table) {
        editTemplate(describe(table), templatePath(QString::fromLatin1(file)));
    };
    // Both edit commands share one caption; they are told apart by their place before or after the
    // separator and by their object names.
    QObject::connect(addCommand(menu, "PM_BuhAcc_Print_ListEdit", kEditCaption),
                     &QAction::triggered, context, [edit] { edit(kListTemplate, false); });
    QObject::connect(addCommand(menu, "PM_BuhAcc_Print_ListPrint", kListPrintCaption),
                     &QAction::triggered, context, [print] { print(kListTemplate, false); });
    menu->addSeparator();
    QObject::connect(addCommand(menu, "PM_BuhAcc_Print_VerticalEdit", kEditCaption),
                     &QAction::triggered, context, [edit] { edit(kTableTemplate, true); });
    QObject::connect(addCommand(menu, "PM_BuhAcc_Print_VerticalPrint", kTablePrintCaption),
                     &QAction::triggered, context, [print] { print(kTableTemplate, true); });
}

void addOperationsPrintCommands(QMenu* menu, QObject* context,
                                std::function<PrintedList()> describe) {
    const auto print = [describe](const char* file) {
        printList(describe(), templatePath(QString::fromLatin1(file)));
    };
    const auto edit = [describe](const char* file) {
        editTemplate(describe(), templatePath(QString::fromLatin1(file)));
    };
    QObject::connect(addCommand(menu, "PM_Print_EditMaket", kEditCaption), &QAction::triggered,
                     context, [edit] { edit(kOperationsListTemplate); });
    QObject::connect(addCommand(menu, "PM_Print_Print", kListPrintCaption), &QAction::triggered,
                     context, [print] { print(kOperationsListTemplate); });
    menu->addSeparator();
    // The table pair is kept out of sight in this window's menu.
    QAction* tableEdit = addCommand(menu, "PM_BuhAcc_Print_VerticalEdit", kEditCaption);
    QAction* tablePrint = addCommand(menu, "PM_BuhAcc_Print_VerticalPrint", kTablePrintCaption);
    tableEdit->setVisible(false);
    tablePrint->setVisible(false);
    QObject::connect(tableEdit, &QAction::triggered, context,
                     [edit] { edit(kOperationsTableTemplate); });
    QObject::connect(tablePrint, &QAction::triggered, context,
                     [print] { print(kOperationsTableTemplate); });
}

} // namespace printing
