// The waybill rules without a window: typed text into the grid's columns, the requisites line,
// the serial-number store, the key filters, and the loading of items and of the values kept
// for printing against a real database.
#include "core/apperror.h"
#include "core/catalogue.h"
#include "core/dbconnection.h"
#include "core/waybill.h"
#include "records.h"
#include "testdb.h"

#include <QtTest/QtTest>

#include <initializer_list>

namespace {

// The fields the editing rules read and write.
struct Rec {
    // A default Rec is an item of 10 at a price of 12.5 with nothing shipped yet. The rows below
    // build their expected sums from these two values, so changing them changes every expected
    // record.
    double quant = 10, price = 12.5, factQuant = 0, factSumma = 0, klv1m = 0, klvm = 0, brutto = 0;
    QString vidup;

    // Copies only the eight edited fields into an otherwise default TContData. Other fields stay
    // default, so the edit rules under test can read nothing else from it.
    TContData record() const {
        TContData d;
        d.quant = quant;
        d.price = price;
        d.factQuant = factQuant;
        d.factSumma = factSumma;
        d.klv1m = klv1m;
        d.klvm = klvm;
        d.brutto = brutto;
        d.vidup = vidup;
        return d;
    }
    // Aggregate initialisation fills the fields in declaration order, so this list must keep the
    // same order as the members above.
    static Rec of(const TContData& d) {
        return {d.quant, d.price, d.factQuant, d.factSumma, d.klv1m, d.klvm, d.brutto, d.vidup};
    }
    // Uses exact double equality. The expected values in the rows (37.5, 31.25, 2.5, 1.5) are
    // exact binary fractions, so the products and quotients the rules compute compare equal
    // without a tolerance.
    bool operator==(const Rec& o) const {
        return quant == o.quant && price == o.price && factQuant == o.factQuant &&
               factSumma == o.factSumma && klv1m == o.klv1m && klvm == o.klvm &&
               brutto == o.brutto && vidup == o.vidup;
    }
};

// Found by QCOMPARE through name lookup to print a mismatching Rec. It reuses the TContData
// printer on the record built from it.
char* toString(const Rec& r) {
    return toString(r.record());
}

// A fresh record with the shipped fields set. For example, shipped(3, 37.5) is 3 of the 10 shipped
// at 12.5.
Rec shipped(double factQuant, double factSumma, double klv1m = 0, double klvm = 0) {
    Rec r;
    r.factQuant = factQuant;
    r.factSumma = factSumma;
    r.klv1m = klv1m;
    r.klvm = klvm;
    return r;
}

// Sets each named text field of an empty TRefItem. A name listed twice keeps its last value, and
// fields left out stay empty, which the requisites-line rows depend on.
TRefItem organisation(std::initializer_list<std::pair<const char*, const char*>> fields) {
    TRefItem o;
    for (const auto& [name, value] : fields) {
        const QString v = QString::fromUtf8(value);
        const QByteArray n(name);
        QString* target = n == "full_naim"      ? &o.full_naim
                          : n == "station"      ? &o.station
                          : n == "rlw_name"     ? &o.rlw_name
                          : n == "station_code" ? &o.station_code
                          : n == "recv_code"    ? &o.recv_code
                          : n == "inn"          ? &o.inn
                          : n == "ind"          ? &o.ind
                          : n == "adress"       ? &o.adress
                          : n == "phone"        ? &o.phone
                          : n == "cur_acc"      ? &o.cur_acc
                          : n == "bank"         ? &o.bank
                          : n == "br_bank"      ? &o.br_bank
                          : n == "bik"          ? &o.bik
                          : n == "cor_acc"      ? &o.cor_acc
                          : n == "okpo"         ? &o.okpo
                                                : nullptr;
        // A field name that matches none of the compared names leaves target null; this assertion
        // stops the test there in a debug build.
        Q_ASSERT(target);
        *target = v;
    }
    return o;
}

// Every text field is filled, so its requisites line is the whole of kFullLine and its OKPO is the
// one checked after loading.
TRefItem fullOrganisation(int id) {
    TRefItem o = organisation({{"full_naim", "ООО \"Север\""},
                               {"station", "Лесногорск"},
                               {"rlw_name", "Октябрьская ж.д."},
                               {"station_code", "061503"},
                               {"recv_code", "4418"},
                               {"inn", "6903011122"},
                               {"ind", "170036"},
                               {"adress", "г. Лесногорск, ул. Лесная, д. 1"},
                               {"phone", "32-10-00"},
                               {"cur_acc", "40702810"},
                               {"bank", "Банк Приволжье"},
                               {"br_bank", "доп. офис N 3"},
                               {"bik", "042809001"},
                               {"cor_acc", "30101810"},
                               {"okpo", "01933471"}});
    // refBook and id are not in the field table above, so they are set here. The id is the
    // organisation number that the seeded contracts and lines refer to.
    o.refBook = 2;
    o.id = id;
    return o;
}

// The requisites line of fullOrganisation. It shows each part's leading separator and label, and
// the bank part written as "в <bank> <branch>". It also shows that OKPO is absent from the line.
const QString kFullLine = QStringLiteral(
    "ООО \"Север\", ст. Лесногорск Октябрьская ж.д., код 061503, код получателя 4418, ИНН "
    "6903011122, 170036, г. Лесногорск, ул. Лесная, д. 1, тел. 32-10-00, р/с 40702810 в Банк "
    "Приволжье доп. офис N 3, БИК 042809001, корр/с 30101810");

// One line of a contract to seed.
TContData line(int elem, int recip, double quant, double summa, const QString& comment = {}) {
    // Every seeded line shares the category, standard, unit and date. The names and codes are
    // built from the ids, so loadItemsGrouping can check elemS and elemC against the elem of each
    // loaded row.
    TContData d;
    d.elem = elem;
    d.recip = recip;
    d.recipS = QStringLiteral("Получатель %1").arg(recip);
    d.recipC = QStringLiteral("R%1").arg(recip);
    d.elemS = QStringLiteral("Товар %1").arg(elem);
    d.elemC = QStringLiteral("E%1").arg(elem);
    d.kat = QStringLiteral("1");
    d.gost = QStringLiteral("ГОСТ 1172-93");
    d.unit = QStringLiteral("шт");
    d.data = QDate(2026, 3, 1);
    d.quant = quant;
    d.summa = summa;
    d.comment = comment;
    return d;
}

// Writes organisations, a contract of that supplier and payer and its lines; returns the
// contract's number.
int seed(DbConnection& c, const QList<TRefItem>& organisations, int agent, int payer,
         const QList<TContData>& lines) {
    // Only the number, supplier and payer of the title are set. A payer of 0 is used where a
    // contract without a payer is wanted.
    TContTitle title;
    title.docno = QStringLiteral("К-1");
    title.agent = agent;
    title.payer = payer;
    return seedContract(c, title, lines, organisations);
}

// Matches the price by exact equality, so the literal searched for must be the same double the
// loader produced, for example 3.33 or 0.12 after rounding.
const TContData* find(const TContDataList& items, int elem, double price) {
    for (const TContData& d : items)
        if (d.elem == elem && d.price == price)
            return &d;
    return nullptr;
}

} // namespace

