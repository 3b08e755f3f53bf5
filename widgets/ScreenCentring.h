#pragma once

class QWidget;

// Places a top-level window so that its frame, title bar included, sits in the middle
// of the primary screen, and keeps it there while its outer size changes (a message
// box sizes itself as it is shown; the window system tells the frame's size only once
// the window is on the screen). Until then the frame of another window of the
// program stands in for it. Moving the window by hand is left alone.
void centreOnScreen(QWidget* window);
// Ends the centring: the window has been placed elsewhere.
void stopCentring(QWidget* window);
