// Values in the client's messages: a parameter written as the client takes it and read back as a
// column; the values a parameter refuses. No database.
#include "core/apperror.h"
#include "core/fbvalues.h"

#include <QtTest>

#include <firebird/Interface.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace {

// One value's message: the null flag first, the value after it.
struct Message {
    // The null flag sits at offset 0, and the value starts at sizeof(std::max_align_t), so the
    // value is aligned for any type it may hold; length matters only for text types.
    explicit Message(unsigned type, int scale = 0, unsigned length = 0) {
        slot.type = type;
        slot.scale = scale;
        slot.length = length;
        slot.nullOffset = 0;
        slot.offset = sizeof(std::max_align_t);
    }
    // The buffer's storage is seen as bytes, as the FbValues functions take a message.
    unsigned char* data() { return reinterpret_cast<unsigned char*>(buffer.data()); }
    FbValues::Slot slot;
    // Elements of std::max_align_t give storage aligned for any value, and the vector starts them
    // zeroed.
    std::vector<std::max_align_t> buffer = std::vector<std::max_align_t>(64);
};

} // namespace

class TestFbValues : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void dayZero();
    void null();
    void refused_data();
    void refused();
};

// Each row writes value as a parameter of the given type, scale and length and expects read when
// the slot is read back as a column.
void TestFbValues::roundTrip_data() {
    QTest::addColumn<unsigned>("type");
    QTest::addColumn<int>("scale");
    QTest::addColumn<unsigned>("length");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("read");

    const QDate date(2026, 3, 15);
    const QDateTime moment(date, QTime(13, 45, 30, 250));
    QTest::newRow("date") << unsigned(SQL_TYPE_DATE) << 0 << 0u << QVariant(date) << QVariant(date);
    // Blanks around the text are accepted, and the day.month.year form gives the same date.
    QTest::newRow("date from dd.MM.yyyy")
        << unsigned(SQL_TYPE_DATE) << 0 << 0u << QVariant(QStringLiteral(" 15.03.2026 "))
        << QVariant(date);
    QTest::newRow("date from the ISO form")
        << unsigned(SQL_TYPE_DATE) << 0 << 0u << QVariant(QStringLiteral("2026-03-15"))
        << QVariant(date);
    // Only the date part of a moment is written, so the time is dropped.
    QTest::newRow("date of a moment")
        << unsigned(SQL_TYPE_DATE) << 0 << 0u << QVariant(moment) << QVariant(date);
    QTest::newRow("timestamp") << unsigned(SQL_TIMESTAMP) << 0 << 0u << QVariant(moment)
                               << QVariant(moment);
    // A date written to a timestamp reads back at midnight.
    QTest::newRow("timestamp of a date") << unsigned(SQL_TIMESTAMP) << 0 << 0u << QVariant(date)
                                         << QVariant(QDateTime(date, QTime(0, 0)));
    QTest::newRow("time") << unsigned(SQL_TYPE_TIME) << 0 << 0u << QVariant(QTime(8, 5, 1, 7))
                          << QVariant(QTime(8, 5, 1, 7));
    // Scale -2 stores hundredths, 18720.5 becomes 1872050, and a scaled column reads back as a
    // double.
    QTest::newRow("NUMERIC(15,2) from text")
        << unsigned(SQL_INT64) << -2 << 0u << QVariant(QStringLiteral("18720.5"))
        << QVariant(18720.5);
    // -0.125 times 100 is -12.5, which rounds away from zero to -13 and reads back as -0.13.
    QTest::newRow("NUMERIC(15,2) rounds half away from zero")
        << unsigned(SQL_INT64) << -2 << 0u << QVariant(-0.125) << QVariant(-0.13);
    // With scale -3, 12 is stored as 12000 and reads back as the double 12.0.
    QTest::newRow("NUMERIC(9,3) from an integer")
        << unsigned(SQL_LONG) << -3 << 0u << QVariant(12) << QVariant(12.0);
    // A whole double goes into an unscaled INTEGER and reads back as an int.
    QTest::newRow("INTEGER from a whole double")
        << unsigned(SQL_LONG) << 0 << 0u << QVariant(42.0) << QVariant(42);
    QTest::newRow("INTEGER from text")
        << unsigned(SQL_LONG) << 0 << 0u << QVariant(QStringLiteral(" -7 ")) << QVariant(-7);
    // -32768 is the lowest SMALLINT value and still fits.
    QTest::newRow("SMALLINT") << unsigned(SQL_SHORT) << 0 << 0u << QVariant(qint64(-32768))
                              << QVariant(-32768);
    QTest::newRow("BIGINT") << unsigned(SQL_INT64) << 0 << 0u
                            << QVariant(qint64(9000000000000000000LL))
                            << QVariant(qint64(9000000000000000000LL));
    QTest::newRow("DOUBLE PRECISION from text")
        << unsigned(SQL_DOUBLE) << 0 << 0u << QVariant(QStringLiteral(" 15.6 ")) << QVariant(15.6);
    QTest::newRow("FLOAT") << unsigned(SQL_FLOAT) << 0 << 0u << QVariant(0.5) << QVariant(0.5);
    QTest::newRow("BOOLEAN") << unsigned(SQL_BOOLEAN) << 0 << 0u << QVariant(true)
                             << QVariant(true);
    QTest::newRow("VARCHAR, Cyrillic")
        << unsigned(SQL_VARYING) << 0 << 20u << QVariant(QStringLiteral("Бинт марлевый"))
        << QVariant(QStringLiteral("Бинт марлевый"));
    // Four characters fit a length of exactly 4.
    QTest::newRow("VARCHAR filled")
        << unsigned(SQL_VARYING) << 0 << 4u << QVariant(QStringLiteral("Шпри"))
        << QVariant(QStringLiteral("Шпри"));
    // A CHAR column reads back padded with blanks to its length of 6.
    QTest::newRow("CHAR padded with blanks")
        << unsigned(SQL_TEXT) << 0 << 6u << QVariant(QStringLiteral("шт"))
        << QVariant(QStringLiteral("шт    "));
    // A number written to a text column becomes its text, here "15.6".
    QTest::newRow("text of a number")
        << unsigned(SQL_VARYING) << 0 << 20u << QVariant(15.6) << QVariant(QStringLiteral("15.6"));
    // A date written to a text column takes the ISO form.
    QTest::newRow("text of a date") << unsigned(SQL_VARYING) << 0 << 20u << QVariant(date)
                                    << QVariant(QStringLiteral("2026-03-15"));
}

