/*
 * Converts between QVariant values and the bytes of Firebird input and output messages, guided by
 * a Slot that gives each field's type, scale, length and offsets. writeParam sets the null flag,
 * then encodes the value by its type through variantToInt, variantToDouble and variantToDate,
 * which throw a DbError naming the parameter; isNull and readColumn read the values back. Dates
 * are day counts from Firebird's epoch, times are ticks of ISC_TIME_SECONDS_PRECISION, and scaled
 * numbers are integers times a power of ten. The FbField accessors at the end turn a column's
 * QVariant into plain types, with NULL giving 0 or an empty value.
 */
#include "core/fbvalues.h"

#include "core/apperror.h"
#include "core/cp1251.h"
#include "core/regional.h"

#include <QStringDecoder>

#include <firebird/Interface.h>

#include <cmath>
#include <limits>

namespace FbValues {

namespace {

// Day 0 of Firebird's date is 17 November 1858 (Julian day 2400001).
constexpr qint64 kFbEpochJulianDay = 2400001;
// Both time conversions use kTicksPerSecond / 1000 ticks per millisecond.
constexpr unsigned kTicksPerSecond = ISC_TIME_SECONDS_PRECISION;

// QDate's Julian day minus the epoch: the epoch day itself gives 0 and the day after it gives 1.
ISC_DATE encodeDate(const QDate& d) {
    return ISC_DATE(d.toJulianDay() - kFbEpochJulianDay);
}
QDate decodeDate(ISC_DATE d) {
    return QDate::fromJulianDay(qint64(d) + kFbEpochJulianDay);
}
ISC_TIME encodeTime(const QTime& t) {
    // Milliseconds since midnight times ticks per millisecond; 00:00:01.5, for example, is 1500 ms
    // and so 1500 * (kTicksPerSecond / 1000) ticks.
    return ISC_TIME(t.msecsSinceStartOfDay()) * (kTicksPerSecond / 1000);
}
QTime decodeTime(ISC_TIME t) {
    // The integer division drops any ticks below a millisecond.
    return QTime::fromMSecsSinceStartOfDay(int(t / (kTicksPerSecond / 1000)));
}

// A negative n gives a fraction: power10(-2) is 0.01, which is how a column of scale -2 turns its
// stored integer into a value.
double power10(int n) {
    return std::pow(10.0, n);
}

[[noreturn]] void conversionError(const QString& param, const QVariant& v, const char* type) {
    throw DbError(QStringLiteral("Ошибка преобразования значения «%1» параметра %2 в тип %3")
                      .arg(v.toString(), param, QLatin1String(type)));
}

// Throws DbError when neither text form gives a valid date, so an empty text fails here; a NULL
// never reaches this point because writeParam handles it first.
QDate variantToDate(const QVariant& v, const QString& param) {
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    // Text: the ISO form or dd.MM.yyyy.
    static const DateForm iso(u"yyyy-MM-dd", QLatin1Char('-'));
    const QString s = v.toString().trimmed();
    QDate d = iso.read(s);
    if (!d.isValid())
        d = DateForm::dotted().read(s);
    if (!d.isValid())
        conversionError(param, v, "DATE");
    return d;
}

// The stored integer for a column of `scale` (zero or negative) is the value times 10^-scale,
// rounded to the nearest whole number: "12.34" at scale -2 gives 1234.
qint64 variantToInt(const QVariant& v, const QString& param, int scale) {
    bool ok = false;
    double d = 0;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        // Integers at scale 0 skip the double path and keep all 64 bits; a Bool becomes 0 or 1.
        if (scale == 0)
            return v.toLongLong();
        d = double(v.toLongLong());
        ok = true;
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        d = v.toDouble();
        // NaN and the infinities are refused.
        ok = std::isfinite(d);
        break;
    default: {
        const QString s = v.toString().trimmed();
        // At scale 0 a text is tried as an exact integer first; otherwise, or with a scale, it is
        // read as a double, so "1.5" at scale 0 rounds to 2.
        if (scale == 0) {
            const qint64 i = s.toLongLong(&ok);
            if (ok)
                return i;
        }
        d = s.toDouble(&ok);
    }
    }
    if (!ok)
        conversionError(param, v, "INTEGER");
    const double scaled = std::round(d * power10(-scale));
    // The 9.2e18 bound keeps the value within qint64's range before the cast; the narrower
    // SMALLINT and INTEGER checks are left to writeParam.
    if (std::fabs(scaled) > 9.2e18)
        conversionError(param, v, "INTEGER");
    return qint64(scaled);
}

double variantToDouble(const QVariant& v, const QString& param) {
    bool ok = false;
    const double d =
        v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    if (!ok)
        conversionError(param, v, "DOUBLE PRECISION");
    return d;
}

} // namespace

