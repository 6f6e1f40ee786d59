/*
 * Holds the program's one current set of regional settings, and formats and reads dates and
 * numbers with them. current and setCurrent share a single function-local Regional, so after
 * setCurrent every caller of current sees the new values. DateForm works out once, from a date
 * format's letters, the order of day, month and year and where the separators of a ten-character
 * date fall. read tries that fixed shape first and then a looser scan. Numbers print with up to 15
 * significant digits and the regional decimal separator, and parseNumber accepts that shape back.
 */
#include "core/regional.h"

#include <cmath>

namespace {
Regional& settings() {
    // Built on first use. setCurrent assigns into this same object, so references returned by
    // current stay valid and see the new values.
    static Regional r;
    return r;
}
} // namespace

const Regional& Regional::current() {
    return settings();
}

void Regional::setCurrent(const Regional& s) {
    settings() = s;
}

QString Regional::formatDate(const QDate& date) const {
    if (!date.isValid())
        return QString();
    QString fmt = shortDateFormat;
    // Each "/" in the format is replaced by the regional date separator before Qt formats the
    // date.
    fmt.replace(QLatin1Char('/'), dateSeparator);
    return date.toString(fmt);
}

DateForm::DateForm(QStringView format, QChar separator) : m_separator(separator.unicode()) {
    const qsizetype day = format.indexOf(QLatin1Char('d'));
    const qsizetype month = format.indexOf(QLatin1Char('M'));
    const qsizetype year = format.indexOf(QLatin1Char('y'));
    // A format that lacks any of d, M or y returns here, before the ranks are set.
    if (day < 0 || month < 0 || year < 0)
        return;
    // The rank of each part's position among the three.
    auto rank = [&](qsizetype pos) { return int(pos > day) + int(pos > month) + int(pos > year); };
    m_day = rank(day);
    m_month = rank(month);
    m_year = rank(year);
    // These are the separator offsets in the ten-character shape: a year that comes first puts the
    // first separator at 4, otherwise at 2. "dd.MM.yyyy" gives 2 and 5, and "yyyy-MM-dd" gives 4
    // and 7.
    m_separators[0] = m_year == 0 ? 4 : 2;
    m_separators[1] = m_separators[0] + (m_year == 1 ? 4 : 2) + 1;
}

const DateForm& DateForm::dotted() {
    // This is the fallback form parseDate tries when the regional form gives no valid date.
    static const DateForm form(u"dd.MM.yyyy", QLatin1Char('.'));
    return form;
}

QDate DateForm::read(QStringView text) const {
    if (m_day < 0)
        return {};
    // The usual shape first: two-digit day and month, as "05.04.2023".
    const char16_t* const t = text.utf16();
    // The fast path applies only to exactly ten characters with separators at the computed
    // offsets; any other text goes to the scan below.
    if (text.size() == 10 && t[m_separators[0]] == m_separator &&
        t[m_separators[1]] == m_separator) {
        // Two or four digits at p, or -1.
        auto number = [](const char16_t* p, int n) {
            int value = 0;
            for (int k = 0; k < n; ++k) {
                // The unsigned subtraction wraps characters below "0" to large values, so one
                // comparison rejects both sides of the digit range.
                const unsigned digit = unsigned(p[k]) - u'0';
                if (digit > 9)
                    return -1;
                value = value * 10 + int(digit);
            }
            return value;
        };
        int parts[3];
        bool digits = true;
        // Walks the parts in text order: the year takes four digits and a separator, each other
        // part two digits and a separator.
        for (int part = 0, at = 0; part < 3; ++part) {
            if (part == m_year) {
                parts[part] = number(t + at, 4);
                at += 5;
            } else {
                parts[part] = number(t + at, 2);
                at += 3;
            }
            digits = digits && parts[part] >= 0;
        }
        // Year 0 is refused; otherwise QDate checks day and month, so "31.02.2023" gives an
        // invalid date without trying the scan.
        if (digits)
            return parts[m_year] > 0 ? QDate(parts[m_year], parts[m_month], parts[m_day]) : QDate();
    }
    int parts[3] = {0, 0, 0};
    int lengths[3] = {0, 0, 0};
    int part = 0;
    // The scan accepts a day and month of one or two digits and a four-digit year, as in
    // "5.4.2023". A fifth digit in any part, a third separator or any other character gives an
    // invalid date.
    for (const char16_t* p = t; p != t + text.size(); ++p) {
        const char16_t c = *p;
        const unsigned digit = unsigned(c) - u'0';
        if (digit <= 9) {
            if (lengths[part] == 4)
                return {};
            parts[part] = parts[part] * 10 + int(digit);
            ++lengths[part];
        } else if (c == m_separator && part < 2) {
            ++part;
        } else {
            return {};
        }
    }
    auto length = [&](int index, int min, int max) {
        return lengths[index] >= min && lengths[index] <= max;
    };
    // part != 2 catches text with fewer than two separators, including empty text.
    if (part != 2 || !length(m_day, 1, 2) || !length(m_month, 1, 2) || !length(m_year, 4, 4) ||
        parts[m_year] <= 0)
        return {};
    return QDate(parts[m_year], parts[m_month], parts[m_day]);
}

