// The value boxes' glyphs, read back from their pictures: every status word and value
// must come out as a meter's seven-segment LCD shows it, whole and at the face's size.
#include "AppTestSupport.h"
#include "LcdFonts.h"
#include "TCEdit.h"
#include "TLcdPanel.h"

#include <QDir>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

QImage picture(QWidget* w) {
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Black segments on the sky-blue box.
bool lit(const QImage& image, int x, int y) {
    return image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 100;
}

QRect inkBounds(const QImage& image) {
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (lit(image, x, y)) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

// Centres of the lit runs met along a line of pixels.
std::vector<int> runCentres(const QImage& image, QPoint from, QPoint step, int length) {
    std::vector<int> centres;
    int start = -1;
    for (int i = 0; i <= length; ++i) {
        const QPoint p = from + step * i;
        const bool on = i < length && lit(image, p.x(), p.y());
        if (on && start < 0) {
            start = i;
        } else if (!on && start >= 0) {
            centres.push_back((start + i - 1) / 2);
            start = -1;
        }
    }
    return centres;
}

// Reads the seven-segment glyphs a value box draws. It learns where the face puts the
// seven segments from an 8 drawn in the box, then splits a picture into glyphs at the
// empty columns between them and reads each glyph's lit segments.
class SegmentReader {
public:
    explicit SegmentReader(TCEdit* box) {
        const QString kept = box->text();
        box->setText(QStringLiteral("8"));
        const QImage eight = picture(box);
        box->setText(kept);
        m_eight = inkBounds(eight);
        const int w = m_eight.width();
        const int h = m_eight.height();
        const int upper = m_eight.top() + h / 4;
        const int lower = m_eight.top() + h * 3 / 4;
        const std::vector<int> across =
            runCentres(eight, QPoint(m_eight.center().x(), m_eight.top()), QPoint(0, 1), h);
        const std::vector<int> high = runCentres(eight, QPoint(m_eight.left(), upper), {1, 0}, w);
        const std::vector<int> low = runCentres(eight, QPoint(m_eight.left(), lower), {1, 0}, w);
        m_valid = across.size() == 3 && high.size() == 2 && low.size() == 2;
        if (!m_valid) {
            return;
        }
        // Segment points relative to the glyph's top left, in the order a … g.
        const int middle = m_eight.center().x() - m_eight.left();
        m_points = {QPoint(middle, across[0]),
                    QPoint(high[1], upper - m_eight.top()),
                    QPoint(low[1], lower - m_eight.top()),
                    QPoint(middle, across[2]),
                    QPoint(low[0], lower - m_eight.top()),
                    QPoint(high[0], upper - m_eight.top()),
                    QPoint(middle, across[1])};
    }

    bool valid() const { return m_valid; }
    // The drawn 8: the face's digit size.
    QRect digitInk() const { return m_eight; }

    // The glyphs, left to right: digits and letters by their segments, "." for the
    // decimal point, "?" for a pattern a meter does not use.
    QString read(const QImage& image) const {
        QString text;
        const int w = m_eight.width();
        int x = 0;
        while (x < image.width()) {
            if (!columnLit(image, x)) {
                ++x;
                continue;
            }
            int right = x;
            while (right + 1 < image.width() && columnLit(image, right + 1)) {
                ++right;
            }
            const QRect run =
                inkBounds(image.copy(x, 0, right - x + 1, image.height())).translated(x, 0);
            if (run.height() < m_eight.height() / 3 && run.width() < w / 3) {
                text += u'.';
            } else {
                // A glyph without a horizontal bar (1) lies at its cell's right.
                const int left = run.width() < w * 6 / 10 ? run.right() - w + 1 : run.left();
                text += glyph(image, left);
                if (run.width() > w + 1) {
                    text += u'.'; // the point drawn against the glyph
                }
            }
            x = right + 1;
        }
        return text;
    }

private:
    bool columnLit(const QImage& image, int x) const {
        for (int y = 0; y < image.height(); ++y) {
            if (lit(image, x, y)) {
                return true;
            }
        }
        return false;
    }

    QChar glyph(const QImage& image, int left) const {
        QString segments;
        for (int i = 0; i < 7; ++i) {
            const QPoint p = QPoint(left, m_eight.top()) + m_points[static_cast<std::size_t>(i)];
            bool on = false;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    on = on || lit(image, p.x() + dx, p.y() + dy);
                }
            }
            if (on) {
                segments += QChar(u'a' + i);
            }
        }
        static const std::map<QString, QChar> patterns = {
            {"abcdef", u'0'}, {"bc", u'1'},     {"abdeg", u'2'}, {"abcdg", u'3'}, {"bcfg", u'4'},
            {"acdfg", u'5'},  {"acdefg", u'6'}, {"abc", u'7'},   {"abcf", u'7'},  {"abcdefg", u'8'},
            {"abcdfg", u'9'}, {"abcefg", u'A'}, {"adef", u'C'},  {"adefg", u'E'}, {"aefg", u'F'},
            {"bcefg", u'H'},  {"def", u'L'},    {"abefg", u'P'}, {"eg", u'r'},    {"ceg", u'n'},
            {"defg", u't'},   {"g", u'-'},
        };
        const auto found = patterns.find(segments);
        return found != patterns.end() ? found->second : QChar(u'?');
    }

    QRect m_eight;
    std::vector<QPoint> m_points;
    bool m_valid = false;
};