// The null flag is written for every value, -1 for NULL and 0 otherwise; a NULL leaves the data
// bytes as they were.
void writeParam(unsigned char* base, const Slot& d, const QVariant& v, const QString& name) {
    unsigned char* data = base + d.offset;
    unsigned char* nullFlag = base + d.nullOffset;
    if (v.isNull() || !v.isValid()) {
        store<short>(nullFlag, -1);
        return;
    }
    store<short>(nullFlag, 0);
    const unsigned type = d.type;
    const int scale = d.scale;
    const unsigned size = d.length;
    switch (type) {
    case SQL_VARYING:
    case SQL_TEXT: {
        // A text goes into the message as it is, one Windows-1251 byte a character.
        QString converted;
        // A QString value is used without a conversion; anything else is first made text by
        // text(), a double with 15 significant digits for example.
        const QString& s = v.typeId() == QMetaType::QString
                               ? *static_cast<const QString*>(v.constData())
                               : (converted = text(v));
        const auto n = unsigned(s.size());
        // The limit is the slot's length in bytes; the encoding writes one byte per character, so
        // counting characters is the same as counting bytes.
        if (n > size) {
            throw DbError(QStringLiteral("Значение параметра %1 слишком длинное: %2 "
                                         "символов при допустимых %3")
                              .arg(name, QString::number(s.size()), QString::number(size)));
        }
        // VARCHAR data starts after a two-byte length prefix, which is written once the text is in
        // place; CHAR is padded with blanks to its full length, so "ab" in CHAR(5) becomes "ab
        // ".
        char* out = reinterpret_cast<char*>(type == SQL_VARYING ? data + 2 : data);
        Cp1251::encode(s, out);
        if (type == SQL_VARYING)
            store<unsigned short>(data, static_cast<unsigned short>(n));
        else
            std::memset(out + n, ' ', size - n);
        break;
    }
    case SQL_SHORT: {
        const qint64 x = variantToInt(v, name, scale);
        // The scaled integer must fit the column's storage: 400 at scale -2 is 40000, which is
        // beyond SMALLINT's 32767 and so throws.
        if (x < std::numeric_limits<short>::min() || x > std::numeric_limits<short>::max())
            conversionError(name, v, "SMALLINT");
        store<short>(data, short(x));
        break;
    }
    case SQL_LONG: {
        const qint64 x = variantToInt(v, name, scale);
        if (x < std::numeric_limits<ISC_LONG>::min() || x > std::numeric_limits<ISC_LONG>::max())
            conversionError(name, v, "INTEGER");
        store<ISC_LONG>(data, ISC_LONG(x));
        break;
    }
    case SQL_INT64:
        // BIGINT gets no further range check beyond the one variantToInt already makes.
        store<ISC_INT64>(data, variantToInt(v, name, scale));
        break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        store<double>(data, variantToDouble(v, name));
        break;
    case SQL_FLOAT:
        store<float>(data, float(variantToDouble(v, name)));
        break;
    case SQL_BOOLEAN:
        store<unsigned char>(data, v.toBool() ? 1 : 0);
        break;
    case SQL_TYPE_DATE:
        store<ISC_DATE>(data, encodeDate(variantToDate(v, name)));
        break;
    case SQL_TYPE_TIME:
        store<ISC_TIME>(data, encodeTime(v.toTime()));
        break;
    // A QDateTime keeps its time of day; any other value is read as a date and gets midnight.
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        if (v.typeId() == QMetaType::QDateTime) {
            ts.timestamp_date = encodeDate(v.toDateTime().date());
            ts.timestamp_time = encodeTime(v.toDateTime().time());
        } else {
            ts.timestamp_date = encodeDate(variantToDate(v, name));
            ts.timestamp_time = 0;
        }
        store<ISC_TIMESTAMP>(data, ts);
        break;
    }
    // SQL_NULL has no data bytes; only the null flag written above matters.
    case SQL_NULL:
        break;
    default:
        throw DbError(QStringLiteral("Неподдерживаемый тип параметра %1").arg(name));
    }
}

