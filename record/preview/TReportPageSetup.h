#pragma once

#include "RecordReport.h"

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;

// The report's page setup: the paper, its orientation and the margins that move the
// report on it. It offers only what the report follows: the bands keep their size, so
// there is no right margin (the bands end 200 mm right of the left one) and no scaling;
// a paper must be wide enough for the bands. Shows how many rows the pages then hold.
class TReportPageSetup : public QDialog {
    Q_OBJECT
public:
    explicit TReportPageSetup(const ReportPageSetup& setup, QWidget* parent = nullptr);

    // The setup as the fields now say.
    ReportPageSetup setup() const;

    QComboBox* cbbPaper = nullptr;
    QRadioButton* rbPortrait = nullptr;
    QRadioButton* rbLandscape = nullptr;
    QDoubleSpinBox* edtMarginLeft = nullptr;
    QDoubleSpinBox* edtMarginTop = nullptr;
    QDoubleSpinBox* edtMarginBottom = nullptr;
    QLabel* lblRows = nullptr;
    QDialogButtonBox* buttons = nullptr;

private:
    void refresh();

    ReportPageSetup m_base;
};
