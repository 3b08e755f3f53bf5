/*
 * Bench window where the user enters a sorting setup for a BenchSession and watches parts being
 * sorted. It shows the last part's bin with a beep pattern, the bin counts and lot statistics, a
 * histogram, and per-display reading statistics, and it exports the lot as PDF or CSV. The
 * session's changed signal shows the last part at once. The tables and labels are rebuilt by a
 * single-shot timer, so a burst of rows costs one redraw. The setup texts are kept in QSettings
 * under "Bench", restored at construction, and applied there when a nominal is present.
 */
#include "TBenchWindow.h"

#include "BenchSession.h"
#include "LotCsv.h"
#include "LotReport.h"
#include "SortFormat.h"
#include "TBinIndicator.h"
#include "THistogramView.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The widgets follow the rows at most this often; a row itself costs no drawing.
constexpr int refreshMs = 100;

// The grid is read-only with no selection; columns fit their contents and the last one stretches.
QTableWidget* makeGrid(const QStringList& titles, QWidget* parent) {
    auto* grid = new QTableWidget(0, static_cast<int>(titles.size()), parent);
    grid->setHorizontalHeaderLabels(titles);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// Items are created on first use, the first column left-aligned and the rest right-aligned. Text
// is set only when it changed, so a refresh leaves unchanged cells alone.
void setRow(QTableWidget* grid, int row, const QStringList& cells) {
    for (int c = 0; c < cells.size(); ++c) {
        QTableWidgetItem* item = grid->item(row, c);
        if (!item) {
            item = new QTableWidgetItem;
            item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                          : Qt::AlignRight | Qt::AlignVCenter);
            grid->setItem(row, c, item);
        }
        if (item->text() != cells[c]) {
            item->setText(cells[c]);
        }
    }
}

// Same format as the PDF report's limits: six significant digits, with '+' on positive values.
QString limitText(double d) {
    return (d > 0 ? QStringLiteral("+") : QString()) + QString::number(d, 'g', 6);
}

} // namespace

// Widgets must exist before loadSettings fills them, and the signals must be connected before
// applySetup runs. The final refreshNow fills the tables even when there is no setup.
TBenchWindow::TBenchWindow(const RecordTable* table, QWidget* parent)
    : QWidget(parent, Qt::Window), m_session(new BenchSession(table, this)),
      m_refresh(new QTimer(this)) {
    setWindowTitle(tr("Bench"));
    build();
    // Single-shot, and sessionChanged starts it only when it is idle. A steady stream of rows
    // therefore still refreshes every refreshMs instead of postponing the refresh again and again.
    m_refresh->setSingleShot(true);
    m_refresh->setInterval(refreshMs);
    connect(m_refresh, &QTimer::timeout, this, &TBenchWindow::refreshNow);
    connect(m_session, &BenchSession::changed, this, &TBenchWindow::sessionChanged);
    loadSettings();
    // With an empty nominal the session is left without a setup and no lot is sorted.
    if (!edtNominal->text().trimmed().isEmpty()) {
        applySetup();
    }
    refreshNow();
}

TBenchWindow::~TBenchWindow() = default;

