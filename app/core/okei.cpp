/*
 * Maps a unit name to its classifier code by reducing the name to a normalised key and looking
 * that key up in a table built once. normalised lowercases the name, drops blanks and full stops,
 * and folds a few characters, so that one key serves several spellings. code normalises its input
 * the same way, so the table's own keys must already be in that form to be found.
 */
#include "core/okei.h"

#include <QHash>

namespace Okei {

namespace {

QString normalised(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (QChar ch : name.toLower()) {
        // Blanks and full stops vanish: "кв. м" becomes "квм" and "шт." becomes "шт".
        if (ch.isSpace() || ch == QLatin1Char('.'))
            continue;
        // "ё" becomes "е", and superscript two and three become digits, so "м²" and "м2" share the
        // key "м2".
        if (ch == QChar(0x0451)) // ё
            ch = QChar(0x0435);
        else if (ch == QChar(0x00B2))
            ch = QLatin1Char('2');
        else if (ch == QChar(0x00B3))
            ch = QLatin1Char('3');
        out += ch;
    }
    return out;
}

const QHash<QString, QString>& table() {
    // The national symbols of the classifier, with the spellings that contract files use.
    static const QHash<QString, QString> codes = [] {
        // The table is built by the lambda on first use and then kept. Several names can share one
        // code: "м2" and "квм" both give 055.
        const std::pair<const char*, const char*> rows[] = {
            {"мм", "003"},       {"см", "004"},       {"м", "006"},       {"км", "008"},
            {"погм", "018"},     {"см2", "050"},      {"м2", "055"},      {"квм", "055"},
            {"мл", "111"},       {"см3", "111"},      {"л", "112"},       {"дм3", "112"},
            {"м3", "113"},       {"кубм", "113"},     {"мг", "161"},      {"г", "163"},
            {"гр", "163"},       {"кг", "166"},       {"т", "168"},       {"тн", "168"},
            {"ч", "356"},        {"сут", "359"},      {"лист", "625"},    {"ед", "642"},
            {"набор", "704"},    {"пар", "715"},      {"пара", "715"},    {"пач", "728"},
            {"пачка", "728"},    {"рул", "736"},      {"рулон", "736"},   {"упак", "778"},
            {"уп", "778"},       {"упаковка", "778"}, {"шт", "796"},      {"штука", "796"},
            {"штук", "796"},     {"ящ", "812"},       {"ящик", "812"},    {"компл", "839"},
            {"комплект", "839"}, {"бут", "868"},      {"бутылка", "868"}, {"услед", "876"},
        };
        QHash<QString, QString> h;
        // Codes are ASCII digits, so Latin-1 decoding is enough for them; the names need UTF-8.
        for (const auto& [name, code] : rows)
            h.insert(QString::fromUtf8(name), QString::fromLatin1(code));
        return h;
    }();
    return codes;
}

} // namespace

std::optional<QString> code(const QString& unitName) {
    // For example, "Шт." normalises to "шт" and gives 796.
    const auto it = table().constFind(normalised(unitName));
    if (it == table().constEnd())
        return std::nullopt;
    return *it;
}

} // namespace Okei
