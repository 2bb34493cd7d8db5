#pragma once

#include "app/database_location_fields.h"

#include <QDialog>

class Dialogs;

// Where an existing database is: a file on this computer, or a Firebird server of the bureau.
// OK is taken only when the chosen kind is filled in: an existing file, or a host and the
// database's path on the server.
class TExistingDatabaseForm : public QDialog {
    Q_OBJECT
public:
    explicit TExistingDatabaseForm(Dialogs& dialogs, QWidget* parent = nullptr);

    bool serverChosen() const;
    QString filePath() const;
    ServerSettings server() const;

    QRadioButton* RB_File;
    QLineEdit* E_File;
    QPushButton* Btn_Browse;
    QRadioButton* RB_Server;
    QLineEdit* E_Host;
    QSpinBox* SE_Port;
    QLineEdit* E_Database;
    QLineEdit* E_User;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;

private:
    void Btn_BrowseClick();
    void Btn_OKClick();
    void updateEnabled();

    Dialogs& m_dialogs;
    DatabaseLocationFields m_fields;
};
