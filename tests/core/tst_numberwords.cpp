// Numbers in words, and what the closing lines of a waybill carry in words.
#include "core/numberwords.h"

#include <QtTest>

using namespace NumberWords;

// Checks Russian number words and the four word fields of a waybill's closing lines.
class TestNumberWords : public QObject {
    Q_OBJECT

private slots:
    void inWords_data();
    void inWords();
    void waybillWords_data();
    void waybillWords();
};

void TestNumberWords::inWords_data() {
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("words");
    // Each row is named by its number.
    auto row = [](qint64 value, const char* words) {
        QTest::addRow("%lld", value) << value << QString::fromUtf8(words);
    };
    row(0, "ноль");
    row(1, "один");
    row(2, "два");
    row(5, "пять");
    row(10, "десять");
    row(11, "одиннадцать");
    row(19, "девятнадцать");
    row(20, "двадцать");
    row(21, "двадцать один");
    row(40, "сорок");
    row(99, "девяносто девять");
    row(100, "сто");
    row(101, "сто один");
    row(110, "сто десять");
    row(212, "двести двенадцать");
    // Thousands are feminine: одна and две, as in 21000 and 22000 below.
    row(1000, "одна тысяча");
    row(1001, "одна тысяча один");
    // Two to four take тысячи; five and up, and the teens 11 and 12, take тысяч.
    row(2000, "две тысячи");
    row(4000, "четыре тысячи");
    row(5000, "пять тысяч");
    row(11000, "одиннадцать тысяч");
    row(12000, "двенадцать тысяч");
    row(21000, "двадцать одна тысяча");
    row(22000, "двадцать две тысячи");
    row(111000, "сто одиннадцать тысяч");
    row(113080, "сто тринадцать тысяч восемьдесят");
    row(1000000, "один миллион");
    row(1000001, "один миллион один");
    row(2000000, "два миллиона");
    row(5000000, "пять миллионов");
    row(11000000, "одиннадцать миллионов");
    row(21001000, "двадцать один миллион одна тысяча");
    row(1000000000, "один миллиард");
    row(2001002003, "два миллиарда один миллион две тысячи три");
    row(5000000000, "пять миллиардов");
    // 999999999999 is the largest number spelled out.
    row(999999999999, "девятьсот девяносто девять миллиардов девятьсот девяносто девять "
                      "миллионов девятьсот девяносто девять тысяч девятьсот девяносто девять");
    // Beyond the words: nothing rather than a wrong number.
    row(-1, "");
    row(1000000000000, "");
}

void TestNumberWords::inWords() {
    QFETCH(qint64, value);
    QFETCH(QString, words);
    // capitalized must turn only the first letter upper case and keep an empty result empty.
    QCOMPARE(NumberWords::inWords(value), words);
    QCOMPARE(capitalized(NumberWords::inWords(value)),
             words.isEmpty() ? QString() : words.left(1).toUpper() + words.mid(1));
}

namespace {
// Sets only the shipped quantity, sum and places of a record; everything else stays as
// constructed.
TContData record(double factQuant, double factSumma, double klvm) {
    TContData d;
    d.factQuant = factQuant;
    d.factSumma = factSumma;
    d.klvm = klvm;
    return d;
}
} // namespace

void TestNumberWords::waybillWords_data() {
    QTest::addColumn<TContDataList>("items");
    // Sample totals: 4 rows, places 3 + 4 + 2 + 3 = 12, and sums 18720 + 37000 + 29610 + 27750 =
    // 113080 roubles with 00 kopecks.
    QTest::addColumn<QStringList>("words"); // rows, places, roubles, kopecks
    // The sample contract's recipient 2103, every row shipped in 12 places.
    QTest::newRow("sample") << TContDataList{record(1200, 18720, 3), record(2000, 37000, 4),
                                             record(700, 29610, 2), record(1500, 27750, 3)}
                            << QStringList{"Четыре", "Двенадцать",
                                           "Сто тринадцать тысяч восемьдесят", "00"};
    // Rows that ship nothing do not print and count nowhere.
    QTest::newRow("unshipped rows")
        << TContDataList{record(0, 500, 7), record(3, 100.5, 1), record(-1, 9, 9)}
        << QStringList{"Один", "Один", "Сто", "50"};
    // With nothing shipped, rows and roubles read Ноль, but places stay empty because they are not
    // above 0.
    QTest::newRow("nothing shipped")
        << TContDataList{record(0, 0, 0)} << QStringList{"Ноль", "", "Ноль", "00"};
    // Places only when whole and above 0, as the total prints (15 significant digits).
    QTest::newRow("half a place") << TContDataList{record(1, 1, 2.5)}
                                  << QStringList{"Один", "", "Один", "00"};
    // Three thirds add up to a total that prints as 1, so the places read Один.
    QTest::newRow("thirds make one place")
        << TContDataList{record(1, 1, 1.0 / 3), record(1, 1, 1.0 / 3), record(1, 1, 1.0 / 3)}
        << QStringList{"Три", "Один", "Три", "00"};
    QTest::newRow("no places") << TContDataList{record(2, 10, 0)}
                               << QStringList{"Один", "", "Десять", "00"};
    // Kopecks as the grouped total rounds them.
    QTest::newRow("kopecks") << TContDataList{record(1, 1234.56, 1), record(1, 0.004, 1)}
                             << QStringList{"Два", "Два", "Одна тысяча двести тридцать четыре",
                                            "56"};
    // 20.999 rounds to 21.00, so roubles read 21 and kopecks 00.
    QTest::newRow("kopecks round up to a rouble")
        << TContDataList{record(1, 20.999, 21)}
        << QStringList{"Один", "Двадцать один", "Двадцать один", "00"};
    QTest::newRow("largest sum") << TContDataList{record(1, 999999999999.99, 1)}
                                 << QStringList{"Один", "Один",
                                                "Девятьсот девяносто девять миллиардов девятьсот "
                                                "девяносто девять миллионов девятьсот девяносто "
                                                "девять тысяч девятьсот девяносто девять",
                                                "99"};
    // A sum of 1E12 is past what inWords spells, and NaN is no number; both leave roubles and
    // kopecks empty.
    QTest::newRow("sum beyond the words")
        << TContDataList{record(1, 1e12, 1)} << QStringList{"Один", "Один", "", ""};
    QTest::newRow("sum no number")
        << TContDataList{record(1, std::nan(""), 1)} << QStringList{"Один", "Один", "", ""};
}

void TestNumberWords::waybillWords() {
    QFETCH(TContDataList, items);
    QFETCH(QStringList, words);
    // All four words are compared together as one list, in the order rows, places, roubles,
    // kopecks.
    const WaybillWords w = NumberWords::waybillWords(items);
    QCOMPARE((QStringList{w.rows, w.places, w.roubles, w.kopecks}), words);
}

QTEST_MAIN(TestNumberWords)
#include "tst_numberwords.moc"
