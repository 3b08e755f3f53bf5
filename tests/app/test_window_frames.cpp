// Window frames: the panels' bevels as drawn, and where the message dialog and the
// system error box appear on the screen.
#include "AppTestSupport.h"
#include "TBevelPanel.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

struct BevelCase {
    const char* panel;
    TBevelPanel::TBevel outer;
    TBevelPanel::TBevel inner;
};

// A raised bevel is light on its top and left edges and dark on the others; a lowered
// one the other way round. Looked at along the panel's left and right edges.
void expectBevel(const QImage& picture, const QPalette& palette, int ring,
                 TBevelPanel::TBevel bevel) {
    const std::string light = palette.color(QPalette::Light).name().toStdString();
    const std::string dark = palette.color(QPalette::Dark).name().toStdString();
    const int y = picture.height() / 2;
    const std::string left = picture.pixelColor(ring, y).name().toStdString();
    const std::string right =
        picture.pixelColor(picture.width() - 1 - ring, y).name().toStdString();
    EXPECT_EQ(left, bevel == TBevelPanel::bvRaised ? light : dark) << "ring " << ring;
    EXPECT_EQ(right, bevel == TBevelPanel::bvRaised ? dark : light) << "ring " << ring;
}

} // namespace

TEST(WindowFrames, PanelBevelsAsDrawn) {
    const auto window = makeWindow();
    window->show();
    QApplication::processEvents();
    const BevelCase cases[] = {
        {"Panel3", TBevelPanel::bvRaised, TBevelPanel::bvLowered},
        {"Panel2", TBevelPanel::bvRaised, TBevelPanel::bvLowered},
        // The chart's side: a raised inner bevel in a lowered outer one.
        {"Panel5", TBevelPanel::bvLowered, TBevelPanel::bvRaised},
    };
    for (const BevelCase& c : cases) {
        SCOPED_TRACE(c.panel);
        auto* panel = window->findChild<TBevelPanel*>(QString::fromLatin1(c.panel));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->bevelOuter(), c.outer);
        EXPECT_EQ(panel->bevelInner(), c.inner);
        const QImage picture = panel->grab().toImage();
        expectBevel(picture, panel->palette(), 0, c.outer);
        expectBevel(picture, panel->palette(), 1, c.inner);
    }
}
