// The waybill's symbol payload and its division into framed symbol texts.
#include "core/payload.h"

#include "core/apperror.h"
#include "core/symbolreading.h"

#include <QRegularExpression>
#include <QtTest/QtTest>

#include <algorithm>
#include <numeric>

namespace {

// Builds a TContData with only the fields the payload writes; serials and recipC default to empty,
// and every other member keeps its default value.
TContData item(const QString& code, const QString& kat, double quant, double sum,
               const QString& serials = QString(), const QString& recipC = QString()) {
    TContData d;
    d.elemC = code;
    d.kat = kat;
    d.factQuant = quant;
    d.factSumma = sum;
    d.serials = serials;
    d.recipC = recipC;
    return d;
}

// The pieces as the plain rule cuts them: n - 1 pieces of L div n and a last one with the rest.
QList<qsizetype> plainSplit(qsizetype length) {
    // (length + 399) / 400 rounds up, and the max keeps at least one piece, so length 0 gives one
    // empty piece instead of a division by zero; 1000 gives n = 3 and pieces 333, 333, 334.
    const qsizetype n = std::max<qsizetype>(1, (length + 399) / 400);
    QList<qsizetype> pieces(n, length / n);
    // The whole remainder lands on the last piece, so it can pass 400: 4399 gives ten pieces of
    // 399 and a last of 409, and 5199 gives twelve of 399 and a last of 411.
    pieces.last() += length % n;
    return pieces;
}

// Cycles through the 32 consecutive lowercase Cyrillic code points from 'а', so the text holds no
// digit and no '#', and no frame field can run into it.
QString letters(qsizetype length) {
    // Left unfilled because the loop writes every position.
    QString payload(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        payload[i] = QChar(char16_t(u'а' + i % 32));
    return payload;
}

// Set in the order rem, number, date, as hashRefused assigns header.rem and header.number; the
// payload rows show rem, then number and date joined by '-', then the date again.
const WaybillHeader kHeader{QStringLiteral("Контракт 41"), QStringLiteral("A-1"),
                            QDate(2026, 3, 5)};

} // namespace

// QtTest runs each slot X once for every row that X_data adds; everyLength loops on its own
// instead.
class TestPayload : public QObject {
    Q_OBJECT
private slots:
    void payload_data();
    void payload();
    void split_data();
    void split();
    void longPayloads_data();
    void longPayloads();
    void everyLength();
    void hashRefused_data();
    void hashRefused();
    void fieldsReadAsPrinted_data();
    void fieldsReadAsPrinted();
};

void TestPayload::payload_data() {
    QTest::addColumn<TContDataList>("items");
    QTest::addColumn<QString>("expected");
    // Every expected payload starts with rem, then number with the date after a hyphen, then the
    // date as dd.MM.yyyy, each ended by '#'; the recipC field follows.
    const QString head = QStringLiteral("Контракт 41#A-1-05.03.2026#05.03.2026#");
    // With no items there is no recipC to take, so its field is empty and only its closing '#'
    // remains.
    QTest::newRow("no items") << TContDataList{} << head + QStringLiteral("#");
    // recipC comes from the first record even though that record is not shipped, and a record with
    // zero quantity adds no item fields.
    QTest::newRow("nothing shipped: the header fields alone, recipC of the first record")
        << TContDataList{item(QStringLiteral("101"), QString(), 0, 0, {}, QStringLiteral("R7"))}
        << head + QStringLiteral("R7#");
    // Each shipped item writes elemC, kat, quantity, sum and serials, each ended by '#'. Numbers
    // use a decimal comma, no grouping and no trailing zeros: 2.5 gives '2,5', 3 gives '3',
    // 1234567.5 gives '1234567,5'. The empty serials of item 101 leave '##', and serials are
    // copied with their own ';'.
    QTest::newRow("shipped items in list order, unshipped ones leave no trace")
        << TContDataList{item(QStringLiteral("101"), QStringLiteral("1"), 2.5, 31.25, {},
                              QStringLiteral("R7")),
                         item(QStringLiteral("102"), QString(), 0, 0),
                         item(QStringLiteral("103"), QStringLiteral("2"), 3, 1234567.5,
                              QStringLiteral("a1;b2;"))}
        << head + QStringLiteral("R7#101#1#2,5#31,25##103#2#3#1234567,5#a1;b2;#");
}

void TestPayload::payload() {
    QFETCH(TContDataList, items);
    QFETCH(QString, expected);
    // Every expected payload here is under 100 characters (the longest is 83), so one symbol holds
    // it.
    const BarcodeText t = BuildBarcodeChunks(kHeader, items);
    QCOMPARE(t.BarcodePayload, expected);
    // A one-symbol frame is '<N', count '01', index '01', the text, then its length; the '0'
    // before the length gives the three-digit width that the split rows show as '400'.
    QCOMPARE(t.BarcodeChunks, QStringList{QStringLiteral("<N0101") + expected +
                                          QStringLiteral("0%1>").arg(expected.size())});
}

// Rows give the payload length, the expected piece lengths in order, and the frame fields written
// as count and index, a bar, then the piece length.
void TestPayload::split_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("pieces");
    QTest::addColumn<QString>("firstFrame"); // frame fields of the first and last text
    QTest::addColumn<QString>("lastFrame");
    QTest::newRow("400: one symbol") << 400 << QList<int>{400} << "0101|400"
                                     << "0101|400";
    // 401 needs two symbols; 401 / 2 = 200 remainder 1, so the pieces are 200 and 201.
    QTest::newRow("401: two") << 401 << QList<int>{200, 201} << "0201|200"
                              << "0202|201";
    QTest::newRow("1000: three") << 1000 << QList<int>{333, 333, 334} << "0301|333"
                                 << "0303|334";
    // 4001 / 400 rounds up to 11; 4001 / 11 = 363 remainder 8, so ten pieces of 363 and a last of
    // 371, and the count takes two digits.
    QTest::newRow("4001: eleven, two-digit fields")
        << 4001 << (QList<int>(10, 363) << 371) << "1101|363"
        << "1111|371";
    // The count takes three digits; the first index stays two digits wide ('01'), the last reads
    // '100'.
    QTest::newRow("40000: a hundred, three-digit count and index")
        << 40000 << QList<int>(100, 400) << "10001|400"
        << "100100|400";
}

