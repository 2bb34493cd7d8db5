#include "fb/engine.h"

#include "core/program_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <firebird/Interface.h>

#include <ibase.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace fb {
namespace {
bool g_configured = false;
int g_wakeFd = -1;

int onEngineShutdown(int reason, int mask, void*) {
    if (mask != fb_shut_confirmation || reason != fb_shutrsn_signal || g_wakeFd < 0)
        return 0;
    const char byte = 's';
    [[maybe_unused]] const auto written = ::write(g_wakeFd, &byte, 1);
    return 1; // refused: the program closes itself
}
} // namespace

QString defaultEngineRoot() {
    // Found from the executable's own folder, so a moved program folder takes its engine root
    // along and an installed program finds the one of its package.
    return currentProgramPaths().engineRoot;
}

// The engine reads the file names it is given (databases, backups) in the process's character
// set and converts them to UTF-8; under a C or other 8-bit locale a Cyrillic path fails with
// "Cannot transliterate". Our names are UTF-8 whatever the user's locale, so the character
// set is made UTF-8 before the engine is loaded; only the character classes change, not the
// language of messages or the formats.
void useUtf8CharacterSet() {
    const char* codeset = ::nl_langinfo(CODESET);
    if (codeset && std::strcmp(codeset, "UTF-8") == 0)
        return;
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        std::setlocale(LC_CTYPE, "en_US.UTF-8");
}

void configureEmbeddedEngine(const QString& rootFolder) {
    if (g_configured)
        return;
    g_configured = true;
    useUtf8CharacterSet();
    QString root = rootFolder;
    if (root.isEmpty()) {
        const ProgramPaths paths = currentProgramPaths();
        root = paths.engineRoot;
        // The installed program keeps the engine's lock files in the user's runtime folder, so
        // that its processes (the program and the reminder) share the file and no other user's
        // folder is needed.
        if (!paths.lockFolder.isEmpty() && QDir().mkpath(paths.lockFolder)) {
            QFile::setPermissions(paths.lockFolder,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            ::setenv("FIREBIRD_LOCK", QFile::encodeName(paths.lockFolder).constData(), 0);
        }
    }
    if (QFileInfo::exists(root + QStringLiteral("/firebird.conf")))
        ::setenv("FIREBIRD", QFile::encodeName(QFileInfo(root).canonicalFilePath()).constData(), 1);
}

void refuseSignalShutdown(int wakeFd) {
    master(); // the client library is loaded and its own signal handling is in place
    g_wakeFd = wakeFd;
    ISC_STATUS_ARRAY status = {};
    fb_shutdown_callback(status, onEngineShutdown, fb_shut_confirmation, nullptr);
}

Firebird::IMaster* master() {
    configureEmbeddedEngine();
    static Firebird::IMaster* instance = Firebird::fb_get_master_interface();
    return instance;
}

Firebird::IUtil* util() {
    return master()->getUtilInterface();
}

Firebird::IProvider* provider() {
    static Firebird::IProvider* instance = master()->getDispatcher();
    return instance;
}

} // namespace fb
