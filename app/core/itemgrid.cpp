/*
 * Implements the rules that item grid cells share: reading typed numbers, the showable range and
 * whether records hold user entries. It also provides the column-table accessors, which check a
 * column index before calling that column's text or enter function.
 */
#include "core/itemgrid.h"

#include <cmath>

namespace ItemGrid {

std::optional<double> parseTyped(const QString& text, const Regional& r) {
    QString t = text;
    // Each comma and point becomes the regional separator, so "1,5" and "1.5" read the same.
    for (QChar& ch : t)
        if (ch == QLatin1Char(',') || ch == QLatin1Char('.'))
            ch = r.decimalSeparator;
    return r.parseNumber(t);
}

// Tests the very text QString::number writes at precision 15: 0.0001 gives "0.0001" and passes,
// 0.00001 gives "1e-05" and 1e15 gives "1e+15", and both of those fail.
bool showable(double value) {
    if (!std::isfinite(value))
        return false;
    // The general form's own choice: 15 significant digits, an exponent where they do not do.
    return !QString::number(value, 'g', 15).contains(QLatin1Char('e'));
}

QString showableRange(const Regional& r) {
    return QStringLiteral("допустимы 0 и числа по модулю от 0") + r.decimalSeparator +
           QStringLiteral("0001 до 999999999999999");
}

bool hasEntries(const TContData& d) {
    return d.factQuant != 0 || !d.vidup.isEmpty() || d.klv1m != 0 || d.brutto != 0 ||
           !d.serials.isEmpty();
}

bool hasEntries(const TContDataList& items) {
    for (const TContData& d : items)
        if (hasEntries(d))
            return true;
    return false;
}

std::function<QString(const TContData&, const Regional&)> textOf(QString TContData::*field) {
    // The lambda holds the member pointer, so one factory serves every field of its type.
    return [field](const TContData& d, const Regional&) { return d.*field; };
}

std::function<QString(const TContData&, const Regional&)> numberOf(double TContData::*field) {
    return [field](const TContData& d, const Regional& r) { return r.formatNumber(d.*field); };
}

std::function<QString(const TContData&, const Regional&)> dateOf(QDate TContData::*field) {
    return [field](const TContData& d, const Regional& r) { return r.formatDate(d.*field); };
}

QString cellText(const Columns& columns, const TContData& d, int column, const Regional& r) {
    // A column out of range, or one without a text function, gives an empty text instead of
    // failing.
    if (column < 0 || column >= columns.size() || !columns[column].text)
        return QString();
    return columns[column].text(d, r);
}

std::optional<QString> editText(const Columns& columns, const TContData& d, int column,
                                const Regional& r) {
    // editText and setEditText test editable() themselves, so a caller need not check the column
    // first.
    if (column < 0 || column >= columns.size() || !columns[column].editable())
        return std::nullopt;
    return cellText(columns, d, column, r);
}

Entry setEditText(const Columns& columns, TContData& d, int column, const QString& text,
                  const Regional& r) {
    if (column < 0 || column >= columns.size() || !columns[column].editable())
        return Entry::ReadOnly;
    return columns[column].enter(d, text, r);
}

} // namespace ItemGrid