// Needed so QTest::addColumn and QFETCH can carry Rec and TRefItem values through the data tables.
Q_DECLARE_METATYPE(Rec)
Q_DECLARE_METATYPE(TRefItem)

class TestWaybill : public QObject {
    Q_OBJECT
private slots:
    // Each *_data slot fills a table, and QtTest runs the slot of the same name once per row,
    // fetching that row's values.
    void editRules_data();
    void editRules();
    void numberText_data();
    void numberText();
    void editorAndCellTexts();
    void requisitesLine_data();
    void requisitesLine();
    void ndsSetting_data();
    void ndsSetting();
    void serialRows_data();
    void serialRows();
    void serialCollect_data();
    void serialCollect();
    void serialCell_data();
    void serialCell();
    void serialPaste_data();
    void serialPaste();
    void keyFilters_data();
    void keyFilters();
    void loadItemsGrouping();
    void loadShowValues();
};

// Column numbers as the rows use them: 5 is the shipped quantity, 8 the packing, 9 the per-place
// count, 11 the gross weight, and 3 a column the editor refuses.
void TestWaybill::editRules_data() {
    QTest::addColumn<Rec>("before");
    QTest::addColumn<int>("column");
    // The texts are applied one after another to the same record. Only the result of the last one
    // is compared, but the record reflects every step.
    QTest::addColumn<QStringList>("texts"); // the editor's text after each keystroke
    QTest::addColumn<Rec>("after");
    QTest::addColumn<bool>("taken");      // the last text was taken
    QTest::addColumn<bool>("unshowable"); // refused as a number the grid cannot show

    using W = QStringList;
    const Rec fresh;
    // 12 exceeds the ordered 10, so the shipped quantity becomes 10 and its sum is 10 × 12.5 =
    // 125.
    QTest::newRow("12 is capped at quant")
        << fresh << 5 << W{"12"} << shipped(10, 125) << true << false;
    // The sign is dropped: 3 × 12.5 = 37.5.
    QTest::newRow("-3 becomes 3") << fresh << 5 << W{"-3"} << shipped(3, 37.5) << true << false;
    QTest::newRow("-15 becomes 15, capped")
        << fresh << 5 << W{"-15"} << shipped(10, 125) << true << false;
    QTest::newRow("first key 1") << fresh << 5 << W{"1"} << shipped(1, 12.5) << true << false;
    // Each text is the editor's whole content, not a key appended to the last value. So "12"
    // replaces the 1 and is then capped to 10.
    QTest::newRow("second key 2: 12, capped")
        << fresh << 5 << W{"1", "12"} << shipped(10, 125) << true << false;
    QTest::newRow("decimal comma")
        << fresh << 5 << W{"2,5"} << shipped(2.5, 31.25) << true << false;
    QTest::newRow("a full stop is the separator too")
        << shipped(1, 12.5) << 5 << W{"2.5"} << shipped(2.5, 31.25) << true << false;
    QTest::newRow("letters leave the record")
        << shipped(4, 50) << 5 << W{"abc"} << shipped(4, 50) << false << false;
    QTest::newRow("a lone minus leaves the record")
        << shipped(4, 50) << 5 << W{"-"} << shipped(4, 50) << false << false;
    // "4" gives the same record as before, and the following empty text is refused, so the record
    // stays as it was and the last entry is not taken.
    QTest::newRow("an empty text leaves the record")
        << shipped(4, 50) << 5 << W{"4", ""} << shipped(4, 50) << false << false;
    // With 4 per place set, a new quantity of 6 gives 6 × 12.5 = 75 and 6 / 4 = 1.5 places.
    QTest::newRow("klvm recomputed while klv1m is set")
        << shipped(10, 125, 4, 2.5) << 5 << W{"6"} << shipped(6, 75, 4, 1.5) << true << false;
    // With no per-place count, the place count 7 is left alone rather than divided by zero.
    QTest::newRow("klvm kept while klv1m is 0")
        << shipped(10, 125, 0, 7) << 5 << W{"3"} << shipped(3, 37.5, 0, 7) << true << false;
    // Per-place count 4 on 10 shipped gives 10 / 4 = 2.5 places.
    QTest::newRow("klv1m 4 gives klvm 2.5")
        << shipped(10, 125) << 9 << W{"4"} << shipped(10, 125, 4, 2.5) << true << false;
    // 0 is taken as a per-place count, but the place count stays at the 2.5 computed by the first
    // text.
    QTest::newRow("klv1m then 0 keeps klvm")
        << shipped(10, 125) << 9 << W{"4", "0"} << shipped(10, 125, 0, 2.5) << true << false;
    // -5 is taken as 5, which gives 10 / 5 = 2 places.
    QTest::newRow("klv1m absolute")
        << shipped(10, 125) << 9 << W{"-5"} << shipped(10, 125, 5, 2) << true << false;
    QTest::newRow("klv1m letters")
        << shipped(10, 125, 4, 2.5) << 9 << W{"x"} << shipped(10, 125, 4, 2.5) << false << false;
    Rec heavy = shipped(2, 25);
    heavy.brutto = 7.5;
    QTest::newRow("brutto absolute") << shipped(2, 25) << 11 << W{"-7,5"} << heavy << true << false;
    // Unlike the packing text, an empty gross weight is refused.
    QTest::newRow("brutto empty") << heavy << 11 << W{""} << heavy << false << false;
    Rec boxed;
    boxed.vidup = QStringLiteral("ящик 1");
    QTest::newRow("vidup as typed") << fresh << 8 << W{"я", "ящик 1"} << boxed << true << false;
    // An empty packing text is taken and clears the field, bringing the record back to the default
    // one.
    QTest::newRow("vidup emptied") << boxed << 8 << W{""} << fresh << true << false;
    // Typing into a column outside the four editable ones leaves the record unchanged and is not
    // taken.
    QTest::newRow("a read-only column") << fresh << 3 << W{"5"} << fresh << false << false;
    // Numbers the general form could only write with an exponent are passed over.
    QTest::newRow("1e-320 shipped")
        << shipped(4, 50) << 5 << W{"1e-320"} << shipped(4, 50) << false << true;
    // A refused per-place count also leaves the earlier place count of 2.5 unchanged.
    QTest::newRow("1e-300 a place") << shipped(10, 125, 4, 2.5) << 9 << W{"1e-300"}
                                    << shipped(10, 125, 4, 2.5) << false << true;
    QTest::newRow("1e308 gross") << heavy << 11 << W{"1e308"} << heavy << false << true;
}

