/*
 * Parses the texts of a sorting setup: a nominal quantity with its unit, the tolerance bins,
 * optional secondary limits, the settle count and the band. Numbers go through decimalNumber,
 * which accepts "," as separator and applies an SI prefix by appending a decimal exponent, so the
 * parser itself does the scaling instead of a multiplication. parseSortSetup checks each part in
 * turn and stops at the first fault with one message in *error.
 */
#include "SortSetup.h"

#include <QList>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// A decimal number ("4.7", "-20", "+80", "1e3") scaled by 10^exponent in decimal.
std::optional<double> decimalNumber(QStringView text, int exponent = 0) {
    // The cap keeps the copied text plus an appended exponent well inside the 64-byte buffer.
    if (text.isEmpty() || text.size() > 40) {
        return std::nullopt;
    }
    std::array<char, 64> buf{};
    int len = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Only a leading "+" is dropped, as from_chars does not take one; a "+" anywhere else, as
        // in "1e+3", fails the character check.
        if (i == 0 && c == u'+') {
            continue;
        }
        // Either separator reads the same: "4,7" gives 4.7.
        if (c == u',') {
            buf[len++] = '.';
        } else if (c.unicode() < 128 && (c.isDigit() || c == u'.' || c == u'-' || c == u'e' ||
                                         c == u'E')) {
            buf[len++] = static_cast<char>(c.unicode());
        } else {
            return std::nullopt;
        }
    }
    if (exponent != 0) {
        // Only a plain decimal takes the prefix's exponent; "1e3k" is no quantity.
        for (int i = 0; i < len; ++i) {
            if (buf[i] == 'e' || buf[i] == 'E') {
                return std::nullopt;
            }
        }
        // "4.7" with exponent -3 becomes "4.7e-3", which from_chars reads as 0.0047 directly,
        // without the rounding a multiplication by 0.001 would add.
        len += std::snprintf(buf.data() + len, buf.size() - len, "e%d", exponent);
    }
    double v = 0;
    const auto [end, ec] = std::from_chars(buf.data(), buf.data() + len, v);
    // The whole buffer must be consumed, so "1.2.3" fails; a value out of the double range fails
    // through ec.
    if (ec != std::errc() || end != buf.data() + len || !std::isfinite(v)) {
        return std::nullopt;
    }
    return v;
}

int prefixExponent(QChar c) {
    switch (c.unicode()) {
    case u'p':
        return -12;
    case u'n':
        return -9;
    case u'u':
    // The micro sign and the Greek mu read like "u".
    case u'\u00b5':
    case u'\u03bc':
        return -6;
    case u'm':
        return -3;
    case u'k':
    case u'K':
        return 3;
    case u'M':
        return 6;
    default:
        // Any other character is no prefix and stays part of the number.
        return 0;
    }
}

} // namespace

std::optional<Quantity> parseQuantity(QStringView text) {
    // Example "1kOhm": the suffix "ohm" matches case-insensitively, leaving "1k"; "k" gives
    // exponent 3; "1" scaled gives 1000 Ohm.
    text = text.trimmed();
    qsizetype end = text.size();
    QString unit;
    const auto endsWith = [&](QStringView suffix) {
        return end >= suffix.size() &&
               text.mid(end - suffix.size(), suffix.size()).compare(suffix, Qt::CaseInsensitive) == 0;
    };
    if (endsWith(u"ohm")) {
        unit = QStringLiteral("Ohm");
        end -= 3;
    } else if (end > 0 && (text.at(end - 1) == u'\u03a9' || text.at(end - 1) == u'\u2126')) {
        unit = QStringLiteral("Ohm");
        end -= 1;
    } else if (end > 0 && text.at(end - 1) == u'F') {
        unit = QStringLiteral("F");
        end -= 1;
    } else if (end > 0 && text.at(end - 1) == u'H') {
        unit = QStringLiteral("H");
        end -= 1;
    }
    int exponent = 0;
    // A prefix is taken only after a unit and only when a character remains before it, so "mF"
    // leaves "m" as the number, which fails, and "100n" without a unit fails too.
    if (!unit.isEmpty() && end > 1) {
        exponent = prefixExponent(text.at(end - 1));
        if (exponent != 0) {
            --end;
        }
    }
    // The trim lets a space stand between number and prefix, as in "2.2 uF".
    const std::optional<double> v = decimalNumber(text.left(end).trimmed(), exponent);
    if (!v) {
        return std::nullopt;
    }
    return Quantity{*v, unit};
}

