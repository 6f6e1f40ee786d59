// The УПД of a shipment: the official schema as bundled, the check (schema and embedded rules)
// on the official example and on spoiled copies of it, the document of a shipment read back
// with XPath and validated by xmllint too, the inputs that change it, and the refusals.
#include "core/apperror.h"
#include "core/cp1251.h"
#include "docs/upd.h"
#include "docs/updcheck.h"
#include "docs/waybillprint.h"
#include "sampleinput.h"
#include "torg12totals.h"
#include "xmlread.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

namespace {

// The document's GUID, passed in through extra(). It becomes part of ИдФайл and the file name, and
// updGuidFromFileName gives it back from either.
const char kGuid[] = "0b1c9f2e-3d4a-4b5c-8d6e-7f8091a2b3c4";

// Builds one party's reference entry. inn may carry the KPP after a slash, as the supplier and
// payer do here; the document then writes the two parts as ИННЮЛ and КПП, as the СвЮЛУч checks
// read them back.
TRefItem organisation(const QString& name, const QString& inn, const QString& ind,
                      const QString& address) {
    TRefItem o;
    o.full_naim = name;
    o.inn = inn;
    o.ind = ind;
    o.adress = address;
    return o;
}

// Sample TORG-12 input with only the VAT rate set. Every case that varies the rate comes through
// here, so all other input stays the same from case to case.
Docs::WaybillInput shipment(int nds) {
    Docs::WaybillInput in = sampleWaybillInput(Docs::Torg12);
    in.values.nds = nds;
    return in;
}

TContData record(const QString& code, const QString& name, const QString& unit, double quant,
                 double price, double shipped) {
    TContData d;
    d.elemC = code;
    d.elemS = name;
    d.unit = unit;
    d.quant = quant;
    d.price = price;
    d.factQuant = shipped;
    // The shipped sum is rounded to whole kopecks. For example, 1200 × 15.6 × 100 = 1872000,
    // giving 18720.00, and 3 × 42.3 gives 12690 kopecks, 126.90. A row shipped as 0 gets 0.
    d.factSumma = std::nearbyint(shipped * price * 100) / 100;
    return d;
}

// Three rows: the second is not shipped, so the printed rows are 1 and 3.
TContDataList items() {
    // Total with VAT is 18720.00 + 126.90 = 18846.90, which documentOfAShipment and the VAT 0 case
    // expect. The unshipped middle row keeps index 1, so the written rows carry the numbers 1 and
    // 3.
    return {record(QStringLiteral("9393110"),
                   QStringLiteral("Бинт марлевый медицинский нестерильный 7 м х 14 см"),
                   QStringLiteral("шт"), 1200, 15.6, 1200),
            record(QStringLiteral("9393120"), QStringLiteral("Бинт стерильный 5 м х 10 см"),
                   QStringLiteral("шт"), 2000, 18.5, 0),
            record(QStringLiteral("9393310"),
                   QStringLiteral("Салфетки марлевые медицинские стерильные 16 х 14 см N 20"),
                   QStringLiteral("набор"), 700, 42.3, 3)};
}

Docs::UpdExtra extra() {
    Docs::UpdExtra e;
    // The supplier is written as the seller (СвПрод) and, through "он же", as the consignor.
    e.supplier =
        organisation(QStringLiteral("Общество с ограниченной ответственностью \"Медтекстиль\""),
                     QStringLiteral("3702104455/370201001"), QStringLiteral("153012"),
                     QStringLiteral("г. Иваново, ул. Ткацкая, д. 14"));
    // The payer becomes the buyer (СвПокуп). The refusals replace or drop this entry to reach the
    // payer checks.
    e.payer = organisation(QStringLiteral("Департамент здравоохранения Лесногорской области"),
                           QStringLiteral("6901002233/690101001"), QStringLiteral("170100"),
                           QStringLiteral("г. Лесногорск, пл. Советская, д. 1"));
    // The recipient becomes the consignee (ГрузПолуч). Its INN has no slash, so it is a ten-digit
    // INN with no KPP part.
    e.recipient = organisation(
        QStringLiteral("Государственное бюджетное учреждение здравоохранения \"Детская "
                       "областная больница\""),
        QStringLiteral("6905003311"), QStringLiteral("170001"),
        QStringLiteral("г. Лесногорск, ул. Пржевальского, д. 2"));
    // In ИдФайл the recipient's EDO id comes first and the sender's second, as the expected id in
    // documentOfAShipment shows.
    e.edoSender = QStringLiteral("2BM-3702104455-370201001");
    e.edoRecipient = QStringLiteral("2AL-6901002233-690101001");
    e.signerPosition = QStringLiteral("Генеральный директор");
    e.signerName = QStringLiteral("Соколова Мария Петровна");
    // SchfDop is written as Функция "СЧФДОП". Under that function the embedded rules also demand
    // addresses and non-zero prices.
    e.function = Docs::UpdFunction::SchfDop;
    // The moment gives ДатаИнфПр and ВремИнфПр. The time is written with dots between hours,
    // minutes and seconds.
    e.moment = QDateTime(QDate(2026, 3, 5), QTime(14, 30, 5));
    e.guid = QString::fromLatin1(kGuid);
    return e;
}

QByteArray example() {
    QFile f(QStringLiteral(TARVIK_SOURCE_DIR "/tests/docs/fixtures/upd-example-minimal.xml"));
    // qFatal stops the whole test program, not just the current test, when the example cannot be
    // opened.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("no example");
    return f.readAll();
}

QString exampleName() {
    // The example's ИдФайл plus ".xml". The check compares the exchange file name with ИдФайл, so
    // any other name gives the first spoiled case. It carries the same GUID as kGuid.
    return QStringLiteral("ON_NSCHFDOPPR_2ZZ-7700000023-773601001_2ZZ-7700000016-773601001_"
                          "20260115_0b1c9f2e-3d4a-4b5c-8d6e-7f8091a2b3c4_0_0_0_0_0_00.xml");
}

// The check's message, or an empty text when the document passed.
QString findings(const QByteArray& xml, const QString& name) {
    // checkUpd reports a failure only by throwing AppError. Only AppError is caught here, so any
    // other exception escapes and fails the test instead of reading as a finding.
    try {
        Docs::checkUpd(xml, name);
        return QString();
    } catch (const AppError& e) {
        return e.message();
    }
}

// The file written where xmllint can read it, and what xmllint says of it.
QString xmllintOn(const Docs::UpdFile& file) {
    // The folder and the file in it are removed when this function returns, so xmllint has to run
    // before then.
    QTemporaryDir dir;
    const QString path = dir.filePath(file.fileName);
    QFile f(path);
    // A short or failed write returns a non-empty text. A caller comparing the result with an
    // empty QString therefore fails rather than passing on a partial file.
    if (!f.open(QIODevice::WriteOnly) || f.write(file.xml) != file.xml.size())
        return QStringLiteral("not written");
    f.close();
    return xmllintSchemaErrors(updSchemaFile(), path);
}

QString money(double value) {
    // Rounds to whole kopecks before formatting: 126.9 becomes 12690 and then "126.90". Sums
    // computed in double can thus be compared with the document's own texts.
    return Docs::updMoney(std::llround(value * 100));
}

} // namespace