// last starts as ReadOnly, so a row with no texts would count as neither taken nor unshowable.
void TestWaybill::editRules() {
    QFETCH(Rec, before);
    QFETCH(int, column);
    QFETCH(QStringList, texts);
    QFETCH(Rec, after);
    QFETCH(bool, taken);
    QFETCH(bool, unshowable);
    TContData d = before.record();
    ItemGrid::Entry last = ItemGrid::Entry::ReadOnly;
    for (const QString& t : texts)
        last = Waybill::setEditText(d, column, t);
    QCOMPARE(Rec::of(d), after);
    QCOMPARE(last == ItemGrid::Entry::Taken, taken);
    QCOMPARE(last == ItemGrid::Entry::Unshowable, unshowable);
}

// The rows assume that the current regional settings accept a comma as the decimal separator,
// together with blanks around the number, a sign and an exponent.
void TestWaybill::numberText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::newRow("blanks around") << " 12 " << true << 12.0;
    QTest::newRow("plus sign and comma") << "+1,5" << true << 1.5;
    QTest::newRow("trailing separator") << "3," << true << 3.0;
    QTest::newRow("leading separator") << ",25" << true << 0.25;
    QTest::newRow("exponent") << "1,5E2" << true << 150.0;
    QTest::newRow("separator alone") << "," << false << 0.0;
    // A blank inside the digits is refused, so grouped thousands are not read as one number.
    QTest::newRow("thousands separator") << "1 000" << false << 0.0;
    QTest::newRow("exponent without digits") << "1e" << false << 0.0;
    // A value beyond the range of a double gives no number rather than an infinity.
    QTest::newRow("out of range") << "1e400" << false << 0.0;
    QTest::newRow("two separators") << "1,2,3" << false << 0.0;
}