void TestPayload::split() {
    QFETCH(int, length);
    QFETCH(QList<int>, pieces);
    QFETCH(QString, firstFrame);
    QFETCH(QString, lastFrame);
    QString payload;
    // The same digit-free letters as letters(), so the regex below can split off the frame.
    for (int i = 0; i < length; ++i)
        payload += QChar(u'а' + i % 32);
    const QStringList chunks = splitBarcodePayload(payload);
    QCOMPARE(chunks.size(), pieces.size());
    // The test payload is letters only, so the frame's digits stand apart from the piece.
    static const QRegularExpression frame(QStringLiteral("^<N(\\d+)(\\D+)(\\d+)>$"));
    QString joined;
    for (int i = 0; i < chunks.size(); ++i) {
        const QRegularExpressionMatch m = frame.match(chunks[i]);
        QVERIFY(m.hasMatch());
        // Capture 2 is the piece alone; its length must match the expected split.
        QCOMPARE(m.captured(2).size(), pieces[i]);
        joined += m.captured(2);
        // Joins count and index with the length field in the form of the firstFrame and lastFrame
        // columns.
        const QString fields = m.captured(1) + QLatin1Char('|') + m.captured(3);
        if (i == 0)
            QCOMPARE(fields, firstFrame);
        if (i == chunks.size() - 1)
            QCOMPARE(fields, lastFrame);
    }
    // Concatenating the pieces in frame order gives the payload back, so the split neither drops
    // nor reorders characters.
    QCOMPARE(joined, payload);
}

