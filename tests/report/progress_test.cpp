/*
 * Checks the progress dialog that ProgressRunner drives: its callback shows the done/total counts,
 * and it returns false once the dialog is cancelled. A report preparation whose progress callback
 * reports that cancellation stops by throwing Cancelled.
 */
#include "report/report.h"
#include "report/ui/prepare_with_progress.h"
#include "report/ui/progress_runner.h"
#include "report_fixtures.h"

#include <QProgressDialog>
#include <QWidget>
#include <gtest/gtest.h>

using namespace report;

TEST(Progress, TheCancelButtonStopsTheJob) {
    QWidget owner;
    ProgressRunner runner(&owner, QStringLiteral("Экспорт ..."));
    const ProgressFn progress = runner.progress();
    // The first call has to come before findChild, since the test only looks for the dialog among
    // the owner's children after progress is reported.
    EXPECT_TRUE(progress(10, 100));
    auto* dialog = owner.findChild<QProgressDialog*>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->maximum(), 100);
    EXPECT_EQ(dialog->value(), 10);
    dialog->cancel();
    // After cancel() the callback returns false, whatever the counts are.
    EXPECT_FALSE(progress(20, 100));
    EXPECT_TRUE(runner.wasCancelled());
}

TEST(Progress, APreparationCancelledGivesNoReport) {
    const TableRowSource rows = fixtures::rows(5000);
    Report report;
    report.setTemplate(fixtures::listTemplate());
    report.setDataSet(fixtures::kDataSet, &rows);
    QWidget owner;
    // With nobody pressing cancel, prepareWithProgress yields a report holding all 5000 rows,
    // which proves the rows and template work before the cancelled run.
    const auto prepared = prepareWithProgress(report, &owner);
    ASSERT_TRUE(prepared.has_value());
    EXPECT_EQ(prepared->tableRowCount(), 5000);

    // The user presses "Отмена" while the rows are walked.
    PrepareOptions options;
    ProgressRunner runner(&owner, QStringLiteral("Подготовка отчёта ..."));
    const ProgressFn progress = runner.progress();
    // The wrapper cancels the dialog first and then forwards the call, so the runner's callback
    // already returns false at done = 1000. Report::prepare must turn that false into a Cancelled
    // exception.
    options.progress = [&](int done, int total) {
        if (done >= 1000)
            owner.findChild<QProgressDialog*>()->cancel();
        return progress(done, total);
    };
    EXPECT_THROW(report.prepare(options), Cancelled);
}
