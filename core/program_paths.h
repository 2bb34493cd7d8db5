#pragma once

#include "core/text_error.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

// Where the program keeps its files. Two modes, chosen at start from the executable's folder:
//  - portable: the folder is the program folder and holds everything (Sroko.ini, Base/,
//    Makets/, Help/, the engine's root firebird/), as a build folder or a copied folder does;
//  - installed: the executable sits in <prefix>/bin of a package, the shipped files under
//    <prefix>/lib/sroko and <prefix>/share/sroko, and what the user changes in the XDG folders.
enum class ProgramMode { Portable, Installed };

struct ProgramPaths {
    ProgramMode mode = ProgramMode::Portable;
    QString programFolder;   // the executable's folder
    QString settingsFile;    // Sroko.ini
    QString databaseFile;    // Base/Sroko.fdb
    QString templatesFolder; // Makets/, the templates the user prints with and edits
    QString helpFolder;      // Help/
    QString engineRoot;      // the embedded engine's configuration root (firebird.conf)
    // The engine's lock files; empty keeps the engine's default (portable mode).
    QString lockFolder;
    // Installed mode: the templates the package ships, copied where the user has none.
    QString shippedTemplatesFolder;
    // Installed mode: the demo data and the schema the package ships.
    QString sharedFolder;

    bool installed() const { return mode == ProgramMode::Installed; }
    // The database's folder, where manual backups go too.
    QString databaseFolder() const;

    // Everything in one folder, as today's program folder.
    static ProgramPaths portable(const QString& folder);
};

// What decides the mode, gathered from the file system (injected in tests: a root user can
// write everywhere, so a read-only folder cannot be made for it).
struct FolderFacts {
    std::function<bool(const QString&)> isWritable;
    std::function<bool(const QString&)> exists;
    static FolderFacts fromFileSystem();
};

// Portable when the folder already holds Sroko.ini, or when it is writable and is not the bin/
// of an installed layout (a package unpacked by root or into a user's folder is writable but
// installed); installed otherwise.
ProgramMode chooseProgramMode(const QString& executableFolder, const FolderFacts& facts);

// The XDG base folders: the variable when it holds an absolute path, else the default under
// $HOME. The runtime folder falls back to the user's /run/user/<uid> where the system made one,
// else to a private folder under the temporary folder.
QString xdgConfigHome(const QProcessEnvironment& env);
QString xdgDataHome(const QProcessEnvironment& env);
QString xdgRuntimeDir(const QProcessEnvironment& env);

// The paths for an executable in that folder, in the mode chosen for it.
ProgramPaths programPathsFor(const QString& executableFolder, const QProcessEnvironment& env,
                             const FolderFacts& facts = FolderFacts::fromFileSystem());
// The paths of the running executable (read from the kernel, so that it works before and
// without an application object).
ProgramPaths currentProgramPaths();
QString runningExecutableFolder();

// Installed mode: makes the user's folders (settings, database, templates, locks) and copies
// the shipped templates that the user's folder lacks; a template the user has (edited or not)
// is never overwritten. Returns the names of the templates copied. Throws PathsError when a
// folder cannot be made.
QStringList prepareUserFolders(const ProgramPaths& paths);

class PathsError : public TextError {
public:
    using TextError::TextError;
};
