/*
 * Builds the parts the directory windows and their dialogs share, each created with a parent or
 * dialog as owner and given an object name, so callers get back plain pointers, bundled in small
 * structs where there are several. Dialog rows come from addButtonRow, which connects only Cancel;
 * addCommentsAndButtons adds the accept link for its own save button, and other callers wire their
 * OK themselves. enableSearch and stepOnArrowKey make a search box and its list act as one,
 * greying them out together and stepping the dataset on arrow keys.
 */
#include "widgets/form_parts.h"

#include "widgets/caption_strip.h"

#include "fb/dataset.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace form_parts {

namespace {

// Takes the colour of role from the application palette as it applies to this widget and makes it
// the widget's Base, the fill behind a line edit's text; enableSearch passes Button to grey the
// box and Base to restore it.
void paintBase(QWidget* widget, QPalette::ColorRole role) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, QApplication::palette(widget).color(role));
    widget->setPalette(palette);
}

} // namespace

QLabel* headerLabel(const QString& text, QWidget* parent, const QString& name) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    label->setFont(font);
    return label;
}

QToolButton* toolButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon,
                        const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

QFrame* separator(QWidget* parent, const char* name) {
    auto* line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QTreeWidget* addTitledList(QBoxLayout* layout, QWidget* owner, const char* name, QLabel*& title,
                           const QStringList& headers) {
    title = new QLabel(owner);
    // mid(5) drops the first five characters of name, the "List_" prefix, so "List_Goods" gives
    // "Label_Goods"; the caption text stays empty for the caller to set through the title
    // reference.
    title->setObjectName(QStringLiteral("Label_") + QString::fromLatin1(name).mid(5));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto* list = new QTreeWidget(owner);
    list->setObjectName(QLatin1String(name));
    list->setRootIsDecorated(false);
    list->setHeaderLabels(headers);
    // Stretch 1 lets the list take all the height the caption leaves.
    layout->addWidget(list, 1);
    return list;
}

ButtonRow addButtonRow(QBoxLayout* layout, QDialog* dialog, const QString& okText,
                       const QString& cancelText) {
    ButtonRow row;
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // With an empty okText no OK button is made and row.ok stays null; an OK button that is made
    // is not connected here.
    if (!okText.isEmpty()) {
        row.ok = new QPushButton(okText, dialog);
        row.ok->setObjectName(QStringLiteral("Btn_OK"));
        row.ok->setDefault(true);
        buttons->addWidget(row.ok);
    }
    row.cancel = new QPushButton(cancelText, dialog);
    row.cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    buttons->addWidget(row.cancel);
    layout->addLayout(buttons);
    QObject::connect(row.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

EditDialogFooter addCommentsAndButtons(QBoxLayout* layout, QDialog* dialog,
                                       const QString& caption) {
    EditDialogFooter footer;
    layout->addWidget(new CaptionStrip(caption, dialog));
    footer.comments = new QPlainTextEdit(dialog);
    footer.comments->setObjectName(QStringLiteral("Memo_Comments"));
    layout->addWidget(footer.comments, 1);
    // A non-empty okText is passed, so footer.ok is never null when the accept connection below is
    // made.
    const ButtonRow row =
        addButtonRow(layout, dialog, QStringLiteral("Сохранить"), QStringLiteral("Отмена"));
    footer.ok = row.ok;
    footer.cancel = row.cancel;
    QObject::connect(footer.ok, &QPushButton::clicked, dialog, &QDialog::accept);
    return footer;
}

PanelToolBar panelToolBar(QWidget* parent, const char* barName, const char* actionName,
                          const QString& actionHint, QMenu* menu, const char* refreshName) {
    PanelToolBar tools;
    tools.bar = new QToolBar(parent);
    tools.bar->setObjectName(QLatin1String(barName));
    tools.bar->setOrientation(Qt::Vertical);
    tools.bar->setIconSize(QSize(32, 32));
    tools.action = new QToolButton(tools.bar);
    tools.action->setObjectName(QLatin1String(actionName));
    tools.action->setIcon(parent->style()->standardIcon(QStyle::SP_FileDialogListView));
    tools.action->setToolTip(actionHint);
    tools.action->setMenu(menu);
    // The menu opens on a plain click of the button.
    tools.action->setPopupMode(QToolButton::InstantPopup);
    tools.bar->addWidget(tools.action);
    tools.refresh = new QToolButton(tools.bar);
    tools.refresh->setObjectName(QLatin1String(refreshName));
    tools.refresh->setIcon(parent->style()->standardIcon(QStyle::SP_BrowserReload));
    tools.refresh->setToolTip(QStringLiteral("Обновить информацию"));
    tools.bar->addWidget(tools.refresh);
    return tools;
}

void enableSearch(QLineEdit* search, QAbstractItemView* grid, bool on) {
    // Turning off empties the box; turning on leaves its text as it was and moves focus into it.
    if (!on)
        search->clear();
    paintBase(search, on ? QPalette::Base : QPalette::Button);
    search->setEnabled(on);
    if (on)
        search->setFocus();
    grid->setEnabled(on);
    // Repainting the viewport shows the grid's enabled or greyed look at once.
    grid->viewport()->update();
}

bool stepOnArrowKey(QEvent* event, fb::Dataset& dataset) {
    if (event->type() != QEvent::KeyPress)
        return false;
    // Only KeyPress events get this far, so the event is a QKeyEvent.
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up) {
        dataset.prior();
        // True means the key was used; any other key or event type gives false.
        return true;
    }
    if (key == Qt::Key_Down) {
        dataset.next();
        return true;
    }
    return false;
}

} // namespace form_parts
