// The values that cross the connection: a column of the current row (FbField), a named
// parameter (FbParam), and their conversion to and from the client's messages, where text is
// Windows-1251, a date a day count from 17 November 1858, a time in ten-thousandths of a second
// and a NUMERIC or DECIMAL an integer with a decimal scale.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstring>

// The value of one column of the current row.
class FbField {
public:
    FbField() = default;
    explicit FbField(QVariant v) : m_value(std::move(v)) {}
    bool isNull() const { return m_value.isNull(); }
    int asInteger() const;
    qint64 asInt64() const;
    double asDouble() const;
    QString asString() const;
    QDate asDate() const;
    const QVariant& value() const { return m_value; }

private:
    QVariant m_value;
};

// A named parameter; holds a value until the query's SQL changes or it is cleared.
class FbParam {
public:
    // A value of the type the parameter holds already replaces it in place.
    void setInteger(qint64 v) { m_value.setValue(v); }
    void setString(const QString& v) { m_value.setValue(v); }
    void setDouble(double v) { m_value.setValue(v); }
    void setDate(const QDate& v) { m_value.setValue(v); }
    void setDateTime(const QDateTime& v) { m_value.setValue(v); }
    void setValue(const QVariant& v) { m_value = v; }
    void clear() { m_value = QVariant(); }
    const QVariant& value() const { return m_value; }
    const QString& name() const { return m_name; }

private:
    friend class FbQuery;
    QString m_name; // upper case
    QVariant m_value;
};

namespace FbValues {

// Where one parameter or column lies in its message and its type there, read once when the
// statement is prepared.
struct Slot {
    unsigned type = 0; // without the nullable bit
    int subType = 0;
    int scale = 0;
    unsigned length = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

// A value at an address of a message, which need not be aligned for its type.
template <class T> void store(unsigned char* p, T v) {
    std::memcpy(p, &v, sizeof v);
}
template <class T> T load(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Writes `value` as parameter `name` into the input message at `message`: NULL when the value
// is null or invalid, otherwise converted to the slot's type. DbError naming the parameter when
// the value does not convert, is too long for the text or too large for the number, or the type
// is not one the layer writes. A BLOB with a value is the caller's, who creates it from
// blobBytes() and stores its id.
void writeParam(unsigned char* message, const Slot& slot, const QVariant& value,
                const QString& name);
// The bytes a BLOB parameter stores: a byte array as it is, anything else as Windows-1251 text.
QByteArray blobBytes(const QVariant& value);

// True when the column of `slot` is NULL in the output message at `message`.
bool isNull(const unsigned char* message, const Slot& slot);
// The column of `slot`, not NULL, from the output message at `message`: text as QString, a
// NUMERIC or DECIMAL as double, an integer as int (SMALLINT, INTEGER) or qint64 (BIGINT), a
// timestamp as QDateTime. Invalid for a BLOB (blobValue) and for types the layer does not read.
QVariant readColumn(const unsigned char* message, const Slot& slot);
// The value of a BLOB column read as `bytes`: text for sub-type 1, the bytes otherwise.
QVariant blobValue(const QByteArray& bytes, int subType);

// A value as text: a double in the general form with 15 significant digits, a date in the ISO
// form, anything else as QVariant gives it.
QString text(const QVariant& value);

// A text the client hands over (a message, a name, a plan): UTF-8, or Windows-1251 where it is
// not valid UTF-8; without the blanks around it.
QString clientText(const QByteArray& raw);

} // namespace FbValues
