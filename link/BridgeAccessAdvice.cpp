/*
 * Builds the text shown when the meter's USB bridge was found but could not be opened, with the
 * refused node path filled in for %1; the wording depends on the platform it is built for.
 */
#include "BridgeAccessAdvice.h"

QString bridgeAccessDeniedText(const QString& path) {
#ifdef Q_OS_LINUX
    return QStringLiteral(
               "The meter cable (USB bridge %1) was found, but this user may not open it.\n"
               "\n"
               "Give the logged-in user access to it with the udev rule file\n"
               "/etc/udev/rules.d/70-velor-cp2110.rules (VELOR comes with it as\n"
               "70-velor-cp2110.rules), which holds the line\n"
               "KERNEL==\"hidraw*\", ATTRS{idVendor}==\"10c4\", ATTRS{idProduct}==\"ea80\", "
               "TAG+=\"uaccess\"\n"
               "then load it and apply it to the cable:\n"
               "sudo udevadm control --reload-rules && sudo udevadm trigger\n"
               "\n"
               "The rule gives the cable to the user logged in at this computer's own "
               "screen; a remote or background session gets no access.")
        .arg(path);
#else
    // Off Linux no udev rule applies, so the text points only at another program holding the
    // cable.
    return QStringLiteral("The meter cable (USB bridge %1) was found, but it may not be "
                          "opened: another program may be using it.")
        .arg(path);
#endif
}
