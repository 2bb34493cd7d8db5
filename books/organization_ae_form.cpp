/*
 * Provides an add/change dialog for an organisation, with a name, INN, KPP, two tax systems and
 * comments. Name checking is handed to NameEditCheck, which is given the name box, the OK button,
 * the organisations dataset and the column length. The INN and KPP boxes are guarded twice:
 * eventFilter swallows keys that the taxpayer_numbers filter would drop or that would overflow a
 * full box, and the textChanged handlers refilter and cut whatever arrived some other way. The
 * textChanged handlers also refresh the count labels and the red problem text. accept() gathers
 * numberProblems, which adds a twin check against the dataset, and asks before closing.
 */
#include "books/organization_ae_form.h"

#include "books/name_edit_check.h"
#include "books/organization_texts.h"
#include "books/taxpayer_numbers.h"
#include "books/text_helpers.h"
#include "fb/dataset.h"
#include "widgets/caption_strip.h"
#include "widgets/dialogs.h"
#include "widgets/form_parts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The column holds 128 characters while the box lets the user type 255: a longer name is
// refused by the live check instead of failing at the database with a misleading message.
constexpr int kNameColumnLength = 128;

// What a taxpayer-number box lets through: the characters its filter keeps, Backspace, copy and
// paste. Keys that type nothing (arrows, Delete, Home, End) and the dialog's own keys (Enter,
// Escape, Tab) pass.
bool isRefusedInNumberBox(const QKeyEvent* key, QString (*filter)(const QString&)) {
    // The keypad flag is masked off, so a keypad key counts like its main-keyboard twin when the
    // Control modifier is tested.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods & Qt::ControlModifier) {
        // Copy and paste go through; pasted text is cleaned afterwards by filterBox.
        if (key->key() == Qt::Key_C || key->key() == Qt::Key_V)
            return false;
        // Ctrl with a letter or sign types a control character, which the box drops.
        return key->key() >= Qt::Key_Space && key->key() <= Qt::Key_AsciiTilde;
    }
    switch (key->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    default:
        break;
    }
    // Arrows, Home, End and other keys that type nothing have empty text and pass here.
    const QString text = key->text();
    if (text.isEmpty())
        return false;
    // Refused when the filter drops anything: one character typed and none kept gives sizes 1 and
    // 0.
    return filter(text).size() != text.size();
}

// The boxes' own length limit would cut pasted text before it is filtered ("ИНН: 7707083893"
// would lose its last digits), so the limit is applied here, to what the filter kept.
constexpr int kInnLength = 12;
constexpr int kKppLength = 16;

// Keeps in the box what its filter keeps, wherever the text came from (typing, pasting,
// dragging), up to the box's length; the cursor stays after the same kept characters.
void filterBox(QLineEdit* box, QString (*filter)(const QString&), int length) {
    const QString text = box->text();
    const QString kept = filter(text).left(length);
    // setText below fires textChanged, which comes back here through the connected handler; this
    // return ends that pass once filtering leaves the text as it is.
    if (kept == text)
        return;
    // The cursor goes after as many characters as the filter keeps from the part before it. For
    // example, 5 characters before the cursor with 3 kept puts it at 3, and 14 kept with length 12
    // puts it at 12.
    const int cursor =
        std::min(static_cast<int>(filter(text.left(box->cursorPosition())).size()), length);
    box->setText(kept);
    box->setCursorPosition(cursor);
}

// A full box takes no more typed characters, as a box with a length limit does.
bool isFullBoxTyping(const QLineEdit* box, const QKeyEvent* key, int length) {
    // A selection would be replaced by the typed character, so a full box still takes typing over
    // a selection; Ctrl combinations are left to isRefusedInNumberBox.
    return box->text().size() >= length && !box->hasSelectedText() && !key->text().isEmpty() &&
           key->text().at(0).isPrint() && !(key->modifiers() & Qt::ControlModifier);
}

void showProblem(QLineEdit* box, bool wrong) {
    QPalette palette = box->palette();
    // Black is set back explicitly, so a corrected box loses its red text.
    palette.setColor(QPalette::Text, wrong ? QColor(255, 0, 0) : QColor(0, 0, 0));
    box->setPalette(palette);
}

