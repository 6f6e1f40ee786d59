#include "core/contractreader.h"

#include "core/apperror.h"
#include "core/cp1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QtAlgorithms>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

TRefItemList RefItemList;
TContTitle ContTitle;
TContDataList ContDataList;

namespace {

// KOI8-R byte -> Windows-1251 byte. 01..7F stay as they are; the letters and the few symbols
// both code pages know map exactly; box drawing and the other pseudographics become plain
// approximations. Nothing maps to '#', CR or LF.
constexpr std::array<unsigned char, 128> kKoi8High = {
    // 80
    0x2D, 0xA6, 0x2D, 0xAC, 0x4C, 0x2D, 0x2B, 0x2B, //
    0x54, 0x2B, 0x2B, 0x2D, 0x2D, 0x2D, 0xA6, 0xA6, //
    // 90
    0x2D, 0x2D, 0x2D, 0x3F, 0xA6, 0x95, 0x76, 0x3F, //
    0x3F, 0x3F, 0x20, 0x3F, 0xB0, 0x3F, 0xB7, 0x3F, //
    // A0
    0x3D, 0xA6, 0x2D, 0xB8, 0xE3, 0xE3, 0xAC, 0xAC, //
    0xAC, 0x4C, 0x4C, 0x4C, 0x2D, 0x2D, 0x2D, 0xA6, //
    // B0
    0xA6, 0xA6, 0xA6, 0xA8, 0xA6, 0xA6, 0x54, 0x54, //
    0x54, 0xA6, 0xA6, 0xA6, 0x2B, 0x2B, 0x2B, 0xA9, //
    // C0: ю а б ц д е ф г х и й к л м н о
    0xFE, 0xE0, 0xE1, 0xF6, 0xE4, 0xE5, 0xF4, 0xE3, //
    0xF5, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, //
    // D0: п я р с т у ж в ь ы з ш э щ ч ъ
    0xEF, 0xFF, 0xF0, 0xF1, 0xF2, 0xF3, 0xE6, 0xE2, //
    0xFC, 0xFB, 0xE7, 0xF8, 0xFD, 0xF9, 0xF7, 0xFA, //
    // E0: Ю А Б Ц Д Е Ф Г Х И Й К Л М Н О
    0xDE, 0xC0, 0xC1, 0xD6, 0xC4, 0xC5, 0xD4, 0xC3, //
    0xD5, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, //
    // F0: П Я Р С Т У Ж В Ь Ы З Ш Э Щ Ч Ъ
    0xCF, 0xDF, 0xD0, 0xD1, 0xD2, 0xD3, 0xC6, 0xC2, //
    0xDC, 0xDB, 0xC7, 0xD8, 0xDD, 0xD9, 0xD7, 0xDA, //
};

// The two tables every byte of a file goes through: KOI8-R to its Windows-1251 byte (what the
// format's rules look at) and to its character (what the results hold).
struct Koi8Tables {
    std::array<unsigned char, 256> cp1251;
    std::array<char16_t, 256> utf16;

    Koi8Tables() {
        for (int b = 0; b < 256; ++b) {
            cp1251[std::size_t(b)] = ConvertKoi8Byte(static_cast<unsigned char>(b));
            utf16[std::size_t(b)] = Cp1251::toUnicode(cp1251[std::size_t(b)]);
        }
    }
};

const Koi8Tables& koi8Tables() {
    static const Koi8Tables tables;
    return tables;
}

using Byte = unsigned char;

constexpr std::string_view kTagOpen[4] = {"[REFERENCEBOOKS]", "[CONTRACT]", "[CONTRACT2]",
                                          "[CONTRACT3]"};
constexpr std::string_view kTagClose[4] = {"[/REFERENCEBOOKS]", "[/CONTRACT]", "[/CONTRACT2]",
                                           "[/CONTRACT3]"};
enum Section { RefBooks, Header, Positions, Distribution };

QString tagName(std::string_view tag) {
    return QLatin1String(tag.data(), qsizetype(tag.size()));
}

// A failed check: the message of the check itself, and the cause as the read error names it
// on its second line ("не существует", "строка 12, поле 3: ...").
class ReadFailure : public AppError {
public:
    ReadFailure(const QString& message, QString cause)
        : AppError(message), m_cause(std::move(cause)) {}
    const QString& cause() const { return m_cause; }

private:
    QString m_cause;
};

[[noreturn]] void fail(const QString& message, const QString& cause) {
    throw ReadFailure(message, cause);
}
[[noreturn]] void fail(const QString& message) {
    throw ReadFailure(message, message);
}

// ---- lines and fields ---------------------------------------------------------------------

// What a byte means to the line and field structure. No KOI8-R byte above 7F converts to any of
// these, so the structure is read from the file's own bytes.
enum ByteKind : unsigned char { Plain, Hash, LineBreak, Bracket };
constexpr std::array<ByteKind, 256> kByteKinds = [] {
    std::array<ByteKind, 256> kinds{};
    kinds['#'] = Hash;
    kinds['\r'] = LineBreak;
    kinds['\n'] = LineBreak;
    kinds['['] = Bracket; // every section tag starts with it
    return kinds;
}();
inline ByteKind kindOf(Byte c) {
    return kByteKinds[c];
}
inline ByteKind kindOf(char16_t c) {
    return c < 256 ? kByteKinds[c] : Plain;
}

// The bytes of a text that are not Plain, one after another: sixteen bytes are compared at
// once, and their matches are handed out one by one.
class ByteSpecials {
public:
    ByteSpecials(const Byte* p, const Byte* end) : m_end(end) { load(p); }

