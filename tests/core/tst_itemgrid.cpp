// The item grids of both windows without a window: their column tables, the rules every number
// cell shares (both decimal separators, numbers the general form cannot show), and what counts
// as entered work.
#include "core/itemgrid.h"
#include "core/labels.h"
#include "core/waybill.h"

#include <QtTest/QtTest>
#include <limits>

using ItemGrid::Entry;

// Registers Entry with Qt's meta-type system so data rows can carry it through
// QTest::addColumn<Entry> and QFETCH.
Q_DECLARE_METATYPE(Entry)

namespace {

// Contract quantity 10 at 12.5; a quantity per place of 4 already typed in waybill rows.
TContData contractLine() {
    TContData d;
    d.elemS = QStringLiteral("Бинт марлевый медицинский нестерильный 7 м x 14 см");
    // The contract quantity 10 is the cap that the shipped and packed columns clamp to in
    // entryRules.
    d.quant = 10;
    d.price = 12.5;
    return d;
}

// Any name other than "waybill" selects the label table, so the "label" rows use
// Labels::columns().
const ItemGrid::Columns& table(const QString& name) {
    return name == QLatin1String("waybill") ? Waybill::columns() : Labels::columns();
}

// The value a number column stores.
double stored(const TContData& d, const QString& grid, int column) {
    // The label grid's number column writes factQuant, so the column number does not matter there.
    if (grid == QLatin1String("label"))
        return d.factQuant;
    // In the waybill grid, ColFactQuant and ColKlv1m map to their own fields and every other
    // column falls through to brutto, which is how ColBrutto is read.
    switch (column) {
    case Waybill::ColFactQuant:
        return d.factQuant;
    case Waybill::ColKlv1m:
        return d.klv1m;
    default:
        return d.brutto;
    }
}

} // namespace

// Checks the shared item-grid rules through both column tables, without building any widget.
class TestItemGrid : public QObject {
    Q_OBJECT
private slots:
    void entryRules_data();
    void entryRules();
    void computedValuesMustShow_data();
    void computedValuesMustShow();
    void parseTyped_data();
    void parseTyped();
    void showable_data();
    void showable();
    void hasEntries_data();
    void hasEntries();
    void columnTables_data();
    void columnTables();
    void cellAndEditTexts();
};

// Adds the same 18 texts for each of the four number cells, so 72 rows in all; each row gives the
// expected Entry and what the cell holds afterwards.
void TestItemGrid::entryRules_data() {
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<double>("value"); // what the column holds afterwards (3 before)

    const Entry taken = Entry::Taken, nan = Entry::NotANumber, unshowable = Entry::Unshowable;
    struct Cell {
        const char* grid;
        int column;
        bool capped; // a quantity shipped or packed: at most the contract's 10
    };
    // Column 5 is the label grid's per-package column, its only editable one, as columnTables
    // shows.
    const Cell cells[] = {{"waybill", Waybill::ColFactQuant, true},
                          {"waybill", Waybill::ColKlv1m, false},
                          {"waybill", Waybill::ColBrutto, false},
                          {"label", 5, true}};
    for (const Cell& c : cells) {
        // Each row is named by grid, column and text, for example label 5: "12,5", so a failing
        // row shows which cell and input it was.
        const auto row = [&](const char* text, Entry entry, double value) {
            QTest::addRow("%s %d: \"%s\"", c.grid, c.column, text)
                << QString::fromLatin1(c.grid) << c.column << QString::fromUtf8(text) << entry
                << value;
        };
        // Typing 12.5 into a capped cell stores the contract's 10; an uncapped cell keeps 12.5 as
        // typed.
        const double capped = c.capped ? 10 : 12.5;
        row("12.5", taken, capped);
        row("12,5", taken, capped);
        row("7.25", taken, 7.25);
        // Surrounding spaces are ignored and the comma works as the separator, giving 0.5.
        row(" 0,5 ", taken, 0.5);
        // The minus sign does not stop the entry, but the column holds 3 and never -3.
        row("-3", taken, 3);
        // Text that is not a number (letters, empty, a lone sign, two separators) is refused and
        // leaves the earlier 3.
        row("abc", nan, 3);
        row("", nan, 3);
        row("-", nan, 3);
        row("1.2.3", nan, 3);
        // Exponent notation is accepted: 1e3 is 1000, which a capped cell cuts to 10.
        row("1e3", taken, c.capped ? 10 : 1000);
        // 0.0001 is still written by the general form without an exponent, so it is taken as
        // typed.
        row("0.0001", taken, 0.0001);
        // What the general form could only write with an exponent is passed over.
        row("1e-320", unshowable, 3);
        row("1e-300", unshowable, 3);
        row("0,00001", unshowable, 3);
        row("1e308", unshowable, 3);
        // 1e15 is the first whole number the general form writes as 1E15, while 999999999999999
        // still shows.
        row("1e15", unshowable, 3);
        row("-1e20", unshowable, 3);
        row("1e400", nan, 3); // beyond a double: no number at all
    }
}