void TBenchWindow::build() {
    auto* setupBox = new QGroupBox(tr("Sorting setup"), this);
    auto* form = new QFormLayout(setupBox);
    edtNominal = new QLineEdit(setupBox);
    edtNominal->setPlaceholderText(tr("100nF, 4.7mH, 1kOhm"));
    // These defaults match those in loadSettings, so a first run and a restored run look alike.
    edtTolerances = new QLineEdit(QStringLiteral("1,2,5"), setupBox);
    edtTolerances->setToolTip(tr("Tightest first; 5 is ±5 %, -20:+80 an asymmetric bin"));
    edtSecondaryMin = new QLineEdit(setupBox);
    edtSecondaryMin->setPlaceholderText(tr("none (Q min)"));
    edtSecondaryMax = new QLineEdit(setupBox);
    edtSecondaryMax->setPlaceholderText(tr("none (D or ESR max)"));
    edtSettle = new QLineEdit(QStringLiteral("3"), setupBox);
    edtBand = new QLineEdit(QStringLiteral("0.5"), setupBox);
    form->addRow(tr("Nominal"), edtNominal);
    form->addRow(tr("Tolerances, %"), edtTolerances);
    form->addRow(tr("Secondary min"), edtSecondaryMin);
    form->addRow(tr("Secondary max"), edtSecondaryMax);
    form->addRow(tr("Settle, readings"), edtSettle);
    form->addRow(tr("Band, ±%"), edtBand);
    btnApply = new QPushButton(tr("Apply"), setupBox);
    lblSetupError = new QLabel(setupBox);
    lblSetupError->setWordWrap(true);
    lblSetupError->setStyleSheet(QStringLiteral("color: #b00000"));
    form->addRow(btnApply, lblSetupError);
    // Pressing Enter in any setup field applies the setup, just like the button.
    for (QLineEdit* edit :
         {edtNominal, edtTolerances, edtSecondaryMin, edtSecondaryMax, edtSettle, edtBand}) {
        connect(edit, &QLineEdit::returnPressed, this, &TBenchWindow::applySetup);
    }
    connect(btnApply, &QPushButton::clicked, this, &TBenchWindow::applySetup);

    auto* statsBox = new QGroupBox(tr("Statistics of the recorded rows"), this);
    auto* statsLayout = new QVBoxLayout(statsBox);
    gridStats = makeGrid({tr("Display"), tr("Mode"), tr("Count"), tr("Min"), tr("Max"), tr("Mean"),
                          QStringLiteral("\u03c3")},
                         statsBox);
    statsLayout->addWidget(gridStats);

    binIndicator = new TBinIndicator(this);
    gridBins = makeGrid({tr("Bin"), tr("Low"), tr("High"), tr("Count"), tr("Share")}, this);
    gridBins->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    gridBins->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lblLot = new QLabel(this);
    lblLot->setWordWrap(true);
    histogram = new THistogramView(this);
    btnResetLot = new QPushButton(tr("Reset lot"), this);
    btnExportLot = new QPushButton(tr("Export lot…"), this);
    cbSound = new QCheckBox(tr("Sound"), this);
    cbSound->setChecked(true);
    connect(btnResetLot, &QPushButton::clicked, this, &TBenchWindow::resetLot);
    connect(btnExportLot, &QPushButton::clicked, this, &TBenchWindow::exportLot);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnResetLot);
    buttons->addWidget(btnExportLot);
    buttons->addStretch(1);
    buttons->addWidget(cbSound);

    // The setup beside the last part's bin; the counts beside the histogram; the
    // statistics across the whole width, where all their columns fit.
    auto* lotColumn = new QVBoxLayout;
    lotColumn->addWidget(gridBins, 1);
    lotColumn->addWidget(lblLot);
    auto* grid = new QGridLayout(this);
    grid->addWidget(setupBox, 0, 0);
    grid->addWidget(binIndicator, 0, 1);
    grid->addLayout(lotColumn, 1, 0);
    grid->addWidget(histogram, 1, 1);
    grid->addWidget(statsBox, 2, 0, 1, 2);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 3);
    grid->setRowStretch(1, 3);
    grid->setRowStretch(2, 2);
    resize(920, 720);
}

// The defaults apply only when a key is absent, for example on the first run.
void TBenchWindow::loadSettings() {
    QSettings settings;
    settings.beginGroup(QStringLiteral("Bench"));
    edtNominal->setText(settings.value(QStringLiteral("nominal")).toString());
    edtTolerances->setText(settings.value(QStringLiteral("tolerances"), QStringLiteral("1,2,5")).toString());
    edtSecondaryMin->setText(settings.value(QStringLiteral("secondaryMin")).toString());
    edtSecondaryMax->setText(settings.value(QStringLiteral("secondaryMax")).toString());
    edtSettle->setText(settings.value(QStringLiteral("settle"), QStringLiteral("3")).toString());
    edtBand->setText(settings.value(QStringLiteral("band"), QStringLiteral("0.5")).toString());
    cbSound->setChecked(settings.value(QStringLiteral("sound"), true).toBool());
}

void TBenchWindow::saveSettings() const {
    QSettings settings;
    settings.beginGroup(QStringLiteral("Bench"));
    settings.setValue(QStringLiteral("nominal"), edtNominal->text());
    settings.setValue(QStringLiteral("tolerances"), edtTolerances->text());
    settings.setValue(QStringLiteral("secondaryMin"), edtSecondaryMin->text());
    settings.setValue(QStringLiteral("secondaryMax"), edtSecondaryMax->text());
    settings.setValue(QStringLiteral("settle"), edtSettle->text());
    settings.setValue(QStringLiteral("band"), edtBand->text());
    settings.setValue(QStringLiteral("sound"), cbSound->isChecked());
}

