// One object laid out and drawn on its own, without bands or sheets: its place across the
// sheet, its lines and height, where its text stands, its rules and frame, a Code 128 symbol,
// and a PDF417 symbol in its room.
#include "forms/fonts.h"
#include "forms/objectlayout.h"
#include "symbols/code128.h"

#include <QtTest>
#include <cmath>

using namespace Forms;

namespace {

// A template's only object, as loading makes it (A4 portrait, 761 × 1071 units).
FormObject object(const QString& json) {
    const Template t = Template::fromJson(
        QStringLiteral(R"({"name": "o", "pages": [{"paper": [2100, 2970], "margins": "none",
            "objects": [%1]}]})")
            .arg(json)
            .toUtf8(),
        QStringLiteral("o.json"));
    return t.pages[0].objects[0];
}

// Limits 18 and 340 across; "[name]" takes its value from `values`.
ObjectLayout layout(const QHash<QString, QString>& values = {}) {
    ObjectLayout l([values](const QString& line, const FormObject&) {
        QString out = line;
        for (auto it = values.begin(); it != values.end(); ++it)
            out.replace(QLatin1Char('[') + it.key() + QLatin1Char(']'), it.value());
        return out;
    });
    l.setLimits(18, 340);
    return l;
}

std::vector<Primitive> drawn(const FormObject& o, const QHash<QString, QString>& values = {},
                             double bandTop = 0) {
    const ObjectLayout l = layout(values);
    std::vector<Primitive> out;
    l.emitObject(l.place(o, {o}, 1000), bandTop, out);
    return out;
}

QList<const Primitive*> ofType(const std::vector<Primitive>& items, Primitive::Type type) {
    QList<const Primitive*> out;
    for (const Primitive& p : items)
        if (p.type == type)
            out << &p;
    return out;
}

FontSpec arial8() {
    FontSpec f;
    f.size = 8;
    return f;
}

} // namespace

class TestObjectLayout : public QObject {
    Q_OBJECT

private slots:
    void placement_data();
    void placement();
    void linesAndHeight_data();
    void linesAndHeight();
    void textStands_data();
    void textStands();
    void rulesAndFrames_data();
    void rulesAndFrames();
    void code128_data();
    void code128();
    void symbolRoom_data();
    void symbolRoom();
};

void TestObjectLayout::placement_data() {
    QTest::addColumn<QString>("placement");
    QTest::addColumn<int>("x");
    // A 100-unit object stored at 40, between the limits 18 and 340.
    QTest::newRow("stored") << "stored" << 40;
    QTest::newRow("left") << "left" << 18;
    QTest::newRow("right") << "right" << 240;
    QTest::newRow("centre") << "center" << 18 + 111;
}

void TestObjectLayout::placement() {
    QFETCH(QString, placement);
    QFETCH(int, x);
    const FormObject o = object(
        QStringLiteral(
            R"({"name": "m", "x": 40, "y": 10, "w": 100, "h": 20, "frame": "L", "placement": "%1"})")
            .arg(placement));
    const PlacedObject p = layout().place(o, {o}, 1000);
    QCOMPARE(p.x, x);
    std::vector<Primitive> out;
    layout().emitObject(p, 0, out);
    QCOMPARE(out.size(), size_t(1));
    QCOMPARE(out[0].line, QLineF(x, 10, x, 30));
}

