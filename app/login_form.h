#pragma once

#include "core/server_settings.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The login to the shared database's server, asked at each start: the server and database as
// the settings file names them, the user (preset from there) and the password, which is never
// stored.
class TLoginForm : public QDialog {
    Q_OBJECT
public:
    explicit TLoginForm(const ServerSettings& server, QWidget* parent = nullptr);
    ~TLoginForm() override;

    QString user() const;
    QString password() const;

    QLabel* Label_Server = nullptr;
    QLineEdit* Edit_User = nullptr;
    QLineEdit* Edit_Password = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;

private:
    void updateButtons();
};