    // The next byte that is not Plain, after the one returned last; end when there is none.
    const Byte* next() {
        while (m_found == 0) {
            if (m_end - m_block <= 16)
                return m_end;
            load(m_block + 16);
        }
        const Byte* at = m_block + qCountTrailingZeroBits(m_found);
        m_found &= m_found - 1;
        return at;
    }

private:
    void load(const Byte* block) {
        m_block = block;
        m_found = 0;
#ifdef __SSE2__
        if (m_end - block >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
            const __m128i any = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('#')),
                                                          _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))),
                                             _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')),
                                                          _mm_cmpeq_epi8(v, _mm_set1_epi8('['))));
            m_found = unsigned(_mm_movemask_epi8(any));
            return;
        }
#endif
        for (int k = 0; k < 16 && block + k < m_end; ++k) {
            if (kindOf(block[k]) != Plain)
                m_found |= 1u << k;
        }
    }

    const Byte* m_block = nullptr;
    unsigned m_found = 0; // the bytes of the block at m_block not handed out yet
    const Byte* m_end;
};

// The same for the characters of a QString, one at a time.
class CharSpecials {
public:
    CharSpecials(const char16_t* p, const char16_t* end) : m_p(p), m_end(end) {}
    const char16_t* next() {
        while (m_p != m_end && kindOf(*m_p) == Plain)
            ++m_p;
        return m_p == m_end ? m_end : m_p++;
    }

private:
    const char16_t* m_p;
    const char16_t* m_end;
};

// Where a scan stopped, and whether it passed a '['.
template <class Char> struct Scan {
    const Char* stop;
    bool bracket;
};

// The field rule of contract files, the one implementation of it: a field is the text before
// each '#', text after the last '#' is no field, two adjacent '#' give an empty field, and
// nothing is trimmed. Calls field(begin, end) for every field from `start` on, taking the
// characters that matter from `specials`. With kOneLine the scan ends at the first CR or LF:
// it reads one line of a whole text, in the same pass.
template <bool kOneLine, class Char, class Specials, class Field>
Scan<Char> splitFields(const Char* start, const Char* end, Specials& specials, Field&& field) {
    bool bracket = false;
    for (;;) {
        const Char* p = specials.next();
        if (p == end)
            return {end, bracket};
        const ByteKind kind = kindOf(*p);
        if (kind == Hash) {
            field(start, p);
            start = p + 1;
        } else if (kind == Bracket) {
            bracket = true;
        } else if (kOneLine) {
            return {p, bracket};
        }
    }
}

// The start of the next line after a line that ends at `stop`: a line ends at CR, at LF or at
// CR LF. The LF of a CR LF is taken from `specials` too.
const Byte* nextLine(const Byte* stop, const Byte* end, ByteSpecials& specials) {
    if (stop == end)
        return end;
    if (*stop == '\r' && stop + 1 != end && stop[1] == '\n') {
        specials.next();
        return stop + 2;
    }
    return stop + 1;
}

// Calls line(begin, end) for every line of a text.
template <class F> void forEachLine(const Byte* p, const Byte* end, F&& line) {
    ByteSpecials specials(p, end);
    while (p != end) {
        const Byte* stop =
            splitFields<true>(p, end, specials, [](const Byte*, const Byte*) {}).stop;
        line(p, stop);
        p = nextLine(stop, end, specials);
    }
}

QString toText(const Byte* p, const Byte* end, const Koi8Tables& t) {
    QString text(end - p, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (; p != end; ++p)
        *out++ = t.utf16[*p];
    return text;
}

// The whole text converted, each of its lines followed by CR LF.
QString wholeText(const Byte* begin, const Byte* end, const Koi8Tables& t) {
    QString text(2 * (end - begin) + 2, Qt::Uninitialized);
    char16_t* const first = reinterpret_cast<char16_t*>(text.data());
    char16_t* out = first;
    forEachLine(begin, end, [&](const Byte* p, const Byte* stop) {
        for (; p != stop; ++p)
            *out++ = t.utf16[*p];
        *out++ = u'\r';
        *out++ = u'\n';
    });
    text.truncate(out - first);
    return text;
}

// Checks line 1 against the identifier mask and returns its first 38 characters.
QString checkIdentifierLine(const Byte* begin, const Byte* end, const Koi8Tables& t) {
    if (begin == end)
        fail(QStringLiteral("Файл пуст"), QStringLiteral("пустой файл"));
    ByteSpecials specials(begin, end);
    const QString first = toText(
        begin, splitFields<true>(begin, end, specials, [](const Byte*, const Byte*) {}).stop, t);
    // "{????????-????-????-????-????????????}": braces and hyphens fixed, any other character.
    bool ok = first.size() == 38 && first[0] == QLatin1Char('{') && first[37] == QLatin1Char('}');
    for (int i : {9, 14, 19, 24})
        ok = ok && first[i] == QLatin1Char('-');
    if (!ok)
        fail(QStringLiteral("Файл не соответствует формату"),
             QStringLiteral("строка 1 не является идентификатором формата"));
    return first;
}

// The finaliser of MurmurHash3: every bit of the result depends on every bit of k.
inline quint64 mix(quint64 k) {
    k = (k ^ (k >> 33)) * 0xFF51AFD7ED558CCDull;
    k = (k ^ (k >> 33)) * 0xC4CEB9FE1A85EC53ull;
    return k ^ (k >> 33);
}

// The seed of the hashes of the indexes below, drawn anew in every run, so that no file can
// choose keys that pile up in one place.
inline quint64 hashSeed() {
    return QHashSeed::globalSeed();
}

// Texts that repeat from line to line (categories, standards, comments), converted once and
// shared by every record that holds them.
class TextPool {
public:
    explicit TextPool(const Koi8Tables& tables) : m_t(tables) {}

    QString text(const Byte* begin, const Byte* end) {
        const auto n = std::size_t(end - begin);
        if (n > kLongest)
            return toText(begin, end, m_t); // long texts seldom repeat
        // Eight bytes at a time into a seeded hash.
        quint64 h = m_seed ^ n;
        const Byte* p = begin;
        for (; end - p >= 8; p += 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            h = mix(h ^ word);
        }
        quint64 last = 0;
        std::memcpy(&last, p, std::size_t(end - p));
        h = mix(h ^ last);
        if (2 * (m_used + 1) > m_slots.size())
            grow();
        Slot& s = m_slots[indexOf(h, begin, n)];
        if (s.bytes == nullptr) {
            s = {h, begin, n, toText(begin, end, m_t)};
            ++m_used;
        }
        return s.text;
    }

private:
    static constexpr std::size_t kLongest = 64;
    struct Slot {
        quint64 hash = 0;
        const Byte* bytes = nullptr; // the file's bytes, alive while it is read
        std::size_t size = 0;
        QString text;
    };

    std::size_t indexOf(quint64 h, const Byte* bytes, std::size_t n) const {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = std::size_t(h) & mask;; i = (i + 1) & mask) {
            const Slot& s = m_slots[i];
            if (s.bytes == nullptr ||
                (s.hash == h && s.size == n && std::memcmp(s.bytes, bytes, n) == 0))
                return i;
        }
    }

    void grow() {
        std::vector<Slot> old(m_slots.empty() ? 64 : 2 * m_slots.size());
        old.swap(m_slots);
        for (Slot& s : old) {
            if (s.bytes != nullptr)
                m_slots[indexOf(s.hash, s.bytes, s.size)] = std::move(s);
        }
    }

    const Koi8Tables& m_t;
    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
    const quint64 m_seed = hashSeed();
};