void TestObjectLayout::linesAndHeight_data() {
    QTest::addColumn<QString>("flags"); // JSON properties of the 16-unit 8 pt object
    QTest::addColumn<int>("w");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("h");
    const int oneWord = int(std::ceil(textWidth(arial8(), QStringLiteral("Болт Болт")))) - 1;
    const QString three = QStringLiteral("Болт Болт Болт");
    const QStringList wrapped{"Болт", "Болт", "Болт"};
    QTest::newRow("fits") << R"("stretch": true, "wordWrap": true)" << 200 << three
                          << QStringList{three} << 16;
    // 1 unit of top gap and 3 lines at the 13-unit pitch.
    QTest::newRow("wraps and grows")
        << R"("stretch": true, "wordWrap": true)" << oneWord << three << wrapped << 1 + 3 * 13;
    QTest::newRow("wraps, keeps its height")
        << R"("wordWrap": true)" << oneWord << three << wrapped << 16;
    QTest::newRow("no wrap") << R"("stretch": true)" << oneWord << three << QStringList{three}
                             << 16;
    QTest::newRow("line breaks in the value")
        << R"("stretch": true, "wordWrap": true)" << 200 << "a\r\nb\nc"
        << QStringList{"a", "b", "c"} << 1 + 3 * 13;
    QTest::newRow("shrink: one line") << R"("stretch": true, "wordWrap": true, "shrink": true)"
                                      << oneWord << three << QStringList{three} << 16;
    QTest::newRow("empty value") << R"("stretch": true, "wordWrap": true)" << 200 << ""
                                 << QStringList{""} << 16;
}

void TestObjectLayout::linesAndHeight() {
    QFETCH(QString, flags);
    QFETCH(int, w);
    QFETCH(QString, value);
    QFETCH(QStringList, lines);
    QFETCH(int, h);
    const FormObject o = object(
        QStringLiteral(
            R"({"name": "m", "x": 40, "y": 10, "w": %1, "h": 16, "size": 8, "text": "[v]", %2})")
            .arg(w)
            .arg(flags));
    const PlacedObject p = layout({{"v", value}}).place(o, {o}, 1000);
    QCOMPARE(p.lines, lines);
    QCOMPARE(p.h, h);
    if (o.shrink) {
        QCOMPARE(p.sizes.size(), lines.size());
        FontSpec f = arial8();
        f.size = p.sizes[0];
        QVERIFY(f.size < 8 && textWidth(f, lines[0]) <= w - 4);
    }
}

void TestObjectLayout::textStands_data() {
    QTest::addColumn<QString>("align");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<QStringList>("printed"); // the texts drawn, in order
    QTest::addColumn<double>("top");          // the first line's top
    QTest::addColumn<QString>("stands");      // where the first text stands across
    // A 200 × 40 object at (40, 10), 8 pt: pitch 13, inner gaps 2 across and 1 at the top.
    QTest::newRow("L/T") << "L/T"
                         << "Болт" << true << QStringList{"Болт"} << 11.0 << "left";
    QTest::newRow("C/M") << "C/M"
                         << "Болт" << true << QStringList{"Болт"} << 11 + (40 - 1 - 13) / 2.0
                         << "centre";
    QTest::newRow("R/B") << "R/B"
                         << "Болт" << true << QStringList{"Болт"} << 11 + 40 - 1 - 13.0 << "right";
    QTest::newRow("C/M, two lines") << "C/M"
                                    << "Болт\nГайка" << true << QStringList{"Болт", "Гайка"}
                                    << 11 + (40 - 1 - 26) / 2.0 << "centre";
    // The lines of an object that does not grow stop at its bottom.
    QTest::newRow("fixed height cuts")
        << "L/T"
        << "a\nb\nc\nd" << false << QStringList{"a", "b", "c"} << 11.0 << "left";
    // Justified: the words of every line but a paragraph's last spread to both gaps.
    QTest::newRow("J/T") << "J/T"
                         << "один два три четыре пять шесть семь восемь девять десять" << true
                         << QStringList{"один",  "два",  "три",    "четыре", "пять",
                                        "шесть", "семь", "восемь", "девять", "десять"}
                         << 11.0 << "left";
}

