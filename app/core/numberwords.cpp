/*
 * Spells whole numbers from 0 to kMax in Russian words and fills the word lines that close a
 * waybill. inWords takes the value in groups of three digits, from billions down to units;
 * appendGroup spells each group, and noun picks the form of the scale word that follows it.
 * Thousands use the feminine forms of one and two. waybillWords totals the shipped rows and spells
 * the row count, the places and the roubles through inWords and capitalized.
 */
#include "core/numberwords.h"

#include <QStringList>
#include <cmath>

namespace NumberWords {

namespace {

// The tables are indexed by digit, and the empty entry at index 0 means a zero digit adds no word.
const char* const kUnits[] = {"",     "один",  "два",  "три",    "четыре",
                              "пять", "шесть", "семь", "восемь", "девять"};
// Only one and two change in the feminine, so appendGroup reads this table only for units 1 and 2.
const char* const kUnitsFeminine[] = {"", "одна", "две"};
// kTeens is indexed by rest - 10, for 10 to 19, which each need their own word.
const char* const kTeens[] = {"десять",       "одиннадцать", "двенадцать",  "тринадцать",
                              "четырнадцать", "пятнадцать",  "шестнадцать", "семнадцать",
                              "восемнадцать", "девятнадцать"};
// kTens is read from index 2 up: index 0 is skipped by the test in appendGroup, and rests 10 to 19
// return before this table is reached.
const char* const kTens[] = {"",          "",           "двадцать",  "тридцать",    "сорок",
                             "пятьдесят", "шестьдесят", "семьдесят", "восемьдесят", "девяносто"};
const char* const kHundreds[] = {"",        "сто",      "двести",  "триста",    "четыреста",
                                 "пятьсот", "шестьсот", "семьсот", "восемьсот", "девятьсот"};

// One group of three digits (1 to 999).
void appendGroup(QStringList& words, int n, bool feminine) {
    if (n / 100)
        words << QString::fromUtf8(kHundreds[n / 100]);
    const int rest = n % 100;
    // 10 to 19 are single words, so the tens and units steps are skipped. For example, 512 gives
    // "пятьсот двенадцать".
    if (rest >= 10 && rest < 20) {
        words << QString::fromUtf8(kTeens[rest - 10]);
        return;
    }
    if (rest / 10)
        words << QString::fromUtf8(kTens[rest / 10]);
    const int unit = rest % 10;
    if (unit)
        words << QString::fromUtf8(feminine && unit <= 2 ? kUnitsFeminine[unit] : kUnits[unit]);
}

// The noun after a group: one, two to four, or five and more ("тысяча", "тысячи", "тысяч").
QString noun(int n, const char* one, const char* few, const char* many) {
    const int rest = n % 100;
    // 11 to 19 take the "many" form even though 12 to 14 end in 2 to 4. So 12 gives "тысяч", 21
    // gives "тысяча" and 22 gives "тысячи".
    if (rest >= 11 && rest <= 19)
        return QString::fromUtf8(many);
    switch (rest % 10) {
    case 1:
        return QString::fromUtf8(one);
    case 2:
    case 3:
    case 4:
        return QString::fromUtf8(few);
    default:
        return QString::fromUtf8(many);
    }
}

} // namespace

QString inWords(qint64 value) {
    if (value < 0 || value > kMax)
        return QString();
    if (value == 0)
        return QStringLiteral("ноль");
    struct Scale {
        qint64 size;
        bool feminine;
        const char *one, *few, *many;
    };
    static const Scale kScales[] = {
        {1'000'000'000, false, "миллиард", "миллиарда", "миллиардов"},
        {1'000'000, false, "миллион", "миллиона", "миллионов"},
        {1'000, true, "тысяча", "тысячи", "тысяч"},
    };
    QStringList words;
    for (const Scale& s : kScales) {
        // Picks the three digits for each scale: 1 234 567 gives 1 for millions and 234 for
        // thousands. A zero group adds neither digits nor the scale word, so 1 000 005 reads "один
        // миллион пять".
        const int group = int(value / s.size % 1000);
        if (group) {
            appendGroup(words, group, s.feminine);
            words << noun(group, s.one, s.few, s.many);
        }
    }
    if (const int units = int(value % 1000))
        appendGroup(words, units, false);
    return words.join(QLatin1Char(' '));
}

QString capitalized(const QString& text) {
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

WaybillWords waybillWords(const TContDataList& items) {
    int rows = 0;
    double places = 0, sum = 0;
    // As the forms add them up: the printed rows in their order.
    for (const TContData& d : items) {
        // The negated test also skips NaN quantities, not only zero and negative ones.
        if (!(d.factQuant > 0))
            continue;
        ++rows;
        places += d.klvm;
        sum += d.factSumma;
    }
    WaybillWords w;
    w.rows = capitalized(inWords(rows));
    // The total as it prints: the shortest form of up to 15 significant digits.
    const double shown = QString::number(places, 'g', 15).toDouble();
    // Places that are zero, fractional or above kMax leave the line empty.
    if (shown > 0 && shown <= double(kMax) && std::floor(shown) == shown)
        w.places = capitalized(inWords(qint64(shown)));
    // Kopecks as the grouped total rounds them.
    const double kopecks = std::round(sum * 100.0);
    // The bound is kMax roubles and 99 kopecks, which also keeps the conversion to qint64 in
    // range.
    if (std::isfinite(kopecks) && kopecks >= 0 && kopecks <= double(kMax) * 100 + 99) {
        const qint64 all = qint64(kopecks);
        w.roubles = capitalized(inWords(all / 100));
        // Kopecks are always two digits with a leading zero: 5 gives "05".
        w.kopecks = QStringLiteral("%1").arg(all % 100, 2, 10, QLatin1Char('0'));
    }
    return w;
}

} // namespace NumberWords
