/*
 * Checks how the program decides between portable and installed mode and which paths each mode
 * yields. Most cases use FolderFacts built from two sets of paths: one saying what exists and one
 * saying which folders are writable. That keeps the mode and XDG tests independent of the real
 * disk. The UserFolders tests use real temporary folders to check what prepareUserFolders creates
 * and copies. They also check that its copies of shipped templates are made only for missing files
 * and never overwrite the user's edits.
 */
#include "core/program_paths.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// A file system described by the paths that exist and the folders that are writable.
FolderFacts facts(QSet<QString> existing, QSet<QString> writable) {
    // Both lambdas capture the sets by value, so the returned FolderFacts stays valid after the
    // arguments are gone. Each queried path goes through QDir::cleanPath first, so a query such as
    // "/data/share//sroko/" matches an entry written in clean form.
    FolderFacts f;
    f.exists = [existing](const QString& p) { return existing.contains(QDir::cleanPath(p)); };
    f.isWritable = [writable](const QString& p) { return writable.contains(QDir::cleanPath(p)); };
    return f;
}

// The engine configuration under lib/sroko/firebird of the prefix one level above bin. Listing it
// as existing is what marks /opt/root/usr/bin as the bin folder of an installed layout.
const QString kLayoutConf = QStringLiteral("/opt/root/usr/lib/sroko/firebird/firebird.conf");

// One row of the mode table; name is streamed into the failure message so a failing row can be
// told apart.
struct ModeCase {
    const char* name;
    QString folder;
    QSet<QString> existing;
    QSet<QString> writable;
    ProgramMode expected;
};

TEST(ProgramMode, ChosenFromTheExecutablesFolder) {
    // Read together, the rows give the order of the rules. A Sroko.ini beside the program makes it
    // portable whatever else holds. Otherwise the layout's firebird.conf makes it installed even
    // when the folder is writable. Otherwise writability alone decides.
    const QList<ModeCase> cases{
        {"writable folder", "/home/u/sroko", {}, {"/home/u/sroko"}, ProgramMode::Portable},
        {"read-only folder", "/opt/sroko", {}, {}, ProgramMode::Installed},
        {"read-only folder with Sroko.ini",
         "/opt/sroko",
         {"/opt/sroko/Sroko.ini"},
         {},
         ProgramMode::Portable},
        {"writable folder with Sroko.ini",
         "/home/u/sroko",
         {"/home/u/sroko/Sroko.ini"},
         {"/home/u/sroko"},
         ProgramMode::Portable},
        // A package unpacked by root, or into a user's folder, is writable and still installed.
        {"writable bin of an installed layout",
         "/opt/root/usr/bin",
         {kLayoutConf},
         {"/opt/root/usr/bin"},
         ProgramMode::Installed},
        {"read-only bin of an installed layout",
         "/opt/root/usr/bin",
         {kLayoutConf},
         {},
         ProgramMode::Installed},
        {"installed layout with Sroko.ini beside the program",
         "/opt/root/usr/bin",
         {kLayoutConf, "/opt/root/usr/bin/Sroko.ini"},
         {},
         ProgramMode::Portable},
    };
    // EXPECT rather than ASSERT, so every row is checked even after one fails.
    for (const ModeCase& c : cases)
        EXPECT_EQ(chooseProgramMode(c.folder, facts(c.existing, c.writable)), c.expected) << c.name;
}

// A fresh temporary folder is writable and has no layout files, so the real file system check
// picks portable. Every path then lies inside that folder.
TEST(ProgramMode, ARealWritableFolderIsPortable) {
    QTemporaryDir dir;
    const ProgramPaths paths =
        programPathsFor(dir.path(), QProcessEnvironment(), FolderFacts::fromFileSystem());
    EXPECT_EQ(paths.mode, ProgramMode::Portable);
    EXPECT_EQ(paths.settingsFile, dir.filePath("Sroko.ini"));
    EXPECT_EQ(paths.databaseFile, dir.filePath("Base/Sroko.fdb"));
    EXPECT_EQ(paths.templatesFolder, dir.filePath("Makets"));
    EXPECT_EQ(paths.helpFolder, dir.filePath("Help"));
    EXPECT_EQ(paths.engineRoot, dir.filePath("firebird"));
    // Portable mode has no lock folder; the field stays empty.
    EXPECT_TRUE(paths.lockFolder.isEmpty());
    // databaseFolder() is the folder holding databaseFile, here <dir>/Base.
    EXPECT_EQ(paths.databaseFolder(), dir.filePath("Base"));
}

QProcessEnvironment environment(const QList<std::pair<QString, QString>>& values) {
    // Starts from an empty environment, not the process's own, so the runner's HOME or XDG
    // variables cannot change the results.
    QProcessEnvironment env;
    for (const auto& [name, value] : values)
        env.insert(name, value);
    return env;
}