// The value is compared only for valid rows, since an empty optional has none.
void TestWaybill::numberText() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    const auto n = Regional::current().parseNumber(text);
    QCOMPARE(n.has_value(), valid);
    if (valid)
        QCOMPARE(*n, value);
}

// The shipped quantity 3 gives a sum of 3 × 12.5 = 37.5. The per-place count 0.3 gives 3 / 0.3 =
// 10 places, which is the "10" in column 10.
void TestWaybill::editorAndCellTexts() {
    TContData d;
    d.elemS = QStringLiteral("Бинт\nстерильный");
    d.unit = QStringLiteral("шт");
    d.kat = QStringLiteral("1");
    d.quant = 10;
    d.price = 12.5;
    d.data = QDate(2026, 3, 1);
    Waybill::setFactQuant(d, QStringLiteral("3"));
    Waybill::setKlv1m(d, QStringLiteral("0,3"));
    d.vidup = QStringLiteral("ящик");
    const QStringList cells = [&] {
        QStringList out;
        for (int c = 0; c < Waybill::ColumnCount; ++c)
            out << Waybill::cellText(d, c);
        return out;
    }();
    // The expected list has fifteen entries, one for each column up to ColumnCount. Prices and
    // counts are shown with a comma, the date as day.month.year, and the line break in the name is
    // kept.
    QCOMPARE(cells, (QStringList{"Бинт\nстерильный", "шт", "1", "10", "12,5", "3", "", "37,5",
                                 "ящик", "0,3", "10", "0", "01.03.2026", "", ""}));
    // The editor takes the stored value of the four editable columns only.
    QCOMPARE(Waybill::editText(d, 5), std::optional<QString>(QStringLiteral("3")));
    QCOMPARE(Waybill::editText(d, 8), std::optional<QString>(QStringLiteral("ящик")));
    QCOMPARE(Waybill::editText(d, 9), std::optional<QString>(QStringLiteral("0,3")));
    // A gross weight of 0 gives the text "0" in the editor, not an empty one.
    QCOMPARE(Waybill::editText(d, 11), std::optional<QString>(QStringLiteral("0")));
    // These eleven columns together with the four editable ones cover all fifteen columns.
    for (int c : {0, 1, 2, 3, 4, 6, 7, 10, 12, 13, 14})
        QVERIFY2(!Waybill::editText(d, c), qPrintable(QString::number(c)));
    // The serial count drops the fraction.
    d.factQuant = 2.7;
    // The fraction is dropped rather than rounded: 2.7 gives 2 and 0.9 gives 0.
    QCOMPARE(Waybill::serialCount(d), 2);
    d.factQuant = 0.9;
    QCOMPARE(Waybill::serialCount(d), 0);
}

