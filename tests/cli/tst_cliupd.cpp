// "tarvik upd" on the sample contract, run as a process: the file of a shipment of every row to
// recipient 2103, named by its ИдФайл, valid for xmllint too, read back with XPath, with the
// totals that "tarvik waybill" prints on the same shipment's TORG-12; the values typed once
// kept in the database; refusals that name what is missing and write nothing.
#include "core/catalogue.h"
#include "core/dbconnection.h"
#include "core/firebirdenv.h"
#include "forms/prepared.h"
#include "runtarvik.h"
#include "testdb.h"
#include "torg12totals.h"
#include "xmlread.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

namespace {

// The path is fixed at build time from TARVIK_SOURCE_DIR, so every test imports the same contract
// from the source tree.
const QString kSample = QStringLiteral(TARVIK_SOURCE_DIR "/samples/contract-2026-0041.dat");
// The ten digits after the first dash of each id come back as the seller's and the buyer's ИННЮЛ
// in sampleShipment. Both ids are also built into the expected ИдФайл, with the recipient's id
// first.
const QString kSender = QStringLiteral("2BM-3702104455-370201001");
const QString kRecipient = QStringLiteral("2AL-6901002233-690101001");

// The shipment: every row of recipient 2103 shipped in full.
QStringList shipment() {
    // Each --ship is row=quantity. The quantities 1200, 2000, 700 and 1500 are read back as КолТов
    // in the same order.
    return {"--contract", "1",          "--recipient", "2103",   "--number", "N-17",
            "--date",     "05.03.2026", "--ship",      "1=1200", "--ship",   "2=2000",
            "--ship",     "3=700",      "--ship",      "4=1500"};
}

// These are the values the first successful run needs and later runs may leave out once they are
// stored. The refusal cases leave out or break parts of them.
QStringList identities() {
    return {"--edo-sender",      kSender,
            "--edo-recipient",   kRecipient,
            "--signer",          "Соколова Мария Петровна",
            "--signer-position", "Генеральный директор"};
}

// A missing or unreadable file gives an empty array, not a failure here, so the XML checks that
// follow are what catch it.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// QtTest runs private slots in declaration order, and all of them share one database.
// sampleShipment stores the typed values that storedValuesAndAFileName depends on, and
// unitWithoutCodeIsReported changes row 3's unit, so it has to stay last.
class TestCliUpd : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_db;

    // This is only valid after initTestCase has set m_db. Each test adds its own identities and
    // --out to the same database and shipment.
    QStringList base() const { return QStringList{"upd", "--db", m_db} + shipment(); }

    // NSI as the database holds it: key=value1|value2, by key.
    QStringList nsi() const { return nsiRows(m_db); }

private slots:
    // The database lives in m_dir and goes away with the test object. Both create-db and import
    // must succeed, or every later test would run against an empty file.
    void initTestCase() {
        m_db = m_dir.filePath(QStringLiteral("u.gdb"));
        QCOMPARE(runTarvik({"create-db", m_db}).code, 0);
        QCOMPARE(runTarvik({"import", "--db", m_db, kSample}).code, 0);
    }