TEST(XdgPaths, DefaultsUnderHomeWithoutTheVariables) {
    const QProcessEnvironment env = environment({{"HOME", "/home/anna"}});
    const ProgramPaths paths = programPathsFor(
        "/opt/root/usr/bin", env, facts({kLayoutConf, "/opt/root/usr/share/sroko"}, {}));
    ASSERT_EQ(paths.mode, ProgramMode::Installed);
    EXPECT_EQ(paths.settingsFile, "/home/anna/.config/sroko/Sroko.ini");
    EXPECT_EQ(paths.databaseFile, "/home/anna/.local/share/sroko/Base/Sroko.fdb");
    EXPECT_EQ(paths.templatesFolder, "/home/anna/.local/share/sroko/Makets");
    EXPECT_EQ(paths.databaseFolder(), "/home/anna/.local/share/sroko/Base");
    // With XDG_RUNTIME_DIR unset, the expected lock folder depends on this machine. It is
    // /run/user/<uid>/sroko when that session folder is a directory, else
    // <temp>/sroko-runtime-<uid>/sroko. For uid 1000 with a session folder that gives
    // /run/user/1000/sroko.
    const QString session = QStringLiteral("/run/user/%1").arg(::getuid());
    EXPECT_EQ(paths.lockFolder,
              (QFileInfo(session).isDir()
                   ? session
                   : QDir::tempPath() + QStringLiteral("/sroko-runtime-%1").arg(::getuid())) +
                  "/sroko");
    // The shipped files are found from the executable's place.
    EXPECT_EQ(paths.engineRoot, "/opt/root/usr/lib/sroko/firebird");
    // Shipped files resolve from the prefix above bin: /opt/root/usr plus share/sroko.
    EXPECT_EQ(paths.helpFolder, "/opt/root/usr/share/sroko/Help");
    EXPECT_EQ(paths.shippedTemplatesFolder, "/opt/root/usr/share/sroko/Makets");
    EXPECT_EQ(paths.programFolder, "/opt/root/usr/bin");
}

// Absolute XDG values are used as given. The trailing slash of "/data/share/" still yields
// "/data/share/sroko/..." with a single slash. Relative or empty values fall back to the HOME
// defaults.
TEST(XdgPaths, TheVariablesWhenAbsoluteAndIgnoredWhenRelative) {
    const auto layout = facts({kLayoutConf, "/opt/root/usr/share/sroko"}, {});
    ProgramPaths paths = programPathsFor("/opt/root/usr/bin",
                                         environment({{"HOME", "/home/anna"},
                                                      {"XDG_CONFIG_HOME", "/data/conf"},
                                                      {"XDG_DATA_HOME", "/data/share/"},
                                                      {"XDG_RUNTIME_DIR", "/run/user/1000"}}),
                                         layout);
    EXPECT_EQ(paths.settingsFile, "/data/conf/sroko/Sroko.ini");
    EXPECT_EQ(paths.databaseFile, "/data/share/sroko/Base/Sroko.fdb");
    EXPECT_EQ(paths.templatesFolder, "/data/share/sroko/Makets");
    EXPECT_EQ(paths.lockFolder, "/run/user/1000/sroko");

    paths = programPathsFor("/opt/root/usr/bin",
                            environment({{"HOME", "/home/anna"},
                                         {"XDG_CONFIG_HOME", "conf"},
                                         {"XDG_DATA_HOME", ""},
                                         {"XDG_RUNTIME_DIR", "run"}}),
                            layout);
    EXPECT_EQ(paths.settingsFile, "/home/anna/.config/sroko/Sroko.ini");
    EXPECT_EQ(paths.databaseFile, "/home/anna/.local/share/sroko/Base/Sroko.fdb");
    // Only absoluteness is checked, because the fallback for a rejected XDG_RUNTIME_DIR depends on
    // whether /run/user/<uid> exists here.
    EXPECT_TRUE(QDir::isAbsolutePath(paths.lockFolder)) << paths.lockFolder.toStdString();
}

TEST(XdgPaths, AReadOnlyProgramFolderKeepsItsShippedFilesBesideIt) {
    const ProgramPaths paths =
        programPathsFor("/media/cd/sroko", environment({{"HOME", "/home/anna"}}), facts({}, {}));
    ASSERT_EQ(paths.mode, ProgramMode::Installed);
    EXPECT_EQ(paths.engineRoot, "/media/cd/sroko/firebird");
    EXPECT_EQ(paths.helpFolder, "/media/cd/sroko/Help");
    EXPECT_EQ(paths.shippedTemplatesFolder, "/media/cd/sroko/Makets");
    EXPECT_EQ(paths.settingsFile, "/home/anna/.config/sroko/Sroko.ini");
}

