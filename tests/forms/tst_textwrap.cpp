// Word wrap of the text objects: the lines of ordinary texts, and measuring linear in the text.
#include "forms/fonts.h"
#include "forms/textwrap.h"

#include <QtTest>

using namespace Forms;

namespace {

FontSpec arial8() {
    FontSpec f;
    f.size = 8;
    return f;
}

// The lines as the engine broke them before: a word added while the line fits, and a word
// wider than the line cut at its longest fitting head, tried from the longest down.
QStringList wrapAsBefore(const QString& text, const FontSpec& font, double width) {
    QStringList out;
    if (textWidth(font, text) <= width) {
        out << text;
        return out;
    }
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '))) {
        const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (textWidth(font, candidate) <= width || candidate.isEmpty()) {
            line = candidate;
            continue;
        }
        if (!line.isEmpty())
            out << line;
        QString rest = word;
        while (textWidth(font, rest) > width && rest.size() > 1) {
            int n = int(rest.size()) - 1;
            while (n > 1 && textWidth(font, rest.left(n)) > width)
                --n;
            out << rest.left(n);
            rest = rest.mid(n);
        }
        line = rest;
    }
    out << line;
    return out;
}

// Counts what a wrap measures.
struct Counter {
    FontSpec font = arial8();
    qint64 calls = 0;
    qint64 characters = 0;
    TextMeasure measure() {
        return [this](const QString& s) {
            ++calls;
            characters += s.size();
            return textWidth(font, s);
        };
    }
};

} // namespace

class TestTextWrap : public QObject {
    Q_OBJECT

private slots:
    void linesAsBefore_data();
    void linesAsBefore();
    void brokenWords_data();
    void brokenWords();
    void linearMeasuring_data();
    void linearMeasuring();
};

void TestTextWrap::linesAsBefore_data() {
    QTest::addColumn<QString>("text");
    // Texts of the forms: item names, headings, requisites, sums in words, and the odd shapes a
    // typed text takes (double, leading and trailing spaces, long numbers, a long word).
    QTest::newRow("item name") << "Бинт марлевый медицинский нестерильный 7 м х 14 см ГОСТ 1172-93";
    QTest::newRow("item name 2")
        << "Перчатки хирургические латексные стерильные, размер 7,5 ГОСТ Р 52238-2004";
    QTest::newRow("heading") << "№ пп";
    QTest::newRow("heading 2") << "наименование, характерис- тика, сорт, артикул товара";
    QTest::newRow("requisites")
        << "ООО «Северная звезда», 185000, г. Петрозаводск, ул. Ленина, д. 1, тел. 8142-000000, "
           "ИНН 1001000001, р/с 40702810000000000001 в ПАО «Онежский банк», БИК 048600001";
    QTest::newRow("sum in words") << "Девятьсот девяносто девять миллиардов девятьсот девяносто "
                                     "девять миллионов девятьсот девяносто девять тысяч";
    QTest::newRow("double spaces") << "Вата  медицинская   100 г    гигроскопическая";
    QTest::newRow("leading and trailing spaces") << "   Шприц 5 мл трёхкомпонентный   ";
    QTest::newRow("only spaces") << "                                                          ";
    QTest::newRow("long number") << "р/с 4070281000000000000140702810000000000001 в банке";
    QTest::newRow("long word among words")
        << "Салфетки ПолотноНетканоеСпанлейсДвухслойноеПерфорированное 16 х 14 см N 20";
    QTest::newRow("latin") << "Office official fluffy WAVE Ta To, 10 x 20 mm";
    QTest::newRow("empty") << "";
}

void TestTextWrap::linesAsBefore() {
    QFETCH(QString, text);
    const FontSpec font = arial8();
    // Every width from a one-letter column to a wide cell, and the widths of the forms' cells.
    QList<double> widths{24, 36, 52, 84, 224, 372, 388, 836};
    for (double w = 3; w < 400; w += 2.5)
        widths << w;
    for (double w : widths)
        QCOMPARE(wrapParagraph(text, font, w), wrapAsBefore(text, font, w));
}

void TestTextWrap::brokenWords_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");
    QTest::addColumn<QStringList>("lines");
    // One unit a character: the lines are plain to read.
    QTest::newRow("a word cut into heads")
        << "abcdefghij" << 4.0 << QStringList{"abcd", "efgh", "ij"};
    QTest::newRow("the rest takes words")
        << "abcdefghij k lm" << 4.0 << QStringList{"abcd", "efgh", "ij k", "lm"};
    QTest::newRow("after a line") << "ab cdefghij" << 4.0 << QStringList{"ab", "cdef", "ghij"};
    QTest::newRow("one character a line") << "abc" << 0.5 << QStringList{"a", "b", "c"};
    QTest::newRow("spaces after a break dropped")
        << "abcd   ef" << 4.0 << QStringList{"abcd", "ef"};
    QTest::newRow("a trailing space kept") << "ab cd ef" << 6.0 << QStringList{"ab cd", "ef"};
}

void TestTextWrap::brokenWords() {
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(QStringList, lines);
    const TextMeasure oneUnit = [](const QString& s) { return double(s.size()); };
    QCOMPARE(wrapParagraph(text, width, oneUnit), lines);
}

void TestTextWrap::linearMeasuring_data() {
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("unit"); // repeated after the head to the text's length
    QTest::addColumn<double>("width");
    // The kinds of long text that were slow: no space at all, in a narrow and a wide cell, and
    // with characters of unequal width; and with spaces, many short words.
    QTest::newRow("У, packing cell") << ""
                                     << "У" << 52.0;
    QTest::newRow("У, name cell") << ""
                                  << "У" << 224.0;
    QTest::newRow("mixed widths, wide cell") << ""
                                             << "WiШ1." << 836.0;
    QTest::newRow("a long word after words") << QString("ab ").repeated(30) << "У" << 52.0;
    QTest::newRow("one-letter words") << ""
                                      << "a " << 224.0;
    QTest::newRow("words") << ""
                           << "Бинт марлевый " << 224.0;
}

void TestTextWrap::linearMeasuring() {
    QFETCH(QString, head);
    QFETCH(QString, unit);
    QFETCH(double, width);
    for (int length : {1000, 10000, 20000}) {
        QString text = head;
        while (text.size() < length)
            text += unit;
        text.truncate(length);
        Counter c;
        const QStringList lines = wrapParagraph(text, width, c.measure());
        // Nothing lost but spaces, and no line wider than the width unless a single character.
        QCOMPARE(lines.join(QString()).remove(QLatin1Char(' ')),
                 QString(text).remove(QLatin1Char(' ')));
        for (const QString& line : lines)
            QVERIFY(line.size() <= 1 || textWidth(c.font, line) <= width);
        // What it measures grows with the text, not with its square: a few characters and
        // fewer widths than the text has characters.
        QVERIFY2(
            c.characters <= 8 * qint64(length),
            qPrintable(
                QStringLiteral("%1 characters measured for %2").arg(c.characters).arg(length)));
        QVERIFY2(c.calls <= qint64(length),
                 qPrintable(QStringLiteral("%1 widths measured for %2").arg(c.calls).arg(length)));
        qDebug("%d characters: %lld widths, %lld characters measured", length, c.calls,
               c.characters);
    }
}

QTEST_MAIN(TestTextWrap)
#include "tst_textwrap.moc"
