#pragma once

#include <QWidget>

class SortingLot;

// The lot's histogram of deviations with the bin limits drawn (dashed) and the nominal
// (solid). It draws the histogram's buckets, never the parts, so a redraw costs the same
// at a million parts as at ten.
class THistogramView : public QWidget {
    Q_OBJECT
public:
    explicit THistogramView(QWidget* parent = nullptr);

    // The lot to draw (null: none); it must outlive the view or be replaced first.
    void setLot(const SortingLot* lot);
    // Paints the histogram into the rectangle (also for pictures and benchmarks).
    void paintHistogram(QPainter& painter, const QRectF& area) const;

    QSize sizeHint() const override { return {360, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const SortingLot* m_lot = nullptr;
};