// Each part of the line carries its own leading separator. So a line holding only the station
// starts with ", ст.", and an empty organisation gives an empty line.
void TestWaybill::requisitesLine_data() {
    QTest::addColumn<TRefItem>("organisation");
    QTest::addColumn<QString>("line");
    QTest::newRow("full name and INN only")
        << organisation({{"full_naim", "ООО Ромашка"}, {"inn", "7701"}}) << "ООО Ромашка, ИНН 7701";
    QTest::newRow("station only: begins with its separator")
        << organisation({{"station", "Лесногорск"}}) << ", ст. Лесногорск";
    // Without a bank there is no "в"; the branch is appended after a single space.
    QTest::newRow("branch without bank")
        << organisation({{"full_naim", "А"}, {"br_bank", "доп. офис"}}) << "А доп. офис";
    QTest::newRow("bank and branch")
        << organisation({{"full_naim", "А"}, {"bank", "Банк"}, {"br_bank", "доп. офис"}})
        << "А в Банк доп. офис";
    QTest::newRow("okpo is not part of the line")
        << organisation({{"full_naim", "А"}, {"okpo", "0193"}}) << "А";
    QTest::newRow("every column") << fullOrganisation(1) << kFullLine;
    QTest::newRow("nothing") << TRefItem() << "";
}

void TestWaybill::requisitesLine() {
    QFETCH(TRefItem, organisation);
    QFETCH(QString, line);
    QCOMPARE(Waybill::requisitesLine(organisation), line);
}

// The VAT setting's first value is read as a whole number. A leading zero is accepted, while
// empty, non-digit and fractional texts throw AppError.
void TestWaybill::ndsSetting_data() {
    QTest::addColumn<QString>("value1");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("nds");
    QTest::newRow("20") << "20" << true << 20;
    QTest::newRow("leading zero") << "05" << true << 5;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("letters") << "2x" << false << 0;
    QTest::newRow("fraction") << "18,5" << false << 0;
}

// A valid row must return without throwing. An invalid row must throw an AppError whose message
// quotes the refused text, so a valid result for an invalid row fails at QVERIFY(valid).
void TestWaybill::ndsSetting() {
    QFETCH(QString, value1);
    QFETCH(bool, valid);
    QFETCH(int, nds);
    try {
        QCOMPARE(Waybill::parseNds(value1), nds);
        QVERIFY(valid);
    } catch (const AppError& e) {
        QVERIFY(!valid);
        QVERIFY2(e.message().startsWith(QStringLiteral("Ставка НДС в настройках (\"%1\") не "
                                                       "является целым числом")
                                            .arg(value1)),
                 qPrintable(e.message()));
    }
}

// The stored form ends each serial with ';', and exactly count rows come back. Missing rows are
// empty, extra serials are dropped, and a final piece without ';' is ignored, as "a;bc" shows.
void TestWaybill::serialRows_data() {
    QTest::addColumn<QString>("serials");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("fewer stored than rows") << "a;c;" << 3 << QStringList{"a", "c", ""};
    QTest::newRow("more stored than rows") << "1;2;3;4;5;" << 3 << QStringList{"1", "2", "3"};
    QTest::newRow("nothing stored") << "" << 2 << QStringList{"", ""};
    QTest::newRow("a rest without ';' fills no row") << "a;bc" << 3 << QStringList{"a", "", ""};
    QTest::newRow("no rows") << "a;" << 0 << QStringList{};
}

void TestWaybill::serialRows() {
    QFETCH(QString, serials);
    QFETCH(int, count);
    QFETCH(QStringList, rows);
    QCOMPARE(Serials::rowsFromStored(serials, count), rows);
}

// Empty rows are left out of the stored text. Their 1-based numbers are listed as "(2, 5) " with a
// trailing blank, and nothing is listed when every row is filled.
void TestWaybill::serialCollect_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("serials");
    QTest::addColumn<QString>("emptyRows");
    QTest::newRow("all filled") << QStringList{"a", "b"} << "a;b;"
                                << "";
    QTest::newRow("row 2 empty") << QStringList{"a", "", "c"} << "a;c;"
                                 << "(2) ";
    QTest::newRow("rows 2 and 5 empty") << QStringList{"a", "", "c", "d", ""} << "a;c;d;"
                                        << "(2, 5) ";
    QTest::newRow("all empty") << QStringList{"", "", ""} << ""
                               << "(1, 2, 3) ";
}