// An empty nominal clears the session's setup and saves the empty texts. A parse error is shown
// and leaves the session and the saved settings as they were. Only a setup that parses is saved.
bool TBenchWindow::applySetup() {
    if (edtNominal->text().trimmed().isEmpty()) {
        m_session->setSetup(std::nullopt);
        lblSetupError->clear();
        saveSettings();
        refreshNow();
        return true;
    }
    SortSetupTexts texts;
    texts.nominal = edtNominal->text();
    texts.tolerances = edtTolerances->text();
    texts.secondaryMin = edtSecondaryMin->text();
    texts.secondaryMax = edtSecondaryMax->text();
    texts.settle = edtSettle->text();
    texts.band = edtBand->text();
    QString error;
    std::optional<SortSetup> setup = parseSortSetup(texts, &error);
    if (!setup) {
        lblSetupError->setText(error);
        return false;
    }
    lblSetupError->clear();
    m_session->setSetup(std::move(setup));
    saveSettings();
    // Shows the session's last part, if any, without beeping, so applying never sounds.
    showLastPart(false);
    refreshNow();
    return true;
}

void TBenchWindow::resetLot() {
    m_session->resetLot();
    binIndicator->clearPart();
    refreshNow();
}

// Beeps and the indicator react at once. The tables wait for the timer, which is started only when
// idle, so many parts within one interval refresh once.
void TBenchWindow::sessionChanged(int partsSorted) {
    if (partsSorted > 0) {
        showLastPart(true);
    } else if (!m_session->lastPart() && binIndicator->outcome() != TBinIndicator::Outcome::None) {
        binIndicator->clearPart(); // the table or the lot was emptied
    }
    if (!m_refresh->isActive()) {
        m_refresh->start();
    }
}

void TBenchWindow::showLastPart(bool announce) {
    const SortingLot* lot = m_session->lot();
    const SortedPart* part = m_session->lastPart();
    if (!lot || !part) {
        binIndicator->clearPart();
        return;
    }
    // Any tolerance bin counts as a pass.
    TBinIndicator::Outcome outcome = TBinIndicator::Outcome::Pass;
    if (part->bin == lot->auxBin()) {
        outcome = TBinIndicator::Outcome::Aux;
    } else if (part->bin == lot->outBin()) {
        outcome = TBinIndicator::Outcome::Out;
    }
    const CapturedPart& c = part->captured;
    QString detail = tr("part %1: %2  %3").arg(part->part).arg(formatQuantity(c.value, c.unit, 5),
                                                               formatDeviation(part->deviation));
    if (c.secondary) {
        detail += QStringLiteral("  ") + c.secondaryMode + u' ' +
                  formatQuantity(*c.secondary, c.secondaryUnit, 3);
    }
    binIndicator->showPart(outcome, lot->binName(part->bin), detail);
    if (announce) {
        // One beep for a pass, two for AUX, three for OUT.
        sound(outcome == TBinIndicator::Outcome::Pass ? 1 : outcome == TBinIndicator::Outcome::Aux ? 2 : 3);
    }
}

void TBenchWindow::sound(int beeps) {
    if (!cbSound->isChecked()) {
        return;
    }
    // One short beep for a pass, two for AUX, three for OUT: told apart without looking.
    for (int i = 0; i < beeps; ++i) {
        // Beeps 180 ms apart. The timers use this window as context, so beeps still pending are
        // dropped if the window is destroyed.
        QTimer::singleShot(i * 180, this, [] { QApplication::beep(); });
    }
}

void TBenchWindow::refreshNow() {
    // Stopping here keeps a pending deferred refresh from repeating the work just done.
    m_refresh->stop();
    refreshStatistics();
    refreshLot();
}

void TBenchWindow::refreshStatistics() {
    const auto& groups = m_session->statistics().groups();
    // setRowCount drops rows for groups that no longer exist; setRow then fills or updates each
    // remaining row.
    gridStats->setRowCount(static_cast<int>(groups.size()));
    for (int i = 0; i < static_cast<int>(groups.size()); ++i) {
        const ReadingStatistics::Group& g = groups[static_cast<std::size_t>(i)];
        const RunningStats& s = g.stats;
        setRow(gridStats, i,
               {QString::fromLatin1(displayName(g.display)), g.mode, QString::number(s.count()),
                formatQuantity(s.min(), g.unit), formatQuantity(s.max(), g.unit),
                formatQuantity(s.mean(), g.unit, 6),
                s.count() > 1 ? formatQuantity(s.stdev(), g.unit, 3) : QStringLiteral("-")});
    }
}

