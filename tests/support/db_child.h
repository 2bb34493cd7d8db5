#pragma once

#include <QCoreApplication>
#include <QString>

// The helper program of the tests that need a second process on a database
// (tests/helpers/db_child.cpp); it sits beside the test programs.
inline QString dbChildPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/sroko-test-db-child");
}