QByteArray blobBytes(const QVariant& v) {
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : Cp1251::encode(text(v));
}

// Any nonzero flag counts as NULL, not only -1.
bool isNull(const unsigned char* base, const Slot& d) {
    return load<short>(base + d.nullOffset) != 0;
}

QVariant readColumn(const unsigned char* base, const Slot& d) {
    const unsigned char* data = base + d.offset;
    const int scale = d.scale;
    // A scaled value becomes a double, so 12345 at scale -2 gives 123.45; at scale 0 the integer
    // stays a qint64.
    auto scaled = [&](qint64 x) -> QVariant {
        if (scale == 0)
            return QVariant::fromValue(x);
        return double(x) * power10(scale);
    };
    switch (d.type) {
    case SQL_VARYING: {
        // The two-byte prefix gives the byte count, which in Windows-1251 is also the character
        // count.
        const auto len = load<unsigned short>(data);
        return Cp1251::decode(reinterpret_cast<const char*>(data + 2), len);
    }
    case SQL_TEXT:
        // CHAR is decoded at its full slot length, trailing blanks included.
        return Cp1251::decode(reinterpret_cast<const char*>(data), qsizetype(d.length));
    case SQL_SHORT:
        return scale == 0 ? QVariant(int(load<short>(data))) : scaled(load<short>(data));
    case SQL_LONG:
        return scale == 0 ? QVariant(int(load<ISC_LONG>(data))) : scaled(load<ISC_LONG>(data));
    case SQL_INT64:
        return scaled(load<ISC_INT64>(data));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return load<double>(data);
    case SQL_FLOAT:
        return double(load<float>(data));
    case SQL_BOOLEAN:
        return load<unsigned char>(data) != 0;
    case SQL_TYPE_DATE:
        return decodeDate(load<ISC_DATE>(data));
    case SQL_TYPE_TIME:
        return decodeTime(load<ISC_TIME>(data));
    case SQL_TIMESTAMP: {
        const auto ts = load<ISC_TIMESTAMP>(data);
        return QDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time));
    }
    default:
        return QVariant();
    }
}

QVariant blobValue(const QByteArray& bytes, int subType) {
    if (subType == 1)
        return Cp1251::decode(bytes);
    return bytes;
}

QString text(const QVariant& v) {
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    return v.toString();
}

QString clientText(const QByteArray& raw) {
    // The whole text is decoded as UTF-8 first; if any sequence is invalid the decoder reports an
    // error, and the raw bytes are decoded again from the start as Windows-1251.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(raw);
    if (utf8.hasError())
        text = Cp1251::decode(raw);
    return text.trimmed();
}

} // namespace FbValues

// ---------------------------------------------------------------- FbField

int FbField::asInteger() const {
    // Goes through asInt64, so the same NULL and rounding rules apply.
    return int(asInt64());
}

qint64 FbField::asInt64() const {
    // A NULL reads as 0, not as an error.
    if (m_value.isNull())
        return 0;
    bool ok = false;
    const qint64 v = m_value.toLongLong(&ok);
    if (ok)
        return v;
    // A value that is not an integer but converts to a double is rounded to the nearest whole
    // number, halves away from zero: 2.5 gives 3.
    const double d = m_value.toDouble(&ok);
    if (ok)
        return qint64(std::llround(d));
    throw DbError(QStringLiteral("Значение «%1» не является целым числом").arg(m_value.toString()));
}

double FbField::asDouble() const {
    if (m_value.isNull())
        return 0;
    bool ok = false;
    const double d = m_value.toDouble(&ok);
    if (!ok)
        throw DbError(QStringLiteral("Значение «%1» не является числом").arg(m_value.toString()));
    return d;
}

QString FbField::asString() const {
    if (m_value.isNull())
        return QString();
    return FbValues::text(m_value);
}

QDate FbField::asDate() const {
    if (m_value.isNull())
        return QDate();
    // A timestamp gives its date; other types go through QVariant::toDate.
    if (m_value.typeId() == QMetaType::QDateTime)
        return m_value.toDateTime().date();
    return m_value.toDate();
}