// Qt Test class. Each private slot is one test, and each *_data slot fills the rows that its
// namesake runs once per row.
class TestUpd : public QObject {
    Q_OBJECT
private slots:
    void schemaIsTheOfficialFile();
    void officialExamplePasses();
    void checkNamesElementAndReason_data();
    void checkNamesElementAndReason();
    void documentOfAShipment();
    void totalsAreTheTorg12s();
    void inputsThatChangeTheDocument_data();
    void inputsThatChangeTheDocument();
    void refusals_data();
    void refusals();
    void writtenWholeUnderItsOwnName();
};

// Bundled byte for byte as published; its embedded rules are the ones checked.
void TestUpd::schemaIsTheOfficialFile() {
    const QByteArray bytes = Docs::updSchemaBytes();
    // The size and SHA-256 pin the bundled bytes, so any edit to the embedded schema fails here
    // first.
    QCOMPARE(bytes.size(), 194743);
    QCOMPARE(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(),
             QByteArray("9bd06a0c6eaffd33e011efc0a7bf96346bcbf14ea1da9b88049c96a30f1b8221"));
    // The schema file on disk, which xmllint uses, must equal the embedded bytes, so both
    // validators judge by one schema.
    QFile source(updSchemaFile());
    QVERIFY(source.open(QIODevice::ReadOnly));
    QCOMPARE(source.readAll(), bytes);
    QCOMPARE(Docs::updSchemaName(), QStringLiteral("ON_NSCHFDOPPR_1_997_01_05_03_05.xsd"));
    // The assertions outside comments, all of them.
    QCOMPARE(Docs::updRuleCount(), 54);
}

void TestUpd::officialExamplePasses() {
    // Both validators must accept the unmodified example under its proper name: the built-in check
    // through findings, and xmllint on the file itself.
    QCOMPARE(findings(example(), exampleName()), QString());
    QCOMPARE(xmllintSchemaErrors(
                 updSchemaFile(),
                 QStringLiteral(TARVIK_SOURCE_DIR "/tests/docs/fixtures/upd-example-minimal.xml")),
             QString());
}

