/*
 * Creates the file and server controls shared by the two database dialogs. Each widget is written
 * into the caller's member through its Named reference, and the filled set is returned. The
 * dialogs then ask that set which kind is chosen, read the server entries from it, and toggle
 * enabling through it. add() checks neither radio button, so each caller must check one before
 * relying on enableChosen.
 */
#include "app/database_location_fields.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Sets the object name and stores the widget in the referenced dialog member before returning it,
// so the caller's pointer and this struct's field point at the same control.
template <typename T> T* made(T* widget, const DatabaseLocationFields::Named<T>& named) {
    widget->setObjectName(QString::fromLatin1(named.name));
    named.control = widget;
    return widget;
}

} // namespace

DatabaseLocationFields DatabaseLocationFields::add(QVBoxLayout* layout, QWidget* owner,
                                                   const Look& look, const Controls& controls,
                                                   QWidget* afterFile) {
    DatabaseLocationFields f;
    // Both radio buttons have owner as parent, which makes them mutually exclusive under Qt's
    // auto-exclusive default.
    f.fileChoice =
        made(new QRadioButton(QStringLiteral("Файл базы данных на этом компьютере"), owner),
             controls.fileChoice);
    layout->addWidget(f.fileChoice);
    auto* fileRow = new QHBoxLayout;
    fileRow->setContentsMargins(look.indent, 0, 0, 0);
    f.file = made(new QLineEdit(owner), controls.file);
    f.chooseFile = made(new QPushButton(look.chooseFileText, owner), controls.chooseFile);
    // Stretch 1 lets the path edit take the spare width while the button keeps its own size.
    fileRow->addWidget(f.file, 1);
    fileRow->addWidget(f.chooseFile);
    layout->addLayout(fileRow);
    // The extra widget sits between the file row and the server choice so that it reads as part of
    // the file option.
    if (afterFile)
        layout->addWidget(afterFile);

    f.serverChoice =
        made(new QRadioButton(QStringLiteral("База данных на сервере Firebird"), owner),
             controls.serverChoice);
    layout->addWidget(f.serverChoice);
    f.serverForm = new QFormLayout;
    f.serverForm->setContentsMargins(look.indent, 0, 0, 0);
    f.host = made(new QLineEdit(owner), controls.host);
    f.port = made(new QSpinBox(owner), controls.port);
    // Port numbers outside 1 to 65535 cannot be entered; the starting value comes from
    // ServerSettings.
    f.port->setRange(1, 65535);
    f.port->setValue(ServerSettings::kDefaultPort);
    f.database = made(new QLineEdit(owner), controls.database);
    f.user = made(new QLineEdit(owner), controls.user);
    f.serverForm->addRow(QStringLiteral("Сервер") + look.labelEnd, f.host);
    f.serverForm->addRow(QStringLiteral("Порт") + look.labelEnd, f.port);
    f.serverForm->addRow(QStringLiteral("Путь к базе на сервере") + look.labelEnd, f.database);
    f.serverForm->addRow(QStringLiteral("Пользователь") + look.labelEnd, f.user);
    layout->addLayout(f.serverForm);
    return f;
}

bool DatabaseLocationFields::serverChosen() const {
    return serverChoice->isChecked();
}

ServerSettings DatabaseLocationFields::server() const {
    ServerSettings settings;
    settings.host = host->text().trimmed();
    settings.port = port->value();
    settings.database = database->text().trimmed();
    settings.user = user->text().trimmed();
    return settings;
}

void DatabaseLocationFields::enableChosen() const {
    const bool onServer = serverChosen();
    file->setEnabled(!onServer);
    chooseFile->setEnabled(!onServer);
    for (QWidget* w : std::initializer_list<QWidget*>{host, port, database, user})
        w->setEnabled(onServer);
}
