#pragma once

#include "DecoderHooks.h"
#include "MainWindowOptions.h"

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class MeterDecoder;
class MeterStream;
class QComboBox;
class QPushButton;
class QSplitter;
class QTimer;
class RecordJournal;
class SettingsStore;
class TBevelPanel;
class TChartPane;
class TLcdPanel;
class TRecordPane;
class TCP2110;
class TfrmSuperContainer;
class TCComm;

// The main window: owns every component and all state between events. It is wiring:
// layout, connections and handlers that call into the components.
//   ufrmMain.cpp           construction, FormCreate, closing, record/chart commands
//   ufrmMainLayout.cpp     the regions and their widgets
//   ufrmMainData.cpp       received bytes, the decoder's hooks
//   ufrmMainConnection.cpp the USB link and the connection control
//   ufrmMainFloat.cpp      the detachable panes and their floating window
//   ufrmMainSerial.cpp     the serial link CComm1 and its part in the connection control
//   ufrmMainJournal.cpp    the session journal and the recovery of an ended session
//   ufrmMainSettings.cpp   what the window remembers between runs
//   ufrmMainDesktop.cpp    keyboard shortcuts, tooltips, unsaved rows, files to open,
//                          the screen and the palette
class TfrmMain : public QWidget, private DecoderHooks {
    Q_OBJECT
public:
    explicit TfrmMain(const MainWindowOptions& options = {}, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // One chunk from the USB link: flips the communication indicator, restarts the
    // no-data watchdog and feeds the bytes to the frame assembly.
    void CP21101ReceiveData(const std::uint8_t* bytes, std::uint32_t count);
    // One chunk from the serial link: flips the communication indicator, restarts the
    // no-data watchdog while a port is connected and feeds the bytes to the assembly.
    void CComm1ReceiveData(const std::uint8_t* buffer, std::uint32_t length);

    // Around a shown report (the print preview): the links' deliveries and the watchdog rest,
    // and the watchdog starts again afterwards, with a full period, only if it ran.
    void pauseLinkForReport();
    void resumeLinkAfterReport();
    // The print command: the table as the paged report, shown in the modal preview while
    // the link rests.
    void btnRecordPrintClick();

    QChar decimalSeparator() const { return m_decimalSeparator; }
    const MainWindowOptions& options() const { return m_options; }
    MeterDecoder& meterDecoder() { return *m_decoder; }
    RecordJournal* journal() const { return m_journal; }
    QString journalDirectory() const;

    // Offers the rows of sessions that ended unexpectedly (asked once, after the first
    // show): Yes adds them to the table, No removes their journals.
    void offerJournalRecovery();

    // Record files opened into the table as Open does, one after the other, once the
    // window is shown (files named on the command line or by the desktop).
    void openFilesAtStart(const QStringList& files);
    void openFiles(const QStringList& files);
    // Writes what the window remembers to its settings file (done when it closes).
    void saveSettings();

    // The layout's regions and components, named as in the window's design.
    TBevelPanel* Panel3 = nullptr;
    QPushButton* btnConnect = nullptr;
    QComboBox* cbbDevices = nullptr;
    QWidget* Panel1 = nullptr;
    TBevelPanel* Panel2 = nullptr;
    TLcdPanel* pnlLcd = nullptr;
    TBevelPanel* Panel4 = nullptr;
    TRecordPane* recordPane = nullptr;
    QSplitter* Splitter1 = nullptr;
    TBevelPanel* Panel5 = nullptr;
    TChartPane* chartPane = nullptr;
    QTimer* timerDisconectedUSB = nullptr;
    TCP2110* CP21101 = nullptr; // the USB link, a child of the window
    TCComm* CComm1 = nullptr;   // the serial link, a child of the window

    // Open and close CComm1 on the port it names; the open errors reach the caller.
    void Button1Click();
    void Button2Click();

    // --- The detachable panes (ufrmMainFloat.cpp) ---
    // The fly buttons float their pane (the chart's, the record pane with the grid at
    // its floating column widths) and return when it is back; the zoom-out buttons
    // close the floating window, and do nothing while none floats.
    void btnFlyClick();
    void btnRecordFlyClick();
    void btnChartZoomOutClick();
    void btnGridZoomoutClick();
    // Shows the pane in a floating window until that closes by any way; the pane is
    // then back in its place in home. Returns at once while a pane floats already.
    void FloatPanel(QWidget* pane, QWidget* home);
    // Runs the floating window; by default modally (exec). Tests replace it.
    using FloatingWindowRunner = std::function<void(TfrmSuperContainer&)>;
    void setFloatingWindowRunner(FloatingWindowRunner runner);
    // The floating window while a pane floats; null otherwise.
    TfrmSuperContainer* frmSuperContainer = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // ufrmMainLayout.cpp
    void createComponents();
    void applyToolBarPictures();
    // ufrmMain.cpp
    void FormCreate();
    void FormCloseQuery(bool& CanClose);
    void connectPanes();
    void connectFloatingPanes();
    void restoreFocus(QWidget* widget); // ufrmMainFloat.cpp
    void btnRecordNewClick();
    void timerIntervalTimer();
    // ufrmMainJournal.cpp
    void createJournal();
    void endJournal();
    // ufrmMainSettings.cpp
    void loadSettings();
    void chooseRememberedDevice(const QString& device);
    // ufrmMainDesktop.cpp
    void createShortcuts();
    bool unsavedRowsMayGo(const QString& action);
    // ufrmMainData.cpp: DecoderHooks
    void updateLcd(const MeterReading& reading, int fullScale, double displayValue) override;
    void plotValue(double displayValue, int fullScale) override;
    void showPrimaryText(const QString& text) override;
    void appendRecord(const MeterReading& reading) override;
    void restartWatchdog();
    // ufrmMainConnection.cpp: the USB link and the connection control.
    void createLinkComponents();
    void RefreshDeviceList();
    void btnConnectClick();
    void timerDisconectedUSBTimer();
    void FormDestroy();
    void CP21101Connect();
    void CP21101Disconnect();
    void CP21101Removal();
    void CP21101Error(std::uint32_t ErrorCode, const QString& ErrorMsg);
    void CP21101DeviceChange();

    // ufrmMainSerial.cpp: the serial link and its part in the connection control.
    void createSerialLink();
    void listSerialPorts(const QStringList& bridges);
    void cbbDevicesChange(int index);
    bool serialPortChosen() const;
    bool serialConnectClick();
    void connectSerialPort(const QString& port);
    bool serialWatchdogExpired();
    void CComm1Opened();
    void CComm1Closed();
    void CComm1Removal();
    void serialFormDestroy();

    MainWindowOptions m_options;
    QChar m_decimalSeparator;
    std::unique_ptr<MeterDecoder> m_decoder;
    std::unique_ptr<MeterStream> m_stream;
    bool m_sampling = false;
    bool m_centred = false;
    RecordJournal* m_journal = nullptr;
    std::unique_ptr<SettingsStore> m_settings;
    bool m_geometryRestored = false;
    QStringList m_filesAtStart;

    // --- USB link and connection control (ufrmMainConnection.cpp) ---
    bool m_watchdogBeforeReport = false;
    bool m_reportShown = false;

    FloatingWindowRunner m_floatingWindowRunner;

    // --- serial link (ufrmMainSerial.cpp) ---
    int m_bridgeCount = 0;   // cbbDevices: the bridges first, then the serial ports
    QString m_chosenDevice;  // the entry the user picked last; empty: none picked
    bool m_removalShown = false; // the unplug message is up; the link closes after it
};
