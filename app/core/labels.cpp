/*
 * Loads a recipient's item lines for labels, lets the grid's one editable column set the
 * per-package quantity and recompute the label sum, and turns that quantity and sum into the
 * fixed-width number fields of the label barcodes. loadItems resets factQuant and factSumma to 0,
 * and setPerPackage is the only code here that writes them again. fitsBarNumber, FormatBarNumber
 * and barcodeTexts all go through barField, so the fit check and the digits printed cannot
 * disagree. shownDigits turns the 15-significant-digit text of a number into integer and fraction
 * digits without an exponent, which is what barField cuts its field from.
 */
#include "core/labels.h"

#include "core/apperror.h"
#include "core/catalogue.h"
#include "core/rounding.h"

#include <algorithm>
#include <cmath>

namespace Labels {

TContDataList loadItems(FbQuery& qTarvik, int title, int recip) {
    TContDataList items = Catalogue::labelItems(qTarvik, title, recip);
    for (TContData& d : items) {
        // The price is rounded before any sum is made, so setPerPackage multiplies by this rounded
        // price rather than the stored one.
        d.price = roundTo(d.price, 2);
        // An item nobody has edited keeps 0 in both fields, and barField writes 0 as fifteen
        // zeros.
        d.factQuant = 0;
        d.factSumma = 0;
    }
    return items;
}

ItemGrid::Entry setPerPackage(TContData& record, const QString& text, const Regional& regional) {
    using ItemGrid::Entry;
    const std::optional<double> v = ItemGrid::parseTyped(text, regional);
    if (!v)
        return Entry::NotANumber;
    if (!ItemGrid::showable(*v))
        return Entry::Unshowable;
    // The sign is dropped and the quantity is capped at the contract quantity. For example, with
    // quant 10 and price 2.5, typing "-12" stores 10 and a sum of 25.
    const double q = std::min(std::fabs(*v), record.quant);
    const double sum = roundTo(q * record.price, 2);
    // The sum is checked on its own because a showable quantity times a large price can still
    // overflow what the grid shows. Both fields are written only after every check has passed, so
    // a refused entry leaves the record as it was.
    if (!ItemGrid::showable(sum))
        return Entry::Unshowable;
    record.factQuant = q;
    record.factSumma = sum;
    return Entry::Taken;
}

const ItemGrid::Columns& columns() {
    using namespace ItemGrid;
    const Qt::Alignment left = Qt::AlignLeft;
    const Qt::Alignment right = Qt::AlignRight;
    // The table is built once, on the first call, and cellText indexes it by column. The sixth row
    // (index 5) is the only one with a setter, setPerPackage.
    static const Columns table = {
        {QStringLiteral("Мат. средство"), 224, left, textOf(&TContData::elemS), {}},
        {QStringLiteral("Ед. изм."), 59, left, textOf(&TContData::unit), {}},
        {QStringLiteral("Категория"), 64, left, textOf(&TContData::kat), {}},
        {QStringLiteral("Кол-во по контракту"), 115, right, numberOf(&TContData::quant), {}},
        {QStringLiteral("Цена"), 78, right, numberOf(&TContData::price), {}},
        {QStringLiteral("Кол-во в единице упаковки (тары)"), 180, right,
         numberOf(&TContData::factQuant), setPerPackage},
        {QStringLiteral("Сумма"), 95, right, numberOf(&TContData::factSumma), {}},
        {QStringLiteral("Дата поставки"), 88, left, dateOf(&TContData::data), {}},
    };
    return table;
}

QString cellText(const TContData& record, int column, const Regional& regional) {
    return ItemGrid::cellText(columns(), record, column, regional);
}

namespace {

struct Digits {
    QString integer;  // without leading zeros; "0" for a value below 1
    QString fraction; // every decimal the general number form shows
};

// The digits of x > 0 as the general number form shows them (15 significant digits), written
// out without an exponent.
Digits shownDigits(double x) {
    QString s = QString::number(x, 'g', 15);
    int exponent = 0;
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        exponent = s.mid(e + 1).toInt();
        s = s.left(e);
    }
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? s : s.left(dot);
    QString digits = intPart + (dot < 0 ? QString() : s.mid(dot + 1));
    // point is where the decimal point falls in digits once the exponent is applied. For example,
    // "1.5e-07" gives digits "15" and point 1 - 7 = -6. Six zeros are then prepended and point
    // becomes 0, so the integer part is "0" and the fraction is "00000015".
    qsizetype point = intPart.size() + exponent;
    if (point < 0) {
        digits.prepend(QString(-point, QLatin1Char('0')));
        point = 0;
    }
    // A large exponent moves the point past the last digit. For example, "1.2e+20" gives digits
    // "12" and point 21, so 19 zeros are appended.
    if (point > digits.size())
        digits.append(QString(point - digits.size(), QLatin1Char('0')));
    Digits d;
    d.integer = digits.left(point);
    // The zeros stripped here come from values below 1: 0.5 gives the digits "05" with point 1,
    // and the integer part "0" becomes empty and then "0" again.
    while (d.integer.startsWith(QLatin1Char('0')))
        d.integer.remove(0, 1);
    if (d.integer.isEmpty())
        d.integer = QStringLiteral("0");
    d.fraction = digits.mid(point);
    return d;
}

// The field, or nullopt when it cannot hold x: a negative or non-finite value, more than ten
// integer digits, or a positive value whose first five decimals are all zero.
std::optional<QString> barField(double x) {
    // Zero is accepted here on its own; otherwise the all-zero-decimals test below would refuse
    // it.
    if (x == 0)
        return QString(15, QLatin1Char('0'));
    if (!std::isfinite(x) || x < 0)
        return std::nullopt;
    const Digits d = shownDigits(x);
    if (d.integer.size() > 10)
        return std::nullopt;
    // The first five decimals, cut and padded, never rounded. For example, 12.3456789 gives
    // "34567" and 7.5 gives "50000".
    const QString fraction = (d.fraction + QStringLiteral("00000")).left(5);
    // A positive value below 0.00001, such as 0.000004, would print as fifteen zeros, the same as
    // 0, so it is refused.
    if (d.integer == QLatin1String("0") && fraction == QLatin1String("00000"))
        return std::nullopt;
    // Ten integer digits, then five decimals. For example, 12.3456789 gives "0000000012" followed
    // by "34567".
    return d.integer.rightJustified(10, QLatin1Char('0')) + fraction;
}

QString rangeText() {
    // Joined, not formatted: "%1" would take "%100001" for placeholder 10.
    const QChar sep = Regional::current().decimalSeparator;
    // The separator is the current regional one, so the bounds in the message read as the user
    // types numbers.
    return QStringLiteral("допустимы 0 и числа от 0") + sep +
           QStringLiteral("00001 до 9999999999") + sep + QStringLiteral("99999");
}

} // namespace

