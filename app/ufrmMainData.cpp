// The received-bytes path and the decoder's hooks: every chunk flips the communication
// indicator and goes through the frame assembly; each decoded frame reaches the LCD,
// the chart and the record table.
#include "ufrmMain.h"

#include "MeterDecoder.h"
#include "MeterStream.h"
#include "TChartPane.h"
#include "TLcdPanel.h"
#include "TRecordPane.h"
#include "uCComm.h"
#include "uCP2110.h"

#include <QTimer>

void TfrmMain::CP21101ReceiveData(const std::uint8_t* bytes, std::uint32_t count) {
    pnlLcd->flipCommIndicator();
    restartWatchdog();
    // While sampling by interval only the ticks take frames out. Each byte goes with
    // the time it came, so a frame is recorded under its own time however late the
    // window gets to it.
    m_stream->usbChunk(bytes, count, m_sampling, CP21101->ReceiveTimes());
}

void TfrmMain::CComm1ReceiveData(const std::uint8_t* buffer, std::uint32_t length) {
    pnlLcd->flipCommIndicator();
    // While a serial port is connected its chunks keep the watchdog away, as the
    // bridge's do.
    if (CComm1->Connected()) {
        restartWatchdog();
    }
    // Frames are taken out as on the bridge, sampling included: a serial meter is
    // recorded at the chosen interval too, not at every frame.
    m_stream->usbChunk(buffer, length, m_sampling, CComm1->ReceiveTimes());
}

// The no-data watchdog counts its period again from this chunk; not once the open
// bridge's removal has begun, which closes the link itself.
void TfrmMain::restartWatchdog() {
    if (m_removalShown) {
        return;
    }
    timerDisconectedUSB->stop();
    timerDisconectedUSB->start();
}

void TfrmMain::updateLcd(const MeterReading& reading, int fullScale, double displayValue) {
    pnlLcd->UpdateLcd(reading, fullScale, displayValue);
}

void TfrmMain::plotValue(double displayValue, int fullScale) {
    chartPane->plotValue(displayValue, fullScale);
}

void TfrmMain::showPrimaryText(const QString& text) {
    pnlLcd->showPrimaryText(text);
}

void TfrmMain::appendRecord(const MeterReading& reading) {
    recordPane->appendRecord(reading, m_decoder->frameArrivalMs());
}
