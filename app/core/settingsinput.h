// What the settings dialog's fields accept: the key filters of the typed characters and the
// check of the VAT rate on saving.
#pragma once

#include <QChar>
#include <QString>

// What the key filters let through, by the character's Windows-1251 code. They judge typed
// characters only: editing keys (Backspace, Delete, the arrows) never reach them.
namespace KeyFilters {
// '0'..'9'
bool digitAllowed(QChar ch);
// space, '-', '.', 'Ё', 'ё' and 'А'..'я' (a double surname is written with a hyphen)
bool nameAllowed(QChar ch);
} // namespace KeyFilters

namespace VatRate {
// The field holds at most this many characters.
inline constexpr int kMaxLength = 2;
// Why `text` is not a VAT rate: a whole number of percent from 0 to 99, written with digits
// only ("05" is 5). Empty when it is one.
QString problem(const QString& text);
} // namespace VatRate