// Spoiled copies of the official example: the check names the element and the reason, in
// Russian, for what the schema finds and for what only its embedded rules find.
void TestUpd::checkNamesElementAndReason_data() {
    // Edits: pairs of what to replace ("re:" for a pattern) and with what.
    QTest::addColumn<QStringList>("edits");
    // The name column lets a row pass a wrong exchange file name; all other rows pass the
    // example's own name.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected");
    const QString name = exampleName();
    // Unedited content under a wrong name: only the rule tying the name to ИдФайл can fail.
    QTest::newRow("file name is not ИдФайл")
        << QStringList() << QStringLiteral("upd.xml")
        << QStringList{"элемент Файл:", "Имя файла обмена \"upd\" не совпадает со значением "
                                        "элемента ИдФайл \"ON_NSCHFDOPPR_2ZZ-7700000023"};
    // The document stays schema-valid without СвПродПер. Only the embedded rule conditioned on
    // Функция finds the gap.
    QTest::newRow("no СвПродПер for ДОП")
        << QStringList{"re:<СвПродПер>.*</СвПродПер>", ""} << name
        << QStringList{"элемент Файл/Документ:",
                       "Не выполнено условие присутствия элемента СвПродПер при значении "
                       "элемента Функция равного \"ДОП\""};
    QTest::newRow("no НаимДокОпр for ДОП") << QStringList{"re: НаимДокОпр=\"[^\"]*\"", ""} << name
                                           << QStringList{"элемент Файл/Документ:", "НаимДокОпр"};
    // Four edits: the function is switched first, then every Адрес is removed by the non-greedy
    // pattern. The message gives the first finding in full and then counts the rest.
    QTest::newRow("СЧФДОП without addresses")
        << QStringList{"Функция=\"ДОП\"", "Функция=\"СЧФДОП\"", "re:<Адрес>.*?</Адрес>", ""} << name
        << QStringList{"элемент Файл/Документ/СвСчФакт/СвПрод (продавец):",
                       "Адрес при значении элемента Функция равного \"СЧФДОП\"",
                       "(и ещё замечаний: 1)"};
    // A zero price is refused under СЧФДОП, so the function is switched before the price is
    // edited.
    QTest::newRow("price 0 for СЧФДОП")
        << QStringList{"Функция=\"ДОП\"", "Функция=\"СЧФДОП\"", "ЦенаТов=\"100.00\"",
                       "ЦенаТов=\"0\""}
        << name << QStringList{"элемент Файл/Документ/ТаблСчФакт/СведТов (строка 1):", "ЦенаТов"};
    QTest::newRow("a rate not in the list")
        << QStringList{"НалСт=\"22%\"", "НалСт=\"15%\""} << name
        << QStringList{"элемент Файл/Документ/ТаблСчФакт/СведТов, атрибут НалСт (строка 1):",
                       "значение «15%» не из допустимых"};
    QTest::newRow("an INN too short")
        << QStringList{"ИННЮЛ=\"7700000016\"", "ИННЮЛ=\"770000001\""} << name
        << QStringList{"СвЮЛУч, атрибут ИННЮЛ (продавец):", "длиной 9 знаков, а должно быть 10"};
    // A comma as decimal separator is not a valid number for the schema.
    QTest::newRow("not a number") << QStringList{" КолТов=\"1\"", " КолТов=\"1,5\""} << name
                                  << QStringList{"атрибут КолТов (строка 1):",
                                                 "значение «1,5» не является допустимым"};
    // The leading space makes the search hit only the attribute itself, not other text that
    // happens to end in the same characters; the same holds for the КолТов edit.
    QTest::newRow("a required attribute missing")
        << QStringList{" НомСтр=\"1\"", ""} << name
        << QStringList{"СведТов, атрибут НомСтр (строка таблицы):",
                       "не указан обязательный атрибут"};
    QTest::newRow("a required element missing")
        << QStringList{"re:<СумНал>\\s*<СумНал>22.00</СумНал>\\s*</СумНал>", ""} << name
        << QStringList{"СведТов (строка 1):", "нет обязательного вложенного элемента", "СумНал"};
    // Cutting the closing tag leaves malformed XML. It is still reported under the same opening
    // words as the other findings.
    QTest::newRow("not XML") << QStringList{"</Файл>", "</Фай"} << name
                             << QStringList{"это не правильный XML"};
}

void TestUpd::checkNamesElementAndReason() {
    QFETCH(QStringList, edits);
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    // The example is windows-1251 bytes. It is decoded so the edits work on characters, and it is
    // encoded again before the check.
    QString text = Cp1251::decode(example());
    // Edits are read two at a time, as search and replacement. An odd last entry is ignored.
    for (int i = 0; i + 1 < edits.size(); i += 2) {
        const QString before = text;
        // A "re:" entry is a pattern with dot matching newlines, so ".*" can span lines. The
        // greedy "<СвПродПер>.*</СвПродПер>" reaches from the first opening tag to the last
        // closing tag.
        if (edits[i].startsWith(QLatin1String("re:")))
            text.replace(
                QRegularExpression(edits[i].mid(3), QRegularExpression::DotMatchesEverythingOption),
                edits[i + 1]);
        else
            text.replace(edits[i], edits[i + 1]);
        // Every edit must change the text. If the example no longer contains the searched text,
        // the row fails here instead of checking an unspoiled copy.
        QVERIFY2(text != before, qPrintable(edits[i]));
    }
    const QString message = findings(Cp1251::encode(text), name);
    // Every rejection begins with the same sentence naming format 5.03. Each expected part after
    // it is only a substring.
    QVERIFY2(message.startsWith(QStringLiteral("УПД не прошёл проверку по формату 5.03")),
             qPrintable(message));
    for (const QString& part : expected)
        QVERIFY2(message.contains(part), qPrintable(message + QStringLiteral("\n  ≠ ") + part));
}