    // Before anything is stored: what is missing is named, and nothing is written.
    void refusals_data() {
        // Each case gives only identity options. base() and an --out are added in refusals, so the
        // shipment itself is valid and the refusal comes from what the case leaves out.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("no EDO ids") << QStringList{"--signer", "Соколова Мария"}
                                    << "Не указан идентификатор участника ЭДО продавца";
        // The seller's id is given but not the buyer's, so the buyer's is the one named.
        QTest::newRow("no payer's EDO id") << QStringList{"--edo-sender", kSender}
                                           << "Не указан идентификатор участника ЭДО покупателя";
        QTest::newRow("no signer")
            << QStringList{"--edo-sender",      kSender,   "--edo-recipient", kRecipient,
                           "--signer-position", "Директор"}
            << "Не указаны фамилия, имя и отчество подписанта";
        // A single word is refused, because the name needs at least a surname and a first name.
        QTest::newRow("a signer without a first name")
            << QStringList{"--edo-sender",      kSender,    "--edo-recipient", kRecipient,
                           "--signer-position", "Директор", "--signer",        "Соколова"}
            << "нужны фамилия и имя";
        QTest::newRow("no position") << QStringList{"--edo-sender", kSender,    "--edo-recipient",
                                                    kRecipient,     "--signer", "Соколова Мария"}
                                     << "Не указана должность подписанта";
        // Only schfdop and dop are accepted, so schf is refused even though it is a prefix of
        // schfdop.
        QTest::newRow("unknown function") << identities() + QStringList{"--function", "schf"}
                                          << "--function: ожидается schfdop или dop";
        // These --ship options come after those of shipment() and set all four rows to zero,
        // leaving nothing shipped.
        QTest::newRow("nothing shipped")
            << identities() +
                   QStringList{"--ship", "1=0", "--ship", "2=0", "--ship", "3=0", "--ship", "4=0"}
            << "Ни одна строка не отгружена";
        // A position of two words not held together: nothing is taken as the position.
        QTest::newRow("extra arguments")
            << identities() + QStringList{"--signer-position", "Главный", "бухгалтер"}
            << "Лишние аргументы: бухгалтер";
        // Only the option name is checked. A file path is accepted only when its name is the
        // document's own ИдФайл, and upd.xml is not.
        QTest::newRow("a file not named by its id")
            << identities() + QStringList{"--out", "OUT/upd.xml"} << "--out";
    }
    void refusals() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QTemporaryDir out;
        // OUT/ is turned into the per-case temporary directory, so a file written by mistake lands
        // where the emptiness check looks.
        args.replaceInStrings(QStringLiteral("OUT/"), out.path() + QLatin1Char('/'));
        QStringList all = base() + args;
        // A case without its own --out gets the temporary directory, so every case has one place
        // that must stay empty.
        if (!args.contains(QStringLiteral("--out")))
            all << "--out" << out.path();
        // The snapshot is taken before the run, so any typed value stored during a refused run
        // shows up as a difference.
        const QStringList before = nsi();
        const TarvikRun r = runTarvik(all);
        // A refusal is exit code 1, the message on stderr, nothing on stdout and no file. Only
        // files are listed, so a subdirectory would not count.
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QVERIFY(QDir(out.path()).entryList(QDir::Files).isEmpty());
        QCOMPARE(nsi(), before); // nothing stored either
    }

    // The sample shipment: the file, named by its id, valid, every row and total as printed.
    void sampleShipment() {
        QTemporaryDir out;
        const QStringList before = nsi();
        // Full identities and a directory for --out, so the tool chooses the file name itself.
        const TarvikRun r = runTarvik(base() + identities() + QStringList{"--out", out.path()});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        // The tool prints the written path and then a summary line. SkipEmptyParts drops the empty
        // piece after the final newline.
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        const QString path = lines[0];
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
        // An empty string from xmllint means the file passed the UPD schema.
        QCOMPARE(xmllintSchemaErrors(updSchemaFile(), path), QString());

        const QByteArray xml = readFile(path);
        const XmlRead x(xml);
        QVERIFY(x.ok());
        // The file name must be exactly the ИдФайл plus .xml. The id starts with the recipient's
        // id, the sender's id and today's date, and ends with a fixed suffix, so only the part
        // between them may vary.
        const QString id = x.value(QStringLiteral("string(//Файл/@ИдФайл)"));
        QCOMPARE(QFileInfo(path).fileName(), id + QStringLiteral(".xml"));
        QVERIFY(id.startsWith(QStringLiteral("ON_NSCHFDOPPR_%1_%2_%3_")
                                  .arg(kRecipient, kSender,
                                       QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))));
        QVERIFY(id.endsWith(QStringLiteral("_0_0_0_0_0_00")));
        QCOMPARE(x.value(QStringLiteral("string(//Документ/@Функция)")),
                 QStringLiteral("СЧФДОП")); // VAT 20 % in the new database's settings
        QCOMPARE(x.value(QStringLiteral("string(//СвСчФакт/@НомерДок)")), QStringLiteral("N-17"));
        QCOMPARE(x.value(QStringLiteral("string(//СвПрод//@ИННЮЛ)")), QStringLiteral("3702104455"));
        QCOMPARE(x.value(QStringLiteral("string(//СвПрод//@НаимОрг)")),
                 QStringLiteral("Общество с ограниченной ответственностью \"Медтекстиль\""));
        QCOMPARE(x.value(QStringLiteral("string(//СвПокуп//@ИННЮЛ)")),
                 QStringLiteral("6901002233"));
        // The consignee's ИННЮЛ and address come from the imported contract, not from any option.
        QCOMPARE(x.value(QStringLiteral("string(//ГрузПолуч//@ИННЮЛ)")),
                 QStringLiteral("6905003311"));
        QCOMPARE(x.value(QStringLiteral("string(//ГрузПолуч/Адрес/АдрИнф/@АдрТекст)")),
                 QStringLiteral("170001, г. Лесногорск, ул. Пржевальского, д. 2"));
        QCOMPARE(x.value(QStringLiteral("string(//ОснПер/@РеквНомерДок)")),
                 QStringLiteral("0163200000326004117-0041"));
        QCOMPARE(x.value(QStringLiteral("string(//ОснПер/@РеквДатаДок)")),
                 QStringLiteral("12.01.2026"));

        // Every item: its code, quantity and sums.
        QCOMPARE(x.values(QStringLiteral("//СведТов/@НомСтр")), (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(x.values(QStringLiteral("//СведТов/ДопСведТов/@КодТов")),
                 (QStringList{"9393110", "9393120", "9393310", "9444130"}));
        QCOMPARE(x.values(QStringLiteral("//СведТов/@КолТов")),
                 (QStringList{"1200", "2000", "700", "1500"}));
        QCOMPARE(x.values(QStringLiteral("//СведТов/@ОКЕИ_Тов")),
                 (QStringList{"796", "796", "704", "715"}));
        QCOMPARE(x.values(QStringLiteral("//СведТов/@СтТовУчНал")),
                 (QStringList{"18720.00", "37000.00", "29610.00", "27750.00"}));
        QCOMPARE(x.values(QStringLiteral("//СведТов/@СтТовБезНДС")),
                 (QStringList{"15600.00", "30833.33", "24675.00", "23125.00"}));
        QCOMPARE(x.values(QStringLiteral("//СведТов/СумНал/СумНал")),
                 (QStringList{"3120.00", "6166.67", "4935.00", "4625.00"}));
        QCOMPARE(x.values(QStringLiteral("//СведТов/@ЦенаТов")),
                 (QStringList{"13", "15.417", "35.25", "15.417"}));

        // The totals as the TORG-12 of the same shipment prints them.
        const QString trp = m_dir.filePath(QStringLiteral("sample.trp"));
        const TarvikRun w = runTarvik(QStringList{"waybill", "--db", m_db} + shipment() +
                                      QStringList{"--type", "torg12", "--out", trp});
        QVERIFY2(w.code == 0, qPrintable(w.err));
        // printed is empty when no totals can be read, so it is checked before it is dereferenced.
        const auto printed = printedTorg12Totals(Forms::PreparedReport::load(trp));
        QVERIFY(printed);
        QCOMPARE(x.value(QStringLiteral("string(//ВсегоОпл/@СтТовБезНДСВсего)")),
                 plainMoney(printed->withoutVat));
        QCOMPARE(x.value(QStringLiteral("string(//ВсегоОпл/СумНалВсего/СумНал)")),
                 plainMoney(printed->vat));
        QCOMPARE(x.value(QStringLiteral("string(//ВсегоОпл/@СтТовУчНалВсего)")),
                 plainMoney(printed->withVat));
        // The four sums with VAT, 18720 + 37000 + 29610 + 27750, make 113080.00. This ties the
        // totals to a known figure, not only to agreement between the two commands.
        QCOMPARE(plainMoney(printed->withVat), QStringLiteral("113080.00"));
        QCOMPARE(lines[1], QStringLiteral("СЧФДОП, строк: 4, без НДС: %1, НДС: %2, с НДС: %3")
                               .arg(plainMoney(printed->withoutVat), plainMoney(printed->vat),
                                    plainMoney(printed->withVat)));

        // What was typed is kept under keys of its own; the four settings as they were.
        QStringList expected = before;
        // Exactly three keys are added, each value ending with '|', and upd_signer holds the
        // position before the name. Sorting puts the list in the by-key order that nsi() returns.
        expected << QStringLiteral("upd_edo=%1|").arg(kSender)
                 << QStringLiteral("upd_edo_1502=%1|").arg(kRecipient)
                 << QStringLiteral("upd_signer=Генеральный директор|Соколова Мария Петровна");
        expected.sort();
        QCOMPARE(nsi(), expected);
    }

    // The second time, the stored values suffice; a file named by its own id is written there.
    void storedValuesAndAFileName() {
        QTemporaryDir out;
        // A fresh GUID fills the variable part of the id, so the name has the right form but the
        // test chooses it, not the tool.
        const QString guid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString name =
            QStringLiteral("ON_NSCHFDOPPR_%1_%2_%3_%4_0_0_0_0_0_00.xml")
                .arg(kRecipient, kSender, QDate::currentDate().toString(QStringLiteral("yyyyMMdd")),
                     guid);
        const QString file = out.filePath(name);
        // No identity options are given: the ids and the signer come from what sampleShipment
        // stored. dop switches Функция to ДОП.
        const TarvikRun r = runTarvik(base() + QStringList{"--function", "dop", "--out", file});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // When --out is a file path, the first printed line is that path unchanged.
        QCOMPARE(r.out.section(QLatin1Char('\n'), 0, 0), file);
        const XmlRead x(readFile(file));
        QCOMPARE(x.value(QStringLiteral("string(//Документ/@Функция)")), QStringLiteral("ДОП"));
        // The stored signer's surname reaches ФИО.
        QCOMPARE(x.value(QStringLiteral("string(//Подписант/ФИО/@Фамилия)")),
                 QStringLiteral("Соколова"));
        QCOMPARE(xmllintSchemaErrors(updSchemaFile(), file), QString());

        // The same id for another sender is not this file's name: refused, nothing written.
        const QString other = out.filePath(QString(name).replace(kSender, QStringLiteral("2BM-1")));
        const TarvikRun o = runTarvik(base() + QStringList{"--out", other});
        QCOMPARE(o.code, 1);
        QVERIFY2(o.err.contains(QStringLiteral("Имя файла УПД должно совпадать")),
                 qPrintable(o.err));
        QVERIFY(!QFile::exists(other));
    }

    // A unit without an OKEI code is reported, and the file is written.
    void unitWithoutCodeIsReported() {
        // The in-process connection needs the Firebird environment from the build's bin directory
        // before it opens the database.
        FirebirdEnv::setup(QStringLiteral(TARVIK_BINARY_DIR "/bin"));
        {
            DbConnection c(m_db);
            c.dbTarvik.open();
            c.beginWrite();
            // elem 3104 is the row reported as row 3 below. Its unit is changed to one with no
            // OKEI code.
            c.qTarvik.setSql(
                QStringList{QStringLiteral("UPDATE CONTRACT2 SET unit='коробка' WHERE elem=3104")});
            c.qTarvik.execSql();
            c.trTarvik.commit();
        }
        QTemporaryDir out;
        // Exit code 0 together with a message on stderr: the missing code is reported, not
        // refused.
        const TarvikRun r = runTarvik(base() + QStringList{"--out", out.path()});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("Строка 3: единицы «коробка» нет в таблице кодов "
                                               "ОКЕИ")),
                 qPrintable(r.err));
        const XmlRead x(readFile(r.out.section(QLatin1Char('\n'), 0, 0)));
        // Row 3 carries no ОКЕИ_Тов, so only three values are found, while its unit name is still
        // written as НаимЕдИзм.
        QCOMPARE(x.values(QStringLiteral("//СведТов/@ОКЕИ_Тов")),
                 (QStringList{"796", "796", "715"}));
        QCOMPARE(x.value(QStringLiteral("string(//СведТов[3]/@НаимЕдИзм)")),
                 QStringLiteral("коробка"));
    }
};

QTEST_MAIN(TestCliUpd)
#include "tst_cliupd.moc"
