// The date reader every part of the program uses: contract files, typed dates, the data layer.
#include "core/regional.h"

#include <QtTest>

class TestRegional : public QObject {
    Q_OBJECT

private slots:
    // Rows accept a day and month without leading zero, but demand a four-digit year, the exact
    // separator and no other characters.
    void dateForms_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date"); // invalid: refused
        const QDate april5(2023, 4, 5);
        QTest::newRow("dotted") << "dd.MM.yyyy"
                                << "."
                                << "05.04.2023" << april5;
        // Day and month may drop their leading zero.
        QTest::newRow("one-digit day and month") << "dd.MM.yyyy"
                                                 << "."
                                                 << "5.4.2023" << april5;
        QTest::newRow("american") << "MM/dd/yyyy"
                                  << "/"
                                  << "04/05/2023" << april5;
        QTest::newRow("iso") << "yyyy-MM-dd"
                             << "-"
                             << "2023-04-05" << april5;
        // The loose width holds in any field order, here in the ISO form.
        QTest::newRow("iso, one-digit month") << "yyyy-MM-dd"
                                              << "-"
                                              << "2023-4-05" << april5;
        // The year may stand in whatever position the format gives it.
        QTest::newRow("year in the middle") << "dd/yyyy/MM"
                                            << "/"
                                            << "05/2023/04" << april5;
        QTest::newRow("leap day") << "dd.MM.yyyy"
                                  << "."
                                  << "29.02.2024" << QDate(2024, 2, 29);
        // A day the month does not have is refused rather than rolled over.
        QTest::newRow("no such day") << "dd.MM.yyyy"
                                     << "."
                                     << "31.02.2023" << QDate();
        QTest::newRow("month 13") << "dd.MM.yyyy"
                                  << "."
                                  << "05.13.2023" << QDate();
        // Two- and five-digit years are both refused, so 23 is never read as 2023.
        QTest::newRow("two-digit year") << "dd.MM.yyyy"
                                        << "."
                                        << "05.04.23" << QDate();
        QTest::newRow("five-digit year") << "dd.MM.yyyy"
                                         << "."
                                         << "05.04.02023" << QDate();
        QTest::newRow("three-digit day") << "dd.MM.yyyy"
                                         << "."
                                         << "005.04.2023" << QDate();
        // Year 0 is refused although it has four digits.
        QTest::newRow("year 0") << "dd.MM.yyyy"
                                << "."
                                << "05.04.0000" << QDate();
        QTest::newRow("other separator") << "dd.MM.yyyy"
                                         << "."
                                         << "05/04/2023" << QDate();
        // DateForm.read does not trim; parseDate below does.
        QTest::newRow("blank around") << "dd.MM.yyyy"
                                      << "."
                                      << " 05.04.2023" << QDate();
        QTest::newRow("text after") << "dd.MM.yyyy"
                                    << "."
                                    << "05.04.2023x" << QDate();
        // A fourth part after the year is refused, as is a leading sign.
        QTest::newRow("fourth part") << "dd.MM.yyyy"
                                     << "."
                                     << "05.04.2023.1" << QDate();
        QTest::newRow("sign") << "dd.MM.yyyy"
                              << "."
                              << "+5.04.2023" << QDate();
        QTest::newRow("empty") << "dd.MM.yyyy"
                               << "."
                               << "" << QDate();
        // A format without yyyy yields an invalid date even for a well-formed three-part text.
        QTest::newRow("a format without a year") << "dd.MM"
                                                 << "."
                                                 << "05.04.2023" << QDate();
    }
    void dateForms() {
        QFETCH(QString, format);
        QFETCH(QString, separator);
        QFETCH(QString, text);
        QFETCH(QDate, date);
        // Only the first character of the separator column is passed.
        QCOMPARE(DateForm(format, separator[0]).read(text), date);
    }

    // A typed date: blanks around it allowed, the regional form or dd.MM.yyyy.
    void parseDate() {
        // A default Regional reads the dotted form and trims blanks first.
        Regional r;
        QCOMPARE(r.parseDate(QStringLiteral(" 05.04.2023 ")), QDate(2023, 4, 5));
        // Switches to the ISO form with '-' as separator.
        r.shortDateFormat = QStringLiteral("yyyy-MM-dd");
        r.dateSeparator = QLatin1Char('-');
        QCOMPARE(r.parseDate(QStringLiteral("2023-04-05")), QDate(2023, 4, 5));
        // dd.MM.yyyy is still accepted beside the regional form.
        QCOMPARE(r.parseDate(QStringLiteral("05.04.2023")), QDate(2023, 4, 5));
        // A third form is refused.
        QVERIFY(!r.parseDate(QStringLiteral("04/05/2023")).isValid());
        // formatDate writes in shortDateFormat.
        QCOMPARE(r.formatDate(QDate(2023, 4, 5)), QStringLiteral("2023-04-05"));
    }
};

// Creates a QCoreApplication before running the slots.
QTEST_GUILESS_MAIN(TestRegional)
#include "tst_regional.moc"
