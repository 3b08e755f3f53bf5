/*
 * Replaces the table view's row geometry with arithmetic on a single row height h, the vertical
 * header's default section size. Row r spans content pixels r*h to (r+1)*h, and the vertical
 * offset shifts that into the viewport. rowUnder and rowTop convert between a viewport y and a
 * row, and visualRect, indexAt, scrollTo, the selection region, rubber-band selection and painting
 * all go through them, so none of them asks the vertical header for a section position. Column
 * positions, widths, order and hiding still come from the horizontal header.
 */
#include "TRecordGrid.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

TRecordGrid::TRecordGrid(QWidget* parent) : QTableView(parent) {
    // Pixel scrolling keeps the row header's offset a plain number; scrolling by items
    // would look up the top row's position in the header on every scroll.
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);
    // Positions here come from the default section size alone, so a row resized on its own would
    // no longer match where it is drawn.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

int TRecordGrid::uniformRowHeight() const {
    // Clamped to 1 so that rowUnder never divides by zero when the default size is 0.
    return std::max(verticalHeader()->defaultSectionSize(), 1);
}

int TRecordGrid::rows() const {
    // Only rows directly under the root index count; without a model there are none.
    return model() != nullptr ? model()->rowCount(rootIndex()) : 0;
}

int TRecordGrid::rowUnder(int y) const {
    // Example: with h = 20 and offset 100, y = 35 gives pos 135, which is row 6. A negative pos
    // gives -1, and a y below the last row gives a number at or past rows(), which callers clamp.
    const int pos = y + verticalOffset();
    return pos < 0 ? -1 : pos / uniformRowHeight();
}

int TRecordGrid::rowTop(int row) const {
    // The inverse of rowUnder: row 6 with h = 20 and offset 100 starts at viewport y 20. The
    // result may lie above or below the viewport.
    return row * uniformRowHeight() - verticalOffset();
}

void TRecordGrid::setSelectionModel(QItemSelectionModel* selectionModel) {
    QTableView::setSelectionModel(selectionModel);
    // The row header is hidden; left connected it would repaint its section of the old and
    // the new current row on every append, looking both up among all rows.
    if (selectionModel != nullptr) {
        disconnect(selectionModel, nullptr, verticalHeader(), nullptr);
    }
}

QRect TRecordGrid::visualRect(const QModelIndex& index) const {
    // Indexes of another parent, and rows the model does not hold, have no rectangle.
    if (!index.isValid() || index.parent() != rootIndex() || index.row() >= rows()) {
        return {};
    }
    const int column = index.column();
    // Shrunk by gridExtra, which leaves the one-pixel grid line at the right and bottom that
    // paintEvent draws outside the cell.
    return QRect(columnViewportPosition(column), rowTop(index.row()),
                 columnWidth(column) - gridExtra(), uniformRowHeight() - gridExtra());
}

QModelIndex TRecordGrid::indexAt(const QPoint& point) const {
    const int row = rowUnder(point.y());
    // The horizontal header maps x to a logical column, so moved and hidden columns are honoured;
    // past the last column it gives -1.
    const int column = horizontalHeader()->logicalIndexAt(point.x());
    if (row < 0 || row >= rows() || column < 0) {
        return {};
    }
    return model()->index(row, column, rootIndex());
}

void TRecordGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.row() >= rows()) {
        return;
    }
    const int h = uniformRowHeight();
    const int top = index.row() * h;
    const int viewHeight = viewport()->height();
    // The row is reachable only if the scroll maximum is at least top + h - viewHeight. Otherwise
    // setValue would be clamped short of the row, so the range is recomputed first.
    if (verticalScrollBar()->maximum() < top + h - viewHeight) {
        // Rows were appended since the scroll range was last set.
        updateGeometries();
    }
    const int offset = verticalOffset();
    int value = offset;
    switch (hint) {
    case PositionAtTop:
        value = top;
        break;
    case PositionAtBottom:
        value = top + h - viewHeight;
        break;
    case PositionAtCenter:
        // Example: h = 20, viewHeight = 200, top = 1000 gives value 910. The row then sits 90 to
        // 110 pixels down a 200-pixel view.
        value = top - (viewHeight - h) / 2;
        break;
    case EnsureVisible:
        // EnsureVisible moves only when the row is partly or wholly outside, and then by the least
        // amount, to the nearer edge.
        if (top < offset) {
            value = top;
        } else if (top + h > offset + viewHeight) {
            value = top + h - viewHeight;
        }
        break;
    }
    // Values below 0 or above the maximum are clamped by the scroll bar, so the top and bottom
    // rows need no special case.
    verticalScrollBar()->setValue(value);

    const int x = horizontalHeader()->sectionPosition(index.column());
    const int w = columnWidth(index.column());
    const int left = horizontalScrollBar()->value();
    const int viewWidth = viewport()->width();
    // A column left of the view, or wider than it, is aligned at its left edge. One running past
    // the right edge is aligned at its right edge instead.
    if (x < left || w > viewWidth) {
        horizontalScrollBar()->setValue(x);
    } else if (x + w > left + viewWidth) {
        horizontalScrollBar()->setValue(x + w - viewWidth);
    }
}

