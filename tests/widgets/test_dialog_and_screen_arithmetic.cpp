// The arithmetic behind the save dialogs' extensions and keeping a window on its screen.
#include "SaveFileDialog.h"
#include "ScreenFit.h"

#include <gtest/gtest.h>

struct SuffixCase {
    const char* name;
    const char* filter;
    const char* expected;
};

TEST(SaveFileDialog, TypedNameTakesTheSelectedTypesExtension) {
    const SuffixCase cases[] = {
        {"/d/session3", "Excel File(*.xls)", "/d/session3.xls"},
        {"/d/session3", "XML File(*.xml)", "/d/session3.xml"},
        {"/d/session3", "Txt File(*.txt)", "/d/session3.txt"},
        {"/d/chart", "SVG drawings (*.svg)", "/d/chart.svg"},
        // A name with an extension of its own keeps it, whatever the type.
        {"/d/session3.csv", "Txt File(*.txt)", "/d/session3.csv"},
        {"/d/session3.XML", "Excel File(*.xls)", "/d/session3.XML"},
        // A dot in a folder's name is no extension of the file.
        {"/d/v1.2/session3", "Txt File(*.txt)", "/d/v1.2/session3.txt"},
        // A filter without a pattern of one extension adds nothing.
        {"/d/session3", "All files (*)", "/d/session3"},
        {"", "Txt File(*.txt)", ""},
    };
    for (const SuffixCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(withFilterSuffix(QString::fromUtf8(c.name), QString::fromLatin1(c.filter)),
                  QString::fromUtf8(c.expected));
    }
}

struct FitCase {
    const char* what;
    QSize client;
    QSize minimum;
    QRect area;
    QMargins frame;
    QSize expected;
};

TEST(ScreenFit, ClientShrinksToTheAreaLessTheFrame) {
    const FitCase cases[] = {
        {"fits", {940, 661}, {300, 330}, {0, 0, 1280, 800}, {1, 24, 1, 1}, {940, 661}},
        // 1920×1080 at scale 2, a panel of 30 at the bottom.
        {"scale 2", {940, 661}, {300, 330}, {0, 0, 960, 525}, {1, 24, 1, 1}, {940, 500}},
        {"1024x600", {940, 661}, {300, 330}, {0, 0, 1024, 600}, {4, 20, 4, 4}, {940, 576}},
        {"narrow", {940, 661}, {300, 330}, {0, 0, 800, 600}, {1, 24, 1, 1}, {798, 575}},
        {"below minimum", {940, 661}, {300, 330}, {0, 0, 640, 300}, {1, 24, 1, 1}, {638, 330}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(clientSizeFitting(c.client, c.minimum, c.area, c.frame), c.expected);
    }
}

TEST(ScreenFit, FrameIsMovedJustInside) {
    const QRect area(0, 0, 1024, 600);
    EXPECT_EQ(frameCornerInside(QRect(42, 0, 942, 600), area), QPoint(42, 0));
    EXPECT_EQ(frameCornerInside(QRect(42, -30, 942, 600), area), QPoint(42, 0));
    EXPECT_EQ(frameCornerInside(QRect(200, 100, 942, 600), area), QPoint(82, 0));
    EXPECT_EQ(frameCornerInside(QRect(-10, 20, 500, 400), area), QPoint(0, 20));
    // Larger than the area: its top-left corner (the title bar) stays on the screen.
    EXPECT_EQ(frameCornerInside(QRect(-50, -50, 1100, 700), area), QPoint(0, 0));
    // A second screen to the right.
    EXPECT_EQ(frameCornerInside(QRect(1900, 10, 942, 600), QRect(1920, 0, 1280, 800)),
              QPoint(1920, 10));
}
