// "tarvik label" run as a process on the sample contract: every code of both labels read back
// by zxing-cpp, the digits under the bars, the warning on stderr, several rows, and refusals.
#include "forms/formmodel.h"
#include "forms/renderer.h"
#include "pdfwords.h"
#include "runtarvik.h"
#include "symbolread.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The sample contract, imported in initTestCase as contract 1.
const QString kSample = QStringLiteral(TARVIK_SOURCE_DIR "/samples/contract-2026-0041.dat");

// The digits of each barcode object of the template, read from its strip of the image.
QStringList decodeStrips(const QImage& image, const QString& templateName, double dpi) {
    Forms::Template t = Forms::Template::load(templateName);
    // k converts template units to image dots at the given dpi, so positions from the template can
    // be used on the rendered PNG.
    const double k = Forms::unitsToDots(dpi);
    QStringList out;
    // The order is fixed, so the list is compared position by position with the expected codes.
    for (const char* name : {"barContract", "barElem", "barQuant", "barSumma"}) {
        const Forms::FormObject* o = t.findObject(QString::fromLatin1(name));
        // Each strip runs the full image width, from 4 units above the object to 2 units below it;
        // with k = 10 and y = 20, h = 8 that gives rows 160 to 300.
        const int top = int((o->y - 4) * k), bottom = int((o->y + o->h + 2) * k);
        out << QString::fromLatin1(readSymbolBytes(image.copy(0, top, image.width(), bottom - top),
                                                   ZXing::BarcodeFormat::Code128, true));
    }
    return out;
}

} // namespace

// The slots share one database holding the sample as contract 1.
class TestCliLabel : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_db;

