/*
 * A dialog that edits a report's page setup: the paper, its orientation and the left, top and
 * bottom margins, all starting from the setup passed in. setup() starts from that setup (kept in
 * m_base) and overwrites only these six values from the widgets, so any other fields pass through
 * unchanged. Any change to the paper, the landscape button or a margin calls refresh(). refresh()
 * narrows the margin maxima to what the paper leaves and shows the rows per page, or a message
 * when the report does not fit. OK is enabled only when the setup fits, and the caller reads
 * setup() after exec() returns Accepted.
 */
#include "TReportPageSetup.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSize>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace rl = reportlayout;

namespace {

// Papers at least as wide as the bands in both orientations.
const QPageSize::PageSizeId papers[] = {QPageSize::A4, QPageSize::Letter, QPageSize::Legal,
                                        QPageSize::A3};

// Compares two sizes in millimetres to within 0.1 mm on each side, so a size stored with rounding
// still matches its list entry. Width is compared with width only: a size with width and height
// swapped does not match.
bool samePaper(const QSizeF& a, const QSizeF& b) {
    return std::abs(a.width() - b.width()) < 0.1 && std::abs(a.height() - b.height()) < 0.1;
}

// One decimal in millimetres with 1 mm steps. The range is set before the value, so the starting
// value is held to 0–1000 mm until refresh() lowers the maximum.
QDoubleSpinBox* marginBox(QWidget* parent, const char* name, double value) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDecimals(1);
    box->setSingleStep(1.0);
    box->setSuffix(QStringLiteral(" mm"));
    box->setRange(0, 1000);
    box->setValue(value);
    return box;
}

} // namespace