// Characters typed into a drop-down list would jump its selection; arrows and the mouse change it.
bool isTypedCharacter(const QKeyEvent* key) {
    const QString text = key->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

} // namespace

TOrganization_AE_Form::TOrganization_AE_Form(Dialogs& dialogs, fb::Dataset& organizations,
                                             QWidget* parent)
    : QDialog(parent), m_dialogs(dialogs), m_organizations(organizations) {
    setObjectName(QStringLiteral("TOrganization_AE_Form"));
    setWindowTitle(QStringLiteral("Организация"));

    auto* layout = new QVBoxLayout(this);
    Label_Header = form_parts::headerLabel(QStringLiteral("Укажите необходимые параметры"), this);
    layout->addWidget(Label_Header);

    layout->addWidget(new QLabel(QStringLiteral("Наименование организации :"), this));
    Edit_Name = new QLineEdit(this);
    Edit_Name->setObjectName(QStringLiteral("Edit_Name"));
    Edit_Name->setMaxLength(255);
    Edit_Name->setToolTip(QStringLiteral("Максимум 255 символов"));
    layout->addWidget(Edit_Name);

    auto* groups = new QHBoxLayout;
    auto* reqGroup = new QGroupBox(QStringLiteral(" Реквизиты организации "), this);
    reqGroup->setObjectName(QStringLiteral("GB_Req"));
    auto* reqLayout = new QGridLayout(reqGroup);
    reqLayout->addWidget(new QLabel(QStringLiteral("ИНН :"), reqGroup), 0, 0);
    Edit_ReqINN = new QLineEdit(reqGroup);
    Edit_ReqINN->setObjectName(QStringLiteral("Edit_ReqINN"));
    Edit_ReqINN->setToolTip(QStringLiteral("Максимум 12 символов"));
    reqLayout->addWidget(Edit_ReqINN, 1, 0);
    // The counters start at 0 for the empty boxes; the textChanged handlers keep them current.
    Label_CountINN = new QLabel(QStringLiteral("0"), reqGroup);
    Label_CountINN->setObjectName(QStringLiteral("Label_CountINN"));
    reqLayout->addWidget(Label_CountINN, 1, 1);
    reqLayout->addWidget(new QLabel(QStringLiteral("КПП :"), reqGroup), 2, 0);
    Edit_ReqKPP = new QLineEdit(reqGroup);
    Edit_ReqKPP->setObjectName(QStringLiteral("Edit_ReqKPP"));
    Edit_ReqKPP->setToolTip(QStringLiteral("Максимум 16 символов"));
    reqLayout->addWidget(Edit_ReqKPP, 3, 0);
    Label_CountKPP = new QLabel(QStringLiteral("0"), reqGroup);
    Label_CountKPP->setObjectName(QStringLiteral("Label_CountKPP"));
    reqLayout->addWidget(Label_CountKPP, 3, 1);
    SBtn_ClearReq = new QToolButton(reqGroup);
    SBtn_ClearReq->setObjectName(QStringLiteral("SBtn_ClearReq"));
    SBtn_ClearReq->setText(QStringLiteral("Очистить"));
    SBtn_ClearReq->setToolTip(QStringLiteral("Очистить реквизиты организации"));
    reqLayout->addWidget(SBtn_ClearReq, 4, 0, 1, 2, Qt::AlignLeft);
    Label_ReqProblem = new QLabel(reqGroup);
    Label_ReqProblem->setObjectName(QStringLiteral("Label_ReqProblem"));
    Label_ReqProblem->setWordWrap(true);
    // The problem text is red through the label's WindowText colour, not through a style sheet.
    QPalette problemPalette = Label_ReqProblem->palette();
    problemPalette.setColor(QPalette::WindowText, QColor(200, 0, 0));
    Label_ReqProblem->setPalette(problemPalette);
    reqLayout->addWidget(Label_ReqProblem, 5, 0, 1, 2);
    reqLayout->setColumnStretch(0, 1);
    groups->addWidget(reqGroup, 1);

    auto* taxGroup = new QGroupBox(QStringLiteral(" Система налогообложения "), this);
    taxGroup->setObjectName(QStringLiteral("GB_Tax"));
    auto* taxLayout = new QVBoxLayout(taxGroup);
    taxLayout->addWidget(new QLabel(QStringLiteral("Основная :"), taxGroup));
    CB_Buh_Tax_System_Main = new QComboBox(taxGroup);
    CB_Buh_Tax_System_Main->setObjectName(QStringLiteral("CB_Buh_Tax_System_Main"));
    CB_Buh_Tax_System_Main->addItems(organization_texts::taxSystemMainItems());
    taxLayout->addWidget(CB_Buh_Tax_System_Main);
    taxLayout->addWidget(new QLabel(QStringLiteral("Дополнительная :"), taxGroup));
    CB_Buh_Tax_System_Addit = new QComboBox(taxGroup);
    CB_Buh_Tax_System_Addit->setObjectName(QStringLiteral("CB_Buh_Tax_System_Addit"));
    CB_Buh_Tax_System_Addit->addItems(organization_texts::taxSystemAdditItems());
    taxLayout->addWidget(CB_Buh_Tax_System_Addit);
    taxLayout->addStretch(1);
    groups->addWidget(taxGroup, 1);
    layout->addLayout(groups);

    const auto footer = form_parts::addCommentsAndButtons(
        layout, this, QStringLiteral("  Информация об организации"));
    Memo_Comments = footer.comments;
    Btn_OK = footer.ok;
    Btn_Cancel = footer.cancel;
    resize(560, 480);

    connect(SBtn_ClearReq, &QToolButton::clicked, this, &TOrganization_AE_Form::SBtn_ClearReqClick);
    // Filtering runs first, because it may rewrite the box; the count and problem text then
    // describe the kept text.
    connect(Edit_ReqINN, &QLineEdit::textChanged, this, [this] {
        filterBox(Edit_ReqINN, taxpayer_numbers::filterInn, kInnLength);
        Label_CountINN->setNum(static_cast<int>(Edit_ReqINN->text().size()));
        showNumberProblems();
    });
    connect(Edit_ReqKPP, &QLineEdit::textChanged, this, [this] {
        filterBox(Edit_ReqKPP, taxpayer_numbers::filterKpp, kKppLength);
        Label_CountKPP->setNum(static_cast<int>(Edit_ReqKPP->text().size()));
        showNumberProblems();
    });
    // Key presses on these four widgets reach eventFilter before the widgets handle them.
    Edit_ReqINN->installEventFilter(this);
    Edit_ReqKPP->installEventFilter(this);
    CB_Buh_Tax_System_Main->installEventFilter(this);
    CB_Buh_Tax_System_Addit->installEventFilter(this);

    // The check is wired to the OK button and the organisations dataset, and is told the
    // 128-character column limit while the box still accepts 255.
    m_nameCheck = new NameEditCheck(Edit_Name, Btn_OK, this);
    m_nameCheck->setDataset(&organizations);
    m_nameCheck->setStoredLength(kNameColumnLength);
    // textChanged does not fire for the empty starting boxes, so the problem label is set up here
    // once.
    showNumberProblems();
}

