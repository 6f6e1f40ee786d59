// "tarvik waybill" run as a process on the sample contract: the symbols it prints read back to
// the waybill's data, and what the grid would refuse is refused with the row named.
#include "core/cp1251.h"
#include "core/symbolreading.h"
#include "pdfwords.h"
#include "runtarvik.h"
#include "symbolread.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// This is the same sample contract the upd tests import, taken from the source tree.
const QString kSample = QStringLiteral(TARVIK_SOURCE_DIR "/samples/contract-2026-0041.dat");

} // namespace

// One database, created in initTestCase, serves every test. Each test adds type, number, shipment
// and output to base().
class TestCliWaybill : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_db;
    // This is contract 1, recipient 2101, in the database inside m_dir. refusals prepends it to
    // every case that does not start with "waybill".
    QStringList base() const {
        return {"waybill",     "--db", m_dir.filePath("a.gdb"), "--contract", "1",
                "--recipient", "2101"};
    }

private slots:
    void initTestCase() {
        QCOMPARE(runTarvik({"create-db", m_dir.filePath("a.gdb")}).code, 0);
        QCOMPARE(runTarvik({"import", "--db", m_dir.filePath("a.gdb"), kSample}).code, 0);
    }

    // Every row shipped in full, serials on two rows: one sheet per symbol, the symbols
    // together giving the waybill's data.
    void barcodeWaybillReadsBack() {
        // For a single sheet the symbol is in this file. For more sheets the test looks for
        // bc-*.png in the same directory.
        const QString out = m_dir.filePath("bc.png");
        // "3=2,5" uses a decimal comma. Row 1 gets two serials and row 2 gets one.
        const TarvikRun r =
            runTarvik(base() + QStringList{"--type", "barcode", "--number", "A-7/1", "--date",
                                           "05.03.2026", "--ship", "1=999", "--ship", "2=999",
                                           "--ship", "3=2,5", "--serials", "1=SN-001;SN-002",
                                           "--serials", "2=X1", "--out", out});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The summary must report as many PDF417 symbols as sheets, one symbol per sheet.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Листов: (\\d+), символов PDF417: (\\d+)"))
                .match(r.out);
        QVERIFY2(m.hasMatch(), qPrintable(r.out));
        const int sheets = m.captured(1).toInt();
        QCOMPARE(m.captured(2).toInt(), sheets);
        QList<QByteArray> symbols;
        const QStringList files =
            sheets == 1 ? QStringList{out} : QDir(m_dir.path()).entryList({"bc-*.png"});
        QCOMPARE(files.size(), sheets);
        // entryList gives bare names while out is a full path, so both are reduced to a name and
        // joined to m_dir.
        for (const QString& f : files)
            symbols << readAllSymbolBytes(QImage(m_dir.filePath(QFileInfo(f).fileName())),
                                          ZXing::BarcodeFormat::PDF417);
        QCOMPARE(symbols.size(), sheets);
        QStringList texts;
        for (const QByteArray& s : symbols)
            texts << Cp1251::decode(s);
        const Reading::Reassembled whole = Reading::reassemble(texts);
        QVERIFY2(whole.complete(), qPrintable(whole.errors.join('\n')));
        const QString payload = whole.payload;
        // Fields are separated by '#'. The number and date joined by a dash come first, then the
        // date again. The quantity keeps its decimal comma, and the serials end with a trailing
        // ';'.
        QVERIFY2(payload.contains(QStringLiteral("#A-7/1-05.03.2026#05.03.2026#")),
                 qPrintable(payload));
        QVERIFY2(payload.contains(QStringLiteral("#2,5#")), qPrintable(payload));
        QVERIFY2(payload.contains(QStringLiteral("#SN-001;SN-002;#")), qPrintable(payload));
    }

    // tarvik decode on the PDF of tarvik waybill gives back the shipment; the fields of its
    // table and of --json are those given.
    void decodeWaybillPdf() {
        const QString pdf = m_dir.filePath("decode.pdf");
        TarvikRun r =
            runTarvik(base() + QStringList{"--type", "barcode", "--number", "Б-7", "--ship", "2=3",
                                           "--serials", "2=K1;K2", "--out", pdf});
        QCOMPARE(r.code, 1); // a Cyrillic number is refused first
        r = runTarvik(base() + QStringList{"--type", "barcode", "--number", "N-7", "--date",
                                           "01.02.2026", "--ship", "2=3", "--serials", "2=K1;K2",
                                           "--out", pdf});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = runTarvik({"decode", pdf});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("Документ:\tN-7 от 01.02.2026")), qPrintable(r.out));
        // trimmed() drops the final newline, so the split yields exactly the five printed lines.
        const QStringList lines = r.out.trimmed().split('\n');
        QCOMPARE(lines.size(), 5); // contract, document, recipient, the titles, one item
        // The item line ends with quantity 3, then a field the test copies from the line itself so
        // its value is not fixed, then the serials joined by a comma and a space.
        QVERIFY2(lines.last().endsWith(QStringLiteral("\t3\t") + lines.last().section('\t', 3, 3) +
                                       QStringLiteral("\tK1, K2")),
                 qPrintable(lines.last()));
        r = runTarvik({"decode", "--json", pdf});
        QCOMPARE(r.code, 0);
        // The JSON carries the same shipment: number N-7, one item, two serials.
        const QJsonObject j = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(j.value("number").toString(), QStringLiteral("N-7"));
        QCOMPARE(j.value("items").toArray().size(), 1);
        QCOMPARE(j.value("items").toArray().at(0).toObject().value("serials").toArray().size(), 2);
        // A file with no symbols is not a complete document.
        QImage blank(200, 200, QImage::Format_RGB32);
        blank.fill(Qt::white);
        blank.save(m_dir.filePath("blank.png"));
        r = runTarvik({"decode", m_dir.filePath("blank.png")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("ни одного символа")), qPrintable(r.err));
    }

    // The closing lines "прописью" of TORG-12 and 1-T for recipient 2103, every row shipped in
    // 12 places: filled in words unless --no-words is given.
    void closingLinesInWords_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("words");
        // Each type runs with and without --no-words, giving four data rows.
        for (const char* type : {"torg12", "1t"}) {
            QTest::addRow("%s", type) << type << true;
            QTest::addRow("%s --no-words", type) << type << false;
        }
    }

    void closingLinesInWords() {
        QFETCH(QString, type);
        QFETCH(bool, words);
        // The bool becomes 1 or 0 in the name, so each data row writes its own PDF.
        const QString out = m_dir.filePath(QStringLiteral("words-%1-%2.pdf").arg(type).arg(words));
        QStringList args{"waybill",    "--db",   m_dir.filePath("a.gdb"),
                         "--contract", "1",      "--recipient",
                         "2103",       "--type", type,
                         "--number",   "17",     "--out",
                         out};
        // The per-place quantities give 1200/400 = 3, 2000/500 = 4, 700/350 = 2 and 1500/500 = 3
        // places, 12 in all, which is the number expected in words.
        for (const char* row : {"1=400", "2=500", "3=350", "4=500"})
            args << "--per-place" << row;
        for (const char* row : {"1=1200", "2=2000", "3=700", "4=1500"})
            args << "--ship" << row;
        if (!words)
            args << "--no-words";
        const TarvikRun r = runTarvik(args);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QStringList text;
        for (const PdfWord& w : readPdfWords(out))
            text << w.text;
        const QString all = text.join(' ');
        // 113 080 is the same total with VAT that the upd test checks for this shipment. Each
        // phrase must appear exactly when words is true.
        for (const char* w : {"Четыре", "Двенадцать", "Сто тринадцать тысяч восемьдесят"})
            QCOMPARE(all.contains(QString::fromUtf8(w)), words);
    }

    void refusals_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // This is a valid tail of options. Rows that start with "waybill" give their own contract
        // and recipient before it, and the rest are appended to base().
        const QStringList ok{"--type", "barcode", "--number", "1", "--out", "x.pdf"};
        QTest::newRow("unknown contract")
            << QStringList{"waybill", "--db", "@db", "--contract", "9", "--recipient", "2101"} + ok
            << "Контракт 9 не найден";
        QTest::newRow("unknown recipient")
            << QStringList{"waybill", "--db", "@db", "--contract", "1", "--recipient", "7"} + ok
            << "нет получателя 7";
        QTest::newRow("Cyrillic number")
            << QStringList{"--type", "barcode", "--number", "Ан-1", "--out", "x.pdf"}
            << "русские буквы";
        // Eleven characters, one over the limit.
        QTest::newRow("number over 10")
            << QStringList{"--type", "barcode", "--number", "12345678901", "--out", "x.pdf"}
            << "длиннее 10";
        QTest::newRow("more serials than pieces")
            << ok + QStringList{"--ship", "1=1", "--serials", "1=a;b"}
            << "Строка 1: серийных номеров 2, а целых отгруженных единиц 1";
        QTest::newRow("Cyrillic serial")
            << ok + QStringList{"--ship", "1=2", "--serials", "1=ая"}
            << "Строка 1: недопустимый символ «а» в серийном номере «ая»";
        // Twenty-one characters, one over the limit.
        QTest::newRow("serial over 20")
            << ok + QStringList{"--ship", "1=2", "--serials", "1=123456789012345678901"}
            << "Строка 1: серийный номер «123456789012345678901» длиннее 20 символов";
        QTest::newRow("'#' in the number")
            << QStringList{"--type", "barcode", "--number", "A#B", "--out", "x.pdf"}
            << "Знак «#» нельзя использовать в номере документа «A#B»: он разделяет поля в "
               "штрих-коде накладной";
        QTest::newRow("'#' in a serial")
            << ok + QStringList{"--ship", "1=2", "--serials", "1=A1;B#C"}
            << "Знак «#» нельзя использовать в серийном номере «B#C» строки 1: он разделяет "
               "поля в штрих-коде накладной";
        QTest::newRow("no such row") << ok + QStringList{"--ship", "99=1"} << "нет строки 99";
        // What the user typed is never taken for placeholders of the message.
        QTest::newRow("no such row, '%1' typed")
            << ok + QStringList{"--ship", "99=%1"} << "--ship 99=%1: нет строки 99 (строк: 6)";
        // The upper bound in the message is the largest 32-bit signed int.
        QTest::newRow("contract '%1'")
            << QStringList{"waybill", "--db", "@db", "--contract", "%1", "--recipient", "2101"} + ok
            << "Неверное значение --contract: %1 (допустимо от 1 до 2147483647)";
        QTest::newRow("not a number") << ok + QStringList{"--ship", "1=много"} << "не число";
        // Numbers the forms could only write with an exponent.
        QTest::newRow("--ship 1e-320") << ok + QStringList{"--ship", "1=1e-320"}
                                       << "Строка 1, количество: «1e-320» не принято";
        QTest::newRow("--per-place 1e-300")
            << ok + QStringList{"--ship", "1=1", "--per-place", "1=1e-300"}
            << "Строка 1, количество в месте: «1e-300» не принято";
        QTest::newRow("--gross 1e308") << ok + QStringList{"--gross", "1=1e308"}
                                       << "Строка 1, масса брутто: «1e308» не принято";
        // One unit shipped at 1000000 per place gives 1 / 1000000 = 1E-6 places.
        QTest::newRow("--per-place giving 1E-6 places")
            << ok + QStringList{"--ship", "1=1", "--per-place", "1=1000000"}
            << "вычисленным по ним сумме и количеству мест";
        // A value of two words not held together: the second is no option's value.
        QTest::newRow("extra arguments")
            << ok + QStringList{"--pack", "1=коробка", "большая"} << "Лишние аргументы: большая";
        // Only the mention of the option is checked, not the wording around it.
        QTest::newRow("unknown type")
            << QStringList{"--type", "x", "--number", "1", "--out", "x.pdf"} << "--type";
        QTest::newRow("unknown file kind")
            << QStringList{"--type", "barcode", "--number", "1", "--out", "x.doc"} << "--out";
    }

    void refusals() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        if (args.first() != QLatin1String("waybill"))
            args = base() + args;
        // @db becomes the test database, and the placeholder file names are moved into m_dir,
        // where the check after the run looks.
        for (QString& a : args) {
            a.replace(QStringLiteral("@db"), m_dir.filePath("a.gdb"));
            if (a == QLatin1String("x.pdf") || a == QLatin1String("x.doc"))
                a = m_dir.filePath(a);
        }
        const TarvikRun r = runTarvik(args);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // A refused run must not have created the output file.
        QVERIFY(!QFileInfo::exists(m_dir.filePath("x.pdf")));
    }
};

QTEST_MAIN(TestCliWaybill)
#include "tst_cliwaybill.moc"
