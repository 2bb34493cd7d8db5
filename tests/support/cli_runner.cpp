/*
 * Starts the sroko-cli executable, found one folder above the test program, with the test's
 * environment plus the given variables, and feeds it input. It returns the exit code and UTF-8
 * output. When the tool does not start, crashes or runs past two minutes, it records a test
 * failure and leaves exitCode at -1.
 */
#include "cli_runner.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

QString cliPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../sroko-cli");
}

CliRun runCli(const QStringList& args, const QProcessEnvironment& environment,
              const QByteArray& input) {
    CliRun run;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : environment.keys())
        env.insert(key, environment.value(key));
    process.setProcessEnvironment(env);
    process.start(cliPath(), args);
    if (!process.waitForStarted(30000)) {
        ADD_FAILURE() << "sroko-cli did not start: " << cliPath().toStdString();
        return run;
    }
    if (!input.isEmpty())
        process.write(input);
    // Closed even without input, so a tool reading standard input sees its end instead of waiting.
    process.closeWriteChannel();
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "sroko-cli did not finish: " << args.join(QLatin1Char(' ')).toStdString();
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
