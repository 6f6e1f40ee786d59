// Reading a waybill's symbol texts and a label's codes back: frames, reassembly and its
// damage, the payload's fields, the label's numbers.
#include "core/payload.h"
#include "core/symbolreading.h"

#include <QtTest/QtTest>

namespace {

// Sixty-two records: the first has zero quantity and stays out of the payload, the second is
// shipped with an empty kat, and sixty more make the text span several symbols; all share one
// recipC.
TContDataList shipment() {
    TContDataList items;
    auto add = [&](const QString& code, const QString& kat, double q, double s,
                   const QString& serials) {
        TContData d;
        d.elemC = code;
        d.kat = kat;
        d.factQuant = q;
        d.factSumma = s;
        d.serials = serials;
        d.recipC = QStringLiteral("R-2101");
        items << d;
    };
    add(QStringLiteral("33101"), QStringLiteral("ТМ"), 0, 0, QString()); // not shipped
    add(QStringLiteral("33102"), QString(), 2.5, 31.25, QStringLiteral("a1;b2;"));
    // Codes are '4' and the index zero-padded to four digits, 40000 to 40059.
    for (int i = 0; i < 60; ++i)
        add(QStringLiteral("4%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("Категория"), 3,
            1234567.5, QStringLiteral("Z%1;").arg(i));
    return items;
}

// rem holds a '#', which the builder refuses, so roundTrip reuses only number and date.
const WaybillHeader kHeader{QStringLiteral("Поставка #41"), QStringLiteral("A-1"),
                            QDate(2026, 3, 5)};

} // namespace

class TestSymbolReading : public QObject {
    Q_OBJECT
private slots:
    void roundTrip();
    void threeDigitFields();
    void fourDigitCount_data();
    void fourDigitCount();
    void damage_data();
    void damage();
    void labelCodes_data();
    void labelCodes();
};

// What the printer frames and splits comes back whole, in any order, read twice or not.
void TestSymbolReading::roundTrip() {
    // The rem passed here has no '#'.
    const BarcodeText t = BuildBarcodeChunks(
        {QStringLiteral("Поставка 41"), kHeader.number, kHeader.date}, shipment());
    QVERIFY(t.BarcodeChunks.size() > 3);
    QStringList scanned = t.BarcodeChunks;
    std::reverse(scanned.begin(), scanned.end());
    // Reversed order plus a repeated first symbol: neither order nor duplicates may matter.
    scanned << t.BarcodeChunks.first();
    const Reading::Reassembled r = Reading::reassemble(scanned);
    QVERIFY2(r.complete(), qPrintable(r.errors.join('\n')));
    QCOMPARE(r.payload, t.BarcodePayload);
    QString why;
    // splitPayload turns the reassembled text into fields, why taking the reason when it fails.
    const auto d = Reading::splitPayload(r.payload, &why);
    QVERIFY2(d, qPrintable(why));
    QCOMPARE(d->rem, QStringLiteral("Поставка 41"));
    QCOMPARE(d->number, QStringLiteral("A-1"));
    QCOMPARE(d->date, QStringLiteral("05.03.2026"));
    QCOMPARE(d->recipC, QStringLiteral("R-2101"));
    // Sixty-one items: the unshipped record leaves none, so items[0] is code 33102.
    QCOMPARE(d->items.size(), 61);
    QCOMPARE(d->items[0].elemC, QStringLiteral("33102"));
    // Quantities and sums come back as the printed text, with a decimal comma.
    QCOMPARE(d->items[0].quantity, QStringLiteral("2,5"));
    // Serials split on ';', without an empty entry after the trailing one.
    QCOMPARE(d->items[0].serials, (QStringList{"a1", "b2"}));
    QCOMPARE(d->items[60].sum, QStringLiteral("1234567,5"));
}

void TestSymbolReading::damage_data() {
    QTest::addColumn<QStringList>("symbols");
    QTest::addColumn<QString>("error");
    // 4800 characters split into exactly twelve pieces of 400.
    const QStringList twelve = splitBarcodePayload(QString(12 * 400, QLatin1Char('x')));
    QStringList gaps = twelve;
    // Position 6 goes first so that position 2 still means the third symbol; messages number
    // symbols from 1.
    gaps.removeAt(6);
    gaps.removeAt(2);
    QTest::newRow("symbols 3 and 7 missing") << gaps << "нет символов 3 и 7 из 12";
    QStringList one = twelve;
    one.removeAt(11);
    QTest::newRow("the last one missing") << one << "нет символа 12 из 12";
    QStringList length = twelve;
    // The last four characters are the length '400' and '>'; the length becomes '399' while the
    // piece keeps 400 characters.
    length[4].replace(length[4].size() - 4, 3, QStringLiteral("399"));
    QTest::newRow("a length field changed") << length << "поле длины";
    const QStringList other = splitBarcodePayload(QString(5 * 400, QLatin1Char('y')));
    // Six of twelve and three of five: the counts disagree.
    QTest::newRow("two waybills' sheets mixed")
        << twelve.mid(0, 6) + other.mid(0, 3) << "двух разных накладных";
    QStringList same = twelve;
    // A second twelve-symbol text adds another index 4 with other content.
    same << splitBarcodePayload(QString(12 * 400, QLatin1Char('z')))[3];
    QTest::newRow("one index, two texts") << same << "двух разных накладных";
    QTest::newRow("not a frame") << QStringList{"hello"} << "без рамки";
    QTest::newRow("nothing read") << QStringList{} << "ни одного символа";
    // 266 symbols; removing position 104 before 9 keeps the positions apart, so indices 105 and 10
    // go missing.
    QStringList many = splitBarcodePayload(QString(266 * 400, QLatin1Char('m')));
    many.removeAt(104);
    many.removeAt(9);
    QTest::newRow("three-digit count: index 10 and 105 missing")
        << many << "нет символов 10 и 105 из 266";
}

// Three-digit counts and indices: index 100 of 266 is not taken for index 10.
void TestSymbolReading::threeDigitFields() {
    QString payload;
    // Numbers and '#' put digits in every piece, right beside the frame's digits; the text fills
    // 266 symbols.
    for (int i = 0; payload.size() < 266 * 400 - 50; ++i)
        payload += QStringLiteral("%1#").arg(i);
    const QStringList chunks = splitBarcodePayload(payload);
    QVERIFY(chunks.size() > 100);
    const Reading::Reassembled r = Reading::reassemble(chunks);
    QVERIFY2(r.complete(), qPrintable(r.errors.join('\n').left(300)));
    QCOMPARE(r.payload, payload);
}

// From 1,000 symbols on, a frame also reads as one of a smaller document: "<N1351" + "01" is
// index 1 of 1,351 and index 101 of 135. Both documents come back whole, in any order; the
// symbols of one read among those of the other are reported, not taken.
void TestSymbolReading::fourDigitCount_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("strayCount"); // 0: none; else a symbol of such a document is added
    QTest::addColumn<QString>("error");  // empty: reads whole
    QTest::newRow("1,351 symbols") << 1351 << 0 << "";
    QTest::newRow("135 symbols") << 135 << 0 << "";
    QTest::newRow("1,351 symbols and index 101 of 135") << 1351 << 135 << "двух разных накладных";
    QTest::newRow("135 symbols and index 1 of 1,351") << 135 << 1351 << "двух разных накладных";
}

