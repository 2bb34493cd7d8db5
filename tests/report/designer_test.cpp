/*
 * Drives the report designer window through its widgets, mouse and keys, then checks the template
 * it edits, what it saves and what comes back on reload. The Designer fixture loads a template
 * file into a Report, binds 40 fixture rows to it and opens a DesignerWindow on that Report. The
 * window's messages go into a list and its close question answers Discard, so no dialog waits for
 * a user. Tests act on the canvas (select, drag, double-click, keys) and on the property panel,
 * read the result from workingTemplate, save through the window, reload with TemplateFile and
 * compare. Undo and redo are checked after each kind of edit, and a last test covers the page
 * settings dialog on its own.
 */
#include "report/report.h"
#include "report/template_file.h"
#include "report/ui/designer_canvas.h"
#include "report/ui/designer_window.h"
#include "report/ui/page_settings_dialog.h"
#include "report/ui/property_panel.h"
#include "report_fixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace report;

namespace {

// The tests select object 0 and object 1 of this band; object 1 is Memo_Date, the one whose
// properties are edited.
constexpr int kDataBand = 3; // of the list fixture

class Designer : public ::testing::Test {
protected:
    // The template is loaded and the data set bound before the window is built from the Report, so
    // the window starts with both. The path need not exist: the first test opens a missing file
    // and gets an empty template.
    void open(const QString& path) {
        m_report.load(path);
        m_report.setDataSet(fixtures::kDataSet, &m_source);
        m_window = std::make_unique<DesignerWindow>(m_report, path);
        // Messages are collected rather than shown, so a test can count them and read their text.
        m_window->setMessageHandler([this](const QString& text) { m_messages.push_back(text); });
        // Closing is answered with Discard unless a test replaces this, so destroying or closing
        // the window never blocks on a question.
        m_window->setCloseQuestion([] { return DesignerWindow::CloseAnswer::Discard; });
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void openList() {
        // The template is written into the temporary folder first, so a later save writes there
        // and reloading reads that same file.
        const QString path = m_dir.filePath(QStringLiteral("Buh_Account_list.fr3"));
        TemplateFile::save(fixtures::listTemplate(), path);
        open(path);
    }
    DesignerCanvas* canvas() const { return m_window->canvas(); }
    PropertyPanel* panel() const { return m_window->properties(); }
    // The reference points into the window's working template. Tests call this again after each
    // edit instead of keeping the reference.
    ReportObject& object(int band, int index) {
        return m_window->workingTemplate().bands[band].objects[index];
    }
    // Pixels per millimetre on the canvas: zoom times logical DPI over 25.4 mm per inch. At zoom 1
    // and 96 DPI this is about 3.78 px per mm, so a 10.3 mm drag is about 39 px.
    double px() const { return canvas()->zoom() * canvas()->logicalDpiX() / 25.4; }

    // Members are destroyed in reverse order, so the window goes first, before the Report, the
    // rows and the temporary folder.
    QTemporaryDir m_dir;
    // 40 rows; the tests that prepare the report expect exactly this row count.
    TableRowSource m_source = fixtures::rows(40);
    Report m_report;
    std::unique_ptr<DesignerWindow> m_window;
    QStringList m_messages;
};

} // namespace

TEST_F(Designer, AMissingTemplateOpensEmptyAndGetsBandsAndFields) {
    // There is no file at this path, so the window opens with an empty template and default page
    // settings.
    open(m_dir.filePath(QStringLiteral("Buh_Account_V.fr3")));
    EXPECT_TRUE(m_window->workingTemplate().isEmpty());
    EXPECT_EQ(m_window->workingTemplate().page, PageSettings());
    // With no band to put it on, the text object is refused and a single message is reported.
    m_window->addObject(ObjectKind::Text);
    EXPECT_EQ(m_messages.size(), 1); // no band to put it on
    // Bands are added as summary, data, header, yet the template keeps them in kind order: page
    // header, master data, report summary. The new data band is given the bound data set name.
    m_window->addBand(BandKind::ReportSummary);
    m_window->addBand(BandKind::MasterData);
    m_window->addBand(BandKind::PageHeader);
    const auto& bands = m_window->workingTemplate().bands;
    ASSERT_EQ(bands.size(), 3);
    EXPECT_EQ(bands[0].kind, BandKind::PageHeader);
    EXPECT_EQ(bands[1].kind, BandKind::MasterData);
    EXPECT_EQ(bands[1].dataSet, fixtures::kDataSet);
    EXPECT_EQ(bands[2].kind, BandKind::ReportSummary);
    // Selecting band 1, the data band, tells addField where to put the new field.
    canvas()->select(1);
    m_window->addField(fixtures::kDataSet, QStringLiteral("NAME"));
    ASSERT_EQ(bands[1].objects.size(), 1);
    EXPECT_EQ(bands[1].objects[0].text, QStringLiteral("[frxDBD_List.\"NAME\"]"));
    // Saved through "save as" the new template prints its field.
    const QString path = m_dir.filePath(QStringLiteral("new.fr3"));
    // The save-as path comes from a provider instead of a file dialog.
    m_window->setSaveAsPathProvider([&] { return path; });
    EXPECT_TRUE(m_window->saveAs());
    // m_report now prepares the saved template, which prints one row per bound row.
    EXPECT_EQ(m_report.prepare().tableRowCount(), 40);
}

// Every panel control for Memo_Date is changed, and `expected` is updated alongside each change,
// so a single comparison checks them all.
TEST_F(Designer, EditSaveReloadKeepsEveryProperty) {
    openList();
    canvas()->select(kDataBand, 1); // Memo_Date
    ReportObject expected = object(kDataBand, 1);
    // The name is cleared first because keyClicks adds to the text already in the edit.
    panel()->nameEdit()->clear();
    QTest::keyClicks(panel()->nameEdit(), QStringLiteral("Memo_Deadline"));
    expected.name = QStringLiteral("Memo_Deadline");
    panel()->textEdit()->setPlainText(QStringLiteral("Срок: [frxDBD_List.\"DT_ACTION\"]\nвторая"));
    expected.text = QStringLiteral("Срок: [frxDBD_List.\"DT_ACTION\"]\nвторая");
    // From the expected rect, box 0 is x and box 3 is height; y and width keep the fixture's 0 and
    // 40.
    panel()->geometryBox(0)->setValue(101.5);
    panel()->geometryBox(3)->setValue(7);
    expected.rect = QRectF(101.5, 0, 40, 7);
    panel()->sizeBox()->setValue(12.5);
    expected.font.sizePt = 12.5;
    panel()->boldBox()->setChecked(true);
    panel()->italicBox()->setChecked(true);
    panel()->underlineBox()->setChecked(true);
    expected.font.bold = expected.font.italic = expected.font.underline = true;
    // Index 2 of the horizontal box is Right and index 1 of the vertical box is Center.
    panel()->hAlignBox()->setCurrentIndex(2);
    expected.hAlign = HAlign::Right;
    panel()->vAlignBox()->setCurrentIndex(1);
    expected.vAlign = VAlign::Center;
    // After left and top are cleared, only right and bottom remain set.
    panel()->frameBox(FrameLeft)->setChecked(false);
    panel()->frameBox(FrameTop)->setChecked(false);
    expected.frame.sides = FrameRight | FrameBottom;
    panel()->frameWidthBox()->setValue(0.5);
    expected.frame.widthMm = 0.5;
    QColor next;
    // The picker returns whatever `next` holds when it is called, because `next` is captured by
    // reference. Setting it before each click gives each button its own colour.
    panel()->setColorPicker([&](const QColor&, const QString&) { return next; });
    next = QColor(200, 0, 0);
    panel()->textColorButton()->click();
    expected.textColor = next;
    next = QColor(255, 255, 200);
    panel()->fillColorButton()->click();
    expected.fillColor = next;
    next = QColor(0, 0, 255);
    panel()->frameColorButton()->click();
    expected.frame.color = next;
    panel()->wordWrapBox()->setChecked(false);
    expected.wordWrap = false;
    panel()->stretchBox()->setChecked(true);
    expected.stretch = true;
    // keyClicks appends to the edit, so the resulting format is only the typed text when the edit
    // starts empty.
    QTest::keyClicks(panel()->dateFormatEdit(), QStringLiteral("dd MMMM yyyy"));
    expected.dateFormat = QStringLiteral("dd MMMM yyyy");
    QTest::keyClicks(panel()->fillFieldEdit(), QStringLiteral("ROW_COLOR"));
    expected.fillField = QStringLiteral("ROW_COLOR");
    EXPECT_EQ(object(kDataBand, 1), expected);

    // Selecting the band alone shows its height box. Changing it marks the window modified, and a
    // successful save clears the flag again.
    canvas()->select(kDataBand);
    panel()->bandHeightBox()->setValue(8);
    EXPECT_TRUE(m_window->isModified());
    EXPECT_TRUE(m_window->save());
    EXPECT_FALSE(m_window->isModified());

    // The reloaded file must match the working template as a whole and the edited object field by
    // field. The Report itself must also hold the saved template.
    const ReportTemplate reloaded = TemplateFile::load(m_window->path());
    EXPECT_EQ(reloaded, m_window->workingTemplate());
    EXPECT_EQ(reloaded.bands[kDataBand].objects[1], expected);
    EXPECT_DOUBLE_EQ(reloaded.bands[kDataBand].heightMm, 8);
    EXPECT_EQ(m_report.reportTemplate(), reloaded);
}

TEST_F(Designer, MouseAndKeysMoveAndResizeOnTheGridAndUndoRedoThem) {
    openList();
    const QRectF before = object(kDataBand, 1).rect;
    // objectArea gives the object's rectangle in canvas pixels; pressing at its centre grabs the
    // object to move it.
    const QRectF area = canvas()->objectArea(kDataBand, 1);
    const QPoint start = area.center().toPoint();
    QTest::mousePress(canvas(), Qt::LeftButton, {}, start);
    // A drag of 10.3 by 2.2 mm lands on 10 by 2 mm, snapped to the grid.
    QTest::mouseMove(canvas(), start + QPoint(qRound(10.3 * px()), qRound(2.2 * px())));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {},
                        start + QPoint(qRound(10.3 * px()), qRound(2.2 * px())));
    EXPECT_EQ(canvas()->selectedObject(), 1);
    EXPECT_DOUBLE_EQ(object(kDataBand, 1).rect.x(), before.x() + 10);
    EXPECT_DOUBLE_EQ(object(kDataBand, 1).rect.y(), before.y() + 2);

