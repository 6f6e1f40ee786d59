/*
 * Judges typed characters for the settings fields, by digit range or by Windows-1251 code, and
 * checks the whole VAT rate text on saving with the same digit filter.
 */
#include "core/settingsinput.h"

#include "core/cp1251.h"

namespace KeyFilters {

bool digitAllowed(QChar ch) {
    return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
}

bool nameAllowed(QChar ch) {
    const int code = Cp1251::fromUnicode(ch.unicode());
    return code == 32 || code == 45 || code == 46 || code == 168 || code == 184 || code >= 192;
}

} // namespace KeyFilters

namespace VatRate {

QString problem(const QString& text) {
    if (text.isEmpty())
        return QStringLiteral("Укажите ставку НДС: целое число процентов от 0 до 99.");
    // A text longer than kMaxLength fails even when all digits, so "100" is refused while "05"
    // passes.
    bool digits = text.size() <= kMaxLength;
    for (QChar ch : text)
        digits = digits && KeyFilters::digitAllowed(ch);
    if (!digits)
        return QStringLiteral("Ставка НДС — целое число процентов от 0 до 99.");
    return QString();
}

} // namespace VatRate
