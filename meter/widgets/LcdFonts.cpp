#include "LcdFonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

namespace {

QString segmentFamily() {
    static const QString family = [] {
        const QStringList candidates = {
            QStringLiteral("/usr/share/fonts/truetype/dseg/DSEG7Classic-Bold.ttf"),
            QStringLiteral("/usr/share/fonts/truetype/dseg/DSEG7Classic-Regular.ttf"),
        };
        for (const QString& file : candidates) {
            const int id = QFontDatabase::addApplicationFont(file);
            if (id >= 0) {
                const QStringList families = QFontDatabase::applicationFontFamilies(id);
                if (!families.isEmpty()) {
                    return families.front();
                }
            }
        }
        return QString();
    }();
    return family;
}

} // namespace

bool lcdSegmentFontLoaded() {
    return !segmentFamily().isEmpty();
}

QFont lcdSegmentFont(int pixelSize, int boxHeight) {
    QFont font;
    const QString family = segmentFamily();
    if (family.isEmpty()) {
        font.setFamily(QStringLiteral("Monospace"));
        font.setStyleHint(QFont::Monospace);
    } else {
        font.setFamily(family);
    }
    font.setBold(true);
    // One pixel free above and below. The face draws a decimal comma as the point
    // segment (lcdSegmentFaceText), so nothing hangs below the digits.
    const int room = boxHeight - 2;
    for (int size = pixelSize; size > 6; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).height() <= room) {
            break;
        }
    }
    return font;
}

QString lcdSegmentFaceText(const QString& text) {
    QString shown = text;
    for (QChar& c : shown) {
        switch (c.toUpper().unicode()) {
        case u'O':
            c = u'0';
            break;
        case u'S':
            c = u'5';
            break;
        case u'I':
            c = u'1';
            break;
        case u'H':
            // The face's own H lacks the upper right segment; its X has both uprights.
            c = u'X';
            break;
        case u',':
            // An LCD has one decimal point segment, whatever the locale writes.
            c = u'.';
            break;
        default:
            break;
        }
    }
    return shown;
}

QFont lcdLabelFont(int pixelSize, bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}
