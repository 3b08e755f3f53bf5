/*
 * Holds the dialog's rules without any widgets. A table indexed by TMsgDlgBtn gives each kind's
 * object name, caption and modal result. Default and cancel buttons are picked by fixed priority.
 * Dialog units are converted to pixels from the average character size. layoutMsgDlg turns
 * measured sizes into rectangles for the icon, the text and the buttons, and msgDlgCopyText
 * formats the dialog as text.
 */
#include "MsgDlgLayout.h"

#include <algorithm>

namespace {

struct ButtonInfo {
    const char* name;
    const char* caption;
    int result;
};

// Indexed by the enum value, so the rows must stay in TMsgDlgBtn order. Help has mrNone because
// its button does not close the dialog.
constexpr std::array<ButtonInfo, msgDlgBtnCount> buttonInfo = {{
    {"Yes", "&Yes", mrYes},
    {"No", "&No", mrNo},
    {"OK", "OK", mrOk},
    {"Save", "&Save", mrSave},
    {"Discard", "&Discard", mrDiscard},
    {"Cancel", "Cancel", mrCancel},
    {"Abort", "&Abort", mrAbort},
    {"Retry", "&Retry", mrRetry},
    {"Ignore", "&Ignore", mrIgnore},
    {"All", "&All", mrAll},
    {"NoToAll", "N&o to All", mrNoToAll},
    {"YesToAll", "Yes to &All", mrYesToAll},
    {"Help", "&Help", mrNone},
}};

// n·d / 4 (or / 8) rounded to the nearest integer, for non-negative n and d.
int scaleRounded(int units, int size, int divisor) {
    // Adding the divisor before halving gives rounding. For example, 10 units at cy 13 over 8
    // gives (260+8)/16 = 16, for 16.25.
    return (2 * units * size + divisor) / (2 * divisor);
}

constexpr int iconSize = 32;

} // namespace

QString msgDlgButtonName(TMsgDlgBtn button) {
    return QString::fromLatin1(buttonInfo[button].name);
}

QString msgDlgButtonCaption(TMsgDlgBtn button) {
    return QString::fromLatin1(buttonInfo[button].caption);
}

int msgDlgButtonResult(TMsgDlgBtn button) {
    return buttonInfo[button].result;
}

QString msgDlgTitle(TMsgDlgType dlgType) {
    switch (dlgType) {
    case mtWarning:
        return QStringLiteral("Warning");
    case mtError:
        return QStringLiteral("Error");
    case mtInformation:
        return QStringLiteral("Information");
    case mtConfirmation:
        return QStringLiteral("Confirm");
    case mtCustom:
        break;
    }
    // mtCustom and any other value give an empty title.
    return {};
}

bool msgDlgHasIcon(TMsgDlgType dlgType) {
    return dlgType != mtCustom;
}

std::optional<TMsgDlgBtn> msgDlgDefaultButton(TMsgDlgButtons buttons) {
    // First match wins. {Yes, No, Cancel} makes Yes the default, and {OK, Cancel} makes OK the
    // default.
    for (const TMsgDlgBtn b : {mbOK, mbYes, mbRetry, mbSave}) {
        if (buttons.contains(b)) {
            return b;
        }
    }
    return std::nullopt;
}

std::optional<TMsgDlgBtn> msgDlgCancelButton(TMsgDlgButtons buttons) {
    // {Yes, No} gives No; {OK} alone makes OK both the default and the cancel button.
    for (const TMsgDlgBtn b : {mbCancel, mbNo, mbOK}) {
        if (buttons.contains(b)) {
            return b;
        }
    }
    return std::nullopt;
}

int dialogUnitsToPixelsX(int units, int cx) {
    return scaleRounded(units, cx, 4);
}

int dialogUnitsToPixelsY(int units, int cy) {
    return scaleRounded(units, cy, 8);
}

int msgDlgMinButtonWidth(int cx) {
    return dialogUnitsToPixelsX(50, cx);
}