// Field access and conversions of one data line; every failure names the line and field.
// The fields are the file's bytes, converted only as each is read.
class Line {
public:
    Line(int lineNo, const Koi8Tables& tables) : m_lineNo(lineNo), m_t(tables) {}

    void add(const Byte* begin, const Byte* end) {
        if (m_count < kKept) {
            m_begin[m_count] = begin;
            m_end[m_count] = end;
        }
        ++m_count;
    }

    qsizetype count() const { return m_count; }

    // Fails when the line has no field i.
    void require(int i) const {
        if (Q_UNLIKELY(i >= m_count))
            missing(i);
    }

    // Field i is exactly the one character c (an ASCII character, which no other byte
    // converts to).
    bool is(int i, char c) const {
        require(i);
        return m_end[i] - m_begin[i] == 1 && *m_begin[i] == Byte(c);
    }

    QString str(int i) const {
        require(i);
        return toText(m_begin[i], m_end[i], m_t);
    }
    // The same text, shared with the earlier fields of the same bytes.
    QString str(int i, TextPool& pool) const {
        require(i);
        return pool.text(m_begin[i], m_end[i]);
    }

    int integer(int i) const {
        bool negative = false;
        const Byte* p = afterSign(i, negative);
        const Byte* const end = m_end[i];
        if (p == end)
            bad(i);
        // No byte above 7F converts to a digit.
        if (end - p <= 9) { // too short to overflow
            int value = 0;
            for (; p != end; ++p) {
                const unsigned digit = unsigned(*p) - '0';
                if (digit > 9)
                    bad(i);
                value = value * 10 + int(digit);
            }
            return negative ? -value : value;
        }
        qint64 value = 0;
        for (; p != end; ++p) {
            if (*p < '0' || *p > '9')
                bad(i);
            value = value * 10 + (*p - '0');
            if (value > qint64(std::numeric_limits<int>::max()) + 1)
                bad(i);
        }
        if (negative)
            value = -value;
        if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
            bad(i);
        return int(value);
    }

    // A decimal number with '.' as the decimal point, whatever the regional settings say:
    // [+-] digits [. digits] [e [+-] digits], at least one digit before the exponent.
    double number(int i) const {
        bool negative = false;
        const Byte* const p = afterSign(i, negative);
        const Byte* const end = m_end[i];
        // The common form at once: up to 19 digits with an optional fraction, read into an
        // exact integer and divided by an exact power of ten, which gives the correctly rounded
        // value in one operation.
        static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        quint64 mantissa = 0;
        int fraction = -1; // digits after the point; -1 before it
        const Byte* q = p;
        for (; q != end; ++q) {
            const unsigned digit = unsigned(*q) - '0';
            if (digit <= 9) {
                mantissa = mantissa * 10 + digit;
                fraction += fraction >= 0;
            } else if (*q == '.' && fraction < 0) {
                fraction = 0;
            } else {
                break;
            }
        }
        const qsizetype digits = (q - p) - (fraction >= 0);
        if (q == end && digits > 0 && digits <= 19 && mantissa <= (quint64(1) << 53)) {
            const double value =
                fraction > 0 ? double(mantissa) / kPowers[fraction] : double(mantissa);
            return negative ? -value : value;
        }
        return anyNumber(i);
    }

    // A date in the regional short date form or as dd.MM.yyyy.
    QDate date(int i, const DateForm& regional) const {
        require(i);
        // No date form is longer: two one- or two-digit parts, a year of four, two separators.
        constexpr qsizetype kLongest = 10;
        const qsizetype n = m_end[i] - m_begin[i];
        if (n > kLongest)
            bad(i);
        char16_t text[kLongest];
        for (qsizetype k = 0; k < n; ++k)
            text[k] = m_t.utf16[m_begin[i][k]];
        const QStringView view(text, n);
        QDate d = regional.read(view);
        if (!d.isValid())
            d = DateForm::dotted().read(view);
        if (!d.isValid())
            bad(i);
        return d;
    }

    int lineNo() const { return m_lineNo; }

private:
    // Enough for every field a line is read for (0 to 19); later ones are only counted.
    static constexpr int kKept = 24;

    // Field i after its sign, if it has one; `negative` says which.
    const Byte* afterSign(int i, bool& negative) const {
        require(i);
        const Byte* p = m_begin[i];
        if (p != m_end[i] && isSign(*p))
            negative = m_t.cp1251[*p++] == '-';
        return p;
    }

    bool isSign(Byte b) const {
        const Byte c = m_t.cp1251[b];
        return c == '-' || c == '+';
    }

