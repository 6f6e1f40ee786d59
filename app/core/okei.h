// Codes of the all-Russian classifier of units of measure (ОКЕИ) for the unit names that item
// lines carry ("шт", "кг", "набор", ...). The electronic documents name each unit by its code.
#pragma once

#include <QString>
#include <optional>

namespace Okei {

// The three- or four-digit code of a unit name; nullopt for a name the table does not know.
// The name is compared in lower case, "ё" as "е", without blanks and full stops, with "²" and
// "³" read as "2" and "3": "шт.", "Шт" and "шт" are one unit, "кв. м" and "м²" another.
std::optional<QString> code(const QString& unitName);

} // namespace Okei
