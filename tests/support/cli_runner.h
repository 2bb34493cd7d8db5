#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// sroko-cli as a user runs it: the tool built beside the test programs, its exit code and what
// it printed (UTF-8).
struct CliRun {
    int exitCode = -1; // -1: it crashed or did not finish
    QString out;
    QString err;
};

QString cliPath();

// environment: added to the test's own; input: written to the tool's standard input.
CliRun runCli(const QStringList& args, const QProcessEnvironment& environment = {},
              const QByteArray& input = {});
