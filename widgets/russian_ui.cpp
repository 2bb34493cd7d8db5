/*
 * Sets up the Russian interface at start: the locale, Qt's own translations when they can be
 * loaded, and a font that draws Cyrillic. The application's font family is replaced only when its
 * resolved font lacks Cyrillic and one of the preferred families is installed; size and style are
 * kept.
 */
#include "widgets/russian_ui.h"

#include "core/russian_locale.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

bool fontShowsCyrillic(const QFont& font) {
    // QFontInfo gives the family that was actually matched, which can differ from the one
    // requested; the database's claim is then checked against real glyphs of six letters.
    const QString family = QFontInfo(font).family();
    if (!QFontDatabase::writingSystems(family).contains(QFontDatabase::Cyrillic))
        return false;
    const QFontMetrics metrics(font);
    for (QChar letter : QStringLiteral("ЖЯЁжяё"))
        if (!metrics.inFont(letter))
            return false;
    return true;
}

QString cyrillicFontFamily() {
    const QStringList installed = QFontDatabase::families(QFontDatabase::Cyrillic);
    for (const QString& wanted : {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")})
        if (installed.contains(wanted, Qt::CaseInsensitive))
            return wanted;
    return QString();
}

void installRussianTranslations(QApplication& app) {
    useRussianLocale();

    // Without the translations package Qt speaks English; the program still works.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(&app);
    // The translator is parented to app; when loading fails it is deleted at once instead.
    if (translator->load(russianLocale(), QStringLiteral("qtbase"), QStringLiteral("_"), folder))
        app.installTranslator(translator);
    else
        delete translator;

    if (!fontShowsCyrillic(app.font())) {
        const QString family = cyrillicFontFamily();
        if (!family.isEmpty()) {
            QFont font = app.font();
            font.setFamily(family);
            app.setFont(font);
        }
    }
}
