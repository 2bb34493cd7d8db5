/*
 * Builds the Russian locale for Russia and installs it as the process default.
 */
#include "core/russian_locale.h"

QLocale russianLocale() {
    return QLocale(QLocale::Russian, QLocale::Russia);
}

void useRussianLocale() {
    QLocale::setDefault(russianLocale());
}
