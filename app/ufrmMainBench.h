#pragma once

class QToolButton;
class TBenchWindow;
class TfrmMain;

// The Bench window's place in the main window: a tool button at the end of the record
// tool bar (hint "Bench") and Ctrl+B open it beside the main window. Until it is opened
// nothing of the window changes; closing it only hides it, with its lot kept.
struct MainBench {
    QToolButton* btnBench = nullptr;
    // Opens the Bench window (made on first use) and brings it to the front.
    TBenchWindow* open();

    TfrmMain* window = nullptr;
    TBenchWindow* bench = nullptr;
};

// Adds the button and the shortcut to the window; the returned object lives as long as
// the window.
MainBench* installBench(TfrmMain& window);
