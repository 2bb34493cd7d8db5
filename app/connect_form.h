#pragma once

#include "app/database_location_fields.h"
#include "core/connection_choice.h"

#include <QDialog>

#include <functional>

class Dialogs;

// The reconnect command's dialog: a database file on this computer or a database on a Firebird
// server. Its button opens the chosen database before the dialog closes; a database that cannot
// be opened is said with the engine's words and the dialog stays open.
class TConnectForm : public QDialog {
    Q_OBJECT
public:
    // Opens the database as a check and lets it go; the engine's text on failure, else empty.
    using TryOpen = std::function<QString(const ConnectionChoice&)>;

    TConnectForm(Dialogs& dialogs, const ConnectionChoice& current, TryOpen tryOpen,
                 QWidget* parent = nullptr);
    ~TConnectForm() override;

    // What was chosen (and checked, once the dialog is accepted).
    ConnectionChoice choice() const;

    QRadioButton* RBtn_File = nullptr;
    QLineEdit* Edit_File = nullptr;
    QPushButton* Btn_ChooseFile = nullptr;
    QRadioButton* RBtn_Server = nullptr;
    QLineEdit* Edit_Host = nullptr;
    QSpinBox* SE_Port = nullptr;
    QLineEdit* Edit_Database = nullptr;
    QLineEdit* Edit_User = nullptr;
    QLineEdit* Edit_Password = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;

    void accept() override;

private:
    void chooseFile();
    void updateControls();

    Dialogs& m_dialogs;
    TryOpen m_tryOpen;
    DatabaseLocationFields m_fields;
};
