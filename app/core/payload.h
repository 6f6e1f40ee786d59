// The text a waybill carries in its PDF417 symbols, and its division into symbol texts.
//
// The payload is a run of fields, each followed by "#", but for the document number, which is
// joined to the first date by "-":
//
//   rem#number-date#date#recipC#elemC#kat#quantity#sum#serials#elemC#kat#...
//
// with one group of five fields per shipped item (factQuant > 0), in list order; recipC is the
// first record's, shipped or not. Numbers are in the general number form, dates in the regional
// short form. Nothing is escaped.
//
// The payload is cut into n = ceil(L / 400) pieces of L div n characters, the last taking the
// rest (L mod n more) as long as that leaves it at most 410 characters, what one symbol takes.
// Where the rest is larger (long waybills: at n = 1,283 it can reach 1,282), the last L mod n
// pieces take one character more each instead, so that no piece is more than one character
// longer than another. Each piece is framed as "<N" + count + index + piece + length + ">":
// count and index with a leading "0" below 10, the length with a leading "0" below 100. A
// reader sorts the pieces by index and joins them; the length fields tell it where each ends.
#pragma once

#include "core/contractreader.h"
#include "core/regional.h"
#include "core/symbolreading.h"

#include <QDate>
#include <QString>
#include <QStringList>

// What one print puts into its symbols.
struct BarcodeText {
    QString BarcodePayload;
    QStringList BarcodeChunks;   // at least one
    Reading::WaybillData fields; // what a reader must find in the payload
};

// The waybill's header as the payload takes it.
struct WaybillHeader {
    QString rem;    // the contract's remark
    QString number; // the document number
    QDate date;     // the document date
};

QString buildBarcodePayload(const WaybillHeader& header, const TContDataList& items,
                            const Regional& regional = Regional::current());
// The lengths of the n pieces of a payload of `length` characters, first to last.
QList<qsizetype> barcodePieceLengths(qsizetype length);
QStringList splitBarcodePayload(const QString& payload);

// The payload, its symbol texts and its fields. AppError when a field holds "#"
// (checkPayloadFields).
BarcodeText BuildBarcodeChunks(const WaybillHeader& header, const TContDataList& items,
                               const Regional& regional = Regional::current());

// ---- fields that read back -----------------------------------------------------------------

// "#" ends every field of the payload: a field that held one would shift every later field for
// a reader, and nothing in the payload is escaped. So no field may hold it.
constexpr char16_t kFieldEnd = u'#';

// Why "#" is refused in what the user types; `where` names it in the prepositional case ("в
// номере документа", "в серийном номере").
QString fieldEndRefused(const QString& where);

// AppError naming the first field of the print that holds "#": the contract's remark, the
// document number, the recipient's code, or a shipped item's code, category or serial numbers
// (with the item's row). A document with such a field could not be read back.
void checkPayloadFields(const WaybillHeader& header, const TContDataList& items);

// The fields a reader must find in the payload of these inputs.
Reading::WaybillData payloadFields(const WaybillHeader& header, const TContDataList& items,
                                   const Regional& regional = Regional::current());

// Empty when `payload`, split into its fields as a reader splits it, gives `expected`;
// otherwise what does not agree, in Russian.
QString fieldsReadBack(const QString& payload, const Reading::WaybillData& expected);

// The most payload characters one symbol carries on average.
constexpr int kPayloadPerSymbol = 400;
// The longest piece one symbol carries: a last piece that takes the rest may be this long.
constexpr int kMaxSymbolPiece = 410;