    // A number field of any length or with an exponent: its syntax checked here, its value
    // from the standard conversion.
    double anyNumber(int i) const {
        const Byte* const begin = m_begin[i];
        const Byte* const end = m_end[i];
        const Byte* p = begin;
        auto digits = [&] {
            const Byte* from = p;
            while (p != end && *p >= '0' && *p <= '9')
                ++p;
            return p - from;
        };
        if (p != end && isSign(*p))
            ++p;
        qsizetype mantissa = digits();
        if (p != end && *p == '.') {
            ++p;
            mantissa += digits();
        }
        if (mantissa == 0)
            bad(i);
        if (p != end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p != end && isSign(*p))
                ++p;
            if (digits() == 0)
                bad(i);
        }
        if (p != end)
            bad(i);
        std::string text;
        text.reserve(std::size_t(end - begin));
        for (p = begin; p != end; ++p) {
            if (p != begin || m_t.cp1251[*p] != '+')
                text += char(m_t.cp1251[*p]);
        }
        double value = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
        if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(value))
            bad(i);
        return value;
    }

    [[noreturn]] Q_DECL_COLD_FUNCTION void missing(int i) const {
        fail(QStringLiteral("Строка %1: нет поля %2").arg(m_lineNo).arg(i),
             QStringLiteral("строка %1, поле %2: поля нет").arg(m_lineNo).arg(i));
    }

    [[noreturn]] Q_DECL_COLD_FUNCTION void bad(int i) const {
        const QString value = toText(m_begin[i], m_end[i], m_t).left(40);
        fail(QStringLiteral("Строка %1, поле %2: недопустимое значение \"%3\"")
                 .arg(m_lineNo)
                 .arg(i)
                 .arg(value),
             QStringLiteral("строка %1, поле %2: недопустимое значение \"%3\"")
                 .arg(m_lineNo)
                 .arg(i)
                 .arg(value));
    }

    const Byte* m_begin[kKept];
    const Byte* m_end[kKept];
    int m_count = 0;
    int m_lineNo;
    const Koi8Tables& m_t;
};

// ---- look-ups -----------------------------------------------------------------------------

// The first position stored under each key: small keys in a plain array when one is asked for
// (position numbers run 1, 2, 3...), the others in a table with open addressing and linear
// probing, doubled before it is three quarters full.
class FirstPositions {
public:
    // Room for n keys, and keys below `dense` in the plain array.
    void reserve(std::size_t n, std::size_t dense = 0) {
        if (dense > m_dense.size())
            m_dense.resize(dense, -1);
        while (full(m_used + n))
            grow();
    }

    // Stores `position` under `key` unless the key has one already; true when it stored it.
    bool add(quint64 key, qsizetype position) {
        if (key < m_dense.size()) {
            if (m_dense[std::size_t(key)] >= 0)
                return false;
            m_dense[std::size_t(key)] = position;
            return true;
        }
        if (full(m_used + 1))
            grow();
        Slot& s = m_slots[indexOf(key)];
        if (s.position >= 0)
            return false;
        s = {key, position};
        ++m_used;
        return true;
    }

    // The position stored under `key`, or -1.
    qsizetype find(quint64 key) const {
        if (key < m_dense.size())
            return m_dense[std::size_t(key)];
        return m_slots.empty() ? -1 : m_slots[indexOf(key)].position;
    }

private:
    struct Slot {
        quint64 key = 0;
        qsizetype position = -1;
    };

    // At most three slots in four are used.
    bool full(std::size_t keys) const { return 4 * keys > 3 * m_slots.size(); }

    // Keys that differ only in their two lowest bits (identifiers 100, 101, 102, 103) share a
    // group of four neighbouring slots, so that elements read in order are stored and found
    // in order. The groups are spread by a hash seeded anew in every run, so that no file can
    // choose identifiers that pile up in one place.
    std::size_t indexOf(quint64 key) const {
        const std::size_t mask = m_slots.size() - 1;
        const quint64 group = mix((key >> 2) ^ m_seed);
        std::size_t i = (std::size_t(group) << 2 | std::size_t(key & 3)) & mask;
        while (m_slots[i].position >= 0 && m_slots[i].key != key)
            i = (i + 1) & mask;
        return i;
    }

    void grow() {
        std::vector<Slot> old(m_slots.empty() ? 64 : 2 * m_slots.size());
        old.swap(m_slots);
        for (const Slot& s : old) {
            if (s.position >= 0)
                m_slots[indexOf(s.key)] = s;
        }
    }

    std::vector<qsizetype> m_dense;
    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
    const quint64 m_seed = hashSeed();
};

// Directory look-ups by (directory, identifier), finding an element's first occurrence: the
// one look-up of the reader and of FindRefItem.
class RefIndex {
public:
    // Indexes the elements the list holds; added() indexes each one appended later.
    explicit RefIndex(const TRefItemList& list) : m_list(list) {
        reserve(std::size_t(list.size()));
        for (qsizetype i = 0; i < list.size(); ++i)
            m_isFirst.push_back(m_first.add(key(list[i].refBook, list[i].id), i));
    }

    void reserve(std::size_t n) {
        m_first.reserve(n);
        m_isFirst.reserve(m_isFirst.size() + n);
    }

    // Call after appending an element to the list.
    void added() {
        const qsizetype i = m_list.size() - 1;
        m_isFirst.push_back(m_first.add(key(m_list[i].refBook, m_list[i].id), i));
    }

    // The element's position. With a line number (from 1) the failures name the line and the
    // number of the identifier's field.
    qsizetype position(int refBook, int id, int lineNo = 0, int field = 0) const {
        qsizetype hint = -1;
        return position(refBook, id, hint, lineNo, field);
    }