void TestObjectLayout::textStands() {
    QFETCH(QString, align);
    QFETCH(QString, value);
    QFETCH(bool, stretch);
    QFETCH(QStringList, printed);
    QFETCH(double, top);
    QFETCH(QString, stands);
    const FormObject o = object(QStringLiteral(R"({"name": "m", "x": 40, "y": 10, "w": 200,
        "h": 40, "size": 8, "text": "[v]", "align": "%1", "stretch": %2, "wordWrap": true})")
                                    .arg(align, stretch ? "true" : "false"));
    const std::vector<Primitive> out = drawn(o, {{"v", value}});
    const auto texts = ofType(out, Primitive::Type::Text);
    QStringList got;
    for (const Primitive* t : texts)
        got << t->text;
    // A justified line prints word by word, any other line whole.
    QCOMPARE(got.join(' '), printed.join(' '));
    const Primitive& first = *texts[0];
    QCOMPARE(first.rect.top(), top);
    QCOMPARE(first.origin.y(), top + fontAscent(arial8()));
    const QHash<QString, double> at = {{"left", first.rect.left() - 42},
                                       {"right", first.rect.right() - 238},
                                       {"centre", first.rect.center().x() - 140}};
    QVERIFY2(std::fabs(at[stands]) < 1e-9, qPrintable(QString::number(at[stands])));
    if (align.startsWith('J')) {
        // The first line ends at the right gap; the last one does not.
        double firstRight = 0;
        for (const Primitive* t : texts)
            if (t->origin.y() == first.origin.y())
                firstRight = t->rect.right();
        QVERIFY(std::fabs(firstRight - 238) < 0.01);
        QVERIFY(texts.last()->rect.right() < 238 - 1);
    }
}

void TestObjectLayout::rulesAndFrames_data() {
    QTest::addColumn<QString>("json"); // the object at (40, 10)
    QTest::addColumn<QList<QLineF>>("lines");
    QTest::newRow("box") << R"("w": 100, "h": 20, "frame": "box", "frameWidth": 2)"
                         << QList<QLineF>{{40, 10, 140, 10},
                                          {40, 30, 140, 30},
                                          {40, 10, 40, 30},
                                          {140, 10, 140, 30}};
    QTest::newRow("top and bottom") << R"("w": 100, "h": 20, "frame": "T+B")"
                                    << QList<QLineF>{{40, 10, 140, 10}, {40, 30, 140, 30}};
    // Rules at 3 + cell + k × pitch: 10 pt, cell 13, pitch 15; three in 45 units.
    QTest::newRow("underlines") << R"("w": 100, "h": 45, "size": 10, "underlines": true)"
                                << QList<QLineF>{
                                       {40, 26, 140, 26}, {40, 41, 140, 41}, {40, 56, 140, 56}};
    QTest::newRow("horizontal line")
        << R"("kind": "line", "w": 100, "h": 0)" << QList<QLineF>{{40, 10, 140, 10}};
    QTest::newRow("vertical line")
        << R"("kind": "line", "w": 0, "h": 60)" << QList<QLineF>{{40, 10, 40, 70}};
}

void TestObjectLayout::rulesAndFrames() {
    QFETCH(QString, json);
    QFETCH(QList<QLineF>, lines);
    const FormObject o = object(QStringLiteral(R"({"name": "m", "x": 40, "y": 10, %1})").arg(json));
    const std::vector<Primitive> out = drawn(o);
    QList<QLineF> got;
    for (const Primitive* p : ofType(out, Primitive::Type::Line)) {
        got << p->line;
        QCOMPARE(p->width, o.frameWidth);
    }
    QCOMPARE(got, lines);
}

void TestObjectLayout::code128_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("module");
    QTest::addColumn<double>("left"); // the first bar's left edge
    const int modules =
        Symbols::Code128::modules(Symbols::Code128::encodeSetC(QStringLiteral("12345678")));
    // Narrower than its object: from the object's left edge.
    QTest::newRow("narrow") << 40 << modules + 10 << 1 << 40.0;
    // Wider: centred on the object, and kept within the limits 18 and 340 where it fits.
    QTest::newRow("wide, centred") << 100 << modules << 2 << 100 + std::floor(-modules / 2.0);
    QTest::newRow("wide, kept from the left limit") << 20 << 10 << 2 << 18.0;
    QTest::newRow("wide, kept from the right limit") << 330 << 10 << 2 << 340.0 - 2 * modules;
}