TOrganization_AE_Form::~TOrganization_AE_Form() = default;

void TOrganization_AE_Form::setEditMode(int mode) {
    // The mode lives in the name check; hasTwinOrganization reads it back through editMode.
    m_nameCheck->setMode(mode);
}

int TOrganization_AE_Form::editMode() const {
    return m_nameCheck->mode();
}

QVariant TOrganization_AE_Form::nameValue() const {
    return storedText(Edit_Name->text());
}

QVariant TOrganization_AE_Form::innValue() const {
    return storedText(Edit_ReqINN->text());
}

QVariant TOrganization_AE_Form::kppValue() const {
    return storedText(Edit_ReqKPP->text());
}

QVariant TOrganization_AE_Form::commentsValue() const {
    return textOrNull(Memo_Comments->toPlainText());
}

// Unlike the red label, this list also holds the twin check, so a duplicate INN/KPP pair is only
// reported when saving.
QStringList TOrganization_AE_Form::numberProblems() const {
    QStringList problems;
    const QString inn = Edit_ReqINN->text();
    const QString kpp = Edit_ReqKPP->text();
    for (const QString& problem :
         {taxpayer_numbers::innProblem(inn), taxpayer_numbers::kppProblem(kpp)}) {
        if (!problem.isEmpty())
            problems.append(problem);
    }
    // An empty INN is never looked up for a twin.
    if (!inn.isEmpty() && hasTwinOrganization(inn, kpp))
        problems.append(taxpayer_numbers::duplicateProblem());
    return problems;
}

