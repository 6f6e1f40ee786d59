// The item grids of the waybill and label windows without a window: a table of columns (title,
// width, alignment, the record field a cell shows and how typed text goes into it), and the rules
// every number cell shares. The windows' one grid model reads its columns from such a table;
// the command line types its values through the same rules.
#pragma once

#include "core/contractreader.h"
#include "core/regional.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace ItemGrid {

// What became of a text typed into a cell.
enum class Entry {
    Taken,      // stored; the values that follow from it are computed again
    NotANumber, // not a number (an empty text, a lone sign, letters): the record is as it was
    Unshowable, // a number that the general number form, or a value computed from it, could only
                // write with an exponent: the record is as it was
    ReadOnly,   // the column takes no typed text
};

// A number as a user types or pastes it: "," and "." are both the decimal separator (besides
// the regional one); otherwise as Regional::parseNumber reads it (blanks around it, a sign, an
// exponent). nullopt for a text that is not a number.
std::optional<double> parseTyped(const QString& text, const Regional& r = Regional::current());

// True when the general number form writes the value without an exponent, that is in at most
// 15 significant digits: 0, and magnitudes from 0.0001 below 10^15 (as rounded to 15 digits).
bool showable(double value);

// The numbers in the range `showable` takes, as a message gives it.
QString showableRange(const Regional& r = Regional::current());

// True when a record holds anything a user entered: a shipped or per-package quantity,
// packing, a quantity per place, a gross mass or serial numbers.
bool hasEntries(const TContData& d);
bool hasEntries(const TContDataList& items);

// One column of an item grid.
struct Column {
    QString title;
    int width = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    // The text a record's cell shows; empty for a column that shows no text.
    std::function<QString(const TContData&, const Regional&)> text;
    // Typed text into the record; empty for a column that cannot be edited.
    std::function<Entry(TContData&, const QString&, const Regional&)> enter;

    bool editable() const { return bool(enter); }
};
using Columns = QList<Column>;

// Cell texts of the common kinds: a text field as it is, a number in the general form, a date
// in the short date format.
std::function<QString(const TContData&, const Regional&)> textOf(QString TContData::*field);
std::function<QString(const TContData&, const Regional&)> numberOf(double TContData::*field);
std::function<QString(const TContData&, const Regional&)> dateOf(QDate TContData::*field);

// The text a data cell shows; empty for a column out of the table.
QString cellText(const Columns& columns, const TContData& d, int column,
                 const Regional& r = Regional::current());
// The editor's text of a cell (what the cell shows); nullopt for a column that cannot be edited.
std::optional<QString> editText(const Columns& columns, const TContData& d, int column,
                                const Regional& r = Regional::current());
// Typed text into a cell by the column's rule.
Entry setEditText(const Columns& columns, TContData& d, int column, const QString& text,
                  const Regional& r = Regional::current());

} // namespace ItemGrid