    // The same for a caller that looks elements up in the order of the directory: the element
    // it found last (its hint) and the one after it are tried before the index.
    qsizetype position(int refBook, int id, qsizetype& hint, int lineNo, int field) const {
        if (id == 0) {
            const QString message = QStringLiteral("Контракт содержит пустой элемент справочника");
            if (lineNo == 0)
                fail(message);
            fail(message, QStringLiteral("строка %1, поле %2: пустой элемент справочника")
                              .arg(lineNo)
                              .arg(field));
        }
        auto isFirst = [&](qsizetype i) {
            return i < m_list.size() && m_list[i].id == id && m_list[i].refBook == refBook &&
                   m_isFirst[std::size_t(i)];
        };
        if (hint >= 0) {
            if (isFirst(hint))
                return hint;
            if (isFirst(hint + 1))
                return ++hint;
        }
        const qsizetype i = m_first.find(key(refBook, id));
        if (i >= 0)
            return hint = i;
        if (lineNo == 0)
            fail(QStringLiteral("Элемент %1 справочника %2 не найден").arg(id).arg(refBook));
        fail(QStringLiteral("Строка %1: элемент %2 справочника %3 не найден")
                 .arg(lineNo)
                 .arg(id)
                 .arg(refBook),
             QStringLiteral("строка %1, поле %2: элемент %3 справочника %4 не найден")
                 .arg(lineNo)
                 .arg(field)
                 .arg(id)
                 .arg(refBook));
    }

    const TRefItem& find(int refBook, int id, qsizetype& hint, int lineNo, int field) const {
        return m_list[position(refBook, id, hint, lineNo, field)];
    }

private:
    static quint64 key(int refBook, int id) {
        return (quint64(quint32(refBook)) << 32) | quint32(id);
    }
    const TRefItemList& m_list;
    FirstPositions m_first;
    std::vector<bool> m_isFirst; // the element is the first with its directory and identifier
};

// ---- code pages ---------------------------------------------------------------------------

// How often each Russian letter occurs in Russian text, per mille, а to я (ё left out).
constexpr double kLetterFrequency[32] = {
    80.1, 15.9, 45.4, 17.0, 29.8, 84.5, 9.4, 16.5, 73.5, 12.1, 34.9, 44.0, 32.1, 67.0, 109.7, 28.1,
    47.3, 54.7, 62.6, 26.2, 2.6,  9.7,  4.8, 14.4, 7.3,  3.6,  0.4,  19.0, 17.4, 3.2,  6.4,   20.1};

// What the bytes 80..FF of a whole text say about its code page. Russian letters lie at C0..FF
// in KOI8-R and in Windows-1251 alike, but small letters at C0..DF in the one and at E0..FF in
// the other, and in another order: the same bytes read in the wrong code page give rare letters
// and words whose capitals follow small letters.
class CodePageEvidence {
public:
    CodePageEvidence(const Byte* begin, const Byte* end) : m_begin(begin), m_end(end) {
        // Most of a file is ASCII: many bytes at a time, and the bytes above 7F among them
        // one by one.
        const Byte* p = begin;
#ifdef __SSE2__
        for (; end - p >= 16; p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            for (auto high = unsigned(_mm_movemask_epi8(v)); high != 0; high &= high - 1)
                ++m_counts[p[qCountTrailingZeroBits(high)]];
        }
#else
        for (; end - p >= 8; p += 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080ull) != 0) {
                for (int k = 0; k < 8; ++k)
                    ++m_counts[p[k]];
            }
        }
#endif
        for (; p != end; ++p)
            ++m_counts[*p];
    }

    // Russian letters in UTF-8 (two bytes each) outnumber all other uses of the bytes 80..FF.
    bool mostlyUtf8() const {
        const qint64 high = count(0x80, 0xFF);
        const qint64 letters = std::min(count(0xD0, 0xD3), count(0x80, 0xBF));
        if (letters == 0 || 4 * letters <= high)
            return false; // not even if every lead byte began a letter
        return 4 * pairs().utf8Letters > high;
    }

    // The letters read as Windows-1251 make Russian text and read as KOI8-R do not: both their
    // frequencies and their case pattern (more small letters than capitals, and capitals that
    // start words rather than follow small letters) say so, over enough letters to tell.
    bool windows1251() const {
        constexpr qint64 kEnough = 32;
        constexpr double kMargin = 0.2; // log-likelihood per letter
        const qint64 letters = count(0xC0, 0xFF);
        if (letters < kEnough || count(0xE0, 0xFF) <= count(0xC0, 0xDF))
            return false;      // few letters, or most of them capitals as Windows-1251
        double likelihood = 0; // of the letters as Windows-1251 over as KOI8-R
        for (int b = 0xC0; b <= 0xFF; ++b)
            likelihood += double(m_counts[std::size_t(b)]) * logRatios()[std::size_t(b - 0xC0)];
        if (likelihood <= kMargin * double(letters))
            return false;
        // KOI8-R capitals lie at E0..FF, Windows-1251 capitals at C0..DF.
        const Pairs& p = pairs();
        return p.lowThenHigh > p.highThenLow;
    }

private:
    // Neighbouring bytes, counted only for a text that the single bytes make suspect.
    struct Pairs {
        qint64 utf8Letters = 0; // D0..D3 followed by 80..BF
        qint64 lowThenHigh = 0; // C0..DF followed by E0..FF
        qint64 highThenLow = 0; // E0..FF followed by C0..DF
    };

    const Pairs& pairs() const {
        if (!m_pairs) {
            Pairs counted;
            Byte previous = 0;
            for (const Byte* p = m_begin; p != m_end; previous = *p++) {
                const Byte b = *p;
                counted.utf8Letters +=
                    previous >= 0xD0 && previous <= 0xD3 && b >= 0x80 && b <= 0xBF;
                counted.lowThenHigh += previous >= 0xC0 && previous <= 0xDF && b >= 0xE0;
                counted.highThenLow += previous >= 0xE0 && b >= 0xC0 && b <= 0xDF;
            }
            m_pairs = counted;
        }
        return *m_pairs;
    }

    qint64 count(int from, int to) const {
        qint64 n = 0;
        for (int b = from; b <= to; ++b)
            n += m_counts[std::size_t(b)];
        return n;
    }

    // For each byte C0..FF: log(frequency of its letter in Windows-1251) minus log(frequency
    // of its letter in KOI8-R).
    static const std::array<double, 64>& logRatios() {
        static const std::array<double, 64> ratios = [] {
            std::array<double, 64> r{};
            for (int b = 0xC0; b <= 0xFF; ++b) {
                const int windows = (b - 0xC0) & 31;
                const int koi8 = (ConvertKoi8Byte(Byte(b)) - 0xC0) & 31;
                r[std::size_t(b - 0xC0)] =
                    std::log(kLetterFrequency[windows]) - std::log(kLetterFrequency[koi8]);
            }
            return r;
        }();
        return ratios;
    }

    const Byte* m_begin;
    const Byte* m_end;
    std::array<quint32, 256> m_counts{}; // exact for 80..FF
    mutable std::optional<Pairs> m_pairs;
};

