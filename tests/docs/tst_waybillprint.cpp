// The waybill print sequence: row variables, what prints nothing, and every symbol of a printed
// waybill read back by an independent decoder and put together again.
#include "core/apperror.h"
#include "core/cp1251.h"
#include "core/symbolreading.h"
#include "docs/waybillprint.h"
#include "forms/renderer.h"
#include "pdfwords.h"
#include "sampleinput.h"
#include "symbolread.h"

#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

namespace {

TContDataList shippedItems(int count, int serialsEach) {
    TContDataList items;
    for (int i = 0; i < count; ++i) {
        TContData d;
        d.elemC = QStringLiteral("3310%1").arg(i, 4, 10, QLatin1Char('0'));
        d.elemS = QStringLiteral("Изделие медицинское № %1").arg(i + 1);
        d.kat = QStringLiteral("ТМ-%1").arg(i % 3);
        d.recipC = QStringLiteral("R-2101");
        d.quant = 50;
        d.price = 12.5;
        d.factQuant = i % 4 == 1 ? 0 : 5; // every fourth record from the second is not shipped
        d.factSumma = d.factQuant * d.price;
        for (int s = 0; s < serialsEach && d.factQuant > 0; ++s)
            d.serials += QStringLiteral("СН%1-%2;")
                             .arg(i)
                             .arg(s)
                             .replace(QStringLiteral("СН"), QStringLiteral("SN"));
        items << d;
    }
    return items;
}

Docs::WaybillInput input(int type) {
    return sampleWaybillInput(type);
}

// The sample contract's recipient 2103, every row shipped, 12 places.
TContDataList sampleShipment() {
    struct Row {
        const char* name;
        double quant, summa, perPlace;
    };
    const Row rows[] = {
        {"Бинт марлевый медицинский нестерильный 7 м х 14 см", 1200, 18720, 400},
        {"Бинт марлевый медицинский стерильный 5 м х 10 см", 2000, 37000, 500},
        {"Салфетки марлевые медицинские стерильные 16 х 14 см N 20", 700, 29610, 350},
        {"Перчатки хирургические латексные стерильные, размер 7,5", 1500, 27750, 500}};
    TContDataList items;
    for (const Row& r : rows) {
        TContData d;
        d.elemS = QString::fromUtf8(r.name);
        d.recipC = QStringLiteral("2200302");
        d.quant = d.factQuant = r.quant;
        d.summa = d.factSumma = r.summa;
        d.price = r.summa / r.quant;
        d.klv1m = r.perPlace;
        d.klvm = r.quant / r.perPlace;
        items << d;
    }
    return items;
}

// One sheet as our prepared-report file has it.
QByteArray sheetBytes(const Forms::Sheet& sheet, const QString& file) {
    Forms::PreparedReport r;
    r.sheets.push_back(sheet);
    r.save(file);
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestWaybillPrint : public QObject {
    Q_OBJECT
private slots:
    void rowVariables_data();
    void rowVariables();
    void nothingToPrint();
    void barcodeSheetsReadBack();
    void spoiledSymbolStopsThePrint();
    void progressOnlyDuringThePrint_data();
    void progressOnlyDuringThePrint();
    void closingLinesInWords_data();
    void closingLinesInWords();
    void spreadPiecesReadBack();
};

void TestWaybillPrint::rowVariables_data() {
    QTest::addColumn<double>("factQuant");
    QTest::addColumn<double>("factSumma");
    QTest::addColumn<int>("nds");
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("sumwnds");
    QTest::addColumn<double>("sumnds");
    QTest::newRow("TORG-12, 20 %")
        << 3.0 << 100.0 << 20 << int(Docs::Torg12) << 27.778 << 83.33 << 16.67;
    QTest::newRow("TORG-12, no VAT")
        << 3.0 << 100.0 << 0 << int(Docs::Torg12) << 33.333 << 100.0 << 0.0;
    QTest::newRow("1-T keeps the loaded price")
        << 3.0 << 100.0 << 20 << int(Docs::OneT) << 12.5 << 83.33 << 16.67;
}

void TestWaybillPrint::rowVariables() {
    QFETCH(double, factQuant);
    QFETCH(double, factSumma);
    QFETCH(int, nds);
    QFETCH(int, type);
    TContData d;
    d.price = 12.5;
    d.factQuant = factQuant;
    d.factSumma = factSumma;
    const Docs::RowValues v = Docs::rowValues(d, 1, nds, type);
    QCOMPARE(v.npp, QStringLiteral("2"));
    QTEST(v.price, "price");
    QTEST(v.sumwnds, "sumwnds");
    QTEST(v.sumnds, "sumnds");
}

void TestWaybillPrint::nothingToPrint() {
    Docs::WaybillPrinter printer;
    QVERIFY(!printer.print(input(Docs::BarcodeOnly), {}));
    // A type typed into the box instead of chosen prints nothing.
    QVERIFY(!printer.print(input(-1), shippedItems(2, 0)));
    QVERIFY(!printer.print(input(7), shippedItems(2, 0)));
}

// The barcode-only waybill: one 72 x 50 mm sheet per symbol, each symbol reading back to its
// text, the texts together giving the payload.
void TestWaybillPrint::barcodeSheetsReadBack() {
    const TContDataList items = shippedItems(40, 2);
    Docs::WaybillPrinter printer;
    Forms::Report* report = printer.print(input(Docs::BarcodeOnly), items);
    QVERIFY(report);
    const BarcodeText& b = printer.barcodes();
    QCOMPARE(b.BarcodeChunks.size(), 3);
    QVERIFY(b.BarcodePayload.startsWith(
        QStringLiteral("Поставка перевязочных средств#A-7/1-05.03.2026#05.03.2026#R-2101#")));
    const auto& sheets = report->prepared().sheets;
    QCOMPARE(int(sheets.size()), 3);
    QCOMPARE(printer.symbolsChecked(), 3); // the print read its own symbols back
    QList<QByteArray> read;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        QCOMPARE(sheets[i].sizeMm, QSizeF(72, 50));
        const QList<QByteArray> symbols =
            readAllSymbolBytes(Forms::renderSheet(sheets[i], 300), ZXing::BarcodeFormat::PDF417);
        QCOMPARE(symbols.size(), 1);
        QCOMPARE(symbols.first(), Cp1251::encode(b.BarcodeChunks[int(i)]));
        read << symbols.first();
    }
    std::reverse(read.begin(), read.end()); // order does not matter to the reader
    QStringList texts;
    for (const QByteArray& s : read)
        texts << Cp1251::decode(s);
    const Reading::Reassembled whole = Reading::reassemble(texts);
    QVERIFY2(whole.complete(), qPrintable(whole.errors.join('\n')));
    QCOMPARE(whole.payload, b.BarcodePayload);
}

// A symbol that does not read back is an error, not a document shown with wrong codes.
void TestWaybillPrint::spoiledSymbolStopsThePrint() {
    Docs::WaybillPrinter printer;
    printer.symbolHook = [](QImage& image, int symbol) {
        if (symbol == 1)
            image.fill(Qt::white);
    };
    try {
        printer.print(input(Docs::BarcodeOnly), shippedItems(40, 2));
        QFAIL("the print went on");
    } catch (const AppError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("не читается")), qPrintable(e.message()));
    }
    // Without the spoiling, the same printer prints again.
    printer.symbolHook = nullptr;
    QVERIFY(printer.print(input(Docs::BarcodeOnly), shippedItems(40, 2)));
    QCOMPARE(printer.symbolsChecked(), int(printer.barcodes().BarcodeChunks.size()));
}

