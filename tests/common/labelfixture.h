// Small contracts for the label tests (written with seedContract of testdb.h).
#pragma once

#include "core/contractreader.h"

#include <QDate>

namespace labelfixture {

// One item line for `recip` ("Получатель N").
inline TContData line(int recip, int elem, const QString& elemC, double quant, double summa,
                      const QString& name = QStringLiteral("Бинт марлевый")) {
    TContData d;
    d.recip = recip;
    d.recipS = QStringLiteral("Получатель %1").arg(recip);
    d.elem = elem;
    d.elemC = elemC;
    d.elemS = name;
    d.kat = QStringLiteral("1");
    d.gost = QStringLiteral("ГОСТ 1172-93");
    d.data = QDate(2026, 2, 16);
    d.quant = quant;
    d.summa = summa;
    d.unit = QStringLiteral("шт");
    return d;
}

// The header of a label test's contract: its number and remark (the contract barcode's text).
inline TContTitle title(const QString& docno, const QString& rem) {
    TContTitle t;
    t.docno = docno;
    t.rem = rem;
    t.agents = QStringLiteral("ООО Медтекстиль");
    t.data = QDate(2026, 1, 12);
    t.dataend = QDate(2026, 12, 31);
    t.target = QStringLiteral("Поставка");
    return t;
}

} // namespace labelfixture
