#pragma once

#include <QWidget>

#include <functional>

class BenchSession;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class RecordTable;
class TBinIndicator;
class THistogramView;

// The Bench window: live statistics of the recorded rows, the sorting setup, the bin of
// the last captured part in large coloured letters (with a short sound per outcome where
// the platform has one), bin counts, the histogram, Reset lot and Export lot (CSV, PDF).
// A window of its own beside the main one, not modal; it reads the record table and
// changes nothing in it. The setup is remembered in the settings' group "Bench".
// GUI thread only.
class TBenchWindow : public QWidget {
    Q_OBJECT
public:
    explicit TBenchWindow(const RecordTable* table, QWidget* parent = nullptr);
    ~TBenchWindow() override;

    BenchSession* session() const { return m_session; }

    // Applies the setup fields; false (with the reason shown under them) when they are
    // not a setup. Empty nominal: sorting off.
    bool applySetup();
    void resetLot();
    // Export lot: the file dialog, then CSV or PDF by the name's extension.
    void exportLot();
    bool exportLotTo(const QString& fileName, QString* error);
    // Replaces the save dialog (tests): returns the chosen name, empty to cancel.
    void setSaveDialog(std::function<QString()> dialog) { m_saveDialog = std::move(dialog); }
    // Brings the widgets up to date now instead of at the next refresh.
    void refreshNow();

    QLineEdit* edtNominal = nullptr;
    QLineEdit* edtTolerances = nullptr;
    QLineEdit* edtSecondaryMin = nullptr;
    QLineEdit* edtSecondaryMax = nullptr;
    QLineEdit* edtSettle = nullptr;
    QLineEdit* edtBand = nullptr;
    QPushButton* btnApply = nullptr;
    QLabel* lblSetupError = nullptr;
    QTableWidget* gridStats = nullptr;
    TBinIndicator* binIndicator = nullptr;
    QTableWidget* gridBins = nullptr;
    QLabel* lblLot = nullptr;
    THistogramView* histogram = nullptr;
    QPushButton* btnResetLot = nullptr;
    QPushButton* btnExportLot = nullptr;
    QCheckBox* cbSound = nullptr;

private:
    void build();
    void loadSettings();
    void saveSettings() const;
    void sessionChanged(int partsSorted);
    void showLastPart(bool announce);
    void refreshStatistics();
    void refreshLot();
    void sound(int beeps);

    BenchSession* m_session;
    QTimer* m_refresh;
    std::function<QString()> m_saveDialog;
};
