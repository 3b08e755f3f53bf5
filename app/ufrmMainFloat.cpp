// The detachable panes: the record pane (Panel4) and the chart pane (pnlChartParent)
// float in a maximized modal window of their own and come back to their place.
#include "ufrmMain.h"

#include "TBevelPanel.h"
#include "TChartPane.h"
#include "TRecordPane.h"
#include "TfrmSuperContainer.h"
#include "ToolBarButtons.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QScopeGuard>
#include <QSpacerItem>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace {

// Where a pane sits in its home's layout, so it goes back to the same slot with the
// same stretch and alignment. While it is away a stretch of its own keeps its slot, so
// the widgets that share the home stay where they were (the LCD panel at the top of the
// left column, not in its middle).
struct PanePlace {
    QPointer<QWidget> home;
    QPointer<QBoxLayout> layout;
    int index = -1;
    int stretch = 0;
    Qt::Alignment alignment;
    QSpacerItem* holder = nullptr; // owned by the layout while the pane is away
};

PanePlace notePlace(QWidget* pane, QWidget* home) {
    PanePlace place;
    place.home = home;
    place.layout = qobject_cast<QBoxLayout*>(home->layout());
    if (place.layout != nullptr) {
        place.index = place.layout->indexOf(pane);
        if (place.index >= 0) {
            place.stretch = place.layout->stretch(place.index);
            place.alignment = place.layout->itemAt(place.index)->alignment();
        }
    }
    return place;
}

// Takes the pane out of its home's layout, holding its slot when others share the home.
void takeOut(QWidget* pane, PanePlace* place) {
    if (place->layout == nullptr) {
        return;
    }
    place->layout->removeWidget(pane);
    if (place->index >= 0 && place->layout->count() > 0) {
        place->holder = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
        place->layout->insertItem(place->index, place->holder);
        place->layout->setStretch(place->index, place->stretch);
    }
}

void putBack(QWidget* pane, PanePlace* place) {
    if (place->home == nullptr) {
        return;
    }
    if (place->layout != nullptr) {
        if (place->holder != nullptr) {
            place->layout->removeItem(place->holder);
            delete place->holder;
            place->holder = nullptr;
        }
        const int index = std::min(std::max(place->index, 0), place->layout->count());
        place->layout->insertWidget(place->index < 0 ? -1 : index, pane, place->stretch,
                                    place->alignment);
    } else {
        pane->setParent(place->home);
    }
    pane->show();
}

// A tool bar shows its fly button while its pane is docked, its zoom-out button while
// the pane floats.
void showDockedButtons(QToolBar* bar, QToolButton* fly, QToolButton* zoomOut, bool docked) {
    setToolBarWidgetVisible(bar, fly, docked);
    setToolBarWidgetVisible(bar, zoomOut, !docked);
}

} // namespace

void TfrmMain::connectFloatingPanes() {
    connect(chartPane, &TChartPane::flyRequested, this, &TfrmMain::btnFlyClick);
    connect(chartPane, &TChartPane::zoomOutRequested, this, &TfrmMain::btnChartZoomOutClick);
    connect(recordPane, &TRecordPane::flyRequested, this, &TfrmMain::btnRecordFlyClick);
    connect(recordPane, &TRecordPane::zoomOutRequested, this, &TfrmMain::btnGridZoomoutClick);
}

void TfrmMain::setFloatingWindowRunner(FloatingWindowRunner runner) {
    m_floatingWindowRunner = std::move(runner);
}

void TfrmMain::FloatPanel(QWidget* pane, QWidget* home) {
    if (frmSuperContainer != nullptr) {
        return;
    }
    PanePlace place = notePlace(pane, home);
    // Where the keys went before the pane floated; they go there again once it is back,
    // not to the first box of the window (the chart's page size, where a digit typed
    // would change the page).
    const QPointer<QWidget> focused = focusWidget();
    // Without owner: the window is destroyed here, when its modal loop has ended.
    std::unique_ptr<TfrmSuperContainer> window = std::make_unique<TfrmSuperContainer>();
    frmSuperContainer = window.get();
    // Also when showing the window fails.
    const auto dock = qScopeGuard([&] {
        putBack(pane, &place);
        window.reset();
        frmSuperContainer = nullptr;
        restoreFocus(focused);
    });
    takeOut(pane, &place);
    window->hostPane(pane);
    if (m_floatingWindowRunner) {
        m_floatingWindowRunner(*window);
    } else {
        window->exec();
    }
}

// The focus goes back to the widget that had it; with none (or one gone or hidden
// meanwhile) to the window itself, so that no box takes the keys meant for another.
void TfrmMain::restoreFocus(QWidget* widget) {
    if (widget != nullptr && widget->window() == this && widget->isVisible() &&
        widget->isEnabled()) {
        widget->setFocus(Qt::ActiveWindowFocusReason);
    } else {
        setFocus(Qt::ActiveWindowFocusReason);
    }
}

void TfrmMain::btnFlyClick() {
    TChartPane* pane = chartPane;
    showDockedButtons(pane->ToolBar2, pane->btnFly, pane->btnChartZoomOut, false);
    const auto afterwards = qScopeGuard(
        [pane] { showDockedButtons(pane->ToolBar2, pane->btnFly, pane->btnChartZoomOut, true); });
    FloatPanel(chartPane, Panel5);
}

void TfrmMain::btnRecordFlyClick() {
    TRecordPane* pane = recordPane;
    showDockedButtons(pane->ToolBar4, pane->btnRecordFly, pane->btnGridZoomout, false);
    QHeaderView* columns = pane->DBGrid1->horizontalHeader();
    // Widths by column (the field each shows), so a column the user moved keeps its own.
    QList<int> noted;
    const auto afterwards = qScopeGuard([&] {
        for (int c = 0; c < noted.size(); ++c) {
            columns->resizeSection(c, noted.at(c));
        }
        // The smaller grid shows the current row again, as it did before.
        pane->DBGrid1->scrollTo(pane->DBGrid1->currentIndex());
        raise();
        activateWindow();
        showDockedButtons(pane->ToolBar4, pane->btnRecordFly, pane->btnGridZoomout, true);
    });
    for (int c = 0; c < columns->count(); ++c) {
        noted.append(columns->sectionSize(c));
    }
    // The floating widths, wider where the grid's font needs more for a column's texts.
    pane->setColumnWidths(pane->detachedColumnWidths());
    FloatPanel(Panel4, Panel1);
}

// Both zoom-out buttons: the floating window closes (synchronously, so it has handled
// the request when this returns) and its modal loop ends; the fly handler docks.
void TfrmMain::btnChartZoomOutClick() {
    if (frmSuperContainer != nullptr) {
        frmSuperContainer->close();
    }
}

void TfrmMain::btnGridZoomoutClick() {
    btnChartZoomOutClick();
}