// Without a lot, the bin table is emptied, both lot buttons are disabled, and the histogram gets
// null.
void TBenchWindow::refreshLot() {
    const SortingLot* lot = m_session->lot();
    histogram->setLot(lot);
    btnExportLot->setEnabled(lot != nullptr);
    btnResetLot->setEnabled(lot != nullptr);
    if (!lot) {
        gridBins->setRowCount(0);
        lblLot->setText(tr("Enter a nominal and Apply to sort parts."));
        return;
    }
    // Shares are taken over all parts, AUX and OUT included; an empty lot shows "-".
    const auto total = static_cast<double>(lot->parts().size());
    gridBins->setRowCount(lot->binCount());
    for (int b = 0; b < lot->binCount(); ++b) {
        QString low;
        QString high;
        // AUX and OUT have no limits, so their low and high cells stay empty.
        if (b < lot->auxBin()) {
            low = limitText(lot->setup().bins[static_cast<std::size_t>(b)].low) + QStringLiteral(" %");
            high = limitText(lot->setup().bins[static_cast<std::size_t>(b)].high) + QStringLiteral(" %");
        }
        setRow(gridBins, b,
               {lot->binName(b), low, high, QString::number(lot->count(b)),
                total > 0 ? QString::number(100.0 * lot->count(b) / total, 'f', 1) + QStringLiteral(" %")
                          : QStringLiteral("-")});
        const QColor colour = b == lot->outBin()   ? TBinIndicator::colourOf(TBinIndicator::Outcome::Out)
                              : b == lot->auxBin() ? TBinIndicator::colourOf(TBinIndicator::Outcome::Aux)
                                                   : TBinIndicator::colourOf(TBinIndicator::Outcome::Pass);
        // setRow has just created the row's first item, so item(b, 0) is never null here.
        gridBins->item(b, 0)->setForeground(colour);
    }
    const RunningStats& v = lot->valueStats();
    const RunningStats& d = lot->deviationStats();
    // Mean needs at least one part and σ at least two; Cp and Cpk show whatever formatNumber makes
    // of an empty optional.
    lblLot->setText(
        tr("Nominal %1 · %2 parts · %3 unsettled\nMean %4 (%5) · σ %6 · Cp %7 · Cpk %8")
            .arg(formatQuantity(lot->setup().nominal, lot->setup().unit))
            .arg(lot->parts().size())
            .arg(lot->unsettled())
            .arg(v.count() ? formatQuantity(v.mean(), lot->setup().unit, 6) : QStringLiteral("-"),
                 v.count() ? formatDeviation(d.mean()) : QStringLiteral("-"),
                 v.count() > 1 ? QString::number(d.stdev(), 'g', 3) + QStringLiteral(" %")
                               : QStringLiteral("-"),
                 formatNumber(lot->cp(), 3), formatNumber(lot->cpk(), 3)));
    histogram->update();
}

void TBenchWindow::exportLot() {
    if (!m_session->lot()) {
        return;
    }
    // When m_saveDialog is set, its result is used instead of the file dialog.
    const QString fileName =
        m_saveDialog ? m_saveDialog()
                     : QFileDialog::getSaveFileName(this, tr("Export lot"), QString(),
                                                    tr("Lot report (*.pdf);;Parts as CSV (*.csv)"));
    // An empty name means the dialog was cancelled, so nothing is written.
    if (fileName.isEmpty()) {
        return;
    }
    QString error;
    if (!exportLotTo(fileName, &error)) {
        QMessageBox::warning(this, tr("Export lot"),
                             tr("Could not write %1: %2").arg(fileName, error));
    }
}

// The format is chosen by the extension alone: ".pdf" in any case writes the report, and any other
// name writes CSV.
bool TBenchWindow::exportLotTo(const QString& fileName, QString* error) {
    const SortingLot* lot = m_session->lot();
    if (!lot) {
        *error = tr("no lot is being sorted");
        return false;
    }
    if (fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        const ReportExportResult result =
            exportLotReportPdf(*lot, QDateTime::currentDateTime(), fileName);
        *error = result.error;
        return result.ok;
    }
    return writeLotCsv(*lot, fileName, error);
}
