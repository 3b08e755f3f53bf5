#pragma once

#include <QWidget>

// The bin of the last captured part, big enough to read from two metres: the bin's name
// on green (a pass bin), amber (AUX) or red (OUT), the part's value and deviation below.
class TBinIndicator : public QWidget {
    Q_OBJECT
public:
    enum class Outcome { None, Pass, Aux, Out };

    explicit TBinIndicator(QWidget* parent = nullptr);

    void showPart(Outcome outcome, const QString& bin, const QString& detail);
    void clearPart();

    Outcome outcome() const { return m_outcome; }
    QString binText() const { return m_bin; }
    QString detailText() const { return m_detail; }
    static QColor colourOf(Outcome outcome);

    QSize sizeHint() const override { return {260, 170}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Outcome m_outcome = Outcome::None;
    QString m_bin;
    QString m_detail;
};
