// Settings files that hold sizes and positions no screen can show (typed by hand, left by a
// bigger monitor, or damaged): the windows open on the screen, no larger than it, and values
// out of range count as not stored.
#include "app/tmf.h"
#include "books/organizations_panel.h"
#include "core/clock.h"
#include "core/form_state.h"
#include "core/ini_file.h"
#include "support/scripted_dialogs.h"
#include "support/test_database.h"
#include "widgets/data_grid.h"
#include "widgets/window_state.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Rectangles print as the user reads them in a failure.
QT_BEGIN_NAMESPACE
void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.x() << ',' << rect.y() << ' ' << rect.width() << 'x' << rect.height();
}
QT_END_NAMESPACE

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// What a window's section gives back; placement keys that are unreadable or out of range drop
// the whole placement, other keys stand on their own.
TEST(WindowPlacement, OutOfRangeValuesAreNotAState) {
    struct Case {
        const char* lines;
        std::optional<QSize> size;
        std::optional<QPoint> position;
    };
    const QList<Case> cases = {
        {"Width=1100\nHeight=850\nLeft=-1920\nTop=40\n", QSize(1100, 850), QPoint(-1920, 40)},
        {"Width=32767\nHeight=1\nLeft=-32767\nTop=32767\n", QSize(32767, 1), QPoint(-32767, 32767)},
        {"Width=2147483647\nHeight=824\nLeft=100\nTop=80\n", std::nullopt, std::nullopt},
        {"Width=1008\nHeight=32768\nLeft=100\nTop=80\n", std::nullopt, std::nullopt},
        {"Width=-1008\nHeight=824\nLeft=100\nTop=80\n", std::nullopt, std::nullopt},
        {"Width=1008\nHeight=824\nLeft=-2147483648\nTop=80\n", std::nullopt, std::nullopt},
        {"Width=1008\nHeight=824\nLeft=100\nTop=99999999999\n", std::nullopt, std::nullopt},
        {"Width=1008\nHeight=824\nLeft=100\nTop=\n", std::nullopt, std::nullopt},
        {"Width=wide\nHeight=824\n", std::nullopt, std::nullopt},
        {"Width=1e4\nHeight=824\n", std::nullopt, std::nullopt},
        {"Width=1008\nHeight=824\n", QSize(1008, 824), std::nullopt},
        {"Left=5\nTop=6\n", std::nullopt, QPoint(5, 6)},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Sroko.ini"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        writeFile(path, QByteArray("[W]\nWindowState=2\nProp.Panel.Height=120\n"
                                   "Grid.G.NAME.Position=0\nGrid.G.NAME.Width=150\n"
                                   "Grid.G.ID.Position=1\nGrid.G.ID.Width=2147483647\n") +
                            c.lines);
        IniFile ini(path);
        const FormState state = FormStateStorage(ini, QStringLiteral("W\\")).load();
        EXPECT_EQ(state.size, c.size);
        EXPECT_EQ(state.position, c.position);
        EXPECT_EQ(state.windowState, FormState::kMaximized);
        EXPECT_EQ(state.properties.value(QStringLiteral("Panel.Height")), 120);
        const QMap<QString, ColumnState> columns = {{QStringLiteral("NAME"), {0, 150}}};
        EXPECT_EQ(state.grids.value(QStringLiteral("G")), columns) << "the huge width is left out";
    }
}

// A desktop of two screens: the primary one with a panel at its foot, a smaller one to its
// right.
TEST(WindowPlacement, AWindowLandsWhollyOnTheScreenItOverlapsMost) {
    const QRect primary(0, 0, 1920, 1040);
    const QRect second(1920, 0, 1280, 1024);
    const QList<QRect> areas = {primary, second};
    struct Case {
        const char* name;
        QSize size;
        std::optional<QPoint> position;
        QRect expected;
    };
    const QList<Case> cases = {
        {"fits: as stored", {1008, 824}, QPoint(100, 80), {100, 80, 1008, 824}},
        {"touching the corner", {1008, 824}, QPoint(912, 216), {912, 216, 1008, 824}},
        {"on the second screen", {800, 600}, QPoint(2000, 100), {2000, 100, 800, 600}},
        {"larger than its screen", {5000, 4000}, QPoint(10, 10), {0, 0, 1920, 1040}},
        {"mostly on the second", {1000, 600}, QPoint(1800, 500), {1920, 424, 1000, 600}},
        {"hanging off the top left", {800, 600}, QPoint(-300, -200), {0, 0, 800, 600}},
        {"beyond every screen", {800, 600}, QPoint(10000, 10000), {560, 220, 800, 600}},
        {"left of every screen", {800, 600}, QPoint(-900, 0), {560, 220, 800, 600}},
        {"no position", {1008, 824}, std::nullopt, {456, 108, 1008, 824}},
        {"no position and too large", {3000, 3000}, std::nullopt, {0, 0, 1920, 1040}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(window_state::placeOnScreens(c.size, c.position, areas), c.expected);
    }
    EXPECT_EQ(window_state::placeOnScreens({800, 600}, QPoint(-5000, 7), {}),
              QRect(-5000, 7, 800, 600))
        << "with no screen known nothing is changed";
}

// The directories keep their size only; a size from a larger screen is cut to this one.
TEST(WindowPlacement, ADirectoryIsNoLargerThanItsScreen) {
    const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
    QWidget window;
    FormState state;
    state.size = QSize(20000, 20000);
    window_state::applyStateAndSize(&window, state);
    EXPECT_EQ(window.size(), available);
    state.size = QSize(640, 480);
    window_state::applyStateAndSize(&window, state);
    EXPECT_EQ(window.size(), QSize(640, 480));
}

// The stored size is the client area's; once the window is framed, the frame too lies within
// the screen's available area.
TEST(WindowPlacement, AFramedWindowLiesWhollyOnItsScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    FormState state;
    state.size = QSize(5000, 5000);
    state.position = QPoint(0, 0);
    window_state::applyPlacement(&window, state);
    EXPECT_EQ(QRect(window.pos(), window.size()), area);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.frameGeometry() != window.geometry(); }))
        << "the platform frames no window";
    EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(window.frameGeometry()); }))
        << window.frameGeometry().width() << 'x' << window.frameGeometry().height();
    EXPECT_LT(window.width(), area.width());
}