QRegion TRecordGrid::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const int h = uniformRowHeight();
    // Selections are clipped to the visible rows, so selecting a huge range still yields at most
    // one rectangle per column.
    const int firstVisible = std::max(rowUnder(0), 0);
    const int lastVisible = rowUnder(viewport()->height());
    for (const QItemSelectionRange& range : selection) {
        if (range.parent() != rootIndex()) {
            continue;
        }
        const int top = std::max(range.top(), firstVisible);
        const int bottom = std::min(range.bottom(), lastVisible);
        if (top > bottom) {
            continue;
        }
        for (int column = range.left(); column <= range.right(); ++column) {
            // The full column width and row height are used here, grid lines included, so a
            // repaint of the selection also covers them.
            region += QRect(columnViewportPosition(column), rowTop(top), columnWidth(column),
                            (bottom - top + 1) * h);
        }
    }
    return region;
}

void TRecordGrid::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    if (model() == nullptr || selectionModel() == nullptr || rows() == 0) {
        return;
    }
    const QRect r = rect.normalized();
    // Both corners are clamped to existing rows, and every column from 0 to the last is taken, so
    // a rectangle always selects whole rows whatever its x.
    const int top = std::clamp(rowUnder(r.top()), 0, rows() - 1);
    const int bottom = std::clamp(rowUnder(r.bottom()), 0, rows() - 1);
    const int lastColumn = model()->columnCount(rootIndex()) - 1;
    const QItemSelection selection(model()->index(top, 0, rootIndex()),
                                   model()->index(bottom, lastColumn, rootIndex()));
    selectionModel()->select(selection, command);
}

void TRecordGrid::paintEvent(QPaintEvent* event) {
    if (model() == nullptr) {
        return;
    }
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QRect area = event->rect();
    const int h = uniformRowHeight();
    const int first = std::max(rowUnder(area.top()), 0);
    // With no rows, last is -1 and the loop does not run.
    const int last = std::min(rowUnder(area.bottom()), rows() - 1);
    const QHeaderView* header = horizontalHeader();
    const QModelIndex current = currentIndex();
    const QPen gridPen(QColor(
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this))));
    // Each cell starts again from this state, so Selected or HasFocus set for one cell does not
    // carry over to the next.
    const QStyle::State baseState = option.state;
    for (int row = first; row <= last; ++row) {
        const int top = rowTop(row);
        // Walking in visual order paints moved columns where the header shows them. Hidden
        // sections and those outside the dirty area are skipped.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int column = header->logicalIndex(visual);
            const int x = header->sectionViewportPosition(column);
            const int w = header->sectionSize(column);
            if (header->isSectionHidden(column) || x + w <= area.left() || x > area.right()) {
                continue;
            }
            const QModelIndex index = model()->index(row, column, rootIndex());
            option.rect = QRect(x, top, w - gridExtra(), h - gridExtra());
            option.state = baseState;
            if (selectionModel() != nullptr && selectionModel()->isSelected(index)) {
                option.state |= QStyle::State_Selected;
            }
            if (index == current && hasFocus()) {
                option.state |= QStyle::State_HasFocus;
            }
            // The inactive colour group dims the selection while the window does not have focus.
            option.palette.setCurrentColorGroup(isActiveWindow() ? QPalette::Active
                                                                 : QPalette::Inactive);
            style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
            itemDelegateForIndex(index)->paint(&painter, option, index);
            if (showGrid()) {
                painter.save();
                painter.setPen(gridPen);
                // These lines fill the right column and bottom row of pixels that gridExtra kept
                // out of option.rect.
                painter.drawLine(x + w - 1, top, x + w - 1, top + h - 1);
                painter.drawLine(x, top + h - 1, x + w - 1, top + h - 1);
                painter.restore();
            }
        }
    }
}