bool TOrganization_AE_Form::hasTwinOrganization(const QString& inn, const QString& kpp) const {
    // With the dataset closed, no twin is reported.
    if (!m_organizations.isOpen())
        return false;
    // In change mode the row being edited is the dataset's current row, and its ID is kept so that
    // row does not match itself.
    const QVariant ownId =
        editMode() == 1 ? m_organizations.fieldValue(QStringLiteral("ID")) : QVariant();
    // The rows are walked by index, so the window's current row stays where it is.
    m_organizations.fetchAll();
    const int innField = m_organizations.fieldIndex(QStringLiteral("REQ_INN"));
    const int kppField = m_organizations.fieldIndex(QStringLiteral("REQ_KPP"));
    const int idField = m_organizations.fieldIndex(QStringLiteral("ID"));
    for (int row = 0; row < m_organizations.rowCount(); ++row) {
        if (ownId.isValid() && m_organizations.value(row, idField) == ownId)
            continue;
        // Both numbers must match as strings. A NULL KPP converts to an empty string, so a row
        // with no KPP matches a box left empty.
        if (m_organizations.value(row, innField).toString() == inn &&
            m_organizations.value(row, kppField).toString() == kpp)
            return true;
    }
    return false;
}

void TOrganization_AE_Form::showNumberProblems() {
    const QString innProblem = taxpayer_numbers::innProblem(Edit_ReqINN->text());
    const QString kppProblem = taxpayer_numbers::kppProblem(Edit_ReqKPP->text());
    // Each box is coloured on its own problem, and both messages go into the label, one per line.
    showProblem(Edit_ReqINN, !innProblem.isEmpty());
    showProblem(Edit_ReqKPP, !kppProblem.isEmpty());
    QStringList problems;
    for (const QString& problem : {innProblem, kppProblem}) {
        if (!problem.isEmpty())
            problems.append(problem);
    }
    Label_ReqProblem->setText(problems.join(QLatin1Char('\n')));
    // The label is hidden when neither number has a problem.
    Label_ReqProblem->setVisible(!problems.isEmpty());
}

void TOrganization_AE_Form::accept() {
    const QStringList problems = numberProblems();
    // Returning here when the user declines leaves the dialog open, with the boxes as they were,
    // for correction.
    if (!problems.isEmpty() && !m_dialogs.ask(this, taxpayer_numbers::saveAnywayQuestion(problems),
                                              windowTitle(), MsgIcon::Warning, MsgResult::No))
        return;
    QDialog::accept();
}

bool TOrganization_AE_Form::checkName() {
    return m_nameCheck->run();
}

void TOrganization_AE_Form::SBtn_ClearReqClick() {
    // Clearing is asked for first. The clear calls below then fire textChanged, which resets the
    // counters and the problem text.
    if (!m_dialogs.ask(this, QStringLiteral(" \nОчистить все реквизиты организации?"),
                       QStringLiteral("Очистка реквизитов организации")))
        return;
    Edit_ReqINN->clear();
    Edit_ReqKPP->clear();
}

void TOrganization_AE_Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs after the base class has shown the dialog, so the name is checked against whatever the
    // box holds on appearing, not only after the first edit.
    checkName();
}

bool TOrganization_AE_Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Returning true swallows the key before the box sees it.
        if (watched == Edit_ReqINN && (isRefusedInNumberBox(key, taxpayer_numbers::filterInn) ||
                                       isFullBoxTyping(Edit_ReqINN, key, kInnLength)))
            return true;
        if (watched == Edit_ReqKPP && (isRefusedInNumberBox(key, taxpayer_numbers::filterKpp) ||
                                       isFullBoxTyping(Edit_ReqKPP, key, kKppLength)))
            return true;
        // In the tax system lists a printable character is swallowed, so only arrows and the mouse
        // change the choice.
        if ((watched == CB_Buh_Tax_System_Main || watched == CB_Buh_Tax_System_Addit) &&
            isTypedCharacter(key))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
