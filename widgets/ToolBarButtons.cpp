/*
 * Adds flat tool buttons to a tool bar and shows or hides its widgets through the action the bar
 * holds for each one.
 */
#include "ToolBarButtons.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>

QToolButton* addToolBarButton(QToolBar* bar, const char* name, const QString& hint) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    bar->addWidget(button);
    return button;
}

void setToolBarWidgetVisible(QToolBar* bar, QWidget* widget, bool visible) {
    for (QAction* action : bar->actions()) {
        // Only the first matching action is changed. A widget the bar does not hold leaves
        // everything unchanged.
        if (bar->widgetForAction(action) == widget) {
            action->setVisible(visible);
            return;
        }
    }
}
