// The waybill the print benchmarks print: COUNT shipped items, each with three serial numbers.
#pragma once

#include "docs/waybillprint.h"

namespace Bench {

// Item i gets a code of "3310" and i padded to five digits (i = 7 gives 331000007), a numbered
// name and fixed quantities.
inline TContDataList shippedItems(int count) {
    TContDataList items;
    for (int i = 0; i < count; ++i) {
        TContData d;
        d.elemC = QStringLiteral("3310%1").arg(i, 5, 10, QLatin1Char('0'));
        d.elemS = QStringLiteral("Бинт марлевый медицинский нестерильный, позиция %1").arg(i + 1);
        d.kat = QStringLiteral("ТМ-1");
        d.unit = QStringLiteral("шт");
        d.gost = QStringLiteral("ГОСТ 1172-93");
        d.quant = 100;
        d.price = 15.6;
        // factSumma 46.8 is factQuant 3 times price 15.6.
        d.factQuant = 3;
        d.factSumma = 46.8;
        // Three serials, each closed by a semicolon: item 7 gives SN00007-0;SN00007-1;SN00007-2;.
        for (int s = 0; s < 3; ++s)
            d.serials += QStringLiteral("SN%1-%2;").arg(i, 5, 10, QLatin1Char('0')).arg(s);
        items << d;
    }
    return items;
}

// A fixed header for the waybill: number, dates, note, nds of 20 and supplier line, the same on
// every run.
inline Docs::WaybillInput waybillInput() {
    Docs::WaybillInput in;
    in.docno = QStringLiteral("0163200000326004117-0041");
    in.contractDate = QDate(2026, 1, 12);
    in.rem = QStringLiteral("Поставка перевязочных средств");
    in.number = QStringLiteral("A-1");
    in.date = QDate(2026, 3, 5);
    in.values.nds = 20;
    in.values.prov = QStringLiteral("ООО Медтекстиль, ИНН 7700000000, г. Москва");
    return in;
}

} // namespace Bench