class LcdGlyphs : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        if (!lcdSegmentFontLoaded()) {
            GTEST_SKIP() << "the seven-segment face (fonts-dseg) is not installed";
        }
    }
    void open(QChar separator) {
        window = makeWindow(separator);
        window->show();
        lcd = window->pnlLcd;
    }
    // The glyphs of a box after the frame, and whether they all lie inside it with a
    // pixel to spare.
    struct Shown {
        QString glyphs;
        QRect ink;
        bool whole = false;
    };
    Shown show(TCEdit* box) {
        QApplication::processEvents();
        const SegmentReader reader(box);
        EXPECT_TRUE(reader.valid()) << "the face's 8 has seven segments";
        const QImage image = picture(box);
        Shown s;
        s.glyphs = reader.read(image);
        s.ink = inkBounds(image);
        s.whole = image.rect().adjusted(1, 1, -1, -1).contains(s.ink);
        return s;
    }
    void savePicture(const QString& name) {
        const QByteArray dir = qgetenv("VELOR_SHOT_DIR");
        if (!dir.isEmpty()) {
            lcd->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
        }
    }

    std::unique_ptr<TfrmMain> window;
    TLcdPanel* lcd = nullptr;
    FrameFields f;
};

} // namespace

TEST_F(LcdGlyphs, StatusWordsAsTheMetersSegmentsShowThem) {
    open(u'.');
    const struct {
        int status;
        const char* word;
        const char* glyphs;
    } cases[] = {{2, "dashes", "----"}, {3, "OL", "0L"},       {4, "OFF", "0FF"},
                 {6, "ERR", "Err"},     {7, "PASS", "PA55"},   {8, "FAIL", "FA1L"},
                 {9, "OPEN", "0PEn"},   {10, "SHORT", "5H0rt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        f.primaryStatus = c.status;
        f.secondaryStatus = c.status;
        f.tolerance = c.status == 7 || c.status == 8 ? 5 : 0; // sorting shows PASS/FAIL
        feedUsbFrame(*window, f);
        for (TCEdit* box : {lcd->lcdMDisp, lcd->lcdSDisp}) {
            const Shown s = show(box);
            EXPECT_EQ(s.glyphs.toStdString(), c.glyphs) << box->objectName().toStdString();
            EXPECT_TRUE(s.whole) << box->objectName().toStdString() << " ink " << s.ink.x() << ","
                                 << s.ink.y() << " " << s.ink.width() << "x" << s.ink.height();
        }
        savePicture(QStringLiteral("lcd-status-%1.png").arg(QString::fromLatin1(c.word)));
    }
}

TEST_F(LcdGlyphs, ValueDigitsKeepTheirFaceWithEitherSeparator) {
    for (const QChar separator : {QChar(u'.'), QChar(u',')}) {
        SCOPED_TRACE(separator.toLatin1());
        open(separator);
        feedUsbFrame(*window, f); // 123.45 and 0.029
        const Shown primary = show(lcd->lcdMDisp);
        const Shown secondary = show(lcd->lcdSDisp);
        // An LCD's decimal point is one segment, whatever the locale writes.
        EXPECT_EQ(primary.glyphs.toStdString(), "123.45");
        EXPECT_EQ(secondary.glyphs.toStdString(), "0.029");
        EXPECT_TRUE(primary.whole);
        EXPECT_TRUE(secondary.whole);
        // Right-justified: the last digit ends near the box's right edge.
        EXPECT_GE(primary.ink.right(), lcd->lcdMDisp->width() - 16);
        if (separator == u',') {
            savePicture(QStringLiteral("lcd-value-comma.png"));
        }
    }
}

// The digits are as high as the boxes' 71- and 37-pixel faces, measured on the drawn 8s.
TEST_F(LcdGlyphs, DigitsAreAsHighAsTheFace) {
    open(u'.');
    f.primaryCount = 18888;
    f.primaryPoint = 0;
    f.secondaryCount = 8888;
    f.secondaryPoint = 0;
    feedUsbFrame(*window, f);
    const struct {
        TCEdit* box;
        int face;
        const char* digits;
    } cases[] = {{lcd->lcdMDisp, 71, "18888"}, {lcd->lcdSDisp, 37, "8888"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        const Shown s = show(c.box);
        EXPECT_EQ(s.glyphs.toStdString(), c.digits);
        EXPECT_EQ(s.ink.height(), c.face);
        EXPECT_TRUE(s.whole);
        EXPECT_EQ(c.box->font().pixelSize(), c.face);
    }
}