private slots:
    void initTestCase() {
        m_db = m_dir.filePath("s.gdb");
        QCOMPARE(runTarvik({"create-db", m_db}).code, 0);
        // The import must print register number 1 before any label is asked for.
        QCOMPARE(runTarvik({"import", "--db", m_db, kSample}).out.trimmed(), QStringLiteral("1"));
    }

    void sampleLabel_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("templateName");
        // Each label kind is drawn from its own template, which decodeStrips loads by name.
        QTest::newRow("transport") << "transport"
                                   << "frReport1";
        QTest::newRow("consumer") << "consumer"
                                  << "frReport2";
    }

    // Row 1 of the first recipient, 50 to a package: the contract's remark is text, so its
    // barcode carries the placeholder and stderr says so.
    void sampleLabel() {
        QFETCH(QString, kind);
        QFETCH(QString, templateName);
        const QStringList base = {"label",       "--db",   m_db,    "--contract", "1",
                                  "--recipient", "2101",   "--row", "1",          "--per-package",
                                  "50",          "--kind", kind};
        const QString png = m_dir.filePath(kind + ".png");
        // The output format follows the --out suffix: .png here, .pdf below.
        TarvikRun r = runTarvik(base + QStringList{"--out", png});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The file written, then the print's own check of its four barcodes.
        QCOMPARE(r.out.trimmed(), png + QStringLiteral("\nШтрих-коды проверены: 4 из 4"));
        QVERIFY2(r.err.contains(QStringLiteral("Штрихкод barContract: значение «Поставка "
                                               "перевязочных средств")) &&
                     r.err.contains(QStringLiteral("вместо него напечатан код 12345678")),
                 qPrintable(r.err));
        const QStringList codes = decodeStrips(QImage(png), templateName, 300);
        qInfo() << kind << "decoded:" << codes;
        // barQuant and barSumma follow from 50 pieces at 15,6: the sum is 50 × 15,6 = 780.
        QCOMPARE(codes,
                 (QStringList{"12345678", "0099393110", "2000000005000000", "3000000078000000"}));

        const QString pdf = m_dir.filePath(kind + ".pdf");
        r = runTarvik(base + QStringList{"--out", pdf});
        QCOMPARE(r.code, 0);
        QStringList words;
        for (const PdfWord& w : readPdfWords(pdf))
            words << w.text;
        qInfo() << kind << "text:" << words.join(' ');
        // Only the transport label prints the barcode digits as text; the consumer label must not.
        for (const QString& c : codes)
            QCOMPARE(words.contains(c), kind == QLatin1String("transport"));
        if (kind == QLatin1String("transport"))
            for (const char* t : {"Отправитель:", "ООО", "Медтекстиль", "Получатель:", "ГБУЗ",
                                  "ОКБ", "50", "шт", "15,6", "780"})
                QVERIFY2(words.contains(QString::fromUtf8(t)), t);
    }

    // --row all: one sheet for each row given a quantity other than 0, in grid order.
    void everyRow() {
        const QString pdf = m_dir.filePath("all.pdf");
        // Repeated --per-package options are combined: row 1 gets 50, row 2 gets 0 and row 3 gets
        // 2,5. Row 2 gets no sheet, which leaves two sheets.
        const TarvikRun r =
            runTarvik({"label", "--db", m_db, "--contract", "1", "--recipient", "2101", "--row",
                       "all", "--per-package", "1=50;2=0", "--per-package", "3=2.5", "--kind",
                       "transport", "--out", pdf});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The placeholder warning appears once per sheet.
        QCOMPARE(r.err.count(QStringLiteral("вместо него напечатан код 12345678")), 2);
        QVERIFY(r.err.contains(QStringLiteral("Строка 1: ")) &&
                r.err.contains(QStringLiteral("Строка 3: ")));
        QStringList quantities; // barQuant of each sheet, in sheet order
        for (const PdfWord& w : readPdfWords(pdf))
            if (w.text.startsWith('2') && w.text.size() == 16)
                quantities << QStringLiteral("%1:%2").arg(w.page).arg(w.text);
        QCOMPARE(quantities, (QStringList{"0:2000000005000000", "1:2000000000250000"}));
    }

    void refusals_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QStringList sel = {"--contract", "1", "--recipient", "2101"};
        // Most rows write to this path, and refusals() checks that it never appears.
        const QStringList out = {"--kind", "consumer", "--out", "/tmp/never-written.pdf"};
        QTest::newRow("unknown contract")
            << QStringList{"--contract", "9", "--recipient", "2101", "--row", "1"} + out
            << "Контракт 9 не найден";
        QTest::newRow("unknown recipient")
            << QStringList{"--contract", "1", "--recipient", "5", "--row", "1"} + out
            << "У контракта 1 нет получателя 5";
        QTest::newRow("no such row") << sel + QStringList{"--row", "99"} + out << "--row";
        QTest::newRow("quantity not a number")
            << sel + QStringList{"--row", "1", "--per-package", "пять"} + out
            << "не является числом: пять";
        // With no --per-package given, every row counts as 0, so nothing can be printed.
        QTest::newRow("all rows 0")
            << sel + QStringList{"--row", "all"} + out << "Нет строк с количеством в упаковке";
        QTest::newRow("all without ROW=")
            << sel + QStringList{"--row", "all", "--per-package", "5"} + out << "СТРОКА=КОЛ";
        // Recipient 2101 has 6 rows, so row 9 is refused.
        QTest::newRow("all, a row the recipient has not")
            << sel + QStringList{"--row", "all", "--per-package", "1=2;9=5"} + out
            << "Нет строки 9: у получателя строк 6";
        QTest::newRow("kind") << sel + QStringList{"--row", "1", "--kind", "box", "--out", "x.pdf"}
                              << "Использование: tarvik label";
        QTest::newRow("extra arguments")
            << sel + QStringList{"--row", "1"} + out + QStringList{"лишнее"}
            << "Лишние аргументы: лишнее";
        QTest::newRow("suffix") << sel + QStringList{"--row",    "1",     "--kind",
                                                     "consumer", "--out", "/tmp/label.txt"}
                                << "Файл /tmp/label.txt: ожидается расширение .pdf или .png";
        // Accepted values of --dpi run from 30 to 1200.
        QTest::newRow("dpi") << sel + QStringList{"--row", "1",  "--kind", "consumer",
                                                  "--dpi", "20", "--out",  "/tmp/never-written.png"}
                             << "Неверное значение --dpi: 20 (допустимо от 30 до 1200)";
        // Below what the number form writes without an exponent (and the barcode field).
        QTest::newRow("a quantity the label cannot show")
            << sel + QStringList{"--row", "1", "--per-package", "1e-7"} + out
            << "Количество в упаковке для строки 1 не принято: 1e-7";
        QTest::newRow("1e308") << sel + QStringList{"--row", "1", "--per-package", "1e308"} + out
                               << "Количество в упаковке для строки 1 не принято: 1e308";
    }

    void refusals() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const TarvikRun r = runTarvik(QStringList{"label", "--db", m_db} + args);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // Only the shared .pdf path is checked; a copy left there by an earlier run would fail
        // every row.
        QVERIFY(!QFile::exists("/tmp/never-written.pdf"));
    }
};

QTEST_MAIN(TestCliLabel)
#include "tst_clilabel.moc"