// Each row first types "3" so every cell starts from a known taken value, then types the row's
// text and checks the stored value against the row.
void TestItemGrid::entryRules() {
    QFETCH(QString, grid);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(Entry, entry);
    QFETCH(double, value);
    TContData d = contractLine();
    // The starting "3" must itself be taken, or the later comparisons would rest on a different
    // state.
    QCOMPARE(ItemGrid::setEditText(table(grid), d, column, QStringLiteral("3")), Entry::Taken);
    // This snapshot is taken after "3", so a refused entry must leave exactly this state.
    const TContData before = d;
    QCOMPARE(ItemGrid::setEditText(table(grid), d, column, text), entry);
    QCOMPARE(stored(d, grid, column), value);
    // A refused entry (NotANumber or Unshowable) must also leave the computed fields factSumma and
    // klvm unchanged, as well as the entered ones.
    if (entry != Entry::Taken) {
        // Nothing of the record moved.
        QCOMPARE(d.factQuant, before.factQuant);
        QCOMPARE(d.factSumma, before.factSumma);
        QCOMPARE(d.klv1m, before.klv1m);
        QCOMPARE(d.klvm, before.klvm);
        QCOMPARE(d.brutto, before.brutto);
    }
}

// A typed value that shows, but yields a sum or a number of places that would not.
void TestItemGrid::computedValuesMustShow_data() {
    QTest::addColumn<double>("quant");
    QTest::addColumn<double>("klv1m");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Entry>("entry");
    // Places are shipped divided by per-place: with factQuant 1, a per-place of 1000000 gives 1E-6
    // places, below 0.0001, so the entry is refused.
    QTest::newRow("places 1 / 1000000 = 1E-6")
        << 10.0 << 0.0 << int(Waybill::ColKlv1m) << "1000000" << Entry::Unshowable;
    QTest::newRow("places 1 / 100000 = 0,00001")
        << 10.0 << 0.0 << int(Waybill::ColKlv1m) << "100000" << Entry::Unshowable;
    // 1 / 10000 = 0.0001 places still shows, so this per-place value is taken.
    QTest::newRow("places 1 / 10000 = 0,0001")
        << 10.0 << 0.0 << int(Waybill::ColKlv1m) << "10000" << Entry::Taken;
    // quant is raised to the typed amount so the contract cap does not cut it; 1e12 shows by
    // itself, but 1e12 / 0.0001 = 1E16 places does not.
    QTest::newRow("shipped 1e12 / 0,0001 a place = 1E16 places")
        << 1e12 << 0.0001 << int(Waybill::ColFactQuant) << "1e12" << Entry::Unshowable;
    // The sum 1e14 × 12.5 = 1.25E15 passes 1E15, so the shipped quantity is refused.
    QTest::newRow("shipped 1e14 at 12,5 = 1,25E15")
        << 1e14 << 0.0 << int(Waybill::ColFactQuant) << "1e14" << Entry::Unshowable;
    // 1e13 × 12.5 = 1.25E14 stays below 1E15, so it is taken.
    QTest::newRow("shipped 1e13 at 12,5")
        << 1e13 << 0.0 << int(Waybill::ColFactQuant) << "1e13" << Entry::Taken;
}

// Calls Waybill::setEditText directly and, whatever the outcome, requires all four dependent
// values to show afterwards.
void TestItemGrid::computedValuesMustShow() {
    QFETCH(double, quant);
    QFETCH(double, klv1m);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(Entry, entry);
    TContData d = contractLine();
    d.quant = quant;
    // factQuant 1 is the shipped amount that a typed per-place value divides.
    d.factQuant = 1;
    d.klv1m = klv1m;
    const TContData before = d;
    QCOMPARE(Waybill::setEditText(d, column, text), entry);
    if (entry != Entry::Taken) {
        QCOMPARE(d.factQuant, before.factQuant);
        QCOMPARE(d.klv1m, before.klv1m);
        QCOMPARE(d.klvm, before.klvm);
    }
    // On failure the message prints the value in the current regional form, so the exponent that
    // broke the rule is visible.
    for (double v : {d.factQuant, d.factSumma, d.klv1m, d.klvm})
        QVERIFY2(ItemGrid::showable(v), qPrintable(Regional::current().formatNumber(v)));
}