void writeFile(const QString& path, const QByteArray& content) {
    // Parent folders are made first, since QFile does not create them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A fatal assertion inside a void helper only leaves the helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A missing file reads as "<missing>", so the comparison shows it as a distinct value rather
    // than as empty content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(UserFolders, TemplatesAreCopiedOnceAndNeverOverwritten) {
    QTemporaryDir root;
    const QString prefix = root.filePath("usr");
    // This file makes prefix/bin an installed layout on the real disk.
    writeFile(prefix + "/lib/sroko/firebird/firebird.conf", "ServerMode = Classic\n");
    writeFile(prefix + "/share/sroko/Makets/Buh_Account_list.fr3", "shipped list v1");
    writeFile(prefix + "/share/sroko/Makets/Buh_Account_V.fr3", "shipped table v1");
    // Leaves only read bits on the shipped list, to show later that the user's copy is writable
    // anyway.
    QFile::setPermissions(prefix + "/share/sroko/Makets/Buh_Account_list.fr3",
                          QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QProcessEnvironment env =
        environment({{"HOME", root.filePath("home")}, {"XDG_RUNTIME_DIR", root.filePath("run")}});
    // No FolderFacts is passed; the assertion below checks that the files written above lead to
    // installed mode.
    const ProgramPaths paths = programPathsFor(prefix + "/bin", env);
    ASSERT_EQ(paths.mode, ProgramMode::Installed);

    // The result lists the names copied. The expected order matches a case-sensitive sort, in
    // which 'V' comes before 'l'.
    EXPECT_EQ(prepareUserFolders(paths),
              (QStringList{"Buh_Account_V.fr3", "Buh_Account_list.fr3"}));
    const QString own = root.filePath("home/.local/share/sroko/Makets/");
    EXPECT_EQ(readFile(own + "Buh_Account_list.fr3"), "shipped list v1");
    // The user's copy can be edited although the shipped one is read-only.
    EXPECT_TRUE(QFileInfo(own + "Buh_Account_list.fr3").isWritable());
    // The first run also creates the settings folder, the Base folder and the lock folder. The
    // lock folder is run/sroko, since XDG_RUNTIME_DIR is absolute here.
    EXPECT_TRUE(QFileInfo::exists(root.filePath("home/.config/sroko")));
    EXPECT_TRUE(QFileInfo::exists(root.filePath("home/.local/share/sroko/Base")));
    EXPECT_TRUE(QFileInfo(root.filePath("run/sroko")).isDir());
    // Masking the group and other read and write bits must leave nothing, so only the owner can
    // use the lock folder.
    EXPECT_EQ(QFileInfo(root.filePath("run/sroko")).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());

    // The user edits one template and removes the other; a new version of the package ships
    // both anew.
    writeFile(own + "Buh_Account_list.fr3", "the user's own list");
    QFile::remove(own + "Buh_Account_V.fr3");
    // The shipped file is read-only, so it is removed first; writeFile could not open it for
    // writing otherwise.
    QFile::remove(prefix + "/share/sroko/Makets/Buh_Account_list.fr3");
    writeFile(prefix + "/share/sroko/Makets/Buh_Account_list.fr3", "shipped list v2");
    writeFile(prefix + "/share/sroko/Makets/Buh_Account_V.fr3", "shipped table v2");

    // Only the template missing from the user's folder is copied again. The edited one stays as
    // the user left it even though the shipped version changed.
    EXPECT_EQ(prepareUserFolders(paths), QStringList{"Buh_Account_V.fr3"});
    EXPECT_EQ(readFile(own + "Buh_Account_list.fr3"), "the user's own list");
    EXPECT_EQ(readFile(own + "Buh_Account_V.fr3"), "shipped table v2");
    // Nothing more to copy at the next start.
    EXPECT_TRUE(prepareUserFolders(paths).isEmpty());
}

TEST(UserFolders, PortableModeTouchesNothing) {
    QTemporaryDir dir;
    // In portable mode no folder is made and nothing is copied, so the temporary folder stays
    // empty.
    EXPECT_TRUE(prepareUserFolders(ProgramPaths::portable(dir.path())).isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(UserFolders, AFolderThatCannotBeMadeIsSaid) {
    QTemporaryDir root;
    const QString prefix = root.filePath("usr");
    writeFile(prefix + "/lib/sroko/firebird/firebird.conf", "");
    // A file where the settings folder would go.
    writeFile(root.filePath("home/.config/sroko"), "not a folder");
    const ProgramPaths paths = programPathsFor(
        prefix + "/bin",
        environment({{"HOME", root.filePath("home")}, {"XDG_RUNTIME_DIR", root.filePath("run")}}));
    try {
        prepareUserFolders(paths);
        // Reached only when no exception was thrown.
        FAIL() << "no error";
    } catch (const PathsError& e) {
        // The message quotes the full path of the folder that could not be made.
        EXPECT_EQ(e.message(), QStringLiteral("Не удалось создать папку \"%1\".")
                                   .arg(root.filePath("home/.config/sroko")));
    }
}

} // namespace