QDate Regional::parseDate(const QString& text) const {
    const QString t = text.trimmed();
    QDate d = dateForm().read(t);
    // Text the regional form rejects is read as day.month.year.
    if (!d.isValid())
        d = DateForm::dotted().read(t);
    return d;
}

QString Regional::formatNumber(double value) const {
    // NaN and infinities get fixed texts of their own.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Zero, including -0.0, prints as "0".
    if (value == 0)
        return QStringLiteral("0");
    QString s = QString::number(value, 'g', 15);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        // "1.5e-07" -> "1.5E-7", "1e+20" -> "1E20"
        const QString mantissa = s.left(e);
        const int exponent = s.mid(e + 1).toInt();
        s = mantissa + QLatin1Char('E') + QString::number(exponent);
    }
    // The point is replaced after the exponent is rewritten. For example, with a comma separator,
    // "1.5E-7" becomes "1,5E-7".
    s.replace(QLatin1Char('.'), decimalSeparator);
    return s;
}

std::optional<double> Regional::parseNumber(const QString& text) const {
    const QString t = text.trimmed();
    QString plain; // the same number in the C form
    qsizetype i = 0;
    const auto isDigit = [&](qsizetype at) {
        return at < t.size() && t[at] >= QLatin1Char('0') && t[at] <= QLatin1Char('9');
    };
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        plain += t[i++];
    int digits = 0;
    for (; isDigit(i); ++i, ++digits)
        plain += t[i];
    if (i < t.size() && t[i] == decimalSeparator) {
        plain += QLatin1Char('.');
        for (++i; isDigit(i); ++i, ++digits)
            plain += t[i];
    }
    // At least one mantissa digit is required, so a lone sign or separator is refused.
    if (digits == 0)
        return std::nullopt;
    // An exponent needs a digit after its optional sign, so "1e" and "1e+" are refused.
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        plain += QLatin1Char('e');
        ++i;
        if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            plain += t[i++];
        if (!isDigit(i))
            return std::nullopt;
        for (; isDigit(i); ++i)
            plain += t[i];
    }
    // Any trailing character, such as the blank in "1 000", makes the whole text invalid.
    if (i != t.size())
        return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    // Overflowing text such as "1e400" is refused.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString Regional::formatGrouped2(double value) const {
    // Rounds to hundredths, formats the absolute value with two decimals, inserts the thousands
    // separator every three digits from the right, and always puts a comma before the decimals.
    // For example, 1234567.5 with a blank separator gives "1 234 567,50".
    const double rounded = std::round(value * 100.0) / 100.0;
    QString s = QString::number(std::fabs(rounded), 'f', 2);
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    QString integer = s.left(dot);
    const QString fraction = s.mid(dot + 1);
    for (qsizetype i = integer.size() - 3; i > 0; i -= 3)
        integer.insert(i, thousandSeparator);
    QString out = integer + QLatin1Char(',') + fraction;
    // The sign comes from the rounded value: -0.004 rounds to -0.0, which is not below 0, so it
    // prints "0,00".
    if (rounded < 0)
        out.prepend(QLatin1Char('-'));
    return out;
}
