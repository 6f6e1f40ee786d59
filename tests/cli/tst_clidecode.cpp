// "tarvik decode" run as a process on what "tarvik waybill" and "tarvik label" print: waybills of
// several sheets and a label from PDF, a symbol too fine for the first look, a 600-dpi scan
// larger than Qt's default image limit, and a PDF with a page that cannot be drawn.
#include "core/payload.h"
#include "runtarvik.h"
#include "symbols/pdf417converter.h"
#include "symbols/pdf417glyphs.h"

#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kSample = QStringLiteral(TARVIK_SOURCE_DIR "/samples/contract-2026-0041.dat");

// A PDF of two pages whose second page object is missing: page 1 draws, page 2 does not.
QByteArray pdfWithBrokenPage() {
    const QByteArray content = "0 0 0 rg 100 100 200 200 re f";
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 9 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
            "\nendstream"};
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype o : offsets)
        pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

class TestCliDecode : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_db;

    QStringList waybill(const QString& type, const QString& out) const {
        return {"waybill",    "--db",      m_db,      "--contract", "1",     "--recipient",
                "2101",       "--type",    type,      "--number",   "A-1",   "--date",
                "05.03.2026", "--ship",    "1=999",   "--ship",     "2=999", "--ship",
                "3=2,5",      "--serials", "1=S1;S2", "--out",      out};
    }

private slots:
    void initTestCase() {
        m_db = m_dir.filePath("d.gdb");
        QCOMPARE(runTarvik({"create-db", m_db}).code, 0);
        QCOMPARE(runTarvik({"import", "--db", m_db, kSample}).code, 0);
    }

    void printedPdf_data() {
        QTest::addColumn<QStringList>("print");
        QTest::addColumn<QStringList>("expected"); // lines of the decoded text
        const QString pdf = QStringLiteral("@pdf");
        QTest::newRow("TORG-12") << waybill("torg12", pdf)
                                 << QStringList{"Документ:\tA-1 от 05.03.2026", "\tS1, S2"};
        QTest::newRow("1-T") << waybill("1t", pdf)
                             << QStringList{"Документ:\tA-1 от 05.03.2026", "\tS1, S2"};
        QTest::newRow("label") << QStringList{"label",     "--db",          m_db,   "--contract",
                                              "1",         "--recipient",   "2101", "--row",
                                              "1",         "--per-package", "50",   "--kind",
                                              "transport", "--out",         pdf}
                               << QStringList{"Количество:\t50", "Сумма:\t780"};
    }

    // The first reading looks for the PDF417 symbols at a lower resolution; a label, which has
    // none, is read again whole.
    void printedPdf() {
        QFETCH(QStringList, print);
        QFETCH(QStringList, expected);
        const QString pdf = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".pdf");
        print.replaceInStrings(QStringLiteral("@pdf"), pdf);
        TarvikRun r = runTarvik(print);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = runTarvik({"decode", pdf});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        for (const QString& e : expected)
            QVERIFY2(r.out.contains(e), qPrintable(r.out));
    }

    // Two symbols of one waybill on a page, the second at 0.6 of the module: too fine to be seen
    // at the resolution of the first look, it is found when the page is read again finer.
    void fineSymbol() {
        TContDataList items;
        for (int i = 0; i < 12; ++i) {
            TContData d;
            d.elemC = QStringLiteral("331000%1").arg(i);
            d.kat = QStringLiteral("ТМ-1");
            d.factQuant = 3;
            d.factSumma = 46.8;
            d.serials = QStringLiteral("SN%1-a;SN%1-b;").arg(i);
            items << d;
        }
        const BarcodeText t =
            BuildBarcodeChunks({QStringLiteral("Поставка"), "A-1", QDate(2026, 3, 5)}, items);
        QCOMPARE(t.BarcodeChunks.size(), 2);
        const QString pdf = m_dir.filePath("fine.pdf");
        {
            QPdfWriter writer(pdf);
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setPageMargins(QMarginsF());
            writer.setResolution(1200);
            QPainter painter(&writer);
            painter.scale(1200 / 91.6256, 1200 / 91.6256);
            Symbols::Pdf417Converter converter;
            for (int i = 0; i < 2; ++i) {
                const double module = i == 0 ? 1.0 : 0.6;
                const QStringList lines = Symbols::Pdf417Glyphs::splitLines(
                    converter.Convert(t.BarcodeChunks[i], -1, 8, 0));
                Symbols::Pdf417Glyphs::paint(
                    painter, QRectF(20, 20 + 300 * i, 216, lines.size() * 4 * module), lines,
                    4 * module, module);
            }
        }
        const TarvikRun r = runTarvik({"decode", pdf});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("\tSN11-a, SN11-b")), qPrintable(r.out));
    }

    // A scan at 600 dpi of an A4 page in colour is 139 MB of pixels, over the 128 MB that Qt
    // reads by default; it is read, its symbol found on a smaller copy and read at full size.
    void largeScan() {
        const QString png = m_dir.filePath("sheet.png");
        TarvikRun r = runTarvik({"waybill", "--db", m_db, "--contract", "1", "--recipient", "2101",
                                 "--type", "barcode", "--number", "A-1", "--date", "05.03.2026",
                                 "--ship", "1=1", "--out", png});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QImage sheet(png); // 300 dpi
        QVERIFY(!sheet.isNull());
        QImage scan(7017, 4959, QImage::Format_RGB32);
        scan.fill(QColor(250, 248, 240)); // paper
        {
            QPainter p(&scan);
            p.drawImage(QRect(QPoint(2400, 1300), sheet.size() * 2), sheet);
        }
        const QString big = m_dir.filePath("scan600.png");
        QVERIFY(scan.save(big));
        scan = QImage();
        r = runTarvik({"decode", big});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("Документ:\tA-1 от 05.03.2026")), qPrintable(r.out));
    }

    // A page that cannot be drawn is named; its symbols are not counted as missing.
    void undrawablePage() {
        const QString pdf = m_dir.filePath("broken.pdf");
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(pdfWithBrokenPage());
        f.close();
        const TarvikRun r = runTarvik({"decode", pdf});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("не удалось отрисовать страницу 2 файла")),
                 qPrintable(r.err));
        QVERIFY2(!r.err.contains(QStringLiteral("ни одного символа")), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestCliDecode)
#include "tst_clidecode.moc"
