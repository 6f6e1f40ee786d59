/*
 * Turns shipment options into a loaded Shipment. addShipmentOptions declares the options, and
 * shipmentHeader reads the contract, recipient, document number and date without touching the
 * database. loadShipment then runs on an open connection: it selects the contract, copies header
 * fields from the register row and loads the recipient's item lines. It applies each ROW=VALUE
 * option through the same cell-editing path as the waybill grid. shipmentHeader must run first,
 * since loadShipment reads the contract and recipient it stored.
 */
#include "cli/shipmentargs.h"

#include "cli/contractargs.h"
#include "core/apperror.h"
#include "core/catalogue.h"
#include "core/payload.h"
#include "core/regional.h"
#include "core/waybill.h"

#include <QMap>
#include <climits>

namespace Cli {

namespace {

// "ROW=VALUE" options: the value per grid row (from 1), the last one given for a row counting.
QMap<int, QString> rowValuesOf(const Args& a, const QString& option, int rows) {
    // a.values() gives every occurrence of the option; the last value given for a row wins.
    // Example: --ship 1=5 --ship 1=7 gives row 1 the text "7".
    return rowValues(
        a.values(option), rows,
        {[&](const QString& v) {
             return QStringLiteral("--%1 %2: ожидается СТРОКА=ЗНАЧЕНИЕ").arg(option, v);
         },
         [&](const QString& v, int row) {
             return QStringLiteral("--%1 %2: нет строки %3 (строк: %4)")
                 .arg(option, v, QString::number(row), QString::number(rows));
         }});
}

// A value as if typed into the row's cell: a number takes a decimal comma or a dot.
void typeInto(TContData& d, int row, int column, const QString& text, const char* what) {
    // The first message is for text that is not a number, the second for a number outside
    // ItemGrid::showableRange(). `what` is the column's name in UTF-8.
    checkTyped(
        Waybill::setEditText(d, column, text),
        [&] {
            return QStringLiteral("Строка %1: %2 «%3» не число")
                .arg(row)
                .arg(QString::fromUtf8(what), text);
        },
        [&] {
            return QStringLiteral("Строка %1, %2: «%3» не принято: в накладной числа пишутся без "
                                  "порядка, не более чем 15 значащими цифрами; %4 (это относится "
                                  "и к вычисленным по ним сумме и количеству мест)")
                .arg(row)
                .arg(QString::fromUtf8(what), text, ItemGrid::showableRange());
        });
}

void storeSerials(TContData& d, int row, const QString& text) {
    // Empty parts are not skipped: only one empty or blank last part is dropped. So "A;B;" gives A
    // and B, while "A;;B" keeps an empty number that is refused below.
    QStringList numbers = text.split(QLatin1Char(';'));
    if (!numbers.isEmpty() && numbers.last().trimmed().isEmpty())
        numbers.removeLast();
    // The limit comes from the row as it stands, so a --ship value for the same row, applied
    // before serials in loadShipment, already counts. Example: two numbers against a count of 1
    // are refused.
    const int count = Waybill::serialCount(d);
    if (numbers.size() > count)
        throw AppError(
            QStringLiteral("Строка %1: серийных номеров %2, а целых отгруженных единиц %3")
                .arg(row)
                .arg(numbers.size())
                .arg(count));
    for (const QString& n : numbers) {
        if (n.isEmpty())
            throw AppError(QStringLiteral("Строка %1: пустой серийный номер").arg(row));
        if (n.size() > Serials::kMaxLength)
            throw AppError(QStringLiteral("Строка %1: серийный номер «%2» длиннее %3 символов")
                               .arg(QString::number(row), n, QString::number(Serials::kMaxLength)));
        // The field end is checked before the per-character test so it gets its own message.
        if (n.contains(kFieldEnd))
            throw AppError(fieldEndRefused(QStringLiteral("в серийном номере «") + n +
                                           QStringLiteral("» строки ") + QString::number(row)));
        for (QChar ch : n)
            if (!Waybill::serialAllowed(ch, false))
                throw AppError(
                    QStringLiteral("Строка %1: недопустимый символ «%2» в серийном номере «%3»")
                        .arg(QString::number(row), QString(ch), n));
    }
    // Only the result of Serials::collect is stored, and only after every number has passed the
    // checks above.
    d.serials = Serials::collect(numbers).serials;
}

void checkDocumentNumber(const QString& number) {
    // Checks run in this order: length, then the field end, then each character against
    // documentNumberAllowed.
    if (number.size() > DocumentNumber::kMaxLength)
        throw AppError(QStringLiteral("Номер документа длиннее %1 символов: %2")
                           .arg(DocumentNumber::kMaxLength)
                           .arg(number));
    if (number.contains(kFieldEnd))
        throw AppError(
            fieldEndRefused(QStringLiteral("в номере документа «") + number + QStringLiteral("»")));
    for (QChar ch : number)
        if (!Waybill::documentNumberAllowed(ch))
            throw AppError(
                QStringLiteral("Номер документа не может содержать русские буквы: %1").arg(number));
}

} // namespace

void addShipmentOptions(Args& a, bool withSerials) {
    a.addDatabaseOption();
    a.addOption(QStringLiteral("contract"), QStringLiteral("номер контракта (tarvik list)"),
                QStringLiteral("N"));
    a.addOption(QStringLiteral("recipient"), QStringLiteral("получатель (tarvik recipients)"),
                QStringLiteral("ID"));
    a.addOption(QStringLiteral("number"), QStringLiteral("номер документа"),
                QStringLiteral("TEXT"));
    a.addOption(QStringLiteral("date"), QStringLiteral("дата документа (по умолчанию сегодня)"),
                QStringLiteral("dd.MM.yyyy"));
    a.addOption(QStringLiteral("ship"), QStringLiteral("отгружено по строке"),
                QStringLiteral("ROW=QTY"));
    a.addOption(QStringLiteral("pack"), QStringLiteral("вид упаковки по строке"),
                QStringLiteral("ROW=TEXT"));
    a.addOption(QStringLiteral("per-place"), QStringLiteral("количество в одном месте"),
                QStringLiteral("ROW=QTY"));
    a.addOption(QStringLiteral("gross"), QStringLiteral("масса брутто"),
                QStringLiteral("ROW=MASS"));
    if (withSerials)
        a.addOption(QStringLiteral("serials"), QStringLiteral("серийные номера"),
                    QStringLiteral("ROW=S1;S2;..."));
}

// Reads only options: the database is not opened, so a bad contract number, document number or
// date is refused before any connection.
Shipment shipmentHeader(const Args& a) {
    Shipment s;
    s.contract = a.intValue(QStringLiteral("contract"), 1, INT_MAX);
    s.recipient = a.intValue(QStringLiteral("recipient"), INT_MIN, INT_MAX);
    s.input.number = a.value(QStringLiteral("number"));
    checkDocumentNumber(s.input.number);
    // Today is the default; an explicit --date is parsed in the current regional format, and an
    // invalid one is an error.
    s.input.date = QDate::currentDate();
    if (a.isSet(QStringLiteral("date"))) {
        s.input.date = Regional::current().parseDate(a.value(QStringLiteral("date")));
        if (!s.input.date.isValid())
            throw AppError(
                QStringLiteral("--date: неверная дата %1").arg(a.value(QStringLiteral("date"))));
    }
    return s;
}

// Expects `c` to be open and `s` to be filled by shipmentHeader.
void loadShipment(DbConnection& c, const Args& a, Shipment& s, bool withSerials) {
    selectContract(c, s.contract);
    checkRecipient(c, s.recipient);
    const Catalogue::ContractRow selected = Catalogue::currentContract(c.qMain);
    s.input.docno = selected.docno;
    s.input.contractDate = selected.data;
    s.input.rem = selected.rem;
    // The show values are loaded first, and loadItems then receives the same values.
    Waybill::loadShowValues(c.qTarvik, s.contract, s.input.values);
    Waybill::loadItems(c.qTarvik, s.contract, s.recipient, s.items, s.input.values);

    // The number of rows bounds every ROW= key; a key outside 1..rows is an error from rowValues.
    const int rows = int(s.items.size());
    const auto ship = rowValuesOf(a, QStringLiteral("ship"), rows);
    const auto pack = rowValuesOf(a, QStringLiteral("pack"), rows);
    const auto perPlace = rowValuesOf(a, QStringLiteral("per-place"), rows);
    const auto gross = rowValuesOf(a, QStringLiteral("gross"), rows);
    // Without serials, the map stays empty and no row's serials are touched.
    const auto serials =
        withSerials ? rowValuesOf(a, QStringLiteral("serials"), rows) : QMap<int, QString>();
    for (int row = 1; row <= rows; ++row) {
        TContData& d = s.items[row - 1];
        // In the order a user types them into the row's cells.
        if (ship.contains(row))
            typeInto(d, row, Waybill::ColFactQuant, ship[row], "количество");
        if (pack.contains(row))
            typeInto(d, row, Waybill::ColVidup, pack[row], "упаковка");
        if (perPlace.contains(row))
            typeInto(d, row, Waybill::ColKlv1m, perPlace[row], "количество в месте");
        if (gross.contains(row))
            typeInto(d, row, Waybill::ColBrutto, gross[row], "масса брутто");
        // Serials come last, so the shipped quantity typed above already sets how many numbers the
        // row may take.
        if (serials.contains(row))
            storeSerials(d, row, serials[row]);
    }
}

} // namespace Cli