// ---- the parser ---------------------------------------------------------------------------

class Parser {
public:
    explicit Parser(const Regional& regional)
        : m_t(koi8Tables()), m_dates(regional.dateForm()), m_refs(m_out.refItems), m_texts(m_t) {}

    ContractContent run(const Byte* begin, const Byte* end) {
        bool open[4] = {false, false, false, false};
        int lineNo = 0;
        ByteSpecials specials(begin, end);
        for (const Byte* p = begin; p != end;) {
            Line line(++lineNo, m_t);
            const Scan<Byte> scan = splitFields<true>(
                p, end, specials, [&line](const Byte* b, const Byte* e) { line.add(b, e); });
            if (scan.bracket)
                convertTagLine(p, scan.stop);
            for (int s = 0; s < 4 && scan.bracket; ++s) {
                if (m_tagLine.find(kTagClose[s]) != std::string::npos)
                    open[s] = false;
            }
            if (open[RefBooks])
                readElement(line);
            if (open[Header])
                readHeader(line);
            if (open[Positions])
                readPosition(line);
            if (open[Distribution])
                readDistribution(line);
            p = nextLine(scan.stop, end, specials);
            for (int s = 0; s < 4 && scan.bracket; ++s) {
                if (!open[s] && m_tagLine.find(kTagOpen[s]) != std::string::npos) {
                    open[s] = true;
                    expect(Section(s), p, end);
                }
            }
        }
        // Every whole file closes what it opens: one that ends inside a section was cut short.
        for (int s = 0; s < 4; ++s) {
            if (open[s])
                fail(QStringLiteral("Раздел %1 не закрыт").arg(tagName(kTagOpen[s])),
                     QStringLiteral("раздел %1 не закрыт").arg(tagName(kTagOpen[s])));
        }
        // A file cut right after its directory, or before it, would make an empty contract.
        if (!m_headerRead && m_out.items.isEmpty())
            fail(QStringLiteral("Файл не содержит ни шапки контракта, ни позиций"),
                 QStringLiteral("нечего загружать: нет ни шапки [CONTRACT], ни одной позиции "
                                "[CONTRACT2]"));
        // Without a header line the remark is the whole text, each line ending in CR LF.
        if (!m_headerRead)
            m_out.title.rem = wholeText(begin, end, m_t);
        return std::move(m_out);
    }

private:
    // Makes room for what a directory or positions section that opens at `from` will add, so
    // that the lists and the indexes are not copied as they grow: an element for each line of
    // the directory up to its closing tag (as the file's own bytes spell it), and a record for
    // each line from the positions to the end of the file, since the distribution adds copies
    // of them. Room that stays unused is never touched, so it takes no memory.
    void expect(Section section, const Byte* from, const Byte* end) {
        if (section != RefBooks && section != Positions)
            return;
        const std::string_view rest(reinterpret_cast<const char*>(from), std::size_t(end - from));
        const std::string_view own = rest.substr(0, rest.find(kTagClose[section]));
        if (section == RefBooks) {
            const qsizetype n = recordsAtMost(own, 5);
            if (m_out.refItems.isEmpty())
                m_out.refItems.reserve(n);
            m_refs.reserve(std::size_t(n));
        } else {
            const qsizetype n = recordsAtMost(own, 7);
            if (m_out.items.isEmpty())
                m_out.items.reserve(recordsAtMost(rest, 6));
            m_positions.reserve(std::size_t(n), std::size_t(2 * n + 64));
        }
    }