// Every value of the shipment where the format puts it, read back with XPath; the file name is
// ИдФайл; xmllint agrees with the built-in check.
void TestUpd::documentOfAShipment() {
    const TContDataList rows = items();
    // VAT 20 with the СЧФДОП function from extra(), over the three rows, of which two are shipped.
    const Docs::UpdFile file = Docs::Upd(shipment(20), rows, extra());
    // ИдФайл is built from the prefix, the recipient's EDO id, the sender's EDO id, the moment's
    // date as yyyymmdd, the GUID and the trailing zero fields.
    const QString id =
        QStringLiteral("ON_NSCHFDOPPR_2AL-6901002233-690101001_2BM-3702104455-370201001_20260305_"
                       "%1_0_0_0_0_0_00")
            .arg(QString::fromLatin1(kGuid));
    QCOMPARE(file.fileId, id);
    QCOMPARE(file.fileName, id + QStringLiteral(".xml"));
    QVERIFY(file.xml.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"));
    QCOMPARE(xmllintOn(file), QString());
    // No notes appear when every unit has a code.
    QVERIFY(file.notes.isEmpty());

    const XmlRead x(file.xml);
    QVERIFY(x.ok());
    // On a mismatch, `is` logs the actual and the expected value before QVERIFY fails, because
    // QVERIFY alone shows only the expression.
    const auto is = [&](const char* path, const QString& value) {
        const QString got = x.value(QString::fromUtf8(path));
        if (got != value)
            qWarning("%s: %s, expected %s", path, qPrintable(got), qPrintable(value));
        return got == value;
    };
    QVERIFY(is("string(//Файл/@ИдФайл)", id));
    QVERIFY(is("string(//Файл/@ВерсФорм)", QStringLiteral("5.03")));
    // Only the program name prefix is checked, so a change of version number does not fail the
    // test.
    QVERIFY(
        x.value(QStringLiteral("string(//Файл/@ВерсПрог)")).startsWith(QStringLiteral("Тарвик ")));
    QVERIFY(is("string(//Документ/@КНД)", QStringLiteral("1115131")));
    QVERIFY(is("string(//Документ/@Функция)", QStringLiteral("СЧФДОП")));
    QVERIFY(is("string(//Документ/@ДатаИнфПр)", QStringLiteral("05.03.2026")));
    QVERIFY(is("string(//Документ/@ВремИнфПр)", QStringLiteral("14.30.05")));
    QVERIFY(is("string(//СвСчФакт/@НомерДок)", QStringLiteral("A-7/1")));
    QVERIFY(is("string(//СвСчФакт/@ДатаДок)", QStringLiteral("05.03.2026")));
    // The supplier's "inn/kpp" text is split here into ИННЮЛ and КПП.
    QVERIFY(is("string(//СвПрод/ИдСв/СвЮЛУч/@ИННЮЛ)", QStringLiteral("3702104455")));
    QVERIFY(is("string(//СвПрод/ИдСв/СвЮЛУч/@КПП)", QStringLiteral("370201001")));
    // АдрТекст joins the postal index and the address with ", ".
    QVERIFY(is("string(//СвПрод/Адрес/АдрИнф/@АдрТекст)",
               QStringLiteral("153012, г. Иваново, ул. Ткацкая, д. 14")));
    QVERIFY(is("string(//СвПрод/Адрес/АдрИнф/@КодСтр)", QStringLiteral("643")));
    QVERIFY(is("string(//ГрузОт/ОнЖе)", QStringLiteral("он же")));
    QVERIFY(is("string(//ГрузПолуч/ИдСв/СвЮЛУч/@ИННЮЛ)", QStringLiteral("6905003311")));
    QVERIFY(is("string(//СвПокуп/ИдСв/СвЮЛУч/@НаимОрг)",
               QStringLiteral("Департамент здравоохранения Лесногорской области")));
    QVERIFY(is("string(//ДенИзм/@КодОКВ)", QStringLiteral("643")));
    QVERIFY(is("string(//ДенИзм/@НаимОКВ)", QStringLiteral("Российский рубль")));

    // The shipped rows in print order, with the print's row numbers and figures.
    QCOMPARE(file.rows, 2);
    // НомСтр carries the print's numbers 1 and 3, not positions 1 and 2, because the middle row
    // was not shipped.
    QCOMPARE(x.values(QStringLiteral("//СведТов/@НомСтр")), (QStringList{"1", "3"}));
    QCOMPARE(x.values(QStringLiteral("//СведТов/ДопСведТов/@КодТов")),
             (QStringList{"9393110", "9393310"}));
    QCOMPARE(x.values(QStringLiteral("//СведТов/@ОКЕИ_Тов")), (QStringList{"796", "704"}));
    QCOMPARE(x.values(QStringLiteral("//СведТов/@НаимЕдИзм")), (QStringList{"шт", "набор"}));
    QCOMPARE(x.values(QStringLiteral("//СведТов/@КолТов")), (QStringList{"1200", "3"}));
    QStringList prices, without, vat, with;
    for (int i : {0, 2}) {
        // The expected figures come from rowValues, the same function the print uses, called with
        // the original index so that row 3 keeps its number.
        const Docs::RowValues v = Docs::rowValues(rows[i], i, 20, Docs::Torg12);
        prices << QString::number(v.price, 'g', 15);
        without << money(v.sumwnds);
        vat << money(v.sumnds);
        // The sum with VAT is the row's own factSumma, with no VAT arithmetic applied.
        with << money(rows[i].factSumma);
    }
    QCOMPARE(x.values(QStringLiteral("//СведТов/@ЦенаТов")), prices);
    QCOMPARE(x.values(QStringLiteral("//СведТов/@СтТовБезНДС")), without);
    QCOMPARE(x.values(QStringLiteral("//СведТов/СумНал/СумНал")), vat);
    QCOMPARE(x.values(QStringLiteral("//СведТов/@СтТовУчНал")), with);
    QCOMPARE(x.values(QStringLiteral("//СведТов/@НалСт")), (QStringList{"20%", "20%"}));
    // VAT is taken out of the price: 15.6 / 1.2 = 13 and 42.3 / 1.2 = 35.25.
    QCOMPARE(prices, (QStringList{"13", "35.25"}));
    QCOMPARE(with, (QStringList{"18720.00", "126.90"}));

    // The totals come from the UpdFile fields, which must match what the XML says. For example,
    // 18720.00 + 126.90 = 18846.90.
    QVERIFY(is("string(//ВсегоОпл/@СтТовБезНДСВсего)", Docs::updMoney(file.totalWithoutVat)));
    QVERIFY(is("string(//ВсегоОпл/СумНалВсего/СумНал)", Docs::updMoney(file.totalVat)));
    QVERIFY(is("string(//ВсегоОпл/@СтТовУчНалВсего)", Docs::updMoney(file.totalWithVat)));
    QCOMPARE(Docs::updMoney(file.totalWithVat), QStringLiteral("18846.90"));

    QVERIFY(is("string(//СвПер/@СодОпер)", QStringLiteral("Товары переданы")));
    QVERIFY(is("string(//СвПер/@ДатаПер)", QStringLiteral("05.03.2026")));
    QVERIFY(is("string(//ОснПер/@РеквНаимДок)", QStringLiteral("Государственный контракт")));
    QVERIFY(is("string(//ОснПер/@РеквНомерДок)", QStringLiteral("0163200000326004117-0041")));
    QVERIFY(is("string(//ОснПер/@РеквДатаДок)", QStringLiteral("12.01.2026")));
    QVERIFY(is("string(//Подписант/@Должн)", QStringLiteral("Генеральный директор")));
    QVERIFY(is("string(//Подписант/@СпосПодтПолном)", QStringLiteral("1")));
    QVERIFY(is("string(//Подписант/ФИО/@Фамилия)", QStringLiteral("Соколова")));
    QVERIFY(is("string(//Подписант/ФИО/@Имя)", QStringLiteral("Мария")));
    QVERIFY(is("string(//Подписант/ФИО/@Отчество)", QStringLiteral("Петровна")));
}

// The same shipment printed as a TORG-12: its "Всего по накладной" row carries the document's
// totals to the kopeck.
void TestUpd::totalsAreTheTorg12s() {
    for (int nds : {0, 10, 20, 22}) {
        // Two extra rows: 7 × 18.5 = 129.50 and 33.3 × 14.3 = 476.19. Their VAT at 10 or 22 %
        // leaves fractions of a kopeck, so the rounding per row and in the totals must agree with
        // the print.
        TContDataList rows = items();
        // Prices whose VAT does not divide evenly.
        rows << record(QStringLiteral("9444130"), QStringLiteral("Перчатки"), QStringLiteral("пар"),
                       1500, 18.5, 7)
             << record(QStringLiteral("9393410"), QStringLiteral("Марля"), QStringLiteral("м"),
                       5000, 14.3, 33.3);
        Docs::UpdExtra e = extra();
        // The function follows the rate; at 0 % it is ДОП, as the VAT 0 case reads back.
        e.function = Docs::defaultUpdFunction(nds);
        const Docs::UpdFile file = Docs::Upd(shipment(nds), rows, e);
        Docs::WaybillPrinter printer;
        // The same input and rows are printed as a TORG-12. printedTorg12Totals reads the "Всего
        // по накладной" figures back from the prepared report and gives nothing if it cannot find
        // them.
        Forms::Report* report = printer.print(shipment(nds), rows);
        QVERIFY(report);
        const auto printed = printedTorg12Totals(report->prepared());
        QVERIFY(printed);
        QCOMPARE(plainMoney(printed->withoutVat), Docs::updMoney(file.totalWithoutVat));
        QCOMPARE(plainMoney(printed->vat), Docs::updMoney(file.totalVat));
        QCOMPARE(plainMoney(printed->withVat), Docs::updMoney(file.totalWithVat));
        const XmlRead x(file.xml);
        QCOMPARE(x.value(QStringLiteral("string(//ВсегоОпл/@СтТовУчНалВсего)")),
                 plainMoney(printed->withVat));
    }
}

// Picks the edit a row of inputsThatChangeTheDocument makes. Vat20 has no case of its own in the
// switch, so it runs with the defaults: rate 20 and extra() as it is.
enum Change {
    Vat0,
    Vat10,
    Vat20,
    Vat22,
    Inn12,
    NoKpp,
    UnitWithoutOkei,
    ContractWithoutNumber,
    QuotesAndAmpersand,
    OutsideWindows1251,
    SignerWithoutPatronymic,
    FunctionDop,
};

// The inputs that change the document: each document passes both validators, and the values
// read back are the ones given.
void TestUpd::inputsThatChangeTheDocument_data() {
    QTest::addColumn<int>("change");
    QTest::addColumn<QStringList>("xpaths");
    QTest::addColumn<QStringList>("values");
    // At 0 %, "без НДС" replaces both the rate and the VAT sums. There is no СумНал/СумНал
    // element, the two totals are equal, and the price 42.3 stays whole.
    QTest::newRow("VAT 0") << int(Vat0) << QStringList{"string(//Документ/@Функция)",
                                                       "string(//СведТов[1]/@НалСт)",
                                                       "string(//СведТов[1]/СумНал/БезНДС)",
                                                       "count(//СумНал/СумНал)",
                                                       "string(//ВсегоОпл/СумНалВсего/БезНДС)",
                                                       "string(//ВсегоОпл/@СтТовБезНДСВсего)",
                                                       "string(//ВсегоОпл/@СтТовУчНалВсего)",
                                                       "string(//СведТов[2]/@ЦенаТов)"}
                           << QStringList{"ДОП",     "без НДС",  "без НДС",  "0",
                                          "без НДС", "18846.90", "18846.90", "42.3"};
    // At 10 %, 18720 × 10 / 110 = 1701.818… gives 1701.82. The other row adds 126.90 × 10 / 110 ≈
    // 11.54, giving 1713.36. The price 42.3 / 1.1 = 38.4545… appears as 38.455.
    QTest::newRow("VAT 10") << int(Vat10)
                            << QStringList{"string(//СведТов[1]/@НалСт)",
                                           "string(//СведТов[1]/СумНал/СумНал)",
                                           "string(//ВсегоОпл/СумНалВсего/СумНал)",
                                           "string(//СведТов[2]/@ЦенаТов)"}
                            << QStringList{"10%", "1701.82", "1713.36", "38.455"};
    // At 20 %, 18720 / 6 = 3120 and 126.90 / 6 = 21.15, so the VAT is 3141.15. The sum without VAT
    // is 18846.90 − 3141.15 = 15705.75.
    QTest::newRow("VAT 20") << int(Vat20)
                            << QStringList{"string(//СведТов[1]/@НалСт)",
                                           "string(//ВсегоОпл/СумНалВсего/СумНал)",
                                           "string(//ВсегоОпл/@СтТовБезНДСВсего)"}
                            << QStringList{"20%", "3141.15", "15705.75"};
    // At 22 %, 18720 × 22 / 122 = 3375.737… gives 3375.74, and 18720 − 3375.74 = 15344.26.
    QTest::newRow("VAT 22") << int(Vat22)
                            << QStringList{"string(//СведТов[1]/@НалСт)",
                                           "string(//СведТов[1]/СумНал/СумНал)",
                                           "string(//СведТов[1]/@СтТовБезНДС)"}
                            << QStringList{"22%", "3375.74", "15344.26"};
    // A twelve-digit INN turns the buyer into СвИП. The surname, name and patronymic are split
    // from the "ИП …" name, and no СвЮЛУч is written.
    QTest::newRow("12-digit INN: an individual entrepreneur")
        << int(Inn12)
        << QStringList{"string(//СвПокуп/ИдСв/СвИП/@ИННФЛ)",
                       "string(//СвПокуп/ИдСв/СвИП/ФИО/@Фамилия)",
                       "string(//СвПокуп/ИдСв/СвИП/ФИО/@Имя)",
                       "string(//СвПокуп/ИдСв/СвИП/ФИО/@Отчество)", "count(//СвПокуп//СвЮЛУч)"}
        << QStringList{"370201234567", "Сидоров", "Пётр", "Ильич", "0"};
    // With no slash in the supplier's inn, the seller gets no КПП attribute, while the buyer keeps
    // its own.
    QTest::newRow("KPP missing") << int(NoKpp)
                                 << QStringList{"string(//СвПрод/ИдСв/СвЮЛУч/@ИННЮЛ)",
                                                "count(//СвПрод/ИдСв/СвЮЛУч/@КПП)",
                                                "string(//СвПокуп/ИдСв/СвЮЛУч/@КПП)"}
                                 << QStringList{"3702104455", "0", "690101001"};
    // СведТов[2] is rows[2] because the middle row is not shipped. That unit gets only НаимЕдИзм,
    // while "шт" keeps its code.
    QTest::newRow("a unit without OKEI code")
        << int(UnitWithoutOkei)
        << QStringList{"count(//СведТов[2]/@ОКЕИ_Тов)", "string(//СведТов[2]/@НаимЕдИзм)",
                       "string(//СведТов[1]/@ОКЕИ_Тов)"}
        << QStringList{"0", "коробка", "796"};
    // With no contract number and no contract date, ОснПер is dropped and БезДокОснПер is written
    // as 1.
    QTest::newRow("a contract without a number")
        << int(ContractWithoutNumber)
        << QStringList{"count(//ОснПер)", "string(//СвПер/БезДокОснПер)"} << QStringList{"0", "1"};
    // XPath returns the unescaped text, so the given names must come back unchanged.
    QTest::newRow("a name with quotes and &")
        << int(QuotesAndAmpersand)
        << QStringList{"string(//СвПрод/ИдСв/СвЮЛУч/@НаимОрг)", "string(//СведТов[1]/@НаимТов)"}
        << QStringList{"ООО \"Рога & Копыта\" <Юг>", "Бинт 'А' & \"Б\""};
    QTest::newRow("a character outside windows-1251")
        << int(OutsideWindows1251)
        << QStringList{"string(//СведТов[1]/@НаимТов)", "string(//СвПокуп//@НаимОрг)"}
        << QStringList{"Шприц ≥ 5 мл, Ø 0,8 мм", "Учреждение «Здоровье» №1"};
    QTest::newRow("a signer without patronymic")
        << int(SignerWithoutPatronymic)
        << QStringList{"string(//Подписант/ФИО/@Фамилия)", "count(//Подписант/ФИО/@Отчество)"}
        << QStringList{"Smith", "0"};
    // ДОП can also be chosen at 20 %. It brings the long document name in НаимДокОпр, and the rate
    // stays written.
    QTest::newRow("ДОП chosen at 20 %")
        << int(FunctionDop)
        << QStringList{"string(//Документ/@Функция)", "string(//Документ/@НаимДокОпр)",
                       "string(//СведТов[1]/@НалСт)"}
        << QStringList{"ДОП",
                       "Документ об отгрузке товаров (выполнении работ), передаче имущественных "
                       "прав (документ об оказании услуг)",
                       "20%"};
}

void TestUpd::inputsThatChangeTheDocument() {
    QFETCH(int, change);
    QFETCH(QStringList, xpaths);
    QFETCH(QStringList, values);
    int nds = 20;
    TContDataList rows = items();
    Docs::UpdExtra e = extra();
    Docs::WaybillInput in;
    // Each case edits only what its row reads back; everything else is the valid document of
    // documentOfAShipment.
    switch (change) {
    case Vat0:
        nds = 0;
        e.function = Docs::defaultUpdFunction(0);
        break;
    case Vat10:
        nds = 10;
        break;
    case Vat22:
        nds = 22;
        break;
    case Inn12:
        // payer and supplier are reached through ->, relying on extra() having filled them.
        e.payer->inn = QStringLiteral("370201234567");
        e.payer->full_naim = QStringLiteral("ИП Сидоров Пётр Ильич");
        break;
    case NoKpp:
        e.supplier->inn = QStringLiteral("3702104455");
        break;
    case UnitWithoutOkei:
        rows[2].unit = QStringLiteral("коробка");
        break;
    case QuotesAndAmpersand:
        e.supplier->full_naim = QStringLiteral("ООО \"Рога & Копыта\" <Юг>");
        rows[0].elemS = QStringLiteral("Бинт 'А' & \"Б\"");
        break;
    case OutsideWindows1251:
        rows[0].elemS = QStringLiteral("Шприц ≥ 5 мл, Ø 0,8 мм");
        e.payer->full_naim = QStringLiteral("Учреждение «Здоровье» №1");
        break;
    case SignerWithoutPatronymic:
        // Spaces around and between the words must not yield empty parts: the surname is Smith and
        // no Отчество is written.
        e.signerName = QStringLiteral("  Smith   John ");
        break;
    case FunctionDop:
        e.function = Docs::UpdFunction::Dop;
        break;
    default:
        break;
    }
    in = shipment(nds);
    if (change == ContractWithoutNumber) {
        in.docno.clear();
        in.contractDate = QDate();
    }
    const Docs::UpdFile file = Docs::Upd(in, rows, e);
    // Every variant must pass xmllint as well as the built-in check that Upd applies.
    QCOMPARE(xmllintOn(file), QString());
    const XmlRead x(file.xml);
    QVERIFY(x.ok());
    // Each XPath is paired with the value at the same index. A failure shows the actual value.
    for (int i = 0; i < xpaths.size(); ++i)
        QVERIFY2(x.value(xpaths[i]) == values[i],
                 qPrintable(xpaths[i] + QStringLiteral(": ") + x.value(xpaths[i])));

    switch (change) {
    case UnitWithoutOkei:
        // Exactly one note, naming the row and the unit without a code.
        QCOMPARE(file.notes.size(), 1);
        QVERIFY2(file.notes[0].contains(QStringLiteral("Строка 3")) &&
                     file.notes[0].contains(QStringLiteral("«коробка»")),
                 qPrintable(file.notes[0]));
        break;
    case QuotesAndAmpersand:
        // In the raw text the attribute shows the escapes: &quot; for quotes, &amp; for the
        // ampersand, &lt; and &gt; for the angle brackets.
        QVERIFY(Cp1251::decode(file.xml).contains(
            QStringLiteral("НаимОрг=\"ООО &quot;Рога &amp; Копыта&quot; &lt;Юг&gt;\"")));
        break;
    case OutsideWindows1251:
        // "≥" and "Ø" have no windows-1251 byte: character references; "«", "»", "№" have.
        QVERIFY(file.xml.contains("&#8805;"));
        QVERIFY(file.xml.contains("&#216;"));
        // Characters that do have a windows-1251 byte stay as literal text.
        QVERIFY(Cp1251::decode(file.xml).contains(QStringLiteral("«Здоровье» №1")));
        break;
    default:
        // Every other case must leave no notes.
        QVERIFY(file.notes.isEmpty());
    }
}

// What the document cannot do without: named, and nothing made.
void TestUpd::refusals_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("no supplier's EDO id")
        << "edoSender" << QString()
        << "Не указан идентификатор участника ЭДО продавца (отправителя файла)";
    QTest::newRow("no payer's EDO id")
        << "edoRecipient" << QString()
        << "Не указан идентификатор участника ЭДО покупателя (получателя файла)";
    // An underscore separates the parts of the file name, so an EDO id containing one is refused.
    QTest::newRow("an EDO id with a separator of the file name")
        << "edoRecipient"
        << "2AL_6901"
        << "Идентификатор участника ЭДО покупателя (получателя файла) «2AL_6901» недопустим";
    // A name of spaces only counts as no name at all.
    QTest::newRow("no signer") << "signerName"
                               << "  "
                               << "Не указаны фамилия, имя и отчество подписанта УПД";
    // A surname alone is refused; at least a surname and a name are required.
    QTest::newRow("a signer's surname only") << "signerName"
                                             << "Соколова"
                                             << "У подписанта УПД «Соколова» нужны фамилия и имя";
    QTest::newRow("no position") << "signerPosition" << QString()
                                 << "Не указана должность подписанта УПД";
    QTest::newRow("no payer") << "payer" << QString() << "У контракта нет плательщика";
    // A twelve-digit INN with only "ИП" as the name leaves nothing to split into a person's name.
    QTest::newRow("an entrepreneur without a name")
        << "payerInn12"
        << "ИП"
        << "Покупатель с ИНН 370201234567 — индивидуальный предприниматель";
    // The refusal text is the embedded rule's message under СЧФДОП, so Upd runs the check before
    // handing back a document.
    QTest::newRow("no address for СЧФДОП")
        << "payerAddress" << QString()
        << "элемент Файл/Документ/СвСчФакт/СвПокуп (покупатель): Не выполнено условие "
           "присутствия элемента Адрес при значении элемента Функция равного \"СЧФДОП\"";
    QTest::newRow("nothing shipped") << "nothing" << QString() << "Ни одна строка не отгружена";
    QTest::newRow("no document number") << "number" << QString() << "Не указан номер документа";
    QTest::newRow("a contract without a date") << "contractDate" << QString() << "нет даты";
}