// Since empty rows are dropped, the serials come back packed into the first rows. Joined, both
// lists still read the same, for example "a;c;" read into three rows gives a, c and an empty row,
// joined as "ac".
void TestWaybill::serialCollect() {
    QFETCH(QStringList, rows);
    QFETCH(QString, serials);
    QFETCH(QString, emptyRows);
    const Serials::Collected c = Serials::collect(rows);
    QCOMPARE(c.serials, serials);
    QCOMPARE(c.emptyRows, emptyRows);
    // What was stored comes back in the first rows.
    QCOMPARE(Serials::rowsFromStored(c.serials, int(rows.size())).join(QString()),
             rows.join(QString()));
}

// A cell keeps at most 20 characters. ';', '#' and Cyrillic letters are removed, while '№' is
// kept, as the "№1-2" row shows.
void TestWaybill::serialCell_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("cut");
    const QString twenty = QStringLiteral("ABCDEFGHIJ0123456789");
    QTest::newRow("20 characters") << twenty << twenty << false;
    QTest::newRow("21 characters") << twenty + "X" << twenty << true;
    QTest::newRow("pasted ';' dropped") << "12;34"
                                        << "1234" << false;
    QTest::newRow("pasted '#' dropped") << "B#C"
                                        << "BC" << false;
    QTest::newRow("pasted Cyrillic dropped") << "№1Жё-2"
                                             << "№1-2" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
}

void TestWaybill::serialCell() {
    QFETCH(QString, text);
    QFETCH(QString, cell);
    QFETCH(bool, cut);
    // The flag starts opposite to the expected value, so the test sees that cutCell writes it in
    // every case.
    bool wasCut = !cut;
    QCOMPARE(Serials::cutCell(text, &wasCut), cell);
    QCOMPARE(wasCut, cut);
}

// Lines split on LF or CR LF and are trimmed. An empty line between serials is kept, trailing
// empty lines are dropped, and each line then goes through the same filter and 20-character cut as
// one cell.
void TestWaybill::serialPaste_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("three lines") << "SN-1\nSN-2\nSN-3" << QStringList{"SN-1", "SN-2", "SN-3"};
    QTest::newRow("copied column: CR LF, final break") << "SN-1\r\nSN-2\r\n"
                                                       << QStringList{"SN-1", "SN-2"};
    QTest::newRow("blanks around, an empty line kept") << "  A1 \n\n\tB2\n\n"
                                                       << QStringList{"A1", "", "B2"};
    QTest::newRow("each line filtered and cut")
        << "12;34\nЖ-5\nABCDEFGHIJ0123456789XYZ"
        << QStringList{"1234", "-5", "ABCDEFGHIJ0123456789"};
    QTest::newRow("one line") << "SN-9" << QStringList{"SN-9"};
    QTest::newRow("nothing") << "" << QStringList{};
}

void TestWaybill::serialPaste() {
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    QCOMPARE(Serials::pastedRows(text), rows);
}

// For the document number, Latin letters, digits, '-', '/', a blank, ';' and backspace are
// allowed, while Cyrillic and '#' are refused. The serial filter also allows '№', refuses ';', and
// refuses every key but backspace while the cell is too long.
void TestWaybill::keyFilters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("ch");
    QTest::addColumn<bool>("tooLong");
    QTest::addColumn<bool>("allowed");
    for (const char* c : {"A", "z", "7", "-", "/", " ", ";", "\b"})
        QTest::addRow("number %s", c) << "number" << QString::fromUtf8(c) << false << true;
    for (const char* c : {"А", "я", "Ё", "ё", "Ж", "#"})
        QTest::addRow("number %s", c) << "number" << QString::fromUtf8(c) << false << false;
    for (const char* c : {"A", "7", "-", "\b", "№"})
        QTest::addRow("serial %s", c) << "serial" << QString::fromUtf8(c) << false << true;
    for (const char* c : {";", "#", "Б", "ё"})
        QTest::addRow("serial %s", c) << "serial" << QString::fromUtf8(c) << false << false;
    for (const char* c : {"A", "7", "-"})
        QTest::addRow("serial %s while too long", c)
            << "serial" << QString::fromUtf8(c) << true << false;
    // Backspace only shortens a cut cell: it is never refused.
    QTest::addRow("serial backspace while too long") << "serial"
                                                     << "\b" << true << true;
}

// Each row must hold one UTF-16 unit, because only its first QChar is passed to the filter.
void TestWaybill::keyFilters() {
    QFETCH(QString, filter);
    QFETCH(QString, ch);
    QFETCH(bool, tooLong);
    QFETCH(bool, allowed);
    QCOMPARE(ch.size(), 1);
    if (filter == QLatin1String("number"))
        QCOMPARE(Waybill::documentNumberAllowed(ch[0]), allowed);
    else
        QCOMPARE(Waybill::serialAllowed(ch[0], tooLong), allowed);
}

