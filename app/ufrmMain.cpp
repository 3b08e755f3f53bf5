#include "ufrmMain.h"

#include "LocaleSeparators.h"
#include "MeterDecoder.h"
#include "MeterStream.h"
#include "MsgDlg.h"
#include "ScreenFit.h"
#include "SettingsStore.h"
#include "TChartPane.h"
#include "TRecordPane.h"
#include "TUnit.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QTimer>

#include <utility>

namespace {
const char* const modelName = "VELOR";
const char* const versionText = "1.00";
} // namespace

TfrmMain::TfrmMain(const MainWindowOptions& options, QWidget* parent)
    : QWidget(parent), m_options(options) {
    createComponents();
    createLinkComponents();
    createSerialLink();
    connectPanes();
    connectFloatingPanes();
    FormCreate();
    createShortcuts();
    loadSettings();
}

TfrmMain::~TfrmMain() {
    serialFormDestroy();
    FormDestroy();
    // Only a crash leaves a journal behind: the window ends after the user quit.
    endJournal();
    // The panes outlive the decoder while QWidget deletes its children; nothing they
    // send from now on may reach the window's handlers.
    recordPane->disconnect(this);
    chartPane->disconnect(this);
    recordPane->setInformationHandler({});
    timerDisconectedUSB->stop();
}

void TfrmMain::FormCreate() {
    RefreshDeviceList();
    // The chart pane creates its paging controller (page size 100) with itself, and
    // the record pane its empty table; both exist by now.
    setWindowTitle(QStringLiteral("%1 v%2").arg(QString::fromLatin1(modelName),
                                                QString::fromLatin1(versionText)));
    // The unit texts are the meter core's fixed table (lcdUnitText).
    m_decimalSeparator =
        m_options.decimalSeparator.value_or(localeDecimalSeparator(QLocale::system()));
    chartPane->setDecimalSeparator(m_decimalSeparator);
    m_decoder =
        std::make_unique<MeterDecoder>(m_decimalSeparator, static_cast<DecoderHooks*>(this));
    m_decoder->setRepeat(recordPane->repeatChecked());
    m_stream = std::make_unique<MeterStream>(m_decoder.get());
    m_sampling = recordPane->samplingChecked();
    createJournal();
}

void TfrmMain::connectPanes() {
    connect(recordPane, &TRecordPane::repeatChanged, this,
            [this](bool checked) { m_decoder->setRepeat(checked); });
    connect(recordPane, &TRecordPane::samplingChanged, this,
            [this](bool enabled) { m_sampling = enabled; });
    connect(recordPane, &TRecordPane::samplingTick, this, &TfrmMain::timerIntervalTimer);
    connect(recordPane, &TRecordPane::clearRequested, this, &TfrmMain::btnRecordNewClick);
    connect(chartPane, &TChartPane::clearRequested, this, &TfrmMain::btnRecordNewClick);
    connect(recordPane, &TRecordPane::printRequested, this, &TfrmMain::btnRecordPrintClick);
    recordPane->setInformationHandler(
        [](const QString& text) { ShowMsgDlg(text, mtInformation, {mbOK}, 0); });
    connect(timerDisconectedUSB, &QTimer::timeout, this, &TfrmMain::timerDisconectedUSBTimer);
}

// Clear, from either tool bar: after a Yes, the table and the chart start again. Rows in
// no file yet are saved or discarded first, as the user chooses.
void TfrmMain::btnRecordNewClick() {
    if (recordPane->unsavedRowCount() > 0) {
        if (!unsavedRowsMayGo(QStringLiteral("clearing"))) {
            return;
        }
    } else if (ShowMsgDlg(QStringLiteral("Are you sure that you want to delete this record?"),
                          mtConfirmation, {mbYes, mbNo}, 0) != mrYes) {
        return;
    }
    recordPane->clearRecords();
    endJournal();
    chartPane->clearChart();
}

void TfrmMain::timerIntervalTimer() {
    m_stream->samplingTick();
}

void TfrmMain::FormCloseQuery(bool& CanClose) {
    if (recordPane->unsavedRowCount() > 0) {
        CanClose = unsavedRowsMayGo(QStringLiteral("quitting"));
        return;
    }
    CanClose = ShowMsgDlg(QStringLiteral("Are you sure that you want to quit this application?"),
                          mtConfirmation, {mbYes, mbNo}, 0) == mrYes;
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    FormCloseQuery(canClose);
    if (canClose) {
        saveSettings();
        endJournal();
        event->accept();
    } else {
        event->ignore();
    }
}

void TfrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_centred) {
        return;
    }
    m_centred = true;
    // The question about an ended session first, then the files asked for, in turn.
    QTimer::singleShot(0, this, [this] {
        offerJournalRecovery();
        openFiles(std::exchange(m_filesAtStart, {}));
    });
    // Never larger than the screen's free area, at any size and scale.
    keepOnScreenAtStart(this);
    if (m_geometryRestored) {
        return; // where the user had it
    }
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        QRect frame = frameGeometry();
        frame.moveCenter(area.center());
        move(frame.topLeft());
    }
}
