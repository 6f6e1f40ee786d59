// Numbers in Russian words for the lines of the forms written "прописью", and what the closing
// lines of a waybill carry in words.
#pragma once

#include "core/contractreader.h"

#include <QString>

namespace NumberWords {

// The largest number written in words: 999 999 999 999.
constexpr qint64 kMax = 999'999'999'999;

// 0 to kMax in words, lower case: units in the nominative masculine ("двадцать один"), the
// thousands feminine ("двадцать одна тысяча", "две тысячи", "пять тысяч"), millions and
// billions masculine ("один миллион", "два миллиарда"). An empty text for any other value.
QString inWords(qint64 value);

// The text with its first letter in capitals.
QString capitalized(const QString& text);

// What the closing lines of a TORG-12 or 1-T carry in words, capitalized, for the records the
// waybill prints (those with a shipped quantity):
struct WaybillWords {
    QString rows;    // how many goods rows print ("Четыре")
    QString places;  // the places in all, when a whole number above 0 (as the total prints, to
                     // 15 significant digits); otherwise empty
    QString roubles; // the sum with VAT in whole roubles ("Сто тринадцать тысяч восемьдесят")
    QString kopecks; // its kopecks in two digits ("00"); empty with the roubles
};
// The sum is the printed total (the rows' sums added in row order), rounded to kopecks as the
// total prints; a sum below 0, above kMax roubles or no number leaves both lines empty.
WaybillWords waybillWords(const TContDataList& items);

} // namespace NumberWords