void TestFbValues::roundTrip() {
    QFETCH(unsigned, type);
    QFETCH(int, scale);
    QFETCH(unsigned, length);
    QFETCH(QVariant, value);
    QFETCH(QVariant, read);

    // Each row gets its own zeroed message.
    Message m(type, scale, length);
    FbValues::writeParam(m.data(), m.slot, value, QStringLiteral("P"));
    QVERIFY(!FbValues::isNull(m.data(), m.slot));
    const QVariant back = FbValues::readColumn(m.data(), m.slot);
    // The type is compared first, so 12 and 12.0 cannot pass for each other.
    QCOMPARE(back.typeId(), read.typeId());
    // Doubles are compared within 1e-9, since scaled values pass through whole-number storage.
    if (read.typeId() == QMetaType::Double)
        QVERIFY2(std::fabs(back.toDouble() - read.toDouble()) < 1e-9, qPrintable(back.toString()));
    else
        QCOMPARE(back, read);
}

void TestFbValues::dayZero() {
    // The client counts days from 17 November 1858.
    Message m(SQL_TYPE_DATE);
    // The client's own day 0 must be written as 0.
    FbValues::writeParam(m.data(), m.slot, QDate(1858, 11, 17), QStringLiteral("P"));
    // The raw date is read at the value offset, apart from readColumn.
    QCOMPARE(FbValues::load<ISC_DATE>(m.data() + m.slot.offset), ISC_DATE(0));
    // Writing 61114 directly checks the other direction: that many days after day 0 reads as 15
    // March 2026.
    FbValues::store<ISC_DATE>(m.data() + m.slot.offset, ISC_DATE(61114));
    QCOMPARE(FbValues::readColumn(m.data(), m.slot), QVariant(QDate(2026, 3, 15)));
}

