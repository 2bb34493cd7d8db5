#pragma once

#include "core/server_settings.h"

#include <QString>

class QFormLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;
class QWidget;

// The controls the two database dialogs share: a database file on this computer (its path and a
// button that chooses it) or a database on a Firebird server (host, port, path on the server,
// user). Each dialog names them as its own window does and adds what is its own.
struct DatabaseLocationFields {
    // A control of the dialog and its object name: the dialog's member is set as it is made.
    template <typename T> struct Named {
        T*& control;
        const char* name;
    };
    // The dialog's controls, in the order of the members below.
    struct Controls {
        Named<QRadioButton> fileChoice;
        Named<QLineEdit> file;
        Named<QPushButton> chooseFile;
        Named<QRadioButton> serverChoice;
        Named<QLineEdit> host;
        Named<QSpinBox> port;
        Named<QLineEdit> database;
        Named<QLineEdit> user;
    };
    // How the dialog lays them out.
    struct Look {
        QString chooseFileText; // the caption of the button beside the file
        QString labelEnd;       // what ends the server's row captions (":" or " :")
        int indent = 0;         // the file row and the server's rows stand in by this much
    };

    QRadioButton* fileChoice = nullptr;
    QLineEdit* file = nullptr;
    QPushButton* chooseFile = nullptr;
    QRadioButton* serverChoice = nullptr;
    QLineEdit* host = nullptr;
    QSpinBox* port = nullptr;
    QLineEdit* database = nullptr;
    QLineEdit* user = nullptr;
    QFormLayout* serverForm = nullptr; // for rows of the dialog's own (the password)

    // Lays the controls into layout: the file choice and row, whatever the dialog put between
    // (afterFile, may be null), the server choice and its rows. Neither choice is checked yet.
    static DatabaseLocationFields add(QVBoxLayout* layout, QWidget* owner, const Look& look,
                                      const Controls& controls, QWidget* afterFile = nullptr);

    bool serverChosen() const;
    // The server as entered, each text trimmed.
    ServerSettings server() const;
    // Enables the controls of the chosen kind and disables the others.
    void enableChosen() const;
};
