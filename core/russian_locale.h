#pragma once

#include <QLocale>

// The program speaks Russian whatever LANG or LC_ALL say: dates, month names and numbers are
// formatted through this one locale.
QLocale russianLocale();

// Makes it the default locale of the process (QLocale()), which every part that formats text
// uses, the report engine's month names included. Called once at start by each program.
void useRussianLocale();