void TestUpd::refusals() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    // The baseline is the valid document of documentOfAShipment; each row changes one thing.
    Docs::WaybillInput in = shipment(20);
    TContDataList rows = items();
    Docs::UpdExtra e = extra();
    if (field == QLatin1String("edoSender"))
        e.edoSender = value;
    else if (field == QLatin1String("edoRecipient"))
        e.edoRecipient = value;
    else if (field == QLatin1String("signerName"))
        e.signerName = value;
    else if (field == QLatin1String("signerPosition"))
        e.signerPosition = value;
    else if (field == QLatin1String("payer"))
        e.payer.reset();
    else if (field == QLatin1String("payerInn12"))
        *e.payer = organisation(value, QStringLiteral("370201234567"), QString(), QString());
    else if (field == QLatin1String("payerAddress"))
        e.payer->ind = e.payer->adress = value;
    else if (field == QLatin1String("nothing"))
        for (TContData& d : rows)
            d.factQuant = 0;
    else if (field == QLatin1String("number"))
        in.number = value;
    else if (field == QLatin1String("contractDate"))
        in.contractDate = QDate();
    try {
        // Upd must throw AppError. Returning normally reaches QFAIL, and the expected message need
        // only be contained in the thrown one.
        Docs::Upd(in, rows, e);
        QFAIL("a document was made");
    } catch (const AppError& error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
}