bool fitsBarNumber(double x) {
    return barField(x).has_value();
}

QString FormatBarNumber(double x) {
    if (const std::optional<QString> f = barField(x))
        return *f;
    throw AppError(QStringLiteral("Число %1 не помещается в поле штрихкода: %2")
                       .arg(Regional::current().formatNumber(x), rangeText()));
}

BarcodeTexts barcodeTexts(const QString& rem, const TContData& record) {
    // The check runs before formatting so that the error can name the field and its barcode;
    // FormatBarNumber's own error names neither.
    const auto field = [](double value, const QString& what, const QString& barcode) {
        if (!fitsBarNumber(value))
            throw AppError(
                QStringLiteral("Этикетка не напечатана: %1 %2 не помещается в "
                               "штрихкод %3; %4")
                    .arg(what, Regional::current().formatNumber(value), barcode, rangeText()));
        return FormatBarNumber(value);
    };
    BarcodeTexts t;
    t.contract = rem;
    t.elem = QStringLiteral("09") + record.elemC;
    // Each numeric barcode is a one-character prefix followed by the 15-digit field, 16 characters
    // in all.
    t.quant = QStringLiteral("2") + field(record.factQuant, QStringLiteral("количество в упаковке"),
                                          QStringLiteral("barQuant"));
    t.summa = QStringLiteral("3") +
              field(record.factSumma, QStringLiteral("сумма"), QStringLiteral("barSumma"));
    return t;
}

} // namespace Labels
