/*
 * Builds the text that a waybill's PDF417 symbols carry, cuts it into framed symbol pieces, and
 * checks that it reads back as the intended fields. BuildBarcodeChunks first calls
 * checkPayloadFields, which throws before anything is built if a field holds "#". It then builds
 * the payload, splits it, and records the fields a reader should find. payloadFields walks the
 * items with the same shipped filter as buildBarcodePayload, so fieldsReadBack can split a payload
 * with Reading::splitPayload and compare it field by field.
 */
#include "core/payload.h"

#include "core/apperror.h"

QString buildBarcodePayload(const WaybillHeader& header, const TContDataList& items,
                            const Regional& regional) {
    const QString date = regional.formatDate(header.date);
    const QChar hash = QLatin1Char('#');
    // The date is written twice, once after the number and once as a field of its own. An invalid
    // date gives an empty text in both places.
    QString p = header.rem + hash + header.number + QLatin1Char('-') + date + hash + date + hash;
    // recipC comes from the first record even when that record is not shipped. An empty list still
    // writes the field as an empty text followed by "#".
    p += (items.isEmpty() ? QString() : items.first().recipC) + hash;
    for (const TContData& d : items) {
        if (!(d.factQuant > 0))
            continue;
        // Quantity and sum use the regional number text, so the decimal separator follows the
        // current settings.
        p += d.elemC + hash + d.kat + hash + regional.formatNumber(d.factQuant) + hash +
             regional.formatNumber(d.factSumma) + hash + d.serials + hash;
    }
    return p;
}

namespace {

// A decimal field with one leading "0" below `below`.
QString padded(qsizetype value, int below) {
    const QString digits = QString::number(value);
    // Only one zero is added: padded(3, 10) gives "03", and padded(7, 100) gives "07".
    return value < below ? QLatin1Char('0') + digits : digits;
}

} // namespace

QList<qsizetype> barcodePieceLengths(qsizetype length) {
    // Takes the ceiling of length / 400. For example, 1,000 characters give n = 3.
    qsizetype n = length / kPayloadPerSymbol + (length % kPayloadPerSymbol > 0 ? 1 : 0);
    if (n == 0)
        n = 1; // an empty payload still makes one (empty) symbol text
    const qsizetype piece = length / n;
    const qsizetype rest = length % n;
    QList<qsizetype> lengths(n, piece);
    // With 1,000 characters, n = 3, piece = 333 and rest = 1; since 334 <= 410 the lengths are
    // 333, 333 and 334. With 11,990 characters, n = 30, piece = 399 and rest = 20; since 419 >
    // 410, the last 20 pieces take 400 each.
    if (piece + rest <= kMaxSymbolPiece) {
        lengths.last() += rest; // the last piece takes the rest
    } else {
        // One more character in each of the last `rest` pieces.
        for (qsizetype i = n - rest; i < n; ++i)
            ++lengths[i];
    }
    return lengths;
}

QStringList splitBarcodePayload(const QString& payload) {
    const QList<qsizetype> lengths = barcodePieceLengths(payload.size());
    const qsizetype n = lengths.size();
    QStringList chunks;
    chunks.reserve(n);
    qsizetype start = 0;
    // Pieces are numbered from 1, and start advances by each piece's length, so the pieces joined
    // in index order give back the payload.
    for (qsizetype i = 1; i <= n; ++i) {
        const QString part = payload.mid(start, lengths[i - 1]);
        start += part.size();
        // For example, piece 2 of 3 with 333 characters is framed as "<N", "03", "02", the text,
        // "333" and ">".
        chunks << QStringLiteral("<N") + padded(n, 10) + padded(i, 10) + part +
                      padded(part.size(), 100) + QLatin1Char('>');
    }
    return chunks;
}

BarcodeText BuildBarcodeChunks(const WaybillHeader& header, const TContDataList& items,
                               const Regional& regional) {
    BarcodeText t;
    // The check runs first, so a refused field throws before any payload is built.
    checkPayloadFields(header, items);
    t.BarcodePayload = buildBarcodePayload(header, items, regional);
    t.BarcodeChunks = splitBarcodePayload(t.BarcodePayload);
    t.fields = payloadFields(header, items, regional);
    return t;
}

// ---- fields that read back -----------------------------------------------------------------

