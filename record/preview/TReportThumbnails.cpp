/*
 * Shows the report's pages as a list of small pictures, one item per page. The model holds only a
 * pointer to the report and answers the row count and the page number. The delegate sizes every
 * item from the paper's proportions and paints the page, a match frame and the number only when
 * the item is painted. The view owns both, passes the preview's report, pagination and search on
 * to them, and keeps its current index on the preview's page. m_following is set around every
 * selection the code makes itself, so those changes are not announced as pageChosen.
 */
#include "TReportThumbnails.h"

#include "RecordReport.h"
#include "RecordReportPainter.h"
#include "ReportSearch.h"

#include <QAbstractListModel>
#include <QItemSelectionModel>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace {

constexpr int margin = 8;       // around each page in its item
constexpr int labelHeight = 16; // the page number below it
const QColor matchFrame(255, 150, 50);

} // namespace

// The pages as items: nothing but their number, the delegate paints the rest.
class ReportThumbnailModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // The reset makes the view drop every item, since the row count and every picture depend on
    // the report.
    void setReport(const RecordReport* report) {
        beginResetModel();
        m_report = report;
        endResetModel();
    }
    // Nothing stored changes; the reset makes the view ask rowCount and the delegate's size again
    // after the pagination or the paper changed.
    void relayout() {
        beginResetModel();
        endResetModel();
    }
    const RecordReport* report() const { return m_report; }

    // A flat list: a valid parent has no children, and without a report there are no rows.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || m_report == nullptr ? 0 : m_report->pageCount();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
            return {};
        }
        return role == Qt::DisplayRole ? QVariant(index.row() + 1)
                                       : QVariant(QStringLiteral("Page %1").arg(index.row() + 1));
    }

private:
    const RecordReport* m_report = nullptr;
};

class TReportThumbnails::Delegate : public QStyledItemDelegate {
public:
    Delegate(ReportThumbnailModel* model, QObject* parent)
        : QStyledItemDelegate(parent), m_model(model) {}

    const ReportSearch* search = nullptr;
    mutable long long painted = 0;

    // The width is fixed at thumbnailWidth and the height follows the paper as printed: A4
    // portrait gives 110 × 297 / 210 ≈ 155.6, rounded to 156. Without a report the default setup
    // gives the same.
    QSize paperSize() const {
        const RecordReport* report = m_model->report();
        const ReportPageSetup setup = report != nullptr ? report->pageSetup() : ReportPageSetup{};
        return QSize(thumbnailWidth, static_cast<int>(std::lround(thumbnailWidth * setup.height() /
                                                                  setup.width())));
    }

    // The same for every index, which setUniformItemSizes relies on: 110 + 2 × 8 = 126 wide and
    // 156 + 2 × 8 + 16 = 188 tall for A4 portrait.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        const QSize paper = paperSize();
        return QSize(paper.width() + 2 * margin, paper.height() + 2 * margin + labelHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const RecordReport* report = m_model->report();
        if (report == nullptr) {
            return;
        }
        const int page = index.row() + 1;
        const QSize size = paperSize();
        const QRect item = option.rect;
        // The picture is centred across the item and sits margin below its top; the label goes
        // under it.
        const QRect paper(item.left() + (item.width() - size.width()) / 2, item.top() + margin,
                          size.width(), size.height());
        painter->save();
        if (option.state & QStyle::State_Selected) {
            painter->fillRect(item, option.palette.highlight());
        }
        painter->fillRect(paper, Qt::white);
        // The clip keeps anything the page painter draws outside the paper off the neighbouring
        // items. It is lifted before the frame, which is drawn one pixel outside the paper.
        painter->setClipRect(paper);
        paintRecordReportPage(*painter, *report, page, QRectF(paper));
        painter->setClipping(false);
        if (search != nullptr && search->pageHasMatch(*report, page)) {
            painter->setPen(QPen(matchFrame, 3));
            painter->drawRect(paper.adjusted(-1, -1, 1, 1));
        }
        painter->setPen(option.state & QStyle::State_Selected
                            ? option.palette.color(QPalette::HighlightedText)
                            : option.palette.color(QPalette::Text));
        painter->drawText(QRect(item.left(), paper.bottom() + 2, item.width(), labelHeight),
                          Qt::AlignCenter, QString::number(page));
        painter->restore();
        // Counts every paint call, repaints of the same page included.
        ++painted;
    }

private:
    ReportThumbnailModel* m_model;
};

TReportThumbnails::TReportThumbnails(QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("lstPages"));
    m_model = new ReportThumbnailModel(this);
    m_delegate = new Delegate(m_model, this);
    setModel(m_model);
    setItemDelegate(m_delegate);
    // One size for every page: the list never measures the pages out of view.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setBackgroundRole(QPalette::Dark);
    // Exactly one item wide, plus the frame and a vertical scroll bar, since horizontal scrolling
    // is off.
    setFixedWidth(m_delegate->sizeHint({}, {}).width() + 2 * frameWidth() +
                  style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
    // A page chosen by a click or the keys; not one selected to follow the preview.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
                // Invalid indexes, which resets can produce, are never announced.
                if (!m_following && index.isValid()) {
                    emit pageChosen(index.row() + 1);
                }
            });
}

void TReportThumbnails::setReport(const RecordReport* report) {
    // The reset can move the current index, and m_following keeps that from reaching pageChosen.
    // The first page is then selected quietly.
    m_following = true;
    m_model->setReport(report);
    m_following = false;
    setCurrentPage(1);
}

void TReportThumbnails::reportLaidOut() {
    // The page is read before the reset loses it, then clamped into the new page count: page 30
    // with 12 pages now selects 12. With no rows the clamp gives 1, setCurrentPage finds no index
    // and does nothing.
    const int page = currentPage();
    m_following = true;
    m_model->relayout();
    m_following = false;
    setCurrentPage(std::clamp(page, 1, std::max(1, m_model->rowCount())));
}

void TReportThumbnails::setSearch(const ReportSearch* search) {
    m_delegate->search = search;
    // Repaints the visible items so that frames appear or vanish at once; item sizes do not
    // change.
    viewport()->update();
}

void TReportThumbnails::setCurrentPage(int page) {
    // A page outside 1 … rowCount gives an invalid index and is ignored.
    const QModelIndex index = m_model->index(page - 1, 0);
    if (!index.isValid()) {
        return;
    }
    m_following = true;
    setCurrentIndex(index);
    m_following = false;
    scrollTo(index);
}

int TReportThumbnails::currentPage() const {
    // Page 1 when nothing is selected, for example before a report is set.
    return currentIndex().isValid() ? currentIndex().row() + 1 : 1;
}

long long TReportThumbnails::pagesPainted() const {
    return m_delegate->painted;
}
