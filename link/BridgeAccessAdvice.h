#pragma once

#include <QString>

// What to tell a user whose meter cable was found but may not be opened (the bridge's
// node lacks the permission the udev rule gives): what is wrong and how to fix it.
// path is the node that was refused. The window and velor-cli show the same text.
QString bridgeAccessDeniedText(const QString& path);