// For recipient 7, the loaded rows are grouped by item, price and remark. The price is the sum
// divided by the quantity, rounded to two places: two prices for item 1, one merged row for item
// 2, one for each of items 3, 4 and 5, and one for the remark give 7. Recipient 8's line is left
// out.
void TestWaybill::loadItemsGrouping() {
    TestDb t;
    DbConnection c(t.path());
    c.dbTarvik.open();
    const int number =
        seed(c, {fullOrganisation(7)}, 0, 0,
             {
                 line(1, 7, 2, 10), line(1, 7, 3, 30),     // prices 5 and 10: two rows
                 line(2, 7, 1, 2.5), line(2, 7, 3, 7.5),   // one price: one row, sums added
                 line(3, 7, 0, 5),                         // quantity 0: price 0
                 line(4, 7, 3, 10),                        // 3.333.. rounded
                 line(5, 7, 8, 1),                         // 0.125: half to the even 0.12
                 line(2, 7, 1, 2.5, QStringLiteral("да")), // another remark: a row of its own
                 line(1, 8, 5, 5),                         // another recipient
             });
    // A stale item with a serial is placed in the list first. The count of 7 and the empty serials
    // show that loading replaces the list's contents instead of appending to it.
    TContDataList items = {line(9, 9, 1, 1)};
    items[0].serials = QStringLiteral("x;");
    Waybill::PrintValues v;
    Waybill::loadItems(c.qTarvik, number, 7, items, v);
    QCOMPARE(items.size(), 7);
    const TContData* p5 = find(items, 1, 5);
    const TContData* p10 = find(items, 1, 10);
    QVERIFY(p5 && p10);
    QCOMPARE(p5->quant, 2.0);
    QCOMPARE(p10->summa, 30.0);
    int twos = 0;
    for (const TContData& d : items) {
        // The merged item-2 row adds 1 + 3 = 4 pieces and 2.5 + 7.5 = 10, which gives a price of
        // 10 / 4 = 2.5.
        if (d.elem == 2 && d.comment.isEmpty()) {
            ++twos;
            QCOMPARE(d.quant, 4.0);
            QCOMPARE(d.summa, 10.0);
            QCOMPARE(d.price, 2.5);
        }
        // Nothing entered yet; the loaded fields as the lines hold them.
        QCOMPARE(d.factQuant, 0.0);
        QCOMPARE(d.factSumma, 0.0);
        QCOMPARE(d.klv1m, 0.0);
        QCOMPARE(d.klvm, 0.0);
        QCOMPARE(d.brutto, 0.0);
        QVERIFY(d.serials.isEmpty() && d.vidup.isEmpty());
        QCOMPARE(d.recipC, QStringLiteral("R7"));
        QCOMPARE(d.elemS, QStringLiteral("Товар %1").arg(d.elem));
        QCOMPARE(d.elemC, QStringLiteral("E%1").arg(d.elem));
        QCOMPARE(d.unit, QStringLiteral("шт"));
        QCOMPARE(d.gost, QStringLiteral("ГОСТ 1172-93"));
        QCOMPARE(d.data, QDate(2026, 3, 1));
        // The seeded recipient name and id are not carried into the loaded items, although the
        // recipient code is.
        QVERIFY(d.recipS.isEmpty());
        QCOMPARE(d.recip, 0);
    }
    QCOMPARE(twos, 1);
    QVERIFY(find(items, 3, 0));
    QCOMPARE(find(items, 3, 0)->summa, 5.0);
    QVERIFY(find(items, 4, 3.33));
    QVERIFY(find(items, 5, 0.12));
    // The recipient's requisites line and OKPO come from organisation 7, which is
    // fullOrganisation, so they match kFullLine and its OKPO.
    QCOMPARE(v.recip, kFullLine);
    QCOMPARE(v.recip_okpo, QStringLiteral("01933471"));

    // A recipient without an organisation row: no items, empty requisites.
    Waybill::loadItems(c.qTarvik, number, 99, items, v);
    QVERIFY(items.isEmpty());
    QVERIFY(v.recip.isEmpty() && v.recip_okpo.isEmpty());
}