void TestWaybillPrint::progressOnlyDuringThePrint_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("TORG-12") << int(Docs::Torg12) << false;
    QTest::newRow("1-T") << int(Docs::OneT) << false;
    QTest::newRow("barcode sheet") << int(Docs::BarcodeOnly) << false;
    QTest::newRow("TORG-12 cancelled") << int(Docs::Torg12) << true;
    QTest::newRow("1-T cancelled") << int(Docs::OneT) << true;
}

// The progress a print is given is called while it prepares, and by nothing afterwards: not by
// the report prepared once more, not after a cancelled print.
void TestWaybillPrint::progressOnlyDuringThePrint() {
    QFETCH(int, type);
    QFETCH(bool, cancel);
    const TContDataList items = shippedItems(60, 2);
    Docs::WaybillPrinter printer;
    int calls = 0;
    Forms::Report* report = nullptr;
    try {
        report = printer.print(input(type), items, [&](int) {
            ++calls;
            return !cancel;
        });
        QVERIFY(!cancel);
    } catch (const AppError& e) {
        QVERIFY2(cancel, qPrintable(e.message()));
        QVERIFY2(e.message().startsWith(QStringLiteral("Подготовка отчёта прервана")),
                 qPrintable(e.message()));
    }
    QVERIFY(calls > 0);
    for (Forms::Report* r : {&printer.frTorg12(), &printer.fr1T(), &printer.frBarCode()})
        QVERIFY(!r->onProgress);
    const int during = calls;
    if (report)
        report->prepare();
    else
        QCOMPARE(printer.frTorg12().pageCount(), 2); // nothing half-built stays
    QCOMPARE(calls, during);
}

