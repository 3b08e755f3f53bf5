// What the window remembers between runs: its place and size, the splitter, "Repeat", the
// sampling interval, the chart's page size, the device or port the user picked and the
// dialogs' folders. Read once the window is built, written when it closes. Without a
// settings file (tests, and the window as first described) nothing is remembered.
#include "ufrmMain.h"

#include "SettingsStore.h"
#include "TCEdit.h"
#include "TChartPane.h"
#include "TIntervalTimer.h"
#include "TRecordPane.h"
#include "uCharControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSplitter>

void TfrmMain::loadSettings() {
    if (m_options.settingsFile.isEmpty()) {
        return;
    }
    m_settings = std::make_unique<SettingsStore>(m_options.settingsFile, m_options.settingsWarning);
    const WindowSettings& s = m_settings->values();
    // Values that do not fit this window (another Qt, a damaged file) leave its defaults.
    m_geometryRestored = !s.geometry.isEmpty() && restoreGeometry(s.geometry);
    if (!s.splitter.isEmpty()) {
        Splitter1->restoreState(s.splitter);
    }
    if (s.repeat) {
        recordPane->cbRepeat->setChecked(*s.repeat);
    }
    if (!s.samplingInterval.isEmpty()) {
        recordPane->edtRecInterval->setText(s.samplingInterval);
        recordPane->timerInputDelayTimer(); // in force at once, not a second later
    }
    if (!s.pageSize.isEmpty()) {
        chartPane->edtRange->setText(s.pageSize);
        chartPane->Timer_rangeTimer();
    }
    if (!s.device.isEmpty()) {
        chooseRememberedDevice(s.device);
    }
    recordPane->setDialogFolders(s.openFolder, s.saveFolder);
    chartPane->setPictureFolder(s.pictureFolder);
}

// The device or port picked in the last run is chosen again, as if the user had picked it:
// at once when it is listed, otherwise when it appears.
void TfrmMain::chooseRememberedDevice(const QString& device) {
    const int index = cbbDevices->findText(device);
    if (index < 0) {
        m_chosenDevice = device;
        return;
    }
    cbbDevices->setCurrentIndex(index);
    cbbDevicesChange(index);
}

void TfrmMain::saveSettings() {
    if (!m_settings) {
        return;
    }
    WindowSettings s;
    s.geometry = saveGeometry();
    s.splitter = Splitter1->saveState();
    s.repeat = recordPane->repeatChecked();
    // The interval and page size in force (a text still being typed is not yet).
    const qint64 interval = recordPane->timerInterval->interval() / 1000;
    s.samplingInterval = QString::number(interval > 0 ? interval : 1);
    s.pageSize = QString::number(chartPane->chartPager().range());
    s.device = m_chosenDevice;
    s.openFolder = recordPane->openFolder();
    s.saveFolder = recordPane->saveFolder();
    s.pictureFolder = chartPane->pictureFolder();
    m_settings->save(s);
}