    // How many lines of a text can hold `fields` fields each: no more than it has lines (its
    // LF, or its CR where it has no LF, and a last line without either), nor than its '#'
    // allow, nor kMostReserved; a larger file lets its lists grow as they are filled.
    static qsizetype recordsAtMost(std::string_view text, int fields) {
        constexpr qsizetype kMostReserved = 1 << 20;
        qsizetype lf = 0, cr = 0, hashes = 0;
        const char* p = text.data();
        const char* const end = p + text.size();
#ifdef __SSE2__
        // Each byte of a counter counts its matches of up to 255 blocks of sixteen bytes; the
        // sums of its bytes are then added up.
        const __m128i zero = _mm_setzero_si128();
        auto sum = [&](__m128i counts) {
            const __m128i halves = _mm_sad_epu8(counts, zero);
            return qsizetype(_mm_cvtsi128_si32(halves)) +
                   qsizetype(_mm_cvtsi128_si32(_mm_srli_si128(halves, 8)));
        };
        while (end - p >= 16) {
            __m128i lfs = zero, crs = zero, hashs = zero;
            for (int block = 0; block < 255 && end - p >= 16; ++block, p += 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                lfs = _mm_sub_epi8(lfs, _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
                crs = _mm_sub_epi8(crs, _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
                hashs = _mm_sub_epi8(hashs, _mm_cmpeq_epi8(v, _mm_set1_epi8('#')));
            }
            lf += sum(lfs);
            cr += sum(crs);
            hashes += sum(hashs);
        }
#endif
        for (; p != end; ++p) {
            lf += *p == '\n';
            cr += *p == '\r';
            hashes += *p == '#';
        }
        return std::min({(lf > 0 ? lf : cr) + 1, hashes / fields, kMostReserved});
    }

    // Section tags are looked for in the converted line, as the format says.
    void convertTagLine(const Byte* p, const Byte* end) {
        m_tagLine.clear();
        for (; p != end; ++p)
            m_tagLine += char(m_t.cp1251[*p]);
    }

    void readElement(const Line& l) {
        // Filled in place; a line that fails ends the whole read.
        TRefItem& r = m_out.refItems.emplace_back();
        r.refBook = l.integer(0);
        r.id = l.integer(1);
        r.clf_code = l.str(2);
        r.dt_type = l.integer(3);
        r.spr_naim = l.str(4);
        if (l.is(0, '2') && l.count() >= 20) {
            QString* requisites[] = {&r.full_naim,    &r.inn,      &r.ind,      &r.adress,
                                     &r.phone,        &r.cur_acc,  &r.bank,     &r.br_bank,
                                     &r.bik,          &r.cor_acc,  &r.okpo,     &r.station,
                                     &r.station_code, &r.rlw_name, &r.recv_code};
            int f = 5;
            for (QString* field : requisites)
                *field = l.str(f++);
            r.hasRequisites = true;
        }
        m_refs.added();
    }

    void readHeader(const Line& l) {
        l.require(7); // a header line has at least 8 fields
        TContTitle& t = m_out.title;
        t.docno = l.str(0);
        t.data = l.date(1, m_dates);
        t.dataend = l.date(2, m_dates);
        qsizetype hint = -1;
        const TRefItem& agent = m_refs.find(l.integer(3), l.integer(4), hint, l.lineNo(), 4);
        t.agent = agent.id;
        t.agents = agent.spr_naim;
        t.target = l.str(6);
        t.rem = l.str(7);
        if (l.count() >= 10)
            t.payer = l.integer(9);
        m_headerRead = true;
    }

    void readPosition(const Line& l) {
        l.require(6); // a position line has at least 7 fields
        // Filled in place; a line that fails ends the whole read.
        const qsizetype at = m_out.items.size();
        TContData& d = m_out.items.emplace_back();
        d.posNo = l.integer(0);
        const TRefItem& goods = m_refs.find(l.integer(1), l.integer(2), m_goodsHint, l.lineNo(), 2);
        d.elem = goods.id;
        d.elemC = goods.clf_code;
        d.elemS = goods.spr_naim;
        d.unit = m_refs.find(l.integer(3), l.integer(4), m_unitHint, l.lineNo(), 4).spr_naim;
        if (!l.is(5, '0'))
            d.kat = l.str(5, m_texts);
        d.gost = l.str(6, m_texts);
        if (l.count() == 10)
            d.comment = l.str(9, m_texts);
        m_positions.add(quint32(d.posNo), at);
    }

    void readDistribution(const Line& l) {
        const TRefItem& recipient =
            m_refs.find(l.integer(1), l.integer(2), m_recipientHint, l.lineNo(), 2);
        const int posNo = l.integer(0);
        // The first record of the position; copies always follow their position, so the
        // first record with a number is the position's own.
        const qsizetype first = m_positions.find(quint32(posNo));
        if (first < 0)
            return;
        const QDate data = l.date(3, m_dates);
        const double quant = l.number(4);
        const double summa = l.number(5);
        // What this line gives the position's record, or a copy of it for a further recipient.
        auto setShare = [&](TContData& r) {
            r.recip = recipient.id;
            r.recipC = recipient.clf_code;
            r.recipS = recipient.spr_naim;
            r.data = data;
            r.quant = quant;
            r.summa = summa;
        };
        if (m_out.items[first].recip == 0) {
            setShare(m_out.items[first]);
            return;
        }
        // The copy is made in place, which may move the position's record.
        TContData& copy = m_out.items.emplace_back();
        const TContData& position = m_out.items[first];
        copy.posNo = position.posNo;
        copy.elem = position.elem;
        copy.elemC = position.elemC;
        copy.elemS = position.elemS;
        copy.kat = position.kat;
        copy.gost = position.gost;
        copy.unit = position.unit;
        copy.comment = position.comment;
        setShare(copy);
    }

    const Koi8Tables& m_t;
    const DateForm m_dates;
    ContractContent m_out;
    RefIndex m_refs;
    FirstPositions m_positions; // position number -> its first record
    TextPool m_texts;
    // Where the last look-up of each kind found its element.
    qsizetype m_goodsHint = -1, m_unitHint = -1, m_recipientHint = -1;
    std::string m_tagLine;
    bool m_headerRead = false;
};

QByteArray readBounded(const QString& fileName) {
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.exists())
        fail(QStringLiteral("Файл не существует !"), QStringLiteral("не существует"));
    if (!info.isFile())
        fail(QStringLiteral("Файл не соответствует формату"),
             info.isDir() ? QStringLiteral("это каталог, а не файл")
                          : QStringLiteral("не является обычным файлом"));
    const QString tooBig =
        QStringLiteral("слишком большой: больше %1 МБ").arg(kMaxContractFileSize / (1024 * 1024));
    if (info.size() > kMaxContractFileSize)
        fail(QStringLiteral("Файл слишком велик"), tooBig);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Не удалось открыть файл: %1").arg(file.errorString()),
             QStringLiteral("не открывается: %1").arg(file.errorString()));
    // The size is checked again while reading: the file may grow after the check.
    QByteArray bytes = file.read(kMaxContractFileSize + 1);
    if (bytes.size() > kMaxContractFileSize)
        fail(QStringLiteral("Файл слишком велик"), tooBig);
    if (file.error() != QFileDevice::NoError)
        fail(QStringLiteral("Не удалось прочитать файл: %1").arg(file.errorString()),
             QStringLiteral("не читается: %1").arg(file.errorString()));
    return bytes;
}

