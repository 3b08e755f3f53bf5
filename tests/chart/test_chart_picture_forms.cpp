// The chart's picture in its four forms, each written through the save-picture command and
// read back by another program: the bitmap (still first and the default), PNG, SVG and PDF.
#include "ChartPicture.h"
#include "ChartView.h"
#include "QtApp.h"
#include "TChartPane.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// What a program prints for the file, or empty when it is not installed.
QString run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

class ChartPictureForms : public testing::Test {
protected:
    ChartPictureForms() {
        pane.resize(500, 380);
        pane.show();
        for (int i = 0; i < 150; ++i) {
            pane.plotValue(100 + (i % 40), 200);
        }
        QApplication::processEvents();
    }
    QString saveAs(const QString& name) {
        const QString fileName = dir.filePath(name);
        pane.setPictureFileChooser([fileName](QWidget*) { return fileName; });
        pane.btnSave->click();
        return fileName;
    }

    QApplication& app = qtApp();
    QTemporaryDir dir;
    TChartPane pane;
};

TEST_F(ChartPictureForms, EachFormIsWrittenAndReadBack) {
    const QSize size = pane.Chart1->size();
    const QImage onScreen = pane.chartView()->renderImage();

    // The bitmap and the PNG hold the same pixels.
    const QString bmp = saveAs(QStringLiteral("chart.bmp"));
    const QString png = saveAs(QStringLiteral("chart.PNG"));
    EXPECT_TRUE(run("file", {"-b", bmp}).startsWith("PC bitmap"))
        << run("file", {"-b", bmp}).toStdString();
    EXPECT_TRUE(run("file", {"-b", png}).startsWith("PNG image data"))
        << run("file", {"-b", png}).toStdString();
    const QImage fromBmp(bmp, "BMP");
    const QImage fromPng(png, "PNG");
    ASSERT_EQ(fromBmp.size(), size);
    EXPECT_EQ(fromPng.convertToFormat(QImage::Format_RGB32),
              fromBmp.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(fromPng.convertToFormat(QImage::Format_RGB32),
              onScreen.convertToFormat(QImage::Format_RGB32));

    // The SVG: a drawing of the chart's size that a renderer turns into a picture with the
    // line and the axis titles.
    const QString svg = saveAs(QStringLiteral("chart.svg"));
    EXPECT_TRUE(run("file", {"-b", svg}).contains("SVG")) << run("file", {"-b", svg}).toStdString();
    QFile svgFile(svg);
    ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
    const QByteArray drawing = svgFile.readAll();
    EXPECT_TRUE(drawing.contains("Record Number"));
    EXPECT_TRUE(drawing.contains(QStringLiteral("width=\"%1").arg(size.width()).toUtf8()));
    const QString rendered = dir.filePath(QStringLiteral("svg.png"));
    run("rsvg-convert", {"-o", rendered, svg});
    const QImage fromSvg(rendered);
    ASSERT_FALSE(fromSvg.isNull());
    EXPECT_NEAR(fromSvg.width(), size.width(), 2);
    EXPECT_NEAR(fromSvg.height(), size.height(), 2);
    int blue = 0;
    for (int y = 0; y < fromSvg.height(); ++y) {
        for (int x = 0; x < fromSvg.width(); ++x) {
            const QColor c = fromSvg.pixelColor(x, y);
            blue += c.blue() > 200 && c.red() < 100 && c.green() < 100 ? 1 : 0;
        }
    }
    EXPECT_GT(blue, 100) << "the line is drawn";

    // The PDF: one page the chart's size, in points.
    const QString pdf = saveAs(QStringLiteral("chart.pdf"));
    EXPECT_TRUE(run("file", {"-b", pdf}).startsWith("PDF document"))
        << run("file", {"-b", pdf}).toStdString();
    const QString info = run("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(
        QStringLiteral("Page size:\\s+%1 x %2 pts").arg(size.width()).arg(size.height()))))
        << info.toStdString();
    const QString text = run("pdftotext", {pdf, "-"});
    EXPECT_TRUE(text.contains("Record Number")) << "vector text, not a picture";

    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 5);
}

TEST(ChartPictureFormat, ChosenByTheExtension) {
    const struct {
        const char* name;
        ChartPictureFormat format;
    } cases[] = {
        {"a.bmp", ChartPictureFormat::Bmp},
        {"a.png", ChartPictureFormat::Png},
        {"a.Svg", ChartPictureFormat::Svg},
        {"a.PDF", ChartPictureFormat::Pdf},
        // Anything else is written as a bitmap, as every picture was before.
        {"a.jpg", ChartPictureFormat::Bmp},
        {"a.pdf.x", ChartPictureFormat::Bmp},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chartPictureFormatFor(QString::fromLatin1(c.name)), c.format) << c.name;
    }
}

// The real dialog: the bitmap type first and preselected; another type picked with the
// keyboard gives a typed name its extension and its form; the folder is remembered.
TEST_F(ChartPictureForms, DialogOffersTheFourTypesBitmapFirst) {
    pane.setPictureFileChooser({});
    pane.setPictureFolder(dir.path());
    const struct {
        int typeIndex;
        const char* file;
        const char* magic;
    } cases[] = {{0, "typed.bmp", "BM"},
                 {1, "typed.png", "\x89PNG"},
                 {2, "typed.svg", "<?xml"},
                 {3, "typed.pdf", "%PDF"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QStringList filters;
        QString selected;
        auto* poll = new QTimer(&app);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible()) {
                return;
            }
            poll->stop();
            poll->deleteLater();
            filters = dialog->nameFilters();
            selected = dialog->selectedNameFilter();
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(types, nullptr);
            ASSERT_NE(name, nullptr);
            for (int i = 0; i < c.typeIndex; ++i) {
                QTest::keyClick(types, Qt::Key_Down);
            }
            name->setText(QStringLiteral("typed"));
            QMetaObject::invokeMethod(dialog, "accept"); // the Save button
        });
        poll->start();
        pane.btnSave->click();
        EXPECT_EQ(filters, chartPictureFilters());
        EXPECT_EQ(filters.value(0), "Bitmaps (*.bmp)");
        EXPECT_EQ(selected, "Bitmaps (*.bmp)");
        QFile written(dir.filePath(QString::fromLatin1(c.file)));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_TRUE(written.read(8).startsWith(c.magic));
    }
    EXPECT_EQ(pane.pictureFolder(), dir.path());
}

} // namespace
