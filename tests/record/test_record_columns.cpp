// Every column of the record grid shows its whole longest text and its title, docked and
// while the pane floats: the texts are measured with the grid's font against the column
// widths.
#include "FrameBuilder.h"
#include "MeterDecoder.h"
#include "PaneHooks.h"
#include "PaneTestApp.h"
#include "RecordFields.h"
#include "TRecordModel.h"
#include "TRecordPane.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

class RecordColumns : public WithPaneTestApp, public ::testing::Test {
protected:
    RecordColumns() : m_hooks(&m_pane), m_decoder(u'.', &m_hooks) {
        m_pane.setTimeSeparator(u':');
        m_pane.resize(457, 379);
        m_pane.show();
        recordWidestReadings();
    }

    // Readings whose rows hold the widest texts of every column.
    void recordWidestReadings() {
        FrameFields f;
        f.frequency = 4;                               // 100KHz
        f.primaryMode = 4;                             // DCR
        f.primaryUnit = 3;                             // MOhm
        f.secondaryUnit = 2;                           // KOhm
        for (const int status : {3, 6, 7, 8, 9, 10}) { // OL, ERR, PASS, FAIL, OPEN, SHORT
            f.primaryStatus = status;
            f.secondaryStatus = status;
            frame(f);
        }
        f.primaryStatus = 0;
        f.secondaryStatus = 0;
        f.primaryMode = 1;
        f.secondaryMode = 3;                // ESR beside L
        for (const int point : {0, 1, 4}) { // 65535, 6553.5, 6.5535
            f.primaryCount = 65535;
            f.primaryPoint = point;
            f.secondaryCount = 65535;
            f.secondaryPoint = point;
            frame(f);
        }
        f.secondaryMode = 4;  // θ
        f.secondaryUnit = 14; // Deg
        frame(f);
    }
    void frame(const FrameFields& f) { m_decoder.decodeFrame(makePayload(f)); }

    // Room a cell's text takes: its advance, the style's text margin on either side and
    // the grid line.
    int cellRoom(const QString& text) const {
        const QTableView* grid = m_pane.DBGrid1;
        const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid);
        return QFontMetrics(grid->font()).horizontalAdvance(text) + 2 * (margin + 1) + 1;
    }
    int titleRoom(const QString& title) const {
        const QHeaderView* header = m_pane.DBGrid1->horizontalHeader();
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        return QFontMetrics(header->font()).horizontalAdvance(title) + 2 * margin;
    }

    // Every text of every row, the row numbers up to 999999 and a time stamp, measured
    // against the grid's columns as they are now.
    void expectEveryTextWhole(const char* placement) const {
        SCOPED_TRACE(placement);
        const QTableView* grid = m_pane.DBGrid1;
        const QAbstractItemModel* rows = grid->model();
        ASSERT_GT(rows->rowCount(), 9);
        for (int c = 0; c < recordFieldCount; ++c) {
            QStringList texts;
            for (int r = 0; r < rows->rowCount(); ++r) {
                texts << rows->index(r, c).data().toString();
            }
            if (c == aNO) {
                texts << QStringLiteral("999999");
            }
            if (c == aTime) {
                texts << QStringLiteral("2026-12-12 12:47:38");
            }
            const int width = grid->columnWidth(c);
            for (const QString& text : texts) {
                EXPECT_LE(cellRoom(text), width)
                    << "column " << c << " cuts \"" << text.toStdString() << "\"";
            }
            const QString title = rows->headerData(c, Qt::Horizontal).toString();
            EXPECT_LE(titleRoom(title), width) << "title " << title.toStdString();
        }
    }

    TRecordPane m_pane;
    PaneHooks m_hooks;
    MeterDecoder m_decoder;
};

} // namespace

TEST_F(RecordColumns, EveryColumnShowsItsLongestTextDockedAndDetached) {
    expectEveryTextWhole("docked");
    for (int c = 0; c < recordFieldCount; ++c) {
        EXPECT_GE(m_pane.DBGrid1->columnWidth(c), recordColumnWidths[static_cast<std::size_t>(c)])
            << "never narrower than the table, column " << c;
    }
    m_pane.setColumnWidths(m_pane.detachedColumnWidths());
    expectEveryTextWhole("detached");
    for (int c = 0; c < recordFieldCount; ++c) {
        EXPECT_GE(m_pane.DBGrid1->columnWidth(c),
                  recordDetachedColumnWidths[static_cast<std::size_t>(c)])
            << "never narrower than the table, column " << c;
    }
}
