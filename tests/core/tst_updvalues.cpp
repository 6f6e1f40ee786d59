// What the УПД takes beyond the shipment: the OKEI codes of unit names, and the values typed once
// and kept in NSI under keys of their own (the four settings untouched, the payer's id per
// payer), on a real database file.
#include "core/apperror.h"
#include "core/catalogue.h"
#include "core/okei.h"
#include "core/updvalues.h"
#include "testdb.h"

#include <QtTest>
#include <climits>

namespace {

// A contract of supplier 1501 and payer `payer`, with one line for recipient 2103.
int seedWithPayer(DbConnection& c, int payer) {
    const QString address = QStringLiteral("г. Лесногорск");
    TContTitle title;
    title.docno = QStringLiteral("К-1");
    title.agent = 1501;
    title.payer = payer;
    TContData d;
    d.elem = 1;
    d.recip = 2103;
    d.quant = 1;
    d.summa = 10;
    return seedContract(
        c, title, {d},
        {organisation(1501, QStringLiteral("ООО Медтекстиль"), QStringLiteral("3702104455"),
                      address),
         organisation(1502, QStringLiteral("Департамент"), QStringLiteral("6901002233/690101001"),
                      address),
         organisation(1503, QStringLiteral("Министерство"), QStringLiteral("6901009999"), address),
         organisation(2103, QStringLiteral("ГБУЗ ДОБ"), QStringLiteral("6905003311"), address)});
}

} // namespace

class TestUpdValues : public QObject {
    Q_OBJECT
private slots:
    void okeiCodes_data();
    void okeiCodes();
    void storedOncePerPayer();
    void theFourSettingsAreNotWrittenHere();
    void partiesOfAShipment();
};

void TestUpdValues::okeiCodes_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("code"); // empty: not in the table
    const std::pair<const char*, const char*> rows[] = {
        {"шт", "796"},    {"Шт.", "796"},    {"кг", "166"},    {"т", "168"},   {"г", "163"},
        {"л", "112"},     {"м", "006"},      {"м2", "055"},    {"м²", "055"},  {"кв. м", "055"},
        {"упак", "778"},  {"упак.", "778"},  {"набор", "704"}, {"пар", "715"}, {"пара", "715"},
        {"компл", "839"}, {"компл.", "839"}, {"рул", "736"},   {"мл", "111"},  {"ёмк", ""},
        {"коробка", ""},  {"", ""},          {"шт шт", ""}};
    for (const auto& [unit, code] : rows)
        QTest::newRow(unit) << QString::fromUtf8(unit) << QString::fromUtf8(code);
}

void TestUpdValues::okeiCodes() {
    QFETCH(QString, unit);
    QFETCH(QString, code);
    const auto got = Okei::code(unit);
    QCOMPARE(got.value_or(QString()), code);
    QCOMPARE(got.has_value(), !code.isEmpty());
}

// Typed once, read back by every later document: the supplier's id and the signer for all, the
// payer's id for its own payer only; rows inserted when missing, updated afterwards.
void TestUpdValues::storedOncePerPayer() {
    TestDb t;
    DbConnection c(t.path());
    c.dbTarvik.open();
    const QStringList settings = nsiRows(t.path());
    QCOMPARE(settings.size(), 4);

    const UpdValues::Stored empty = UpdValues::load(c.qTarvik, 1502);
    QVERIFY(empty.edoSender.isEmpty() && empty.edoRecipient.isEmpty() &&
            empty.signerName.isEmpty() && empty.signerPosition.isEmpty());

    UpdValues::Stored v{QStringLiteral("2BM-3702104455"), QStringLiteral("2AL-6901002233"),
                        QStringLiteral("Директор"), QStringLiteral("Соколова Мария Петровна")};
    UpdValues::save(c, 1502, v);
    const UpdValues::Stored back = UpdValues::load(c.qTarvik, 1502);
    QCOMPARE(back.edoSender, v.edoSender);
    QCOMPARE(back.edoRecipient, v.edoRecipient);
    QCOMPARE(back.signerPosition, v.signerPosition);
    QCOMPARE(back.signerName, v.signerName);

    // Another payer has no id yet; the rest is shared.
    const UpdValues::Stored other = UpdValues::load(c.qTarvik, 1503);
    QCOMPARE(other.edoRecipient, QString());
    QCOMPARE(other.edoSender, v.edoSender);
    QCOMPARE(other.signerName, v.signerName);

    // Saved again: updated, not duplicated.
    v.signerName = QStringLiteral("Петров Иван");
    UpdValues::save(c, 1502, v);
    QStringList expected = settings;
    expected << QStringLiteral("upd_edo=2BM-3702104455|")
             << QStringLiteral("upd_edo_1502=2AL-6901002233|")
             << QStringLiteral("upd_signer=Директор|Петров Иван");
    expected.sort();
    QCOMPARE(nsiRows(t.path()), expected);

    // A payer's id of the longest key still fits the key column.
    UpdValues::save(c, INT_MIN, v);
    QCOMPARE(UpdValues::load(c.qTarvik, INT_MIN).edoRecipient, v.edoRecipient);

    // Another connection, as another workstation, sees them.
    c.dbTarvik.close();
    DbConnection d(t.path());
    d.dbTarvik.open();
    QCOMPARE(UpdValues::load(d.qTarvik, 1502).signerName, QStringLiteral("Петров Иван"));
}

void TestUpdValues::theFourSettingsAreNotWrittenHere() {
    TestDb t;
    DbConnection c(t.path());
    c.dbTarvik.open();
    const QStringList before = nsiRows(t.path());
    for (const char* key : {"nds", "otp_gr_raz", "otp_gr_pr", "gl_buh", "NDS"}) {
        c.beginWrite();
        QVERIFY_EXCEPTION_THROWN(Catalogue::writeNsiRow(c.qTarvik, QString::fromLatin1(key),
                                                        {QStringLiteral("1"), QString()}),
                                 AppError);
        c.trTarvik.rollback();
    }
    QCOMPARE(nsiRows(t.path()), before);
    QVERIFY(Catalogue::updPayerKey(INT_MIN).size() <= 20);
}

void TestUpdValues::partiesOfAShipment() {
    TestDb t;
    DbConnection c(t.path());
    c.dbTarvik.open();
    const int withPayer = seedWithPayer(c, 1502);
    const int noPayer = seedWithPayer(c, 0);

    const UpdValues::Parties p = UpdValues::loadParties(c.qTarvik, withPayer, 2103);
    QCOMPARE(p.payerId, 1502);
    QVERIFY(p.supplier && p.payer && p.recipient);
    QCOMPARE(p.supplier->full_naim, QStringLiteral("ООО Медтекстиль"));
    QCOMPARE(p.payer->inn, QStringLiteral("6901002233/690101001"));
    QCOMPARE(p.recipient->full_naim, QStringLiteral("ГБУЗ ДОБ"));

    const UpdValues::Parties q = UpdValues::loadParties(c.qTarvik, noPayer, 2103);
    QCOMPARE(q.payerId, 0);
    QVERIFY(!q.payer);
    QVERIFY(q.supplier);
    QCOMPARE(Catalogue::contractPayer(c.qTarvik, 999), std::nullopt);
}

QTEST_GUILESS_MAIN(TestUpdValues)
#include "tst_updvalues.moc"
