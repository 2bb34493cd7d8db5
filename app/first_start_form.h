#pragma once

#include "core/program_paths.h"

#include <QDialog>

#include <memory>

class BusyIndicator;
class Clock;
class Dialogs;
class QPushButton;

// The installed program's first start without a database: it creates one (empty, or with the
// demo data), copies an existing file into place or points the program at a server. Nothing is
// created before the user chose, and an existing file is never overwritten. Accepted once the
// program has a database to open; rejected when the user leaves.
class TFirstStartForm : public QDialog {
    Q_OBJECT
public:
    TFirstStartForm(ProgramPaths paths, Dialogs& dialogs, const Clock& clock,
                    QWidget* parent = nullptr);
    ~TFirstStartForm() override;

    QPushButton* Btn_CreateEmpty;
    QPushButton* Btn_CreateDemo;
    QPushButton* Btn_ChooseExisting;
    QPushButton* Btn_Exit;

private:
    void create(bool withDemo);
    void chooseExisting();

    ProgramPaths m_paths;
    Dialogs& m_dialogs;
    const Clock& m_clock;
    std::unique_ptr<BusyIndicator> m_busy;
};

// Before the main window of the installed program: the user's folders and templates are made,
// and the first-start window asks for a database when there is none (and no server is set).
// False when the program should end: the user left, or a folder could not be made (said).
bool prepareInstalledProgram(const ProgramPaths& paths, Dialogs& dialogs, const Clock& clock);
