/*
 * Runs the print command without windows. runPrintJob checks the template, its loading and the
 * output folder before any database work. It then reads the whole schedule list into a table row
 * source and appends five computed print fields to each row. Next it fills the header variables
 * the schedule tab would show and prepares the report over the data set "frxDBD_BuhAcc". Finally
 * it exports in the chosen format and reports on stdout where the layout had to split or clip.
 */
#include "cli_print.h"

#include "cli_common.h"

#include "fb/attachment.h"
#include "fb/statement.h"
#include "report/exports.h"
#include "report/report.h"
#include "report/row_source.h"
#include "report/template_file.h"
#include "status/list_texts.h"
#include "status/print_fields.h"
#include "status/schedule_statistics.h"
#include "store/history.h"
#include "store/organizations.h"
#include "store/reports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The header the schedule tab prints for the same list.
void setVariables(report::Report& rep, const CliPrintJob& job, fb::Attachment& attachment) {
    // The report and organisation names are looked up only when the filter narrows to one; an
    // unknown id leaves the name empty. The counters are computed only when job.stats is set.
    ScheduleListDescription list;
    list.filter = job.filter;
    list.statuses = job.statuses;
    if (job.filter.reportId != -1)
        list.reportName = store::reports::name(attachment, job.filter.reportId).value_or(QString());
    if (job.filter.oneOrganisation)
        list.organisationName =
            store::organizations::name(attachment, job.filter.organisationId).value_or(QString());
    if (job.stats)
        list.counts = countScheduleStatistics(attachment, job.statement, job.today);
    for (const TemplateText& text : scheduleListTexts(list, false))
        rep.setVariable(text.object, text.text);
}

// The list with the fields the templates compute, read at once: a mailing prints it whole.
void readList(report::TableRowSource& rows, const CliPrintJob& job, fb::Attachment& attachment) {
    // A fixed noon on job.today makes the computed fields depend on the date only, not on when the
    // job runs.
    const QDateTime now(job.today, QTime(12, 0));
    int own = 0;
    // The columns callback must run before the first row, because readRow uses own to know how
    // many query values to copy.
    const auto columns = [&](const fb::Statement& query) {
        QStringList fields;
        for (int i = 0; i < query.columnCount(); ++i)
            fields << query.columnName(i);
        own = static_cast<int>(fields.size());
        rows.setFields(fields + printFieldNames());
    };
    const auto readRow = [&](const fb::Statement& query) {
        QVector<QVariant> row;
        // Room for the query's own columns plus the five print fields, which follow them in the
        // positions setFields gave to printFieldNames.
        row.reserve(own + 5);
        for (int i = 0; i < own; ++i)
            row << query.value(i);
        const BuhEntry entry = buhEntryFrom([&](const QString& name) { return query.value(name); });
        const PrintFields p = printFields(entry, now, job.today, ScheduleWindow::ScheduleTab);
        row << p.period << p.cycling << p.status << p.colour << p.mark;
        rows.addRow(std::move(row));
    };
    store::readListRows(attachment, job.statement, readRow, columns);
}

} // namespace

// Exact, case-sensitive match. runPrintJob writes HTML for any other value, so callers check the
// format here first.
bool isPrintFormat(const QString& format) {
    return format == QLatin1String("pdf") || format == QLatin1String("xlsx") ||
           format == QLatin1String("txt") || format == QLatin1String("html");
}

// Every check that needs no database runs before the list is read, so a bad template or folder
// fails without a query.
int runPrintJob(const CliPrintJob& job, fb::Attachment& attachment) {
    // A mailing without its template would send an empty page: refuse it instead.
    if (!QFileInfo(job.templatePath).isFile())
        throw CliPrintError(QStringLiteral("template not found: %1").arg(job.templatePath));
    report::Report rep;
    try {
        rep.load(job.templatePath);
    } catch (const report::TemplateError& e) {
        throw CliPrintError(QStringLiteral("broken template: %1").arg(e.message()));
    }
    const QFileInfo out(job.outPath);
    if (!out.absoluteDir().exists())
        throw CliPrintError(
            QStringLiteral("cannot write %1: the folder does not exist").arg(job.outPath));

    report::TableRowSource rows;
    readList(rows, job, attachment);
    setVariables(rep, job, attachment);
    // The name the templates use for their data band; rows must outlive prepare().
    rep.setDataSet(QStringLiteral("frxDBD_BuhAcc"), &rows);
    const report::PreparedReport prepared = rep.prepare();
    try {
        if (job.format == QLatin1String("pdf"))
            report::exportPdf(prepared, job.outPath);
        else if (job.format == QLatin1String("xlsx"))
            report::exportXlsx(prepared, job.outPath);
        else if (job.format == QLatin1String("txt"))
            report::exportText(prepared, job.outPath);
        else
            report::exportHtml(prepared, job.outPath);
    } catch (const report::ExportError& e) {
        throw CliPrintError(QStringLiteral("cannot write %1: %2").arg(job.outPath, e.message()));
    }
    // A template too small for its rows still prints everything; say where it had to give.
    const report::LayoutNotes& notes = prepared.notes();
    // The notes are printed only after the export succeeded.
    if (notes.splitBands > 0)
        cli::printLine(QStringLiteral("rows taller than a page, continued on the next: %1")
                           .arg(notes.splitBands));
    if (notes.clippedTexts > 0)
        cli::printLine(
            QStringLiteral("texts clipped at the edge of their box: %1").arg(notes.clippedTexts));
    // The count of rows read, zero for an empty list even though the page is still written.
    return rows.rowCount();
}