TReportPageSetup::TReportPageSetup(const ReportPageSetup& setup, QWidget* parent)
    : QDialog(parent), m_base(setup) {
    setObjectName(QStringLiteral("frmReportPageSetup"));
    setWindowTitle(QStringLiteral("Page Setup"));

    cbbPaper = new QComboBox(this);
    cbbPaper->setObjectName(QStringLiteral("cbbPaper"));
    // The size the setup holds, compared with each listed paper to preselect it.
    const QSizeF current(setup.paperWidth, setup.paperHeight);
    int chosen = -1;
    for (QPageSize::PageSizeId id : papers) {
        const QPageSize size(id);
        const QSizeF mm = size.size(QPageSize::Millimeter);
        // Each item's data is the paper size in mm as a QSizeF, which setup() reads back. Whole
        // sizes show no decimals (A4 shows 210 × 297 mm) and fractional ones show one.
        cbbPaper->addItem(
            QStringLiteral("%1 (%2 × %3 mm)")
                .arg(size.name())
                .arg(mm.width(), 0, 'f', mm.width() == std::floor(mm.width()) ? 0 : 1)
                .arg(mm.height(), 0, 'f', mm.height() == std::floor(mm.height()) ? 0 : 1),
            mm);
        if (samePaper(mm, current)) {
            chosen = cbbPaper->count() - 1;
        }
    }
    // A size matching none of the listed papers gets its own entry, with that size as its data, so
    // accepting unchanged returns it as it was.
    if (chosen < 0) {
        // A paper the printer chose: kept as it is.
        cbbPaper->addItem(QStringLiteral("%1 × %2 mm")
                              .arg(current.width(), 0, 'f', 1)
                              .arg(current.height(), 0, 'f', 1),
                          current);
        chosen = cbbPaper->count() - 1;
    }
    // Set before the signals are connected, so this does not call refresh() yet.
    cbbPaper->setCurrentIndex(chosen);

    rbPortrait = new QRadioButton(QStringLiteral("&Portrait"), this);
    rbPortrait->setObjectName(QStringLiteral("rbPortrait"));
    rbLandscape = new QRadioButton(QStringLiteral("&Landscape"), this);
    rbLandscape->setObjectName(QStringLiteral("rbLandscape"));
    (setup.landscape ? rbLandscape : rbPortrait)->setChecked(true);

    edtMarginLeft = marginBox(this, "edtMarginLeft", setup.marginLeft);
    edtMarginTop = marginBox(this, "edtMarginTop", setup.marginTop);
    edtMarginBottom = marginBox(this, "edtMarginBottom", setup.marginBottom);

    lblRows = new QLabel(this);
    lblRows->setObjectName(QStringLiteral("lblRows"));
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* paperGroup = new QGroupBox(QStringLiteral("Paper"), this);
    auto* paperForm = new QFormLayout(paperGroup);
    paperForm->addRow(QStringLiteral("&Size:"), cbbPaper);
    auto* orientation = new QHBoxLayout;
    orientation->addWidget(rbPortrait);
    orientation->addWidget(rbLandscape);
    orientation->addStretch(1);
    paperForm->addRow(QStringLiteral("Orientation:"), orientation);
    auto* marginGroup = new QGroupBox(QStringLiteral("Margins"), this);
    auto* marginForm = new QFormLayout(marginGroup);
    marginForm->addRow(QStringLiteral("L&eft:"), edtMarginLeft);
    marginForm->addRow(QStringLiteral("&Top:"), edtMarginTop);
    marginForm->addRow(QStringLiteral("&Bottom:"), edtMarginBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(paperGroup);
    layout->addWidget(marginGroup);
    layout->addWidget(lblRows);
    layout->addWidget(buttons);

    // Connected only after all widgets exist, because refresh() reads every one of them. The
    // explicit call at the end sets the limits and the label before the dialog shows.
    connect(cbbPaper, &QComboBox::currentIndexChanged, this, &TReportPageSetup::refresh);
    // Only Landscape's toggled is connected: choosing Portrait unchecks Landscape, which fires it
    // too.
    connect(rbLandscape, &QRadioButton::toggled, this, &TReportPageSetup::refresh);
    for (QDoubleSpinBox* box : {edtMarginLeft, edtMarginTop, edtMarginBottom}) {
        connect(box, &QDoubleSpinBox::valueChanged, this, &TReportPageSetup::refresh);
    }
    refresh();
}

ReportPageSetup TReportPageSetup::setup() const {
    ReportPageSetup s = m_base;
    const QSizeF mm = cbbPaper->currentData().toSizeF();
    s.paperWidth = mm.width();
    s.paperHeight = mm.height();
    s.landscape = rbLandscape->isChecked();
    s.marginLeft = edtMarginLeft->value();
    s.marginTop = edtMarginTop->value();
    s.marginBottom = edtMarginBottom->value();
    return s;
}

// The margins are held to what leaves the bands on the paper and one data line on the
// first page.
void TReportPageSetup::refresh() {
    // room is what the paper's height leaves after the title, header, one data and footer band,
    // and the top and bottom margins together may use at most this. For example, with 200 mm of
    // room, a 30 mm bottom margin caps the top at 170 mm.
    ReportPageSetup s = setup();
    const double room = s.height() - rl::titleBandHeight - rl::headerBandHeight -
                        rl::dataBandHeight - rl::footerBandHeight;
    for (QDoubleSpinBox* box : {edtMarginLeft, edtMarginTop, edtMarginBottom}) {
        // setMaximum clamps a value above the new limit and would emit valueChanged, re-entering
        // refresh() while the limits are half set. Blocking the signals avoids that.
        box->blockSignals(true);
    }
    // The limit is truncated to a tenth of a millimetre to match the single decimal (12.37 becomes
    // 12.3), so the shown maximum never rounds up past it. A negative limit becomes 0.
    edtMarginLeft->setMaximum(std::max(0.0, std::floor(s.maxMarginLeft() * 10) / 10));
    // Top and bottom each get what the other one leaves of room, measured from the other's current
    // value.
    edtMarginTop->setMaximum(std::max(0.0, room - edtMarginBottom->value()));
    edtMarginBottom->setMaximum(std::max(0.0, room - edtMarginTop->value()));
    for (QDoubleSpinBox* box : {edtMarginLeft, edtMarginTop, edtMarginBottom}) {
        box->blockSignals(false);
    }
    // Read again, because the new maxima may have lowered the margins just now.
    s = setup();
    const bool fits = s.fits();
    if (fits) {
        lblRows->setText(QStringLiteral("Rows per page: %1 on the first, %2 on each further")
                             .arg(s.firstPageRows())
                             .arg(s.laterPageRows()));
    } else {
        lblRows->setText(QStringLiteral("The report does not fit on this paper."));
    }
    // OK follows fits(), so the dialog cannot be accepted with a setup the report rejects here.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(fits);
}