// Runs the same texts under both separators: a comma and a point are each read as the decimal
// separator, whichever the regional setting is.
void TestItemGrid::parseTyped_data() {
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    for (const char* sep : {",", "."}) {
        const QString s = QString::fromLatin1(sep);
        QTest::addRow("%s: 12,5", sep) << s << "12,5" << true << 12.5;
        QTest::addRow("%s: 12.5", sep) << s << "12.5" << true << 12.5;
        QTest::addRow("%s: -0.75", sep) << s << "-0.75" << true << -0.75;
        // A trailing separator, as left mid-typing, still reads as the whole number 3.
        QTest::addRow("%s: 3, while typing", sep) << s << "3," << true << 3.0;
        QTest::addRow("%s: .5", sep) << s << ".5" << true << 0.5;
        // An exponent after a comma mantissa is read too: 1,5E2 is 150.
        QTest::addRow("%s: 1,5E2", sep) << s << "1,5E2" << true << 150.0;
        // Group separators are refused: a space inside the digits, or a comma together with a
        // point.
        QTest::addRow("%s: 1 000", sep) << s << "1 000" << false << 0.0;
        QTest::addRow("%s: 1,000.5", sep) << s << "1,000.5" << false << 0.0;
        QTest::addRow("%s: abc", sep) << s << "abc" << false << 0.0;
        QTest::addRow("%s: empty", sep) << s << "" << false << 0.0;
    }
}

// Builds a Regional with only the decimal separator set; an empty optional means the text was
// refused, and the value is compared only when it was accepted.
void TestItemGrid::parseTyped() {
    QFETCH(QString, separator);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    Regional r;
    r.decimalSeparator = separator.at(0);
    const auto n = ItemGrid::parseTyped(text, r);
    QCOMPARE(n.has_value(), valid);
    if (valid)
        QCOMPARE(*n, value);
}

// Marks the edges of what shows: magnitudes from 0.0001 up to below 1E15, plus zero itself.
void TestItemGrid::showable_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("shows");
    QTest::newRow("0") << 0.0 << true;
    QTest::newRow("0.0001") << 0.0001 << true;
    QTest::newRow("-0.0001") << -0.0001 << true;
    // A long fraction above 0.0001 still shows; the number of digits does not decide, only the
    // magnitude.
    QTest::newRow("0.00012345678901234") << 0.00012345678901234 << true;
    QTest::newRow("0.00009999") << 0.00009999 << false;
    QTest::newRow("1e-5") << 1e-5 << false;
    QTest::newRow("1e-320") << 1e-320 << false;
    QTest::newRow("999999999999999") << 999999999999999.0 << true;
    // At 15 significant digits, .4 rounds down to 999999999999999 and shows, while .6 rounds up to
    // 1E15 and does not.
    QTest::newRow("999999999999999.4") << 999999999999999.4 << true;
    QTest::newRow("999999999999999.6 rounds to 1E15") << 999999999999999.6 << false;
    QTest::newRow("1e15") << 1e15 << false;
    QTest::newRow("1e308") << 1e308 << false;
    // Infinity and NaN never show.
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false;
}

void TestItemGrid::showable() {
    QFETCH(double, value);
    QFETCH(bool, shows);
    QCOMPARE(ItemGrid::showable(value), shows);
    // The rule is the general form's own: an exponent exactly where it does not show.
    if (std::isfinite(value))
        QCOMPARE(Regional::current().formatNumber(value).contains(QLatin1Char('E')), !shows);
}

// Each row names one field to set on a fresh contract line; the empty name sets nothing.
void TestItemGrid::hasEntries_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("entered");
    QTest::newRow("a fresh record") << "" << false;
    QTest::newRow("factQuant") << "factQuant" << true;
    QTest::newRow("vidup") << "vidup" << true;
    QTest::newRow("klv1m") << "klv1m" << true;
    QTest::newRow("brutto") << "brutto" << true;
    QTest::newRow("serials") << "serials" << true;
    // Computed values follow the entered ones; alone they are nothing entered.
    QTest::newRow("factSumma alone") << "factSumma" << false;
    QTest::newRow("klvm alone") << "klvm" << false;
}

