/*
 * Picks the list entry a connect uses by matching the chosen name against the bridges first and
 * the ports second; ports come after all bridges in the combined list.
 */
#include "DeviceChoice.h"

DeviceChoice chooseDevice(const QStringList& bridges, const QStringList& ports,
                          const QString& chosen) {
    DeviceChoice choice;
    choice.bridge = bridges.isEmpty() ? QString() : bridges.front();
    if (!chosen.isEmpty()) {
        const qsizetype bridge = bridges.indexOf(chosen);
        if (bridge >= 0) {
            choice.index = static_cast<int>(bridge);
            choice.bridge = chosen;
            return choice;
        }
        const qsizetype port = ports.indexOf(chosen);
        if (port >= 0) {
            // Ports follow the bridges: with two bridges, port 1 is entry 3.
            choice.index = static_cast<int>(bridges.size() + port);
            return choice;
        }
    }
    choice.index = bridges.isEmpty() ? -1 : 0;
    return choice;
}