std::optional<std::vector<ToleranceBin>> parseTolerances(QStringView text, QString* error) {
    std::vector<ToleranceBin> bins;
    const QList<QStringView> items = text.split(u',');
    for (QStringView raw : items) {
        const QStringView item = raw.trimmed();
        ToleranceBin bin;
        bin.text = item.toString();
        const qsizetype colon = item.indexOf(u':');
        if (colon < 0) {
            // A single number t gives the symmetric bin from -t to t: "2" gives -2..2; an empty
            // item, as in "1,,5", fails here.
            const std::optional<double> t = decimalNumber(item);
            if (!t || *t <= 0) {
                *error = QStringLiteral("tolerance \"%1\" is no positive percentage").arg(bin.text);
                return std::nullopt;
            }
            bin.low = -*t;
            bin.high = *t;
        } else {
            // "-20:+80" gives low -20 and high 80, the leading "+" being dropped by decimalNumber.
            const std::optional<double> low = decimalNumber(item.left(colon).trimmed());
            const std::optional<double> high = decimalNumber(item.mid(colon + 1).trimmed());
            if (!low || !high || *low >= *high) {
                *error = QStringLiteral("tolerance \"%1\" is no range LOW:HIGH with LOW below HIGH")
                             .arg(bin.text);
                return std::nullopt;
            }
            bin.low = *low;
            bin.high = *high;
        }
        if (!bins.empty()) {
            const ToleranceBin& inner = bins.back();
            // Each bin holds the one before it and is wider: tightest first, no crossing.
            if (bin.low > inner.low || bin.high < inner.high) {
                *error = QStringLiteral("tolerances must be given tightest first, each holding "
                                        "the one before: \"%1\" after \"%2\"")
                             .arg(bin.text, inner.text);
                return std::nullopt;
            }
            // Equal limits written differently, as in "1,-1:1", are also rejected.
            if (bin.low == inner.low && bin.high == inner.high) {
                *error = QStringLiteral("tolerance \"%1\" is given twice").arg(bin.text);
                return std::nullopt;
            }
        }
        bins.push_back(bin);
    }
    if (bins.empty()) {
        *error = QStringLiteral("no tolerance given");
        return std::nullopt;
    }
    return bins;
}

std::optional<SortSetup> parseSortSetup(const SortSetupTexts& texts, QString* error) {
    SortSetup setup;
    const std::optional<Quantity> nominal = parseQuantity(texts.nominal);
    if (!nominal) {
        *error = QStringLiteral("nominal \"%1\" is no value with a unit such as 100nF, 4.7mH "
                                "or 220Ohm")
                     .arg(texts.nominal);
        return std::nullopt;
    }
    if (nominal->unit.isEmpty()) {
        *error = QStringLiteral("nominal \"%1\" needs a unit (F, H or Ohm), such as 100nF")
                     .arg(texts.nominal);
        return std::nullopt;
    }
    // The negated comparison rejects 0 and every negative nominal.
    if (!(nominal->value > 0)) {
        *error = QStringLiteral("nominal \"%1\" must be above 0").arg(texts.nominal);
        return std::nullopt;
    }
    setup.nominal = nominal->value;
    setup.unit = nominal->unit;
    setup.nominalText = texts.nominal.trimmed();
    std::optional<std::vector<ToleranceBin>> bins = parseTolerances(texts.tolerances, error);
    if (!bins) {
        return std::nullopt;
    }
    setup.bins = std::move(*bins);
    // An empty limit leaves the optional unset; a written unit is discarded after scaling, so
    // "100mOhm" gives 0.1 while "100m", having no unit, fails.
    const auto limit = [&](const QString& text, const char* what,
                           std::optional<double>* out) -> bool {
        if (text.trimmed().isEmpty()) {
            return true;
        }
        const std::optional<Quantity> q = parseQuantity(text);
        if (!q) {
            *error = QStringLiteral("%1 \"%2\" is no number").arg(QLatin1String(what), text);
            return false;
        }
        *out = q->value;
        return true;
    };
    if (!limit(texts.secondaryMin, "secondary minimum", &setup.secondaryMin) ||
        !limit(texts.secondaryMax, "secondary maximum", &setup.secondaryMax)) {
        return std::nullopt;
    }
    if (setup.secondaryMin && setup.secondaryMax && *setup.secondaryMin > *setup.secondaryMax) {
        *error = QStringLiteral("the secondary minimum lies above the secondary maximum");
        return std::nullopt;
    }
    bool ok = false;
    // A whole number only: "3.0" or "3x" fails.
    setup.settle = texts.settle.trimmed().toInt(&ok);
    if (!ok || setup.settle < 1 || setup.settle > 1000) {
        *error = QStringLiteral("settle \"%1\" is no whole number from 1 to 1000").arg(texts.settle);
        return std::nullopt;
    }
    // A band of 0 is allowed and asks for readings that agree exactly.
    const std::optional<double> band = decimalNumber(texts.band.trimmed());
    if (!band || *band < 0 || *band > 100) {
        *error = QStringLiteral("band \"%1\" is no percentage from 0 to 100").arg(texts.band);
        return std::nullopt;
    }
    setup.band = *band;
    return setup;
}