void TestItemGrid::hasEntries() {
    QFETCH(QString, field);
    QFETCH(bool, entered);
    TContData d = contractLine();
    // The empty field name matches no branch, so d stays a fresh contract line.
    if (field == "factQuant")
        d.factQuant = 0.5;
    else if (field == "vidup")
        d.vidup = QStringLiteral("ящик");
    else if (field == "klv1m")
        d.klv1m = 2;
    else if (field == "brutto")
        d.brutto = 1;
    else if (field == "serials")
        d.serials = QStringLiteral("SN-1;");
    else if (field == "factSumma")
        d.factSumma = 1;
    else if (field == "klvm")
        d.klvm = 1;
    QCOMPARE(ItemGrid::hasEntries(d), entered);
    // A fresh line comes first in the list, so the list result depends only on d; an empty list
    // never has entries.
    QCOMPARE(ItemGrid::hasEntries(TContDataList{contractLine(), d}), entered);
    QVERIFY(!ItemGrid::hasEntries(TContDataList{}));
}

// The alignment and editable strings hold one character per column: waybill has 15 columns with
// four editable (shipped, packing kind, per place, gross mass), and label has 8 with only column 5
// editable.
void TestItemGrid::columnTables_data() {
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QString>("right");    // R: right-aligned, L: left
    QTest::addColumn<QString>("editable"); // E: editable
    QTest::newRow("waybill")
        << "waybill" << QStringList{"Мат. средство",        "Ед. изм.",    "Категория",
                                    "Кол-во по контракту",  "Цена",        "Кол-во фактически",
                                    "Серийные номера",      "Сумма",       "Вид упаковки",
                                    "Кол-во в одном месте", "Кол-во мест", "Масса брутто",
                                    "Дата поставки",        "ГОСТ",        "Примечание"}
        << QList<int>{444, 61, 59, 110, 69, 102, 98, 90, 77, 120, 74, 83, 92, 74, 185}
        << "LLRRRRLRLRRRRLL"
        << "-----E--EE-E---";
    QTest::newRow("label") << "label"
                           << QStringList{"Мат. средство", "Ед. изм.",
                                          "Категория",     "Кол-во по контракту",
                                          "Цена",          "Кол-во в единице упаковки (тары)",
                                          "Сумма",         "Дата поставки"}
                           << QList<int>{224, 59, 64, 115, 78, 180, 95, 88} << "LLLRRRRL"
                           << "-----E--";
}

// Collects title, width, alignment and editability from the table in order, so both the count and
// the order of columns are checked.
void TestItemGrid::columnTables() {
    QFETCH(QString, grid);
    QFETCH(QStringList, titles);
    QFETCH(QList<int>, widths);
    QFETCH(QString, right);
    QFETCH(QString, editable);
    QStringList gotTitles;
    QList<int> gotWidths;
    QString gotRight, gotEditable;
    for (const ItemGrid::Column& c : table(grid)) {
        gotTitles << c.title;
        gotWidths << c.width;
        // Any alignment without the right flag counts as L.
        gotRight += c.alignment & Qt::AlignRight ? 'R' : 'L';
        gotEditable += c.editable() ? 'E' : '-';
    }
    QCOMPARE(gotTitles, titles);
    QCOMPARE(gotWidths, widths);
    QCOMPARE(gotRight, right);
    QCOMPARE(gotEditable, editable);
}

// Fills a label record and checks every cell's shown text, the editor texts, and that a read-only
// column refuses input.
void TestItemGrid::cellAndEditTexts() {
    TContData d = contractLine();
    d.unit = QStringLiteral("шт");
    d.kat = QStringLiteral("1");
    d.data = QDate(2026, 3, 1);
    // Typing 2.5 as the per-package quantity sets factQuant to 2.5 and the sum to 2.5 × 12.5 =
    // 31.25, which the cells show as "2,5" and "31,25".
    Labels::setPerPackage(d, QStringLiteral("2.5"));
    QStringList cells;
    for (int c = 0; c < Labels::columns().size(); ++c)
        cells << Labels::cellText(d, c);
    // Numbers show with the comma and the date as dd.MM.yyyy.
    QCOMPARE(cells, (QStringList{d.elemS, "шт", "1", "10", "12,5", "2,5", "31,25", "01.03.2026"}));
    // The editor of the one editable column starts with the Russian form; the others have none.
    QCOMPARE(ItemGrid::editText(Labels::columns(), d, 5),
             std::optional<QString>(QStringLiteral("2,5")));
    // Column 8 and -1 lie outside the eight-column table and give no editor, like the read-only
    // columns.
    for (int c : {0, 1, 2, 3, 4, 6, 7, 8, -1})
        QVERIFY(!ItemGrid::editText(Labels::columns(), d, c));
    // Column 3, the contract quantity, is read-only: the text is refused with ReadOnly and quant
    // keeps its 10.
    QCOMPARE(ItemGrid::setEditText(Labels::columns(), d, 3, "5"), Entry::ReadOnly);
    QCOMPARE(d.quant, 10.0);
}

QTEST_MAIN(TestItemGrid)
#include "tst_itemgrid.moc"
