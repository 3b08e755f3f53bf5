// The whole window on the screen at start, on small screens and at a scale factor of 2,
// and its look under other styles and a dark palette.
#include "AppTestSupport.h"
#include "ChartView.h"
#include "FitWidths.h"
#include "TCEdit.h"
#include "TChartPane.h"
#include "TRecordPane.h"
#include "ToolBarIcons.h"

#include <QCheckBox>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

struct ScreenCase {
    const char* what;
    int width;
    int height;
    const char* scale;
};

// Starts a window on an offscreen screen of the given size and scale; what it printed.
std::map<std::string, QRect> placesOn(const ScreenCase& c) {
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral(R"({"screens": [{"name": "s", "x": 0, "y": 0, "width": %1,)"
                              R"( "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96,)"
                              R"( "dpr": 1}]})")
                   .arg(c.width)
                   .arg(c.height)
                   .toUtf8());
    file.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(c.scale));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path());
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(VELOR_WINDOW_SCREEN_CHILD), {});
    EXPECT_TRUE(child.waitForFinished(60000));
    std::map<std::string, QRect> places;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 5) {
            places[f[0].toStdString()] =
                QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt());
        }
    }
    return places;
}

} // namespace

TEST(WindowScreens, TheWholeWindowIsOnTheScreenAtStart) {
    const ScreenCase cases[] = {
        {"1920x1080 at scale 2", 1920, 1080, "2"},
        {"1280x800", 1280, 800, "1"},
        {"1024x600", 1024, 600, "1"},
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto places = placesOn(c);
        ASSERT_EQ(places.size(), 5u);
        const QRect area = places.at("area");
        const double scale = QByteArray(c.scale).toDouble();
        EXPECT_EQ(area.size(), QSize(int(c.width / scale), int(c.height / scale)));
        for (const auto& [name, rect] : places) {
            EXPECT_TRUE(area.contains(rect)) << name << " " << rect.x() << "," << rect.y() << " "
                                             << rect.width() << "x" << rect.height();
            EXPECT_FALSE(rect.isEmpty()) << name;
        }
        // Where the screen leaves room, the window keeps its described size.
        if (area.height() > 700) {
            EXPECT_EQ(places.at("frame").size().boundedTo(QSize(940, 661)), QSize(940, 661));
        }
    }
}

// Under each style the described widths stay where they suffice and grow where the style
// or font needs more: no caption or number is cut.
class WindowStyles : public testing::TestWithParam<const char*> {
protected:
    WindowStyles() {
        testApp();
        m_previous = QApplication::style()->name();
    }
    ~WindowStyles() override {
        QApplication::setStyle(m_previous);
        QApplication::setPalette(QApplication::style()->standardPalette());
    }
    QString m_previous;
};

TEST_P(WindowStyles, NothingIsClipped) {
    const QString name = QString::fromLatin1(GetParam());
    if (!QStyleFactory::keys().contains(name, Qt::CaseInsensitive)) {
        GTEST_SKIP() << "style not installed: " << GetParam();
    }
    QApplication::setStyle(name);
    QApplication::setPalette(QApplication::style()->standardPalette());
    const auto window = makeWindow();
    window->show();
    QApplication::processEvents();
    TRecordPane& record = *window->recordPane;
    TChartPane& chart = *window->chartPane;
    for (QCheckBox* box : {record.cbRepeat, record.cbInterval}) {
        SCOPED_TRACE(box->text().toStdString());
        EXPECT_GE(box->width(), box->sizeHint().width());
    }
    EXPECT_GE(record.cbRepeat->width(), 89);
    EXPECT_GE(record.cbInterval->width(), 104);
    const struct {
        QLineEdit* edit;
        const char* text;
        int described;
    } edits[] = {
        {record.edtRecInterval, "999", 40},
        {chart.edtRange, "100", 35},
        {chart.edtRange, "9999", 35},
        {chart.edtCurPage, "9999", 35},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.edit->objectName().toStdString() + " " + e.text);
        EXPECT_GE(e.edit->width(), editWidthFor(e.edit, QString::fromLatin1(e.text)));
        EXPECT_GE(e.edit->width(), e.described);
    }
    // Every control of the tool bars is in view, none in an overflow menu.
    for (QWidget* w :
         {static_cast<QWidget*>(record.btnRecordPrint), static_cast<QWidget*>(record.btnRecordFly),
          static_cast<QWidget*>(chart.btnFly)}) {
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
        EXPECT_LE(w->mapTo(w->window(), QPoint(w->width(), 0)).x(), window->width());
    }
    // The chart draws in the palette's colours under a dark style only.
    auto* view = qobject_cast<ChartView*>(chart.Chart1);
    ASSERT_NE(view, nullptr);
    const bool dark = QApplication::palette().color(QPalette::Window).lightness() < 128;
    EXPECT_EQ(view->drawsDark(), dark);
    const QImage picture = view->renderImage();
    const QColor corner = picture.pixelColor(picture.width() / 2, 5);
    EXPECT_EQ(corner, dark ? QApplication::palette().color(QPalette::Base) : QColor(Qt::white));
    if (name == QLatin1String("Fusion")) {
        // As described: the window keeps its widths where they suffice.
        EXPECT_EQ(record.cbRepeat->width(), 89);
        EXPECT_EQ(chart.edtRange->width(), 35);
    }
}

INSTANTIATE_TEST_SUITE_P(Styles, WindowStyles,
                         testing::Values("Fusion", "Windows", "Adwaita", "Adwaita-Dark"));

namespace {

// WCAG's contrast ratio of two colours.
double contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    return la > lb ? la / lb : lb / la;
}

// The least contrast of the picture's drawn pixels against the tool bar.
double leastContrast(const QImage& image, const QColor& toolBar) {
    double least = 100;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255) {
                least = std::min(least, contrast(c, toolBar));
            }
        }
    }
    return least;
}

} // namespace

// The arrows are drawn in one ink only: legible on a light and on a dark tool bar, and
// sharp at a scale factor of 2.
TEST(ToolBarPictures, ArrowsAreLegibleOnLightAndDark) {
    testApp();
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, QColor(238, 238, 236));
    QPalette light;
    light.setColor(QPalette::Window, QColor(239, 239, 239));
    for (const ToolBarPicture p : {ToolBarPicture::First, ToolBarPicture::Previous,
                                   ToolBarPicture::Next, ToolBarPicture::Last}) {
        for (const QPalette& palette : {light, dark}) {
            const QImage image = toolBarPixmap(p, palette).toImage();
            EXPECT_GE(leastContrast(image, palette.color(QPalette::Window)), 3.0)
                << int(p) << " on " << palette.color(QPalette::Window).name().toStdString();
        }
        const QPixmap sharp = toolBarIcon(p, dark).pixmap(QSize(16, 16), 2.0);
        EXPECT_EQ(sharp.size(), QSize(32, 32));
        EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    }
}
