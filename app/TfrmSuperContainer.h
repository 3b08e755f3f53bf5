#pragma once

#include <QDialog>

class TBevelPanel;

// The window a detached pane floats in: maximized, modal, its panel Panel1 filling the
// client area. It only hosts the pane; moving the pane in and out is the main window's.
class TfrmSuperContainer : public QDialog {
    Q_OBJECT
public:
    // The size the window takes when it is restored from maximized.
    static constexpr int restoredWidth = 866;
    static constexpr int restoredHeight = 540;

    explicit TfrmSuperContainer(QWidget* parent = nullptr);

    // Puts the pane into Panel1, filling it.
    void hostPane(QWidget* pane);

    TBevelPanel* Panel1 = nullptr;

protected:
    // Only the close box, Alt+F4 and the zoom-out buttons close it; Esc does not.
    void keyPressEvent(QKeyEvent* event) override;
    // Never stays minimized: the main window waits on it and takes no input.
    void changeEvent(QEvent* event) override;
};