void TestWaybillPrint::closingLinesInWords_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("closing"); // the closing sheet, from the end of the report
    QTest::addColumn<QStringList>("words");
    // Where each prints: the object's box on the closing sheet, its printable area starting
    // 18 units down; the TORG-12 aligns left, the 1-T centres.
    QTest::addColumn<QList<QRect>>("boxes");
    const QStringList torg12{"Четыре", "Двенадцать", "Сто тринадцать тысяч восемьдесят", "00"};
    QTest::newRow("TORG-12") << int(Docs::Torg12) << 1 << torg12
                             << QList<QRect>{{88, 88, 552, 16},
                                             {88, 164, 340, 16},
                                             {24, 256, 372, 16},
                                             {432, 256, 92, 16}};
    // "и содержит" and "Всего наименований" both count the rows.
    QTest::newRow("1-T") << int(Docs::OneT) << 2
                         << QStringList{"Четыре", "Четыре", "Двенадцать",
                                        "Сто тринадцать тысяч восемьдесят", "00"}
                         << QList<QRect>{{120, 20, 420, 16},
                                         {164, 59, 168, 16},
                                         {116, 80, 216, 16},
                                         {192, 160, 224, 16},
                                         {452, 160, 72, 16}};
}

// The lines "прописью" of the closing sheet in words: the rows, the places, the roubles and
// the kopecks, each on its own line; with the words off the sheet is the form's own, and on,
// it differs from it only by those texts.
void TestWaybillPrint::closingLinesInWords() {
    QFETCH(int, type);
    QFETCH(int, closing);
    QFETCH(QStringList, words);
    QFETCH(QList<QRect>, boxes);
    QTemporaryDir dir;
    const TContDataList items = sampleShipment();
    Docs::WaybillInput in = input(type);
    Docs::WaybillPrinter printer;
    auto closingSheet = [&]() -> Forms::Sheet {
        const auto& sheets = printer.print(in, items)->prepared().sheets;
        return sheets[sheets.size() - size_t(closing)];
    };
    const Forms::Sheet on = closingSheet();
    Forms::PreparedReport one;
    one.sheets.push_back(on);
    Forms::writePdf(one, dir.filePath("on.pdf"));
    const QList<PdfWord> pdf = readPdfWords(dir.filePath("on.pdf"));
    for (int i = 0; i < words.size(); ++i) {
        const QRectF box = QRectF(boxes[i]).translated(0, 18);
        QRectF got;
        for (const PdfWord& w : pdf)
            if (box.contains(w.box.center()))
                got = got.united(w.box);
        QStringList inBox;
        for (const PdfWord& w : pdf)
            if (box.contains(w.box.center()))
                inBox << w.text;
        QCOMPARE(inBox.join(' '), words[i]);
        QVERIFY2(std::fabs(got.top() - (box.top() + 1)) < 0.5, qPrintable(words[i]));
        if (type == Docs::Torg12)
            QVERIFY2(std::fabs(got.left() - (box.left() + 2)) < 0.5, qPrintable(words[i]));
        else
            QVERIFY2(std::fabs(got.center().x() - box.center().x()) < 0.5, qPrintable(words[i]));
    }

    in.inWords = false;
    const Forms::Sheet off = closingSheet();
    for (const Forms::Primitive& p : off.items)
        QVERIFY2(!words.contains(p.text), qPrintable(p.text));
    // The form as it is without the words' objects' texts.
    Forms::Template& design =
        type == Docs::Torg12 ? printer.frTorg12().design() : printer.fr1T().design();
    for (Forms::FormPage& page : design.pages)
        for (Forms::Band& band : page.bands)
            for (Forms::FormObject& o : band.objects)
                if (o.shrink)
                    o.lines.clear();
    const Forms::Sheet bare = closingSheet();
    QCOMPARE(sheetBytes(off, dir.filePath("off.trp")), sheetBytes(bare, dir.filePath("bare.trp")));
    // On, the sheet has the words' texts more, and nothing else changed.
    Forms::Sheet onLess = on;
    onLess.items.erase(std::remove_if(onLess.items.begin(), onLess.items.end(),
                                      [&](const Forms::Primitive& p) {
                                          return p.type == Forms::Primitive::Type::Text &&
                                                 words.contains(p.text);
                                      }),
                       onLess.items.end());
    QCOMPARE(int(on.items.size() - onLess.items.size()), int(words.size()));
    QCOMPARE(sheetBytes(onLess, dir.filePath("less.trp")),
             sheetBytes(off, dir.filePath("off.trp")));
}

