/*
 * Writes an item record as one line of labelled fields for failure messages. toString hands QtTest
 * a copy of that line, made with qstrdup, which QtTest deletes after printing it.
 */
#include "records.h"

#include <QByteArray>
#include <QStringList>

QString recordText(const TContData& d) {
    // With 17 significant digits, doubles that differ only in their last bits print differently:
    // 0.1 + 0.2 shows as 0.30000000000000004, not 0.3.
    const auto n = [](double v) { return QString::number(v, 'g', 17); };
    return QStringList{QStringLiteral("elem ") + QString::number(d.elem),
                       QStringLiteral("«") + d.elemS + QStringLiteral("»"),
                       QStringLiteral("recip ") + QString::number(d.recip),
                       QStringLiteral("quant ") + n(d.quant),
                       QStringLiteral("summa ") + n(d.summa),
                       QStringLiteral("price ") + n(d.price),
                       QStringLiteral("| factQuant ") + n(d.factQuant),
                       QStringLiteral("factSumma ") + n(d.factSumma),
                       QStringLiteral("vidup «") + d.vidup + QStringLiteral("»"),
                       QStringLiteral("klv1m ") + n(d.klv1m),
                       QStringLiteral("klvm ") + n(d.klvm),
                       QStringLiteral("brutto ") + n(d.brutto),
                       QStringLiteral("serials «") + d.serials + QStringLiteral("»")}
        .join(QLatin1Char(' '));
}

char* toString(const TContData& d) {
    return qstrdup(recordText(d).toUtf8().constData());
}