// Supplier 10 and payer 11 are seeded with a contract, and the four settings are written. The
// supplier and payer requisites, the VAT rate and the signatories are then loaded into
// PrintValues.
void TestWaybill::loadShowValues() {
    TestDb t;
    DbConnection c(t.path());
    c.dbTarvik.open();
    // The payer has railway data too; its line leaves it out.
    TRefItem payer = fullOrganisation(11);
    payer.full_naim = QStringLiteral("Плательщик");
    payer.okpo.clear();
    const int number = seed(c, {fullOrganisation(10), payer}, 10, 11, {line(1, 7, 1, 1)});
    // A contract whose supplier and payer have no organisation rows and which has no lines.
    const int noOrgs = seed(c, {}, 50, 51, {});
    // Settings are written between beginWrite and a commit of the same transaction, so the loads
    // below read them back.
    c.beginWrite();
    Catalogue::writeSetting(c.qTarvik, Catalogue::Setting::OtpGrRaz,
                            {QStringLiteral("Директор"), QStringLiteral("Иванов И.И.")});
    Catalogue::writeSetting(c.qTarvik, Catalogue::Setting::OtpGrPr,
                            {QStringLiteral("Кладовщик"), QStringLiteral("Петров П.П.")});
    // The chief accountant and the VAT rate use only the first of a setting's two values.
    Catalogue::writeSetting(c.qTarvik, Catalogue::Setting::GlBuh, {QStringLiteral("Сидорова"), {}});
    Catalogue::writeSetting(c.qTarvik, Catalogue::Setting::Nds, {QStringLiteral("05"), {}});
    c.trTarvik.commit();

    Waybill::PrintValues v;
    Waybill::loadShowValues(c.qTarvik, number, v);
    QCOMPARE(v.prov, kFullLine);
    QCOMPARE(v.prov_okpo, QStringLiteral("01933471"));
    // The payer's line starts with its name and then the INN, without the station, railway,
    // station code and receiver code that the supplier's line has.
    QCOMPARE(v.payer, QStringLiteral("Плательщик, ИНН 6903011122, 170036, г. Лесногорск, ул. "
                                     "Лесная, д. 1, тел. 32-10-00, р/с 40702810 в Банк "
                                     "Приволжье доп. офис N 3, БИК 042809001, корр/с 30101810"));
    QCOMPARE(v.payer_okpo, QString());
    QCOMPARE(v.nds, 5);
    QCOMPARE(v.ogr_dl, QStringLiteral("Директор"));
    QCOMPARE(v.ogr_fio, QStringLiteral("Иванов И.И."));
    QCOMPARE(v.ogp_dl, QStringLiteral("Кладовщик"));
    QCOMPARE(v.ogp_fio, QStringLiteral("Петров П.П."));
    QCOMPARE(v.gl_buh, QStringLiteral("Сидорова"));

    // A VAT rate that is not a whole number stops the loading there: the requisites are new,
    // the signatories keep their earlier values.
    c.beginWrite();
    Catalogue::writeSetting(c.qTarvik, Catalogue::Setting::Nds, {QStringLiteral("2x"), {}});
    Catalogue::writeSetting(c.qTarvik, Catalogue::Setting::GlBuh, {QStringLiteral("Новая"), {}});
    c.trTarvik.commit();
    QVERIFY_THROWS_EXCEPTION(AppError, Waybill::loadShowValues(c.qTarvik, noOrgs, v));
    QVERIFY(v.prov.isEmpty() && v.prov_okpo.isEmpty() && v.payer.isEmpty());
    // The chief accountant keeps the earlier value, not the one committed just above, which shows
    // it is read after the VAT rate.
    QCOMPARE(v.nds, 5);
    QCOMPARE(v.gl_buh, QStringLiteral("Сидорова"));

    // Missing rows: 0 and empty texts.
    c.beginWrite();
    // Clears every NSI row, including the four settings, while the organisation rows stay.
    c.qTarvik.setSql({QStringLiteral("DELETE FROM NSI")});
    c.qTarvik.execSql();
    c.trTarvik.commit();
    // A missing VAT row gives 0 without throwing, unlike an empty VAT text given to parseNds.
    Waybill::loadShowValues(c.qTarvik, number, v);
    QCOMPARE(v.nds, 0);
    QVERIFY(v.ogr_dl.isEmpty() && v.ogr_fio.isEmpty() && v.ogp_dl.isEmpty() &&
            v.ogp_fio.isEmpty() && v.gl_buh.isEmpty());
    // The supplier's requisites still load, since they come from the organisation rows and not
    // from NSI.
    QCOMPARE(v.prov, kFullLine);
}

// Provides a main that runs every private slot under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(TestWaybill)
#include "tst_waybill.moc"