void TestSymbolReading::fourDigitCount() {
    QFETCH(int, count);
    QFETCH(int, strayCount);
    QFETCH(QString, error);
    // Grows a text just past symbols * 400 - 40, inside the last of exactly that many pieces, as
    // checked below.
    const auto payloadOf = [](int symbols) {
        QString payload;
        for (int i = 0; payload.size() < symbols * 400 - 40; ++i)
            payload += QString::number(i) + QLatin1Char('#');
        return payload;
    };
    const QString payload = payloadOf(count);
    QStringList chunks = splitBarcodePayload(payload);
    QCOMPARE(chunks.size(), count);
    // Reversed, so reassembly cannot rely on order.
    std::reverse(chunks.begin(), chunks.end());
    // Position 100 is index 101 of 135 and position 0 is index 1 of 1,351; both frames begin
    // '<N135101'.
    if (strayCount > 0)
        chunks << splitBarcodePayload(payloadOf(strayCount))[strayCount == 135 ? 100 : 0];
    const Reading::Reassembled r = Reading::reassemble(chunks);
    if (error.isEmpty()) {
        QVERIFY2(r.complete(), qPrintable(r.errors.join('\n').left(300)));
        QCOMPARE(r.count, count);
        QCOMPARE(r.payload, payload);
    } else {
        QVERIFY(!r.complete());
        QVERIFY2(r.errors.join('\n').contains(error), qPrintable(r.errors.join('\n').left(300)));
    }
    // Alone, the first symbol of 1,351 reads the narrower way; given the count, the right one.
    const QString first = splitBarcodePayload(payloadOf(1351)).first();
    // Without a count the frame reads as a 135-symbol document's; these two checks run for every
    // row.
    QCOMPARE(Reading::parseFrame(first)->count, 135);
    // Given 1,351, the same frame is index 1.
    QCOMPARE(Reading::parseFrame(first, nullptr, 1351)->index, 1);
}

void TestSymbolReading::damage() {
    QFETCH(QStringList, symbols);
    QFETCH(QString, error);
    const Reading::Reassembled r = Reading::reassemble(symbols);
    QVERIFY(!r.complete());
    QVERIFY2(r.errors.join('\n').contains(error), qPrintable(r.errors.join('\n')));
}

// Each row lists four codes in a different order with the values expected from them; the contract
// code stays text, leading zeros included.
void TestSymbolReading::labelCodes_data() {
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("contract");
    QTest::addColumn<QString>("elemC");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("sum");
    QTest::newRow("even item code")
        << QStringList{"2000000001250000", "0933101", "3000000195000000", "41170041"} << "41170041"
        << "33101" << 12.5 << 1950.0;
    QTest::newRow("odd item code, padded by set C")
        << QStringList{"009331012", "2000000000000000", "3000000000000000", "0163"} << "0163"
        << "331012" << 0.0 << 0.0;
    QTest::newRow("five decimals")
        << QStringList{"3000000000012345", "2000000123456000", "0977", "12345678"} << "12345678"
        << "77" << 1234.56 << 0.12345;
}

void TestSymbolReading::labelCodes() {
    QFETCH(QStringList, codes);
    QString why;
    const auto l = Reading::readLabelCodes(codes, &why);
    QVERIFY2(l, qPrintable(why));
    QTEST(l->contract, "contract");
    QTEST(l->elemC, "elemC");
    QTEST(l->quantity, "quantity");
    QTEST(l->sum, "sum");
    // Three of the four codes are not enough: nothing is read.
    QVERIFY(!Reading::readLabelCodes(codes.mid(0, 3)));
}

QTEST_APPLESS_MAIN(TestSymbolReading)
#include "tst_symbolreading.moc"
