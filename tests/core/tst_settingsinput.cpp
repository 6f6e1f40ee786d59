// The settings dialog's rules: the key filters by Windows-1251 code, and the VAT rate check.
#include "core/settingsinput.h"

#include <QtTest/QtTest>

class TestSettingsInput : public QObject {
    Q_OBJECT
private slots:
    void keyFilters_data();
    void keyFilters();
    void vatRate_data();
    void vatRate();
};

// Every character in a row must get the same answer from both filters.
void TestSettingsInput::keyFilters_data() {
    QTest::addColumn<QString>("characters");
    // digit: what digitAllowed must return; name: what nameAllowed must return.
    QTest::addColumn<bool>("digit");
    QTest::addColumn<bool>("name");
    QTest::newRow("digits") << "0123456789" << true << false;
    QTest::newRow("space, hyphen, full stop") << " -." << false << true;
    // Ё and ё lie outside the contiguous А..я range yet pass the name filter.
    QTest::newRow("Ё, ё") << "Ёё" << false << true;
    QTest::newRow("А..я") << "АБВЖЩЪЯабвжщъя" << false << true;
    QTest::newRow("Latin") << "AZaz" << false << false;
    QTest::newRow("punctuation") << "',;:()/\\\"_+" << false << false;
    QTest::newRow("control characters") << "\b\t\r\n" << false << false;
    // These letters have Windows-1251 codes yet both filters refuse them; the name filter takes
    // only the Russian alphabet.
    QTest::newRow("other Cyrillic (Ukrainian, Belarusian)") << "ЇїЎў" << false << false;
    QTest::newRow("no Windows-1251 code") << "€漢" << false << false;
}

void TestSettingsInput::keyFilters() {
    QFETCH(QString, characters);
    QFETCH(bool, digit);
    QFETCH(bool, name);
    for (QChar ch : characters) {
        QVERIFY2(KeyFilters::digitAllowed(ch) == digit, qPrintable(QString(ch)));
        QVERIFY2(KeyFilters::nameAllowed(ch) == name, qPrintable(QString(ch)));
    }
}

void TestSettingsInput::vatRate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("0") << "0" << true;
    QTest::newRow("20") << "20" << true;
    QTest::newRow("99") << "99" << true;
    // Leading zeros pass, while three digits, a sign, blanks, a comma or letters do not.
    QTest::newRow("leading zero") << "05" << true;
    QTest::newRow("00") << "00" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("100") << "100" << false;
    QTest::newRow("negative") << "-5" << false;
    QTest::newRow("blank around") << " 5" << false;
    QTest::newRow("fraction") << "5," << false;
    QTest::newRow("letters") << "ab" << false;
    // An Arabic-Indic digit is refused: only ASCII digits count.
    QTest::newRow("other digits") << QString::fromUtf8("٥") << false;
}

void TestSettingsInput::vatRate() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    // An empty problem means valid; otherwise the message states the allowed range.
    const QString problem = VatRate::problem(text);
    QCOMPARE(problem.isEmpty(), valid);
    if (!valid)
        QVERIFY2(problem.contains(QStringLiteral("от 0 до 99")), qPrintable(problem));
}

QTEST_APPLESS_MAIN(TestSettingsInput)
#include "tst_settingsinput.moc"
