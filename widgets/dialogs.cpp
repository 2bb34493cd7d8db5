/*
 * Builds the program's message boxes: the Dialogs helpers pack text, caption, icon, buttons and
 * default answer into a request and pass it to message. QtDialogs::message shows a modal
 * QMessageBox for that request and maps the pressed button back to a MsgResult. exec runs any
 * dialog modally through the same object.
 */
#include "widgets/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

void Dialogs::error(QWidget* owner, const QString& text, const QString& caption) {
    message({text, caption, MsgIcon::Error, MsgButtons::Ok, MsgResult::Ok, owner});
}

void Dialogs::warning(QWidget* owner, const QString& text, const QString& caption) {
    message({text, caption, MsgIcon::Warning, MsgButtons::Ok, MsgResult::Ok, owner});
}

void Dialogs::information(QWidget* owner, const QString& text, const QString& caption) {
    message({text, caption, MsgIcon::Information, MsgButtons::Ok, MsgResult::Ok, owner});
}

bool Dialogs::ask(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon,
                  MsgResult defaultButton) {
    // True only for Yes; No, Escape or closing the box give false.
    return message({text, caption, icon, MsgButtons::YesNo, defaultButton, owner}) ==
           MsgResult::Yes;
}

void Dialogs::showModeless(QWidget& window) {
    // Raising and activating bring a window that is already open to the front instead of leaving
    // it behind others.
    window.show();
    window.raise();
    window.activateWindow();
}

namespace {

// A box without a caption of its own carries its window's caption, else the program's name.
QString fallbackCaption(const QWidget* owner) {
    // window() climbs to the top-level window, so a child widget lends its window's title.
    if (owner && !owner->window()->windowTitle().isEmpty())
        return owner->window()->windowTitle();
    return QStringLiteral("Сроковед");
}

} // namespace

MsgResult QtDialogs::message(const MessageRequest& request) {
    QMessageBox box(request.owner);
    // An empty caption is replaced by the owner's window title or the program's name.
    box.setWindowTitle(request.caption.isEmpty() ? fallbackCaption(request.owner)
                                                 : request.caption);
    box.setText(request.text);
    switch (request.icon) {
    case MsgIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    if (request.buttons == MsgButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Any default other than No makes Yes the default button; Escape always answers No.
        box.setDefaultButton(request.defaultButton == MsgResult::No ? QMessageBox::No
                                                                    : QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int answer = box.exec();
    switch (answer) {
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    case QMessageBox::Ok:
        return MsgResult::Ok;
    default:
        // A result that matches no standard button counts as No for a question and Cancel for a
        // plain message.
        return request.buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::Cancel;
    }
}

int QtDialogs::exec(QDialog& dialog) {
    return dialog.exec();
}

void Dialogs::unhandledError(const QString& text) {
    // Shown without an owner, with surrounding whitespace trimmed off the text.
    error(nullptr, text.trimmed(), QStringLiteral("Ошибка"));
}