// Into a folder under its own name; a file named otherwise is refused with nothing written.
void TestUpd::writtenWholeUnderItsOwnName() {
    QTemporaryDir dir;
    const Docs::UpdFile file = Docs::Upd(shipment(20), items(), extra());
    // "upd.xml" differs from file.fileName, so writeUpd refuses this path.
    const QString wrong = dir.filePath(QStringLiteral("upd.xml"));
    try {
        Docs::writeUpd(file, wrong);
        QFAIL("written under another name");
    } catch (const AppError& e) {
        // The refusal names the file name that would have been accepted.
        QVERIFY2(e.message().contains(file.fileName), qPrintable(e.message()));
    }
    // The refused write leaves nothing in the folder.
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // Given a folder, writeUpd writes the file under file.fileName inside it and returns that
    // path.
    const QString path = Docs::writeUpd(file, dir.path());
    QCOMPARE(path, dir.filePath(file.fileName));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file holds the bytes of file.xml exactly.
    QCOMPARE(f.readAll(), file.xml);
    QCOMPARE(Docs::writeUpd(file, path), path); // the file itself, by its own name

    QCOMPARE(Docs::updGuidFromFileName(path), QString::fromLatin1(kGuid));
    // A name without the file-name pattern gives no GUID.
    QCOMPARE(Docs::updGuidFromFileName(QStringLiteral("upd.xml")), std::nullopt);
    QCOMPARE(Docs::updGuidFromFileName(exampleName()), QString::fromLatin1(kGuid));

    // A document spoiled after it was made is not written either.
    Docs::UpdFile spoiled = file;
    // A rate not in the allowed list is put into a copy that otherwise matches the valid document
    // and keeps its correct name.
    spoiled.xml = Cp1251::encode(Cp1251::decode(file.xml).replace(QStringLiteral("НалСт=\"20%\""),
                                                                  QStringLiteral("НалСт=\"19%\"")));
    // The earlier file is removed so that the empty-folder check below shows the spoiled copy was
    // not written.
    QVERIFY(QFile::remove(path));
    // writeUpd checks the content as well as the name, and throws before writing anything.
    QVERIFY_EXCEPTION_THROWN(Docs::writeUpd(spoiled, dir.path()), AppError);
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

QTEST_MAIN(TestUpd)
#include "tst_upd.moc"