// A slot once written with a value must be null again after a null value is written.
void TestFbValues::null() {
    Message m(SQL_LONG);
    FbValues::writeParam(m.data(), m.slot, QVariant(7), QStringLiteral("P"));
    QVERIFY(!FbValues::isNull(m.data(), m.slot));
    FbValues::writeParam(m.data(), m.slot, QVariant(), QStringLiteral("P"));
    QVERIFY(FbValues::isNull(m.data(), m.slot));
    // A QVariant typed as QString but holding no value counts as null, not as empty text.
    FbValues::writeParam(m.data(), m.slot, QVariant(QMetaType(QMetaType::QString)),
                         QStringLiteral("P"));
    QVERIFY(FbValues::isNull(m.data(), m.slot));
}

// Each row is a value that writeParam must refuse, together with the user's message it must raise.
void TestFbValues::refused_data() {
    QTest::addColumn<unsigned>("type");
    QTest::addColumn<int>("scale");
    QTest::addColumn<unsigned>("length");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");

    // Four characters against a length of 3 are refused, and both counts appear in the message.
    QTest::newRow("text too long")
        << unsigned(SQL_VARYING) << 0 << 3u << QVariant(QStringLiteral("Бинт"))
        << "Значение параметра P слишком длинное: 4 символов при "
           "допустимых 3";
    // 40000 is above the SMALLINT range.
    QTest::newRow("SMALLINT too large")
        << unsigned(SQL_SHORT) << 0 << 0u << QVariant(40000)
        << "Ошибка преобразования значения «40000» параметра P в тип SMALLINT";
    // 21474836.48 times 100 is 2147483648, one above the INTEGER maximum of 2147483647.
    QTest::newRow("NUMERIC(9,2) too large")
        << unsigned(SQL_LONG) << -2 << 0u << QVariant(21474836.48)
        << "Ошибка преобразования значения «21474836.48» параметра P в тип INTEGER";
    // A comma is not taken as a decimal separator.
    QTest::newRow("not a number") << unsigned(SQL_INT64) << -2 << 0u
                                  << QVariant(QStringLiteral("12,5"))
                                  << "Ошибка преобразования значения «12,5» параметра P в тип "
                                     "INTEGER";
    // Infinity cannot become a whole number, and the message shows it as "inf".
    QTest::newRow("not finite") << unsigned(SQL_INT64) << 0 << 0u << QVariant(qInf())
                                << "Ошибка преобразования значения «inf» параметра P в тип "
                                   "INTEGER";
    // 31 February does not exist, so the text is refused as a date.
    QTest::newRow("not a date") << unsigned(SQL_TYPE_DATE) << 0 << 0u
                                << QVariant(QStringLiteral("31.02.2026"))
                                << "Ошибка преобразования значения «31.02.2026» параметра P в "
                                   "тип DATE";
    QTest::newRow("not a double") << unsigned(SQL_DOUBLE) << 0 << 0u
                                  << QVariant(QStringLiteral("пятнадцать"))
                                  << "Ошибка преобразования значения «пятнадцать» параметра P в "
                                     "тип DOUBLE PRECISION";
    // SQL_ARRAY is refused before any value is looked at.
    QTest::newRow("a type the layer does not write")
        << unsigned(SQL_ARRAY) << 0 << 0u << QVariant(1) << "Неподдерживаемый тип параметра P";
}

// The value passes only if writeParam throws a DbError; returning normally fails the row.
void TestFbValues::refused() {
    QFETCH(unsigned, type);
    QFETCH(int, scale);
    QFETCH(unsigned, length);
    QFETCH(QVariant, value);
    QFETCH(QString, message);

    Message m(type, scale, length);
    try {
        FbValues::writeParam(m.data(), m.slot, value, QStringLiteral("P"));
        QFAIL("the value was taken");
    } catch (const DbError& e) {
        QCOMPARE(e.message(), message);
    }
}

// No application object is created, since these tests need none.
QTEST_APPLESS_MAIN(TestFbValues)
#include "tst_fbvalues.moc"
