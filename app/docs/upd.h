// The universal transfer document (УПД) of a shipment, in the tax service's XML format 5.03:
// written from the same shipment that the waybill prints, with the figures of the TORG-12's
// rows and totals, and checked against the official schema before anyone writes it.
#pragma once

#include "core/contractreader.h"
#include "docs/waybillprint.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace Docs {

// What the document is: an invoice and transfer document, or a transfer document only.
enum class UpdFunction { SchfDop, Dop };
// "СЧФДОП" or "ДОП".
QString updFunctionCode(UpdFunction f);
// "СЧФДОП" where VAT is charged (a rate above 0), "ДОП" otherwise.
UpdFunction defaultUpdFunction(int nds);

// What the shipment of the waybill does not hold.
struct UpdExtra {
    std::optional<TRefItem> supplier;  // the seller: the contract's AGENT
    std::optional<TRefItem> payer;     // the buyer: the contract's PAYER
    std::optional<TRefItem> recipient; // the consignee: the waybill's recipient
    QString edoSender;                 // the supplier's EDO participant id
    QString edoRecipient;              // the payer's EDO participant id
    QString signerPosition;
    QString signerName; // "Фамилия Имя Отчество"; the patronymic may be left out
    UpdFunction function = UpdFunction::SchfDop;
    QDateTime moment; // when the file is made; invalid: now
    QString guid;     // the file's GUID; empty: a new one
};

struct UpdFile {
    QByteArray xml;    // windows-1251, characters outside it as character references
    QString fileId;    // ИдФайл
    QString fileName;  // ИдФайл + ".xml"
    QStringList notes; // what the user should know (a unit written without its OKEI code)
    int rows = 0;      // СведТов written: the shipped records
    // ВсегоОпл in kopecks: without VAT, the VAT, with VAT.
    qint64 totalWithoutVat = 0;
    qint64 totalVat = 0;
    qint64 totalWithVat = 0;
};

// The УПД of a shipment: one СведТов per shipped record (factQuant > 0) in print order, with
// the TORG-12's row figures (rowValues) and their sums. The result has passed checkUpd under
// its own file name. AppError, naming what is missing or what failed, when a value the document
// needs is not there (an EDO id, the signer, the buyer, a shipped row, ...) or the document does
// not pass the check.
UpdFile Upd(const WaybillInput& shipment, const TContDataList& items, const UpdExtra& extra);

// The ИдФайл of the УПД form: ON_NSCHFDOPPR_<recipient>_<sender>_<YYYYMMDD>_<GUID>_0_0_0_0_0_00.
QString updFileId(const QString& edoRecipient, const QString& edoSender, const QDate& date,
                  const QString& guid);
// The GUID of a file name of that form (with or without ".xml" and a folder); nullopt for any
// other name.
std::optional<QString> updGuidFromFileName(const QString& fileName);

// Writes the file: `target` is a folder, where the file gets its own name, or a file, whose
// name must be the file's own name (the format requires the name to equal ИдФайл). The file
// is written whole or not at all. Returns the path written; AppError with nothing written.
QString writeUpd(const UpdFile& file, const QString& target);

// Kopecks as the document writes money: "1234.50".
QString updMoney(qint64 kopecks);

} // namespace Docs