QString fieldEndRefused(const QString& where) {
    return QStringLiteral("Знак «#» нельзя использовать ") + where +
           QStringLiteral(": он разделяет поля в штрих-коде накладной");
}

void checkPayloadFields(const WaybillHeader& header, const TContDataList& items) {
    // Throws on the first offending field. Row 0 stands for a header field and adds no row number;
    // item rows count from 1 over the full list, unshipped rows included.
    const auto refuse = [](const char* field, const char* column, qsizetype row) {
        QString where = QStringLiteral("в поле «") + QString::fromUtf8(field) +
                        QStringLiteral("» (") + QLatin1String(column) + QLatin1Char(')');
        if (row > 0)
            where += QStringLiteral(" строки ") + QString::number(row);
        throw AppError(QStringLiteral("Накладная не напечатана: ") + where +
                       QStringLiteral(" есть знак «#», а он разделяет поля в штрих-коде "
                                      "накладной: такой штрих-код нельзя было бы прочитать"));
    };
    if (header.rem.contains(kFieldEnd))
        refuse("примечание контракта", "rem", 0);
    if (header.number.contains(kFieldEnd))
        refuse("номер документа", "number", 0);
    // recipC is checked on the first record whatever its quantity, because the payload takes it
    // from that record.
    if (!items.isEmpty() && items.first().recipC.contains(kFieldEnd))
        refuse("код получателя", "recipC", 0);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const TContData& d = items[i];
        // Unshipped items are skipped as they are in the payload, so a "#" in one of them does not
        // stop the print.
        if (!(d.factQuant > 0))
            continue;
        if (d.elemC.contains(kFieldEnd))
            refuse("код товара", "elemC", i + 1);
        if (d.kat.contains(kFieldEnd))
            refuse("категория", "kat", i + 1);
        if (d.serials.contains(kFieldEnd))
            refuse("серийные номера", "serials", i + 1);
    }
}

Reading::WaybillData payloadFields(const WaybillHeader& header, const TContDataList& items,
                                   const Regional& regional) {
    Reading::WaybillData f;
    f.rem = header.rem;
    f.number = header.number;
    f.date = regional.formatDate(header.date);
    f.recipC = items.isEmpty() ? QString() : items.first().recipC;
    for (const TContData& d : items) {
        if (!(d.factQuant > 0))
            continue;
        // Serials are kept as a list split on ";" with empty parts dropped, while the payload
        // carries them as a single text.
        f.items << Reading::WaybillItem{d.elemC, d.kat, regional.formatNumber(d.factQuant),
                                        regional.formatNumber(d.factSumma),
                                        d.serials.split(QLatin1Char(';'), Qt::SkipEmptyParts)};
    }
    return f;
}

QString fieldsReadBack(const QString& payload, const Reading::WaybillData& expected) {
    QString why;
    // A payload the reader cannot split returns the reader's own reason.
    const std::optional<Reading::WaybillData> read = Reading::splitPayload(payload, &why);
    if (!read)
        return why;
    const auto differs = [](const QString& what) {
        return QStringLiteral("поле «") + what + QStringLiteral("» прочитано не так, как задано");
    };
    if (read->rem != expected.rem)
        return differs(QStringLiteral("примечание контракта"));
    if (read->number != expected.number)
        return differs(QStringLiteral("номер документа"));
    if (read->date != expected.date)
        return differs(QStringLiteral("дата документа"));
    if (read->recipC != expected.recipC)
        return differs(QStringLiteral("код получателя"));
    // The first disagreement found is returned. Items are compared position by position, and only
    // after their counts agree.
    if (read->items.size() != expected.items.size())
        return QStringLiteral("прочитано товаров: ") + QString::number(read->items.size()) +
               QStringLiteral(" из ") + QString::number(expected.items.size());
    for (qsizetype i = 0; i < read->items.size(); ++i) {
        const Reading::WaybillItem& r = read->items[i];
        const Reading::WaybillItem& e = expected.items[i];
        if (r.elemC != e.elemC || r.kat != e.kat || r.quantity != e.quantity || r.sum != e.sum ||
            r.serials != e.serials)
            return QStringLiteral("товар ") + QString::number(i + 1) +
                   QStringLiteral(" прочитан не так, как задан");
    }
    return QString();
}
