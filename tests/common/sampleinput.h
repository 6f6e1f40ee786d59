// The header of a waybill of the sample contract as the print tests give it: the contract, the
// document A-7/1 of 05.03.2026 and VAT at 20 % (header-only: for the tests that link the
// printing).
#pragma once

#include "docs/waybillprint.h"

#include <QDate>

inline Docs::WaybillInput
sampleWaybillInput(int type, const QString& rem = QStringLiteral("Поставка перевязочных средств")) {
    Docs::WaybillInput in;
    in.docno = QStringLiteral("0163200000326004117-0041");
    in.contractDate = QDate(2026, 1, 12);
    in.rem = rem;
    in.number = QStringLiteral("A-7/1");
    in.date = QDate(2026, 3, 5);
    in.type = type;
    in.values.nds = 20;
    return in;
}
