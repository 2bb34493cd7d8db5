// Pictures of each tab of the database service window after a backup, a restore, a repair and
// a script with an error, for a look by eye (run under xvfb-run); not a test.
// Usage: sroko-service-shots FOLDER (writes service_tab0.png, service_tab1.png, ...)

#include "core/clock.h"
#include "data/tdm.h"
#include "fb/error.h"
#include "fb/transaction.h"
#include "service/ui/base_services_form.h"
#include "support/test_database.h"
#include "widgets/app_context.h"
#include "widgets/button_edit.h"
#include "widgets/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// Every question answered Yes, as the user who runs each service through would.
class YesDialogs : public Dialogs {
public:
    MsgResult message(const MessageRequest& request) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(request.text));
        return request.buttons == MsgButtons::YesNo ? MsgResult::Yes : MsgResult::Ok;
    }
    int exec(QDialog&) override { return QDialog::Rejected; }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: sroko-service-shots FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());

    // A program folder as ./run.sh makes it: the database with its demo data, no settings file.
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("Base"));
    const QString db = folder.filePath(QStringLiteral("Base/Sroko.fdb"));
    TestDatabase::createAt(db, true);
    FixedClock clock;
    clock.set(QDateTime(QDate(2024, 3, 15), QTime(14, 5, 9)));
    YesDialogs dialogs;
    AppContext context;
    context.programFolder = folder.path();
    context.dialogs = &dialogs;
    context.clock = &clock;
    context.endProgramNow = [] {};
    TDM dm(DataModuleContext{context.programFolder, &clock});
    try {
        dm.ConnectDatabase();
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(db), qPrintable(e.displayText()));
        return 1;
    }
    ProgramConnection connection;
    connection.openFile = [&dm] {
        return dm.SHCDataBase.isConnected() ? dm.SHCDataBase.path() : QString();
    };
    connection.close = [&dm] {
        dm.IBTransaction.rollback();
        dm.SHCDataBase.detach();
    };
    connection.reopen = [&dm] {
        try {
            dm.ConnectDatabase();
            return true;
        } catch (const fb::Error&) {
            return false;
        }
    };
    TBaseServicesForm form(dm, context, connection);
    form.show();

    form.btBackupNowClick();
    const QString backup = folder.filePath(QStringLiteral("Base/2024_03_15-14_05_09_m.FBK"));
    form.btBackupNowClick();
    form.fnGBK->setText(backup);
    form.fnGDB->setText(db);
    form.btRestoreClick();
    form.btRepairClick();
    const QString script = folder.filePath(QStringLiteral("update.sql"));
    QFile file(script);
    if (file.open(QIODevice::WriteOnly))
        file.write("CREATE TABLE T_ONE (ID INTEGER);\nINSERT INTO T_MISSING VALUES (1);\n");
    file.close();
    form.fnSQL->setText(script);
    form.btRunSQLClick();

    int failures = 0;
    for (int i = 0; i < form.PageControl->count(); ++i) {
        form.PageControl->setCurrentIndex(i);
        QApplication::processEvents();
        const QString png = out.filePath(QStringLiteral("service_tab%1.png").arg(i));
        if (form.grab().save(png))
            std::printf("%s\n", qPrintable(png));
        else
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