// True for text that is valid UTF-8 and holds Cyrillic letters in it: a contract file that an
// editor saved again in UTF-8. Read as KOI8-R it would be garbage; a real KOI8-R text with
// Russian letters is never valid UTF-8 (its letters are all lead bytes).
bool isUtf8Cyrillic(const Byte* p, const Byte* end) {
    bool cyrillic = false;
    const qsizetype n = end - p;
    for (qsizetype i = 0; i < n;) {
        const Byte b = p[i];
        int more = 0;
        if (b < 0x80)
            more = 0;
        else if (b >= 0xC2 && b <= 0xDF)
            more = 1;
        else if (b >= 0xE0 && b <= 0xEF)
            more = 2;
        else if (b >= 0xF0 && b <= 0xF4)
            more = 3;
        else
            return false;
        if (i + more >= n && more > 0)
            return false;
        for (int k = 1; k <= more; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        }
        // U+0400..U+04FF: lead bytes D0..D3.
        if (more == 1 && b >= 0xD0 && b <= 0xD3)
            cyrillic = true;
        i += 1 + more;
    }
    return cyrillic;
}

// True when the start of the data holds control bytes no text file has: binary data, or text
// in another encoding (UTF-16, say).
bool looksBinary(const QByteArray& bytes) {
    const QByteArray head = bytes.left(64);
    for (char c : head) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && b != '\t' && b != '\r' && b != '\n' && b != '\f')
            return true;
    }
    return false;
}

// The text of a file: its bytes up to the first zero byte.
std::pair<const Byte*, const Byte*> textOf(const QByteArray& bytes) {
    const auto* begin = reinterpret_cast<const Byte*>(bytes.constData());
    const auto* zero = static_cast<const Byte*>(std::memchr(begin, 0, std::size_t(bytes.size())));
    return {begin, zero ? zero : begin + bytes.size()};
}

// Parses the raw bytes of a whole file.
ContractContent parseBytes(const QByteArray& bytes, const Regional& regional) {
    const auto [begin, end] = textOf(bytes);
    const CodePageEvidence evidence(begin, end);
    if (isUtf8Cyrillic(begin, end) || evidence.mostlyUtf8())
        fail(QStringLiteral("Файл в кодировке UTF-8"),
             QStringLiteral("файл в кодировке UTF-8, ожидается KOI8-R"));
    if (evidence.windows1251())
        fail(QStringLiteral("Файл в кодировке Windows-1251"),
             QStringLiteral("файл, по-видимому, в кодировке Windows-1251, ожидается KOI8-R"));
    QString identifier;
    try {
        identifier = checkIdentifierLine(begin, end, koi8Tables());
    } catch (const ReadFailure& e) {
        if (looksBinary(bytes))
            fail(e.message(), QStringLiteral("не в кодировке KOI8-R"));
        throw;
    }
    if (identifier != CONTRACTS_GUID)
        fail(QStringLiteral("Файл не соответствует формату контрактов"),
             QStringLiteral("не файл контракта: идентификатор формата %1").arg(identifier));
    return Parser(regional).run(begin, end);
}

// Runs a read step and turns whatever it raises into the one read error: its first line as
// it always was, the file and the cause on the next.
template <class F> auto guarded(const QString& fileName, F&& step) -> decltype(step()) {
    QString cause;
    try {
        return step();
    } catch (const ReadFailure& e) {
        cause = e.cause();
    } catch (const AppError& e) {
        cause = e.message();
    } catch (const std::bad_alloc&) {
        cause = QStringLiteral("не хватает памяти");
    } catch (...) {
        cause = QStringLiteral("не читается");
    }
    const QString where =
        fileName.isEmpty() ? QString() : QDir::toNativeSeparators(fileName) + QStringLiteral(": ");
    throw AppError(kContractReadError + QLatin1Char('\n') + where + cause + QLatin1Char('.'));
}

} // namespace

unsigned char ConvertKoi8Byte(unsigned char koi8) {
    return koi8 < 0x80 ? koi8 : kKoi8High[koi8 - 0x80];
}

QByteArray ConvertKoi8(const QByteArray& koi8) {
    const Koi8Tables& t = koi8Tables();
    QByteArray out(koi8.size(), Qt::Uninitialized);
    const auto* in = reinterpret_cast<const Byte*>(koi8.constData());
    char* o = out.data();
    for (qsizetype i = 0; i < koi8.size(); ++i)
        o[i] = char(t.cp1251[in[i]]);
    return out;
}

QStringList SplitFields(const QString& line) {
    QStringList fields;
    const QStringView text(line);
    const char16_t* begin = text.utf16();
    CharSpecials specials(begin, begin + text.size());
    splitFields<false>(begin, begin + text.size(), specials,
                       [&](const char16_t* b, const char16_t* e) {
                           fields.append(QString(reinterpret_cast<const QChar*>(b), e - b));
                       });
    return fields;
}

int FindRefItem(const TRefItemList& list, int refBook, int id) {
    return int(RefIndex(list).position(refBook, id));
}

QString LoadContractText(const QString& fileName, QStringList& lines) {
    const QByteArray bytes = readBounded(fileName);
    const auto [begin, end] = textOf(bytes);
    const Koi8Tables& t = koi8Tables();
    lines.clear();
    forEachLine(begin, end,
                [&](const Byte* p, const Byte* stop) { lines.append(toText(p, stop, t)); });
    return checkIdentifierLine(begin, end, t);
}

ContractContent ParseContract(const QByteArray& bytes, const Regional& regional) {
    return guarded(QString(), [&] { return parseBytes(bytes, regional); });
}

ContractContent ReadContract(const QString& fileName, const Regional& regional) {
    return guarded(fileName, [&] { return parseBytes(readBounded(fileName), regional); });
}

void ReadContractFile(const QString& fileName, const Regional& regional) {
    ContractContent content = ReadContract(fileName, regional);
    RefItemList = std::move(content.refItems);
    ContTitle = std::move(content.title);
    ContDataList = std::move(content.items);
}
