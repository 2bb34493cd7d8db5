// The other process of the tests that need two: it opens the database named on its command line
// and, as told by its first argument,
//   write-row DB       checks that the parent's row "Родитель" is there and adds "Ребёнок";
//   hold DB            prints "attached" and holds the connection until its input closes;
//   hold-exclusive DB  the same through the system's engine configuration (the exclusive
//                      mode), printing "holding".
// Exit codes: 0 done, 1 the database refused (its text on standard error), 2 bad arguments,
// 3 the parent's row was not seen.
#include "fb/attachment.h"
#include "fb/engine.h"
#include "fb/error.h"
#include "fb/transaction.h"
#include "store/database_creator.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

void waitForInputToClose() {
    while (std::getchar() != EOF) {
    }
}

int writeRow(fb::Attachment& attachment) {
    fb::Transaction transaction(attachment);
    const int parents =
        attachment
            .readValue(QStringLiteral("SELECT COUNT(*) FROM BUH_HOLIDAY WHERE NAME = 'Родитель'"))
            .toInt();
    if (parents != 1)
        return 3;
    attachment.executeImmediate(transaction,
                                QStringLiteral("INSERT INTO BUH_HOLIDAY (NAME, DAY_MONTH, "
                                               "MONTH_YEAR, HOLIDAY_WORK) VALUES ('Ребёнок', 2, "
                                               "1, 0)"));
    transaction.commit();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2)
        return 2;
    const QString& command = args.at(0);
    const QString& path = args.at(1);
    if (command == QLatin1String("hold-exclusive")) {
        // The system's engine root: where our root's plugins link to.
        const QString systemRoot =
            QFileInfo(
                QFileInfo(fb::defaultEngineRoot() + QStringLiteral("/plugins")).symLinkTarget())
                .path();
        fb::configureEmbeddedEngine(systemRoot);
    } else if (command != QLatin1String("write-row") && command != QLatin1String("hold")) {
        return 2;
    }
    try {
        fb::Attachment attachment;
        attachment.attach(path, database_creator::connectionParams());
        if (command == QLatin1String("write-row"))
            return writeRow(attachment);
        std::printf(command == QLatin1String("hold") ? "attached\n" : "holding\n");
        std::fflush(stdout);
        waitForInputToClose();
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "%s\n", e.displayText().toUtf8().constData());
        return 1;
    }
    return 0;
}