// Around each multiple of 400 and at the counts where the fields widen: the pieces, their
// lengths, the reassembly, and the plain split kept wherever its last piece fits one symbol.
void TestPayload::longPayloads_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("shortest");
    QTest::addColumn<int>("longest");
    QTest::addColumn<bool>("plain"); // the plain split, unchanged
    QTest::newRow("10") << 10 << 1 << 10 << 10 << true;
    QTest::newRow("399") << 399 << 1 << 399 << 399 << true;
    QTest::newRow("400") << 400 << 1 << 400 << 400 << true;
    QTest::newRow("401") << 401 << 2 << 200 << 201 << true;
    QTest::newRow("799") << 799 << 2 << 399 << 400 << true;
    QTest::newRow("800") << 800 << 2 << 400 << 400 << true;
    // 801 needs three symbols, and 801 / 3 = 267 exactly.
    QTest::newRow("801") << 801 << 3 << 267 << 267 << true;
    // 4399 / 11 = 399 remainder 10, so the plain last piece is 409; the rows keep the plain cut up
    // to a last piece of 410 and spread from 411 on.
    QTest::newRow("4399: rest 10, last piece 409") << 4399 << 11 << 399 << 409 << true;
    QTest::newRow("4400") << 4400 << 11 << 400 << 400 << true;
    QTest::newRow("4401") << 4401 << 12 << 366 << 375 << true;
    QTest::newRow("4799: rest 11, last piece 410") << 4799 << 12 << 399 << 410 << true;
    // 5199 / 13 = 399 remainder 12 would make a last piece of 411, so the remainder is spread: one
    // piece of 399 and twelve of 400.
    QTest::newRow("5199: rest 12, spread") << 5199 << 13 << 399 << 400 << false;
    QTest::newRow("5200") << 5200 << 13 << 400 << 400 << true;
    // 39218 / 99 = 396 remainder 14, a last piece of 410 that still passes; at 39219 it would be
    // 411, so the next row spreads into 84 pieces of 396 and 15 of 397.
    QTest::newRow("n = 99, rest 14: last piece 410") << 39218 << 99 << 396 << 410 << true;
    QTest::newRow("n = 99, rest 15: spread") << 39219 << 99 << 396 << 397 << false;
    QTest::newRow("n = 99, 39599: rest 98, spread") << 39599 << 99 << 399 << 400 << false;
    QTest::newRow("n = 99, 39600") << 39600 << 99 << 400 << 400 << true;
    QTest::newRow("n = 100, 39601: rest 1") << 39601 << 100 << 396 << 397 << true;
    QTest::newRow("n = 100, 39999: rest 99, spread") << 39999 << 100 << 399 << 400 << false;
    QTest::newRow("n = 100, 40000") << 40000 << 100 << 400 << 400 << true;
    // 40001 / 101 = 396 remainder 5, so the last piece is 401 and the plain cut stands.
    QTest::newRow("n = 101, 40001: rest 5") << 40001 << 101 << 396 << 401 << true;
    // 512801 / 1283 = 399 remainder 884: spread into 399 pieces of 399 and 884 of 400.
    QTest::newRow("n = 1,283, 512801: rest 884, spread") << 512801 << 1283 << 399 << 400 << false;
    QTest::newRow("n = 1,283, 513199: rest 1,282, spread") << 513199 << 1283 << 399 << 400 << false;
    QTest::newRow("n = 1,283, 513200") << 513200 << 1283 << 400 << 400 << true;
    QTest::newRow("n = 1,351, 540051: rest 1,002, spread") << 540051 << 1351 << 399 << 400 << false;
    QTest::newRow("n = 2,701, 1080051: rest 2,352, spread")
        << 1080051 << 2701 << 399 << 400 << false;
}

