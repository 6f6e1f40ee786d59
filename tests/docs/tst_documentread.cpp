// Printed symbols found again in images: a page of sixteen, a barcode-only waybill, a page
// turned as a scan or a photo would have it, and the image a print's own check reads.
#include "core/cp1251.h"
#include "core/payload.h"
#include "core/symbolreading.h"
#include "docs/waybillprint.h"
#include "forms/renderer.h"
#include "symbols/pdf417converter.h"
#include "symbols/pdf417glyphs.h"
#include "symbols/symbolscan.h"

#include <QPainter>
#include <QtTest>

namespace {

QStringList symbolTexts(const QList<Symbols::FoundSymbol>& found) {
    QStringList out;
    for (const Symbols::FoundSymbol& s : found)
        if (s.kind == Symbols::FoundSymbol::Kind::Pdf417)
            out << s.text;
    return out;
}

// A waybill's worth of shipped items.
TContDataList items(int count) {
    TContDataList list;
    for (int i = 0; i < count; ++i) {
        TContData d;
        d.elemC = QStringLiteral("3310%1").arg(i, 4, 10, QLatin1Char('0'));
        d.kat = QStringLiteral("Категория %1").arg(i % 3);
        d.factQuant = 2;
        d.factSumma = 31.2;
        d.serials = QStringLiteral("SN%1-a;SN%1-b;").arg(i);
        d.recipC = QStringLiteral("R-2101");
        list << d;
    }
    return list;
}

// The image turned by `angle` degrees on white paper, softened a little.
QImage turned(const QImage& page, double angle, bool blur) {
    QImage t = page.convertToFormat(QImage::Format_ARGB32)
                   .transformed(QTransform().rotate(angle), Qt::SmoothTransformation);
    if (blur)
        t = t.scaled(t.size() * 3 / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .scaled(t.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage paper(t.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter p(&paper);
    p.drawImage(0, 0, t);
    return paper;
}

// A landscape page of 16 symbols of a 200-item payload, laid out as the appended symbol pages
// are, and their texts in sorted order.
struct SymbolPage {
    Forms::Sheet sheet;
    QStringList texts;
};
SymbolPage sixteenSymbols() {
    const BarcodeText t = BuildBarcodeChunks(
        {QStringLiteral("rem"), QStringLiteral("1"), QDate(2026, 3, 5)}, items(200));
    Forms::Variables vars;
    Forms::Report r(
        Forms::Template::fromJson(
            R"({"name": "p", "pages": [{"orientation": "landscape", "objects": []}]})", "p.json"),
        &vars);
    Symbols::Pdf417Converter converter;
    for (int j = 0; j < 16; ++j)
        r.addTextObject(0, Docs::appendedSymbolRect(j), QStringLiteral("Code PDF417"), 8,
                        Forms::HAlign::Center, -7, converter.Convert(t.BarcodeChunks[j], -1, 8, 0));
    SymbolPage page{r.prepare().sheets.front(), t.BarcodeChunks.mid(0, 16)};
    page.texts.sort();
    return page;
}

} // namespace

class TestDocumentRead : public QObject {
    Q_OBJECT
private slots:
    void sixteenOnAPage();
    void barcodeWaybill();
    void turnedPages_data();
    void turnedPages();
    void checkImage_data();
    void checkImage();
    void pageScan();
};

// A landscape page of 16 symbols, laid out as the appended symbol pages are, gives 16.
void TestDocumentRead::sixteenOnAPage() {
    const SymbolPage p = sixteenSymbols();
    QStringList read = symbolTexts(Symbols::scanImage(Forms::renderSheet(p.sheet, 300)));
    read.sort();
    QCOMPARE(read, p.texts);
}

// A barcode-only waybill: each sheet's symbol, all together giving the payload.
void TestDocumentRead::barcodeWaybill() {
    Docs::WaybillInput in;
    in.rem = QStringLiteral("Поставка");
    in.number = QStringLiteral("A-1");
    in.date = QDate(2026, 3, 5);
    in.type = Docs::BarcodeOnly;
    const TContDataList list = items(30);
    Docs::WaybillPrinter printer;
    Forms::Report* report = printer.print(in, list);
    QVERIFY(report);
    QStringList read;
    for (const Forms::Sheet& s : report->prepared().sheets)
        read << symbolTexts(Symbols::scanImage(Forms::renderSheet(s, 300)));
    const Reading::Reassembled r = Reading::reassemble(read);
    QVERIFY2(r.complete(), qPrintable(r.errors.join('\n')));
    QCOMPARE(r.payload, printer.barcodes().BarcodePayload);
}

void TestDocumentRead::turnedPages_data() {
    QTest::addColumn<double>("angle");
    QTest::addColumn<bool>("blur");
    QTest::newRow("a quarter turn") << 90.0 << false;
    QTest::newRow("7 degrees, blurred") << 7.0 << true;
    QTest::newRow("-5 degrees") << -5.0 << false;
}

void TestDocumentRead::turnedPages() {
    QFETCH(double, angle);
    QFETCH(bool, blur);
    const QString text = QStringLiteral("<N0101Поставка#A-1-05.03.2026#05.03.2026#R#1#2#3#4##046>");
    Symbols::Pdf417Converter converter;
    Forms::Report r = Forms::Report::load(QStringLiteral("frBarCode"));
    r.onManualBuild = [&](Forms::ReportBuilder& b) {
        Forms::Variables::global().set(QStringLiteral("code"), converter.Convert(text, -1, 7, 0));
        b.showBand(QStringLiteral("MasterHeader1"));
    };
    const QImage page = Forms::renderSheet(r.prepare().sheets.front(), 300);
    QCOMPARE(symbolTexts(Symbols::scanImage(turned(page, angle, blur))), QStringList{text});
}

// A page read as "tarvik decode" reads a PDF's pages: the symbols looked for on a drawing at half
// the resolution, which is all it takes for a page of them; a blank page left at that when asked;
// a page that cannot be drawn said so.
void TestDocumentRead::pageScan() {
    const SymbolPage p = sixteenSymbols();
    const Forms::Sheet& sheet = p.sheet;
    QList<double> asked;
    const Symbols::PageDrawing draw = [&](double scale, const QRect& part) {
        asked << scale;
        const QImage page = Forms::renderSheet(sheet, 300 * scale);
        return part.isNull() ? page : page.copy(part);
    };
    Symbols::PageReading how;
    how.findScale = 0.5;
    how.clean = true;
    how.searchBlank = false;
    QStringList read = symbolTexts(Symbols::scanPage(draw, how).symbols);
    read.sort();
    QCOMPARE(read, p.texts);
    QCOMPARE(asked, QList<double>{0.5});

    asked.clear();
    const Symbols::PageScan blank = Symbols::scanPage(
        [&](double scale, const QRect&) {
            asked << scale;
            QImage white(int(1240 * scale), int(1754 * scale), QImage::Format_RGB32);
            white.fill(Qt::white);
            return white;
        },
        how);
    QVERIFY(blank.drawn && blank.symbols.isEmpty());
    QCOMPARE(asked, QList<double>{0.5});

    const Symbols::PageScan undrawn =
        Symbols::scanPage([](double, const QRect&) { return QImage(); }, how);
    QVERIFY(!undrawn.drawn);
}

void TestDocumentRead::checkImage_data() {
    QTest::addColumn<double>("module");
    QTest::addColumn<double>("pitch");
    QTest::addColumn<int>("pixels");
    QTest::newRow("full size") << 1.0 << 4.0 << 2;
    QTest::newRow("shrunk to its room") << 0.6 << 2.4 << 2;
    QTest::newRow("rows lowered only") << 1.0 << 3.1 << 2;
    QTest::newRow("three pixels a module") << 0.8 << 3.0 << 3;
}

// A symbol of a prepared report drawn as the print's check draws it: each module whole pixels
// wide from a whole pixel on, a quiet zone round it, read by the quick path for pure symbols; the
// image is kept for the next symbol of its size.
void TestDocumentRead::checkImage() {
    QFETCH(double, module);
    QFETCH(double, pitch);
    QFETCH(int, pixels);
    const QString text = QStringLiteral("<N0101Поставка#A-1-05.03.2026#05.03.2026#R#1#2#3#4##046>");
    Symbols::Pdf417Converter converter;
    Forms::Primitive p;
    p.type = Forms::Primitive::Type::Pdf417;
    p.rows = Symbols::Pdf417Glyphs::splitLines(converter.Convert(text, -1, 8, 0));
    p.rect = QRectF(13.3, 7.7, 216, p.rows.size() * pitch);
    p.pitch = pitch;
    p.module = module;
    QImage image;
    constexpr int quiet = 4;
    Forms::renderSymbol(p, pixels, quiet, image);
    QCOMPARE(image.format(), QImage::Format_Grayscale8);
    QCOMPARE(image.width(),
             (Symbols::Pdf417Glyphs::lineModules(p.rows.first()) + 2 * quiet) * pixels);
    // The line's own quiet zone is 2 light modules; the start bar follows.
    int firstDark = -1;
    const uchar* row = image.constScanLine(image.height() / 2);
    for (int x = 0; x < image.width() && firstDark < 0; ++x)
        if (row[x] < 128)
            firstDark = x;
    QCOMPARE(firstDark, (quiet + 2) * pixels);
    const QList<Symbols::FoundSymbol> read = Symbols::readPaintedPdf417(image);
    QCOMPARE(read.size(), 1);
    QCOMPARE(read.first().text, text);
    const uchar* pixelsBefore = image.constBits();
    Forms::renderSymbol(p, pixels, quiet, image);
    QCOMPARE(image.constBits(), pixelsBefore);
}

QTEST_MAIN(TestDocumentRead)
#include "tst_documentread.moc"
