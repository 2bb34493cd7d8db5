// The main window's state in the settings file: its place and size, the sizes of its panes
// (applied once their tab is laid out), the schedule's period and the grids' column layouts.

#include "app/tmf.h"

#include "books/assignments_panel.h"
#include "books/organizations_panel.h"
#include "data/tdm.h"
#include "tracking/schedule_tab.h"
#include "widgets/data_grid.h"
#include "widgets/dialogs.h"
#include "widgets/spin_edit.h"
#include "widgets/window_state.h"

#include <QComboBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

// Every value of the main window is stored under this group; restore and save must use the same
// one, or what is saved is never read back.
const char kMainWindowPath[] = "MAIN_WINDOW\\";

} // namespace

// Each entry names the stored size of one two-pane splitter, which pane that size belongs to (0
// the first, 1 the second) and the tab the splitter lives on; a panel that is not built adds no
// entries.
QList<TMF::Pane> TMF::panes() const {
    QList<Pane> result;
    if (organizations) {
        result.append(
            {QStringLiteral("Panel_Organizations.Height"), orgSplitter, 0, TS_BuhReports});
        result.append(
            {QStringLiteral("Panel_OrgComments.Width"), organizations->splitter, 1, TS_BuhReports});
    }
    if (schedule) {
        result.append({QStringLiteral("Panel_ReportBottom.Height"), schedule->bottomSplitter, 1,
                       TS_BuhShedule});
        result.append(
            {QStringLiteral("Panel_Podrobno.Width"), schedule->detailSplitter, 0, TS_BuhShedule});
    }
    return result;
}

FormState TMF::captureState() const {
    FormState state;
    state.windowState = isMaximized() ? FormState::kMaximized : FormState::kNormal;
    // The frame's place, as move() takes it back; the size is the client area's.
    const QRect normal = isMaximized() ? normalGeometry() : geometry();
    // The frame's thickness above and left of the client area. For example, a frame at (100,50)
    // with its client area at (108,81) gives (8,31), so a maximized window whose normal client
    // area starts at (208,181) is stored at (200,150).
    const QPoint frameOffset = geometry().topLeft() - pos();
    state.size = normal.size();
    state.position = isMaximized() ? normal.topLeft() - frameOffset : pos();
    // A size still waiting to be applied wins over the splitter. A splitter is read only once
    // applyPendingPanes has handled its tab, and only when it has exactly two panes.
    for (const Pane& pane : panes()) {
        // A pane that was never laid out has no size of its own: keep what was stored.
        if (auto pending = m_pendingPanes.find(pane.name); pending != m_pendingPanes.end())
            state.properties.insert(pane.name, pending.value());
        else if (m_laidOutTabs.contains(pane.tab) && pane.splitter->sizes().size() == 2)
            state.properties.insert(pane.name, pane.splitter->sizes().at(pane.index));
    }
    if (organizations)
        organizations->DBGrid_Organs->saveTo(state, QStringLiteral("DBGrid_Organs"));
    if (assignments)
        assignments->DBGrid_BuhAccount->saveTo(state, QStringLiteral("DBGrid_BuhAccount"));
    // The schedule's period as month indices and years; applyState takes the months back only in 0
    // to 11.
    if (schedule) {
        state.properties.insert(QStringLiteral("CB_BuhMonth_Begin.ItemIndex"),
                                schedule->CB_BuhMonth_Begin->currentIndex());
        state.properties.insert(QStringLiteral("CB_BuhMonth_End.ItemIndex"),
                                schedule->CB_BuhMonth_End->currentIndex());
        state.properties.insert(QStringLiteral("SE_BuhYear_Begin.Value"),
                                schedule->SE_BuhYear_Begin->value());
        state.properties.insert(QStringLiteral("SE_BuhYear_End.Value"),
                                schedule->SE_BuhYear_End->value());
        schedule->DBGrid_BuhHistory->saveTo(state, QStringLiteral("DBGrid_BuhHistory"));
    }
    return state;
}