void TestPayload::longPayloads() {
    QFETCH(int, length);
    QFETCH(int, count);
    QFETCH(int, shortest);
    QFETCH(int, longest);
    QFETCH(bool, plain);
    const QString payload = letters(length);
    const QStringList chunks = splitBarcodePayload(payload);
    QCOMPARE(chunks.size(), count);
    QList<qsizetype> lengths;
    for (const QString& c : chunks) {
        QString why;
        // The count is passed in because from 1,000 symbols on a frame's digits also read as a
        // smaller document's; why receives the reason when parsing fails.
        const std::optional<Reading::Piece> p = Reading::parseFrame(c, &why, count);
        QVERIFY2(p, qPrintable(why));
        QCOMPARE(p->count, count);
        // Frames come out in index order, so the n-th chunk carries index n.
        QCOMPARE(p->index, lengths.size() + 1);
        lengths << p->text.size();
    }
    // barcodePieceLengths must predict exactly what splitBarcodePayload produced.
    QCOMPARE(lengths, barcodePieceLengths(length));
    QCOMPARE(*std::min_element(lengths.begin(), lengths.end()), shortest);
    QCOMPARE(*std::max_element(lengths.begin(), lengths.end()), longest);
    QVERIFY(std::is_sorted(lengths.begin(), lengths.end())); // longer pieces come last
    // plain states whether the lengths equal the remainder-on-the-last cut.
    QCOMPARE(lengths == plainSplit(length), plain);
    // Where the plain cut is not kept, the pieces differ by at most one character.
    if (!plain)
        QVERIFY(longest - shortest <= 1);
    // A reader puts them back together in any order.
    QStringList shuffled = chunks;
    std::reverse(shuffled.begin(), shuffled.end());
    const Reading::Reassembled r = Reading::reassemble(shuffled);
    // On failure the joined errors become the message.
    QVERIFY2(r.complete(), qPrintable(r.errors.join(QStringLiteral("; "))));
    QCOMPARE(r.count, count);
    QCOMPARE(r.payload, payload);
}

// Every length up to 125 symbols: no piece longer than one symbol takes, nothing lost, and the
// plain split wherever its last piece fits.
void TestPayload::everyLength() {
    // 50000 characters is 125 full symbols of 400, crossing the one-, two- and three-digit counts.
    for (qsizetype length = 0; length <= 50000; ++length) {
        const QList<qsizetype> pieces = barcodePieceLengths(length);
        const QList<qsizetype> plainPieces = plainSplit(length);
        // Spreading never changes the number of symbols, only their lengths.
        QCOMPARE(pieces.size(), plainPieces.size());
        // The pieces sum to the length, so no character is dropped or doubled.
        QCOMPARE(std::accumulate(pieces.begin(), pieces.end(), qsizetype(0)), length);
        QVERIFY2(*std::max_element(pieces.begin(), pieces.end()) <= kMaxSymbolPiece,
                 qPrintable(QString::number(length)));
        // Otherwise the pieces are sorted ascending, so first and last are the shortest and the
        // longest, at most one apart.
        if (plainPieces.last() <= kMaxSymbolPiece)
            QVERIFY2(pieces == plainPieces, qPrintable(QString::number(length)));
        else
            QVERIFY2(pieces.last() - pieces.first() <= 1, qPrintable(QString::number(length)));
    }
}

// "#" ends every field, so a field that holds one is refused before anything prints, with the
// field named; an item that is not shipped leaves no field behind and is not looked at.
void TestPayload::hashRefused_data() {
    QTest::addColumn<QString>("field");   // which field gets the "#"
    QTest::addColumn<QString>("message"); // what the refusal names; empty: no refusal
    QTest::newRow("rem") << "rem"
                         << "в поле «примечание контракта» (rem) есть знак «#»";
    QTest::newRow("number") << "number"
                            << "в поле «номер документа» (number) есть знак «#»";
    QTest::newRow("recipC") << "recipC"
                            << "в поле «код получателя» (recipC) есть знак «#»";
    QTest::newRow("elemC") << "elemC"
                           << "в поле «код товара» (elemC) строки 2 есть знак «#»";
    QTest::newRow("kat") << "kat"
                         << "в поле «категория» (kat) строки 2 есть знак «#»";
    QTest::newRow("serials") << "serials"
                             << "в поле «серийные номера» (serials) строки 2 есть знак «#»";
    QTest::newRow("code of an item not shipped") << "unshipped"
                                                 << "";
}