int msgDlgButtonWidth(MsgDlgButtonWidths& table, TMsgDlgButtons buttons, int minWidth,
                      const std::function<int(TMsgDlgBtn)>& measureCaption) {
    int width = minWidth;
    for (int i = 0; i < msgDlgBtnCount; ++i) {
        const auto b = static_cast<TMsgDlgBtn>(i);
        if (!buttons.contains(b)) {
            continue;
        }
        // Zero marks a kind not yet measured. The 8 pixels are padding around the caption, and the
        // value is stored for every later call with the same table.
        if (table[i] == 0) {
            table[i] = measureCaption(b) + 8;
        }
        // Every button gets the widest caption's width, and never less than minWidth.
        width = std::max(width, table[i]);
    }
    return width;
}

MsgDlgLayout layoutMsgDlg(const MsgDlgLayoutInput& in) {
    MsgDlgLayout l;
    l.horzMargin = dialogUnitsToPixelsX(8, in.cx);
    l.vertMargin = dialogUnitsToPixelsY(8, in.cy);
    l.horzSpacing = dialogUnitsToPixelsX(10, in.cx);
    l.vertSpacing = dialogUnitsToPixelsY(10, in.cy);
    l.buttonWidth = in.buttonWidth;
    l.buttonHeight = dialogUnitsToPixelsY(14, in.cy);
    l.buttonSpacing = dialogUnitsToPixelsX(4, in.cx);

    if (in.hasIcon) {
        // The 32-pixel icon and the spacing stand before the text.
        l.iconTextWidth = in.textWidth + iconSize + l.horzSpacing;
        l.iconTextHeight = std::max(in.textHeight, iconSize);
        l.iconRect = QRect(l.horzMargin, l.vertMargin, iconSize, iconSize);
    } else {
        l.iconTextWidth = in.textWidth;
        l.iconTextHeight = in.textHeight;
    }
    const int n = in.buttons.count();
    // For example, 3 buttons of 75 pixels with a spacing of 6 (4 units at cx 6) give 3·75 + 2·6 =
    // 237.
    l.buttonGroupWidth = n > 0 ? n * l.buttonWidth + (n - 1) * l.buttonSpacing : 0;
    l.clientWidth = std::max(l.iconTextWidth, l.buttonGroupWidth) + 2 * l.horzMargin;
    l.clientHeight = l.iconTextHeight + l.buttonHeight + l.vertSpacing + 2 * l.vertMargin;

    // With an icon this is horzMargin + 32 + horzSpacing; without one it is just horzMargin. Right
    // to left mirrors that offset from the right edge.
    int left = l.iconTextWidth - in.textWidth + l.horzMargin;
    if (in.rightToLeft) {
        left = l.clientWidth - left - in.textWidth;
    }
    l.messageRect = QRect(left, l.vertMargin, in.textWidth, in.textHeight);

    // The group is centred; an odd leftover pixel goes to the right side.
    int x = (l.clientWidth - l.buttonGroupWidth) / 2;
    // The buttons sit below the taller of the icon and the text.
    const int y = l.iconTextHeight + l.vertMargin + l.vertSpacing;
    for (int i = 0; i < msgDlgBtnCount; ++i) {
        const auto b = static_cast<TMsgDlgBtn>(i);
        if (in.buttons.contains(b)) {
            l.buttonRects.emplace_back(b, QRect(x, y, l.buttonWidth, l.buttonHeight));
            x += l.buttonWidth + l.buttonSpacing;
        }
    }
    return l;
}

QPoint msgDlgCentredPosition(int screenWidth, int screenHeight, int outerWidth, int outerHeight) {
    // For example, a 1920-wide screen and a 400-wide frame give x = 960 - 200 = 760.
    return {screenWidth / 2 - outerWidth / 2, screenHeight / 2 - outerHeight / 2};
}

QString msgDlgCopyText(const QString& title, const QString& message,
                       const QStringList& buttonCaptions) {
    // Lines end in CRLF and each rule is 27 dashes. Every caption loses its '&' and is followed by
    // three spaces, the last one included.
    const QString rule = QString(27, u'-') + QStringLiteral("\r\n");
    QString buttons;
    for (const QString& caption : buttonCaptions) {
        buttons += QString(caption).remove(u'&') + QStringLiteral("   ");
    }
    return rule + title + QStringLiteral("\r\n") + rule + message + QStringLiteral("\r\n") + rule +
           buttons + QStringLiteral("\r\n") + rule;
}
