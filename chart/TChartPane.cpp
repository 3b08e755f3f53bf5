/*
 * Builds the chart pane: a tool bar with the range box, paging buttons, page box and action
 * buttons above the ChartView, which a TChartControl pager drives. Each pager call returns the
 * page now shown, and showPage writes it into edtCurPage. Edits of the range box are debounced by
 * a one-second timer, then parsed by pageSizeFromText and handed to the pager, while an event
 * filter limits what can be typed. Saving takes a file name from an injected chooser or the dialog
 * and writes the picture through QSaveFile. Clear, fly and zoom-out clicks leave as signals.
 */
#include "TChartPane.h"

#include "ChartPicture.h"
#include "ChartView.h"
#include "FitWidths.h"
#include "KeyPressCharacter.h"
#include "LocaleSeparators.h"
#include "RangeText.h"
#include "SaveFileDialog.h"
#include "SystemErrorBox.h"
#include "TCEdit.h"
#include "ToolBarButtons.h"
#include "uCharControl.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QSaveFile>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The pager's starting page size and the range box's starting text both come from here, so the two
// agree until the box is edited.
constexpr int initialPageSize = 100;

} // namespace

// SavePictureDialog1: the bitmap type first and preselected, the default extension of the
// selected type, the overwrite question.
QString TChartPane::runSavePictureDialog() {
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("SavePictureDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(chartPictureFilters());
    dialog.selectNameFilter(chartPictureFilters().constFirst());
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    followSelectedTypeSuffix(dialog);
    dialog.setSizeGripEnabled(true);
    // With no remembered folder the dialog opens in its own default directory.
    if (!m_pictureFolder.isEmpty()) {
        dialog.setDirectory(m_pictureFolder);
    }
    // The folder is remembered only for a chosen file, so a cancelled dialog leaves it as it was
    // and the next dialog opens where the last save went.
    const QString fileName = chosenSaveFileName(dialog, dialog.exec());
    if (!fileName.isEmpty()) {
        m_pictureFolder = QFileInfo(fileName).absolutePath();
    }
    return fileName;
}

TChartPane::TChartPane(QWidget* parent)
    : QWidget(parent), m_decimalSeparator(localeDecimalSeparator(QLocale::system())),
      m_pictureFileChooser() {
    setObjectName(QStringLiteral("pnlChartParent"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    buildToolBar();
    layout->addWidget(ToolBar2);

    // The pager takes the view by reference; members are destroyed before QWidget deletes its
    // child widgets, so the pager always goes before the view it refers to.
    m_chartView = new ChartView(this);
    Chart1 = m_chartView;
    layout->addWidget(Chart1, 1);
    m_chartPager = std::make_unique<TChartControl>(*m_chartView, initialPageSize);

    // Repeating, but Timer_rangeTimer stops it after its first firing, and every edit of edtRange
    // restarts the full second.
    Timer_range = new QTimer(this);
    Timer_range->setObjectName(QStringLiteral("Timer_range"));
    Timer_range->setInterval(1000);
    Timer_range->setSingleShot(false);

    // Needs edtRange to exist, so it comes after buildToolBar; the filter sees each key before the
    // box does.
    edtRange->installEventFilter(this);
    connect(edtRange, &QLineEdit::textChanged, this, &TChartPane::edtRangeChange);
    connect(Timer_range, &QTimer::timeout, this, &TChartPane::Timer_rangeTimer);
    connect(btnFirst, &QToolButton::clicked, this, &TChartPane::btnFirstClick);
    connect(btnPrevious, &QToolButton::clicked, this, &TChartPane::btnPreviousClick);
    connect(btnNext, &QToolButton::clicked, this, &TChartPane::btnNextClick);
    connect(btnLast, &QToolButton::clicked, this, &TChartPane::btnLastClick);
    connect(btnSave, &QToolButton::clicked, this, &TChartPane::btnSaveClick);
    connect(btnNew, &QToolButton::clicked, this, &TChartPane::clearRequested);
    connect(btnFly, &QToolButton::clicked, this, &TChartPane::flyRequested);
    connect(btnChartZoomOut, &QToolButton::clicked, this, &TChartPane::zoomOutRequested);
}

// Defined here, where TChartControl is a complete type, so the unique_ptr can destroy it; the
// header only forward-declares the class.
TChartPane::~TChartPane() = default;

void TChartPane::buildToolBar() {
    ToolBar2 = new QToolBar(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setFixedHeight(27);
    ToolBar2->setIconSize(QSize(16, 16));

    edtRange = new TCEdit(ToolBar2);
    edtRange->setObjectName(QStringLiteral("edtRange"));
    edtRange->setFixedWidth(35);
    edtRange->setAlignmentMode(TCEdit::taRightJustify);
    edtRange->setText(QString::number(initialPageSize));
    edtRange->setToolTip(QStringLiteral("Range"));
    ToolBar2->addWidget(edtRange);
    ToolBar2->addSeparator();
    btnFirst = addToolBarButton(ToolBar2, "btnFirst", QStringLiteral("First"));
    btnPrevious = addToolBarButton(ToolBar2, "btnPrevious", QStringLiteral("Previous"));
    edtCurPage = new TCEdit(ToolBar2);
    edtCurPage->setObjectName(QStringLiteral("edtCurPage"));
    edtCurPage->setFixedWidth(35);
    edtCurPage->setAlignmentMode(TCEdit::taCenter);
    edtCurPage->setReadOnly(true);
    edtCurPage->setFrame(false);
    edtCurPage->setCursor(Qt::ArrowCursor);
    // The page box takes the button colour as its base, giving it the tool bar's face instead of
    // an edit field's.
    QPalette buttonFace = edtCurPage->palette();
    buttonFace.setColor(QPalette::Base, buttonFace.color(QPalette::Button));
    edtCurPage->setPalette(buttonFace);
    edtCurPage->setText(QStringLiteral("1"));
    edtCurPage->setToolTip(QStringLiteral("CurrentPage"));
    ToolBar2->addWidget(edtCurPage);
    btnNext = addToolBarButton(ToolBar2, "btnNext", QStringLiteral("Next"));
    btnLast = addToolBarButton(ToolBar2, "btnLast", QStringLiteral("Last"));
    ToolBar2->addSeparator();
    btnNew = addToolBarButton(ToolBar2, "btnNew", QStringLiteral("Clear"));
    btnSave = addToolBarButton(ToolBar2, "btnSave", QStringLiteral("Save"));
    btnFly = addToolBarButton(ToolBar2, "btnFly", QString());
    btnChartZoomOut = addToolBarButton(ToolBar2, "btnChartZoomOut", QString());
    // Starts hidden; the button is still created and connected in the constructor.
    setToolBarWidgetVisible(ToolBar2, btnChartZoomOut, false);
    ToolBar2->addSeparator();
    // Wider than described only where the style or the font needs it.
    fitEditWidth(edtRange, 35, QStringLiteral("9999"));
    fitEditWidth(edtCurPage, 35, QStringLiteral("9999"));
}

void TChartPane::setPictureFileChooser(PictureFileChooser chooser) {
    m_pictureFileChooser = std::move(chooser);
}

void TChartPane::showPage(int page) {
    const QString text = QString::number(page);
    // Skips setText when the page is unchanged, so a burst of readings on one page does not
    // rewrite the box each time.
    if (edtCurPage->text() != text) {
        edtCurPage->setText(text);
    }
}

void TChartPane::plotValue(double displayValue, int fullScale) {
    // The value is added and its page shown first; the axis is then set symmetrically, e.g.
    // fullScale 40 gives -40 to 40.
    showPage(m_chartPager->AddValue(displayValue));
    m_chartPager->SetValueMinimum(-fullScale);
    m_chartPager->SetValueMaximum(fullScale);
}

int TChartPane::clearChart() {
    // The page the pager reports after clearing is both shown and returned.
    const int page = m_chartPager->Clear();
    showPage(page);
    return page;
}

void TChartPane::btnFirstClick() {
    showPage(m_chartPager->FirstPage());
}

void TChartPane::btnPreviousClick() {
    showPage(m_chartPager->PriorPage());
}

void TChartPane::btnNextClick() {
    showPage(m_chartPager->NextPage());
}

void TChartPane::btnLastClick() {
    showPage(m_chartPager->LastPage());
}

void TChartPane::edtRangeChange() {
    // The size is applied one second after the last change.
    Timer_range->stop();
    Timer_range->start();
}

void TChartPane::Timer_rangeTimer() {
    // For example "250" stays as typed and gives 250, while "", "abc" or "0" give defaultPageSize,
    // which is written back into the box.
    const std::int32_t pageSize = pageSizeFromText(edtRange->text());
    const QString text = QString::number(pageSize);
    if (edtRange->text() != text) {
        // Restarts the timer through edtRangeChange; it is stopped below.
        edtRange->setText(text);
    }
    // SetRange receives the same number the box now shows.
    m_chartPager->SetRange(pageSize);
    Timer_range->stop();
}

bool TChartPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtRange && event->type() == QEvent::KeyPress) {
        // Only digits, backspace and the decimal separator reach the range box; every
        // other typed character is dropped, control characters included (so Ctrl+V
        // pastes nothing). Keys that type nothing (arrows, Delete) pass.
        const QChar c = keyPressCharacter(*static_cast<QKeyEvent*>(event));
        if (!c.isNull()) {
            const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
            // Returning true swallows the key and false lets it through; character 8 is backspace.
            return !digit && c != QChar(8) && c != m_decimalSeparator;
        }
    }
    // Other objects and events get the base class's handling.
    return QWidget::eventFilter(watched, event);
}

void TChartPane::btnSaveClick() {
    // A chooser, when set, replaces the dialog entirely, so the picture folder is then not
    // updated.
    QString fileName = m_pictureFileChooser ? m_pictureFileChooser(this) : runSavePictureDialog();
    if (fileName.isEmpty()) {
        return;
    }
    // A name with no extension gets ".bmp", e.g. "chart" becomes "chart.bmp"; "chart.png" is kept,
    // and the format is then chosen from the name.
    if (QFileInfo(fileName).suffix().isEmpty()) {
        fileName += QStringLiteral(".bmp");
    }
    // Failures are reported inside savePicture, so its result is not used here.
    savePicture(fileName);
}

bool TChartPane::savePicture(const QString& fileName) {
    // Written beside the target and renamed over it only when complete: a failure
    // leaves no partial file (and an existing file untouched).
    QSaveFile file(fileName);
    // Each step runs only if the one before succeeded; commit is the step that puts the file in
    // place.
    bool saved = file.open(QIODevice::WriteOnly);
    saved = saved && writeChartPicture(*m_chartView, &file, chartPictureFormatFor(fileName));
    saved = saved && file.commit();
    if (!saved) {
        // The error text is taken first, then the pending write is cancelled, and the message
        // names the absolute path.
        const QString reason = file.errorString();
        file.cancelWriting();
        showSystemError(this, QStringLiteral("Cannot create file \"%1\". %2")
                                  .arg(QFileInfo(fileName).absoluteFilePath(), reason));
    }
    return saved;
}