void TestPayload::hashRefused() {
    QFETCH(QString, field);
    QFETCH(QString, message);
    WaybillHeader header = kHeader;
    TContDataList items{
        item(QStringLiteral("100"), QStringLiteral("1"), 0, 0, {}, QStringLiteral("R7")),
        item(QStringLiteral("101"), QStringLiteral("1"), 2, 4, QStringLiteral("S1;S2;"))};
    // The same text with one '#' goes into whichever field the row names.
    const QString hash = QStringLiteral("B#C");
    // For serials the '#' sits between two entries; the unshipped row puts it in the code of the
    // record with zero quantity.
    if (field == QLatin1String("rem"))
        header.rem = hash;
    else if (field == QLatin1String("number"))
        header.number = hash;
    else if (field == QLatin1String("recipC"))
        items[0].recipC = hash;
    else if (field == QLatin1String("elemC"))
        items[1].elemC = hash;
    else if (field == QLatin1String("kat"))
        items[1].kat = hash;
    else if (field == QLatin1String("serials"))
        items[1].serials = QStringLiteral("S1;B#C;");
    else
        items[0].elemC = hash;
    // Either the build succeeds, which only the row with an empty message allows, or it throws
    // AppError.
    try {
        const BarcodeText t = BuildBarcodeChunks(header, items);
        QVERIFY2(message.isEmpty(), "printed");
        // A successful build must also read back: fieldsReadBack returns an empty string when
        // every field matches.
        QVERIFY(fieldsReadBack(t.BarcodePayload, t.fields).isEmpty());
    } catch (const AppError& e) {
        QVERIFY2(!message.isEmpty(), qPrintable(e.message()));
        // Every refusal starts with the same prefix, then names the field and, for item fields,
        // the line.
        QVERIFY2(e.message().startsWith(QStringLiteral("Накладная не напечатана: ")),
                 qPrintable(e.message()));
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
}

// The check of a print reads the text back into its fields as a reader does: a text whose
// fields have shifted is caught even where its length and its "#" count look right.
void TestPayload::fieldsReadAsPrinted_data() {
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("why"); // empty: reads back
    // The header as kHeader and recipC R7 print it; each row appends one item's five fields.
    const QString head = QStringLiteral("Контракт 41#A-1-05.03.2026#05.03.2026#R7#");
    QTest::newRow("as printed") << head + QStringLiteral("101#1#2#4#S1;S2;#") << "";
    // The five extra '#' split the serials into six fields, ten item fields in all, read as two
    // items where one was printed; the '#' count grows by a multiple of five, so the fields still
    // divide into whole items.
    QTest::newRow("a serial with five '#': an item too many")
        << head + QStringLiteral("101#1#2#4#S1;B#####C;#") << "прочитано товаров: 2 из 1";
    // The extra '#' in the number shifts every later field by one, leaving six item fields that
    // form no whole number of items.
    QTest::newRow("a '#' in the number") << QStringLiteral("Контракт 41#A#1-05.03.2026#05.03.2026#"
                                                           "R7#101#1#2#4#S1;S2;#")
                                         << "поля товаров в тексте штрих-кодов не сходятся";
    // Same layout and field count; only the quantity differs from what was built.
    QTest::newRow("another quantity")
        << head + QStringLiteral("101#1#3#4#S1;S2;#") << "товар 1 прочитан не так, как задан";
    QTest::newRow("another serial")
        << head + QStringLiteral("101#1#2#4#S1;S3;#") << "товар 1 прочитан не так, как задан";
    // Only the rem text differs, so the header comparison must catch it.
    QTest::newRow("another remark") << QStringLiteral("Контракт 42#A-1-05.03.2026#05.03.2026#"
                                                      "R7#101#1#2#4#S1;S2;#")
                                    << "поле «примечание контракта» прочитано не так";
}

void TestPayload::fieldsReadAsPrinted() {
    QFETCH(QString, payload);
    QFETCH(QString, why);
    // t.fields records what was built, field by field; fieldsReadBack compares each row's text
    // against it and returns a message, or an empty string on a match.
    const BarcodeText t =
        BuildBarcodeChunks(kHeader, {item(QStringLiteral("101"), QStringLiteral("1"), 2, 4,
                                          QStringLiteral("S1;S2;"), QStringLiteral("R7"))});
    QCOMPARE(t.fields.items.size(), 1);
    const QString found = fieldsReadBack(payload, t.fields);
    // Only part of the message is checked, so the rows need not spell it out.
    if (why.isEmpty())
        QCOMPARE(found, QString());
    else
        QVERIFY2(found.contains(why), qPrintable(found));
}

// Runs without creating an application object.
QTEST_APPLESS_MAIN(TestPayload)
#include "tst_payload.moc"