// The main window against a real database in a program folder as the user has it.
class MainWindowPlacement : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("Base")));
        TestDatabase::createAt(m_dir.filePath(QStringLiteral("Base/Sroko.fdb")), true);
        m_clock.set(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    }
    QString iniPath() const { return m_dir.filePath(QStringLiteral("Sroko.ini")); }
    std::unique_ptr<TMF> start() {
        auto window = std::make_unique<TMF>(
            AppContext{m_dir.path(), &m_dialogs, &m_clock, [this] { ++m_endedNow; }},
            TMFServices{});
        EXPECT_TRUE(window->FormCreate());
        return window;
    }
    static QRect screenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    QTemporaryDir m_dir;
    FixedClock m_clock;
    ScriptedDialogs m_dialogs;
    int m_endedNow = 0;
};

// The size that made the program allocate without end: it is ignored, silently, and the
// window opens as at a first start; the panes and columns keep their sane stored values and
// drop the absurd ones.
TEST_F(MainWindowPlacement, AbsurdStoredValuesGiveTheFirstStartPlacement) {
    QRect firstStart;
    {
        auto window = start();
        firstStart = QRect(window->pos(), window->size());
    }
    ASSERT_FALSE(QFile::exists(iniPath())) << "no state is saved without a close";
    writeFile(iniPath(), "[MAIN_WINDOW]\nVersion=1\nWindowState=0\nWidth=2147483647\n"
                         "Height=824\nLeft=100\nTop=80\n"
                         "Prop.Panel_Organizations.Height=2147483647\n"
                         "Prop.Panel_OrgComments.Width=-2147483648\n"
                         "Grid.DBGrid_Organs.NAME.Position=0\n"
                         "Grid.DBGrid_Organs.NAME.Width=2147483647\n");
    auto window = start();
    EXPECT_TRUE(m_dialogs.messages().isEmpty()) << m_dialogs.texts().join('|').toStdString();
    EXPECT_EQ(QRect(window->pos(), window->size()), firstStart);
    window->show();
    QTest::qWait(50);
    EXPECT_EQ(window->size(), firstStart.size());
    const int total = window->orgSplitter->sizes().value(0) + window->orgSplitter->sizes().value(1);
    EXPECT_LE(total, window->height());
    EXPECT_GT(window->orgSplitter->sizes().value(1), 0) << "the lower pane stays visible";
    const DataGrid* grid = window->organizations->DBGrid_Organs;
    ASSERT_GE(grid->columnOf(QStringLiteral("NAME")), 0);
    EXPECT_LT(grid->columnWidth(grid->columnOf(QStringLiteral("NAME"))), 1000);

    // The state saved at the close is sane again.
    window->closeForShutdown();
    IniFile ini(iniPath());
    const FormState saved = FormStateStorage(ini, QStringLiteral("MAIN_WINDOW\\")).load();
    ASSERT_TRUE(saved.size);
    EXPECT_EQ(*saved.size, firstStart.size());
}

// Sizes and positions in range but beyond this screen (a monitor since unplugged): the window
// comes onto the screen, no larger than it.
TEST_F(MainWindowPlacement, AWindowFromAnotherScreenComesOntoThisOne) {
    struct Case {
        const char* lines;
        QRect expected;
    };
    const QRect area = screenArea();
    const QList<Case> cases = {
        {"Width=1100\nHeight=850\nLeft=100\nTop=80\n", {100, 80, 1100, 850}},
        {"Width=5000\nHeight=4000\nLeft=-3000\nTop=-2000\n", area},
        {"Width=1100\nHeight=850\nLeft=30000\nTop=30000\n",
         {area.left() + (area.width() - 1100) / 2, area.top() + (area.height() - 850) / 2, 1100,
          850}},
        {"Width=1100\nHeight=850\nLeft=1500\nTop=900\n",
         {area.right() + 1 - 1100, area.bottom() + 1 - 850, 1100, 850}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        writeFile(iniPath(), QByteArray("[MAIN_WINDOW]\nVersion=1\nWindowState=0\n") + c.lines);
        auto window = start();
        EXPECT_TRUE(m_dialogs.messages().isEmpty()) << m_dialogs.texts().join('|').toStdString();
        EXPECT_EQ(QRect(window->pos(), window->size()), c.expected);
    }
}

} // namespace