namespace {

// Gives one pane of a two-pane splitter (0 the first, 1 the second) the wanted extent and the
// other pane the rest.
void setPaneExtent(QSplitter* splitter, int pane, int extent) {
    QList<int> sizes = splitter->sizes();
    if (sizes.size() != 2)
        return;
    // Before layout both sizes can be 0, so the splitter's own height or width along its
    // orientation stands in for the total.
    int total = sizes[0] + sizes[1];
    if (total <= 0)
        total = splitter->orientation() == Qt::Vertical ? splitter->height() : splitter->width();
    sizes[pane] = extent;
    // The other pane never drops below 1. For example, sizes {300,500} with pane 0 set to 200 give
    // {200,600}; an extent of 900 gives {900,1}.
    sizes[1 - pane] = std::max(1, total - extent);
    splitter->setSizes(sizes);
}

} // namespace

// The placement comes first. Only positive pane sizes are kept. While the window is hidden they
// simply wait in m_pendingPanes, since applyPendingPanes does nothing for a hidden window.
void TMF::applyState(const FormState& state) {
    window_state::applyPlacement(this, state);
    const auto property = [&](const char* name) -> std::optional<int> {
        const auto it = state.properties.find(QString::fromLatin1(name));
        if (it == state.properties.end())
            return std::nullopt;
        return it.value();
    };
    // Pane sizes wait until their tab is laid out; a splitter that has no size yet would
    // share them out wrongly.
    m_pendingPanes.clear();
    for (const Pane& pane : panes()) {
        if (auto extent = property(pane.name.toLatin1().constData()); extent && *extent > 0)
            m_pendingPanes.insert(pane.name, *extent);
    }
    if (isVisible())
        schedulePendingPanes();
    if (organizations)
        organizations->DBGrid_Organs->restoreFrom(state, QStringLiteral("DBGrid_Organs"));
    if (assignments)
        assignments->DBGrid_BuhAccount->restoreFrom(state, QStringLiteral("DBGrid_BuhAccount"));
    if (schedule) {
        if (auto i = property("CB_BuhMonth_Begin.ItemIndex"); i && *i >= 0 && *i < 12)
            schedule->CB_BuhMonth_Begin->setCurrentIndex(*i);
        if (auto i = property("CB_BuhMonth_End.ItemIndex"); i && *i >= 0 && *i < 12)
            schedule->CB_BuhMonth_End->setCurrentIndex(*i);
        // This records whether a start year was stored at all, apart from its value.
        m_periodRestored = property("SE_BuhYear_Begin.Value").has_value();
        if (auto v = property("SE_BuhYear_Begin.Value"))
            schedule->SE_BuhYear_Begin->setValue(*v);
        if (auto v = property("SE_BuhYear_End.Value"))
            schedule->SE_BuhYear_End->setValue(*v);
        schedule->DBGrid_BuhHistory->restoreFrom(state, QStringLiteral("DBGrid_BuhHistory"));
    }
    // Maximizing comes last, after applyPlacement has set the stored place and size, so that those
    // become the normal geometry the window returns to.
    if (state.windowState && *state.windowState == FormState::kMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

// A zero-delay timer runs once the events already queued, among them the layout of the shown tab,
// have been handled.
void TMF::schedulePendingPanes() {
    // After the events that lay the shown tab out.
    QTimer::singleShot(0, this, [this] { applyPendingPanes(); });
}

// Only the panes of the current tab get their sizes. Each applied size leaves m_pendingPanes, so
// it is applied once, and panes on other tabs keep waiting. Marking the tab as laid out makes
// captureState read its splitters from then on.
void TMF::applyPendingPanes() {
    if (!isVisible() || !PC_Main)
        return;
    QWidget* shown = PC_Main->currentWidget();
    for (const Pane& pane : panes()) {
        if (pane.tab != shown)
            continue;
        if (auto pending = m_pendingPanes.find(pane.name); pending != m_pendingPanes.end()) {
            setPaneExtent(pane.splitter, pane.index, pending.value());
            m_pendingPanes.erase(pending);
        }
    }
    m_laidOutTabs.insert(shown);
}

// The stored values reach applyState through window_state::restore, which is also given the
// dialogs.
void TMF::restoreWindowState() {
    window_state::restore(m_dm->AppIniFileStorage(), QString::fromLatin1(kMainWindowPath),
                          *m_context.dialogs, this,
                          [this](const FormState& state) { applyState(state); });
}

// captureState replaces the whole state that window_state::save writes, so any value it leaves out
// is not stored.
void TMF::saveWindowState() {
    window_state::save(m_dm->AppIniFileStorage(), QString::fromLatin1(kMainWindowPath),
                       *m_context.dialogs, this,
                       [this](FormState& state) { state = captureState(); });
}