    // Pressing on the bottom-right corner resizes the object instead of moving it: 5 by 3 mm is
    // added to its size.
    const QPoint handle = canvas()->objectArea(kDataBand, 1).bottomRight().toPoint();
    QTest::mousePress(canvas(), Qt::LeftButton, {}, handle);
    QTest::mouseMove(canvas(), handle + QPoint(qRound(5 * px()), qRound(3 * px())));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {},
                        handle + QPoint(qRound(5 * px()), qRound(3 * px())));
    EXPECT_DOUBLE_EQ(object(kDataBand, 1).rect.width(), before.width() + 5);
    EXPECT_DOUBLE_EQ(object(kDataBand, 1).rect.height(), before.height() + 3);

    canvas()->setFocus();
    // Left moves the object back by one millimetre, from +10 to +9. Shift+Down adds one to the
    // height, from +3 to +4.
    QTest::keyClick(canvas(), Qt::Key_Left);
    QTest::keyClick(canvas(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(object(kDataBand, 1).rect.x(), before.x() + 9);
    EXPECT_DOUBLE_EQ(object(kDataBand, 1).rect.height(), before.height() + 4);
    // The property panel follows.
    EXPECT_DOUBLE_EQ(panel()->geometryBox(0)->value(), before.x() + 9);

    // Drag, resize, arrow key and shifted arrow key are four undo steps, so four undos restore the
    // first rect and leave nothing more to undo.
    for (int i = 0; i < 4; ++i)
        m_window->undo();
    EXPECT_EQ(object(kDataBand, 1).rect, before);
    EXPECT_FALSE(m_window->canUndo());
    // Redo reapplies only the drag; the three later steps can still be redone.
    m_window->redo();
    EXPECT_DOUBLE_EQ(object(kDataBand, 1).rect.x(), before.x() + 10);
    EXPECT_TRUE(m_window->canRedo());
}

TEST_F(Designer, TextIsEditedInPlace) {
    openList();
    const QPoint at = canvas()->objectArea(kDataBand, 0).center().toPoint();
    // A double-click on an object opens the in-place text editor.
    QTest::mouseDClick(canvas(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(canvas()->isEditingText());
    auto* editor = canvas()->textEditor();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral("Org: [frxDBD_List.\"NAME\"]"));
    // Ctrl+Return commits the edit. The stored text is exactly what was typed, so the typing
    // replaced the old text.
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(canvas()->isEditingText());
    EXPECT_EQ(object(kDataBand, 0).text, QStringLiteral("Org: [frxDBD_List.\"NAME\"]"));
    // The committed edit is a single undo step.
    m_window->undo();
    EXPECT_EQ(object(kDataBand, 0).text, QStringLiteral("[frxDBD_List.\"NAME\"]"));
    // Escape leaves the text as it was.
    QTest::mouseDClick(canvas(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(canvas()->textEditor());
    QTest::keyClicks(canvas()->textEditor(), QStringLiteral("junk"));
    QTest::keyClick(canvas()->textEditor(), Qt::Key_Escape);
    EXPECT_FALSE(canvas()->isEditingText());
    EXPECT_EQ(object(kDataBand, 0).text, QStringLiteral("[frxDBD_List.\"NAME\"]"));
}

TEST_F(Designer, BandsAndObjectsAreRemovedAndTheDataBandPreviewed) {
    openList();
    const int bands = m_window->workingTemplate().bands.size();
    // Removing the object and then its band makes two undo steps; two undos must give back the
    // fixture template exactly.
    canvas()->select(0, 0);
    m_window->removeSelectedObject();
    EXPECT_TRUE(m_window->workingTemplate().bands[0].objects.isEmpty());
    canvas()->select(0);
    m_window->removeSelectedBand();
    EXPECT_EQ(m_window->workingTemplate().bands.size(), bands - 1);
    int rows = -1;
    // The runner receives the prepared report instead of a preview window, so the test can read
    // its row count.
    m_window->setPreviewRunner([&](PreparedReport&& r) { rows = r.tableRowCount(); });
    m_window->preview();
    EXPECT_EQ(rows, 40);
    m_window->undo();
    m_window->undo();
    EXPECT_EQ(m_window->workingTemplate(), fixtures::listTemplate());
}

TEST_F(Designer, SaveFailureSaysWhyAndClosingAsksAboutChanges) {
    // The folder does not exist, so saving fails and the single message must name the path it
    // tried.
    open(m_dir.filePath(QStringLiteral("no/such/folder/x.fr3")));
    m_window->addBand(BandKind::MasterData);
    EXPECT_FALSE(m_window->save());
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("no/such/folder/x.fr3")));
    int asked = 0;
    DesignerWindow::CloseAnswer answer = DesignerWindow::CloseAnswer::Cancel;
    // The answer is read when the question is asked: Cancel keeps the window open, then Discard
    // closes it. The count shows both closes asked.
    m_window->setCloseQuestion([&] {
        ++asked;
        return answer;
    });
    m_window->reject();
    EXPECT_TRUE(m_window->isVisible());
    answer = DesignerWindow::CloseAnswer::Discard;
    m_window->reject();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(m_window->isVisible());
}

TEST_F(Designer, PicturesAndLinesAreEmbeddedAndKeptBySaving) {
    openList();
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(QColor(0, 128, 255));
    const QString png = m_dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(image.save(png));
    canvas()->select(0);
    // The picture file comes from a provider instead of a file dialog.
    m_window->setPictureFileProvider([&] { return png; });
    m_window->addObject(ObjectKind::Picture);
    m_window->addObject(ObjectKind::Line);
    m_window->addObject(ObjectKind::CrossTab);
    // A path with no file behind it adds no picture and gives one message; the line and cross
    // table before it gave none.
    m_window->setPictureFileProvider([&] { return m_dir.filePath(QStringLiteral("none.png")); });
    m_window->addObject(ObjectKind::Picture);
    EXPECT_EQ(m_messages.size(), 1); // the missing picture
    ASSERT_TRUE(m_window->save());
    const ReportTemplate reloaded = TemplateFile::load(m_window->path());
    // New objects are named by kind and number. The saved PNG bytes must decode to the same pixels
    // as the source image.
    const ReportObject* picture = reloaded.findObject(QStringLiteral("Picture1"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(QImage::fromData(picture->png, "PNG").convertToFormat(QImage::Format_ARGB32), image);
    // The picture is expected 40 wide, the same number as the image's width in pixels.
    EXPECT_DOUBLE_EQ(picture->rect.width(), 40.0);
    EXPECT_TRUE(reloaded.findObject(QStringLiteral("Line1")));
    EXPECT_TRUE(reloaded.findObject(QStringLiteral("Cross1")));
    EXPECT_EQ(reloaded, m_window->workingTemplate());
}

TEST(PageSettings, PaperOrientationAndMarginsComeBack) {
    PageSettings start;
    PageSettingsDialog dialog(start);
    // The dialog starts from the given settings unchanged.
    EXPECT_EQ(dialog.settings(), start);
    auto* paper = dialog.findChild<QComboBox*>();
    // Index 2 is A5, 148 by 210 mm. The second radio button selects landscape.
    paper->setCurrentIndex(2); // A5
    dialog.findChildren<QRadioButton*>()[1]->setChecked(true);
    QList<QDoubleSpinBox*> boxes = dialog.findChildren<QDoubleSpinBox*>();
    // Six spin boxes, where index 2 is the left margin. The other margins keep the 10 mm shown in
    // the expected value.
    ASSERT_EQ(boxes.size(), 6);
    boxes[2]->setValue(15); // left margin
    const PageSettings s = dialog.settings();
    // The paper size stays 148 by 210 in landscape; orientation is kept in its own flag.
    EXPECT_EQ(s.paperMm, QSizeF(148, 210));
    EXPECT_TRUE(s.landscape);
    EXPECT_EQ(s.marginsMm, QMarginsF(15, 10, 10, 10));
}

TEST_F(Designer, ABandIsChosenByItsStripeAndMadeTallerByItsLowerEdge) {
    openList();
    const QRectF area = canvas()->bandArea(kDataBand);
    // A click 3 px above the band's area selects the band itself, with no object selected, and the
    // panel shows its 5 mm height.
    QTest::mouseClick(canvas(), Qt::LeftButton, {},
                      QPoint(qRound(area.center().x()), qRound(area.top() - 3)));
    EXPECT_EQ(canvas()->selectedBand(), kDataBand);
    EXPECT_EQ(canvas()->selectedObject(), -1);
    EXPECT_DOUBLE_EQ(panel()->bandHeightBox()->value(), 5);
    // Below the objects, on the band's lower edge.
    const QPoint edge(qRound(area.center().x()), qRound(area.bottom() + 2));
    QTest::mousePress(canvas(), Qt::LeftButton, {}, edge);
    // Dragging the lower edge down 4.2 mm adds 4 mm after snapping, so the height becomes 9. One
    // undo brings back 5.
    QTest::mouseMove(canvas(), edge + QPoint(0, qRound(4.2 * px())));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, edge + QPoint(0, qRound(4.2 * px())));
    EXPECT_DOUBLE_EQ(m_window->workingTemplate().bands[kDataBand].heightMm, 9);
    EXPECT_DOUBLE_EQ(panel()->bandHeightBox()->value(), 9);
    m_window->undo();
    EXPECT_DOUBLE_EQ(m_window->workingTemplate().bands[kDataBand].heightMm, 5);
}