void TestObjectLayout::code128() {
    QFETCH(int, x);
    QFETCH(int, w);
    QFETCH(int, module);
    QFETCH(double, left);
    const FormObject o = object(QStringLiteral(R"({"name": "b", "kind": "code128", "x": %1,
        "y": 10, "w": %2, "h": 60, "text": "12345678", "module": %3, "showText": true})")
                                    .arg(x)
                                    .arg(w)
                                    .arg(module));
    const std::vector<Primitive> out = drawn(o);
    const auto bars = ofType(out, Primitive::Type::Rect);
    QVERIFY(!bars.isEmpty());
    QCOMPARE(bars[0]->rect.left(), left);
    const double width =
        double(Symbols::Code128::modules(Symbols::Code128::encodeSetC("12345678")) * module);
    // Bars as high as the object less the 14 units of the digits, which stand below them.
    for (const Primitive* b : bars)
        QCOMPARE(b->rect.height(), 60.0 - 14);
    const auto digits = ofType(out, Primitive::Type::Text);
    QCOMPARE(digits.size(), 1);
    QCOMPARE(digits[0]->text, QStringLiteral("12345678"));
    QCOMPARE(digits[0]->font.name, QStringLiteral("Courier New"));
    QVERIFY(std::fabs(digits[0]->rect.center().x() - (left + width / 2)) < 1e-9);
}

void TestObjectLayout::symbolRoom_data() {
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<QString>("neighbour"); // another object of the band, JSON properties
    QTest::addColumn<double>("height");     // the room below the symbol's first row
    QTest::addColumn<double>("pitch");      // of twelve rows in it
    // A symbol object at (20, 4), 284 × 32, in a band whose objects may reach y 200.
    QTest::newRow("stretches to the band's bottom")
        << true << R"("x": 400, "y": 50)" << 195.0 << 4.0;
    QTest::newRow("stretches to the object below")
        << true << R"("x": 20, "y": 140)" << 134.0 << 4.0;
    QTest::newRow("an object beside it is no limit")
        << true << R"("x": 310, "y": 140)" << 195.0 << 4.0;
    // Twelve rows share out the object's own height.
    QTest::newRow("does not stretch") << false << R"("x": 20, "y": 140)" << 31.0 << 31.0 / 12;
}

void TestObjectLayout::symbolRoom() {
    QFETCH(bool, stretch);
    QFETCH(QString, neighbour);
    QFETCH(double, height);
    QFETCH(double, pitch);
    std::vector<FormObject> band{
        object(QStringLiteral(R"({"name": "mPdf", "x": 20, "y": 4, "w": 284, "h": 32,
            "text": "[code]", "font": "Code PDF417", "size": 8, "lineSpacing": -7,
            "align": "C/T", "stretch": %1, "wordWrap": true})")
                   .arg(stretch ? "true" : "false")),
        object(QStringLiteral(R"({"name": "n", "w": 40, "h": 16, %1})").arg(neighbour))};
    const FormObject& o = band[0];
    QCOMPARE(o.kind, FormObject::Kind::Pdf417);
    const Symbols::Pdf417Room room = symbolRoomAmong(o, band, 200);
    QCOMPARE(room.width, 280.0);
    QCOMPARE(room.pitch, 4.0);
    QCOMPARE(room.height, height);
    // Twelve rows: the object grows to hold them where it stretches.
    // Rows of 100 modules in the converter's glyph code (run lengths).
    const QString rows = QStringList(12, QString(25, QLatin1Char('4'))).join('\n');
    const ObjectLayout l = layout({{"code", rows}});
    const PlacedObject p = l.place(o, band, 200);
    QCOMPARE(p.lines.size(), 12);
    QCOMPARE(p.symbol.pitch, pitch);
    QCOMPARE(p.h, stretch ? 1 + 12 * 4 : 32);
    std::vector<Primitive> out;
    l.emitObject(p, 100, out);
    QCOMPARE(out.size(), size_t(1));
    QCOMPARE(out[0].type, Primitive::Type::Pdf417);
    QCOMPARE(out[0].rect, QRectF(22, 105, 280, p.h - 1));
    QCOMPARE(out[0].rows.size(), 12);
}

QTEST_MAIN(TestObjectLayout)
#include "tst_objectlayout.moc"