// A payload of 7,999 characters makes 20 symbols whose plain split would leave 418 characters
// in the last one: the rest is spread one character each over the last 19. Every symbol is
// made, and read back from its sheet they give the payload and its fields again.
void TestWaybillPrint::spreadPiecesReadBack() {
    const TContDataList items = shippedItems(200, 2);
    Docs::WaybillInput in = input(Docs::BarcodeOnly);
    const qsizetype bare = buildBarcodePayload({QString(), in.number, in.date}, items).size();
    QVERIFY(bare < 7999);
    in.rem = QString(7999 - bare, u'П');
    Docs::WaybillPrinter printer;
    Forms::Report* report = printer.print(in, items);
    QVERIFY(report);
    const BarcodeText& b = printer.barcodes();
    QCOMPARE(b.BarcodePayload.size(), 7999);
    QCOMPARE(b.BarcodeChunks.size(), 20);
    QCOMPARE(printer.symbolsChecked(), 20);
    QList<qsizetype> pieces;
    QStringList texts;
    for (const Forms::Sheet& sheet : report->prepared().sheets)
        for (const QByteArray& symbol :
             readAllSymbolBytes(Forms::renderSheet(sheet, 300), ZXing::BarcodeFormat::PDF417)) {
            texts << Cp1251::decode(symbol);
            pieces << Reading::parseFrame(texts.last())->text.size();
        }
    QCOMPARE(pieces, QList<qsizetype>{399} + QList<qsizetype>(19, 400));
    const Reading::Reassembled whole = Reading::reassemble(texts);
    QVERIFY2(whole.complete(), qPrintable(whole.errors.join('\n')));
    QCOMPARE(whole.payload, b.BarcodePayload);
    const std::optional<Reading::WaybillData> fields = Reading::splitPayload(whole.payload);
    QVERIFY(fields);
    QCOMPARE(fields->rem, in.rem);
    QCOMPARE(fields->items.size(), 150);
    QCOMPARE(fields->items.last().serials, (QStringList{"SN199-0", "SN199-1"}));
}

QTEST_MAIN(TestWaybillPrint)
#include "tst_waybillprint.moc"
