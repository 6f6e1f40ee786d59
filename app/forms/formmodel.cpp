/*
 * Reads report templates from JSON into pages, bands and objects and checks them before use.
 * Template::load reads the named template from the compiled-in resources and fromJson parses it. A
 * Reader bound to the file and the current place reads each property with its type and range, and
 * every failure throws AppError with a Russian message naming the file, the place and the cause.
 * readObject turns each object into a FormObject and finishObject parses its script. validate then
 * checks what spans objects: unique names, widths within the sheet, parents of child bands and the
 * bands that scripts sum over.
 */
#include "forms/formmodel.h"

#include "core/apperror.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

// The templates are compiled into this static library; register them before first use.
static void initTemplates() {
    // Q_INIT_RESOURCE must be used outside any namespace, which is why this function sits outside
    // Forms; the static local makes registration run once, on the first load.
    static const bool done = [] {
        Q_INIT_RESOURCE(templates);
        return true;
    }();
    (void)done;
}

namespace Forms {

// Rounds to the nearest unit, halves away from zero.
int mmToUnits(double mm) {
    return int(std::lround(mm / kMmPerUnit));
}

// The font name, compared case-insensitively, is what marks a text object as a PDF417 symbol (see
// finishObject).
bool FontSpec::isPdf417() const {
    return name.compare(QLatin1String("Code PDF417"), Qt::CaseInsensitive) == 0;
}

// Paper sizes are kept in tenths of a millimetre: 2100 × 2970 gives 210 × 297 mm, and landscape
// swaps that to 297 × 210.
QSizeF FormPage::sizeMm() const {
    QSizeF s(paperWidth / 10.0, paperHeight / 10.0);
    return landscape ? s.transposed() : s;
}

QSize FormPage::sizeUnits() const {
    const QSizeF mm = sizeMm();
    return QSize(mmToUnits(mm.width()), mmToUnits(mm.height()));
}

// Band names match case-insensitively; the first match wins, and the result is nullptr when none
// matches.
Band* FormPage::band(const QString& bandName) {
    for (Band& b : bands)
        if (b.name.compare(bandName, Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

// Pages are searched in order, and within a page the band objects come before the page's own
// objects; validated templates have unique names, so at most one object matches.
FormObject* Template::findObject(const QString& objectName) {
    for (FormPage& p : pages) {
        for (Band& b : p.bands)
            for (FormObject& o : b.objects)
                if (o.name.compare(objectName, Qt::CaseInsensitive) == 0)
                    return &o;
        for (FormObject& o : p.objects)
            if (o.name.compare(objectName, Qt::CaseInsensitive) == 0)
                return &o;
    }
    return nullptr;
}

// The first page that holds a band of that name decides.
Band* Template::findBand(const QString& bandName) {
    for (FormPage& p : pages)
        if (Band* b = p.band(bandName))
            return b;
    return nullptr;
}

namespace {

// Reads one JSON value set, remembering where we are for the error message.
class Reader {
public:
    Reader(QString file, QString where) : m_file(std::move(file)), m_where(std::move(where)) {}

    // Every read failure ends here; the message names the file and the place being read, such as
    // an object or a band.
    [[noreturn]] void fail(const QString& what) const {
        throw AppError(QStringLiteral("Ошибка в шаблоне %1, %2: %3").arg(m_file, m_where, what));
    }

    // An unknown key fails instead of being ignored, so a misspelt property name is caught at
    // load.
    void checkKeys(const QJsonObject& o, std::initializer_list<const char*> allowed) const {
        for (auto it = o.begin(); it != o.end(); ++it) {
            bool ok = false;
            for (const char* a : allowed)
                ok = ok || it.key() == QLatin1String(a);
            if (!ok)
                fail(QStringLiteral("неизвестное свойство \"%1\"").arg(it.key()));
        }
    }

    // A missing key gives def unless it is required. A present value must be a JSON number with no
    // fraction and a magnitude of at most 1e6, which keeps the int cast in range: 3.0 reads as 3,
    // while 2.5 or "3" fail.
    int integer(const QJsonObject& o, const char* key, int def, bool required = false) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) {
            if (required)
                fail(QStringLiteral("нет свойства \"%1\"").arg(QLatin1String(key)));
            return def;
        }
        const double d = v.toDouble(std::nan(""));
        if (!v.isDouble() || d != std::floor(d) || std::fabs(d) > 1e6)
            fail(
                QStringLiteral("свойство \"%1\" должно быть целым числом").arg(QLatin1String(key)));
        return int(d);
    }

    // Any JSON number is accepted; the callers check the ranges.
    double number(const QJsonObject& o, const char* key, double def) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return def;
        if (!v.isDouble())
            fail(QStringLiteral("свойство \"%1\" должно быть числом").arg(QLatin1String(key)));
        return v.toDouble();
    }

    // A missing flag reads as false; a caller that needs another default tests for the key first,
    // as the band's "visible" does.
    bool flag(const QJsonObject& o, const char* key) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return false;
        if (!v.isBool())
            fail(QStringLiteral("свойство \"%1\" должно быть true или false")
                     .arg(QLatin1String(key)));
        return v.toBool();
    }

    QString string(const QJsonObject& o, const char* key, const QString& def = {}) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return def;
        if (!v.isString())
            fail(QStringLiteral("свойство \"%1\" должно быть строкой").arg(QLatin1String(key)));
        return v.toString();
    }

    // A single string is split into lines at '\n', so "a\nb" and ["a", "b"] read the same; a
    // missing key gives an empty list.
    QStringList strings(const QJsonObject& o, const char* key) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return {};
        if (v.isString())
            return v.toString().split(QLatin1Char('\n'));
        if (!v.isArray())
            fail(QStringLiteral("свойство \"%1\" должно быть строкой или списком строк")
                     .arg(QLatin1String(key)));
        QStringList out;
        for (const QJsonValue& s : v.toArray()) {
            if (!s.isString())
                fail(QStringLiteral("в списке \"%1\" не строка").arg(QLatin1String(key)));
            out << s.toString();
        }
        return out;
    }

    QJsonArray array(const QJsonObject& o, const char* key) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return {};
        if (!v.isArray())
            fail(QStringLiteral("свойство \"%1\" должно быть списком").arg(QLatin1String(key)));
        return v.toArray();
    }

    QJsonObject object(const QJsonValue& v) const {
        if (!v.isObject())
            fail(QStringLiteral("ожидается объект JSON"));
        return v.toObject();
    }

private:
    QString m_file;
    QString m_where;
};

// The names match exactly, case included; a missing type reads as the empty string and fails too.
BandType bandType(const Reader& r, const QString& s) {
    static const struct {
        const char* name;
        BandType type;
    } kTypes[] = {{"ReportTitle", BandType::ReportTitle},
                  {"ColumnHeader", BandType::ColumnHeader},
                  {"MasterHeader", BandType::MasterHeader},
                  {"MasterData", BandType::MasterData},
                  {"Child", BandType::Child},
                  {"ColumnFooter", BandType::ColumnFooter},
                  {"ReportSummary", BandType::ReportSummary}};
    for (const auto& t : kTypes)
        if (s == QLatin1String(t.name))
            return t.type;
    r.fail(QStringLiteral("неизвестный тип бэнда \"%1\"").arg(s));
}

// The value must be exactly three characters with a slash in the middle: "R/B" sets Right and
// Bottom. A character outside Latin-1 converts to 0 and fails like any other unknown letter.
void readAlign(const Reader& r, const QString& s, FormObject& o) {
    // "C/T": horizontal L, C, R or J, then vertical T, M or B.
    if (s.size() != 3 || s[1] != QLatin1Char('/'))
        r.fail(QStringLiteral("выравнивание \"%1\" не в виде \"C/T\"").arg(s));
    switch (s[0].toLatin1()) {
    case 'L':
        o.hAlign = HAlign::Left;
        break;
    case 'C':
        o.hAlign = HAlign::Center;
        break;
    case 'R':
        o.hAlign = HAlign::Right;
        break;
    case 'J':
        o.hAlign = HAlign::Justify;
        break;
    default:
        r.fail(QStringLiteral("выравнивание \"%1\" не в виде \"C/T\"").arg(s));
    }
    switch (s[2].toLatin1()) {
    case 'T':
        o.vAlign = VAlign::Top;
        break;
    case 'M':
        o.vAlign = VAlign::Middle;
        break;
    case 'B':
        o.vAlign = VAlign::Bottom;
        break;
    default:
        r.fail(QStringLiteral("выравнивание \"%1\" не в виде \"C/T\"").arg(s));
    }
}

// "" and "none" give no frame, "box" gives FrameBox, and anything else must be sides joined by
// '+': "T+B" gives FrameTop | FrameBottom. A repeated side only sets its bit again; an empty part,
// as in "T+", fails.
int readFrame(const Reader& r, const QString& s) {
    if (s.isEmpty() || s == QLatin1String("none"))
        return 0;
    if (s == QLatin1String("box"))
        return FrameBox;
    int sides = 0;
    for (const QString& part : s.split(QLatin1Char('+'))) {
        if (part == QLatin1String("T"))
            sides |= FrameTop;
        else if (part == QLatin1String("L"))
            sides |= FrameLeft;
        else if (part == QLatin1String("B"))
            sides |= FrameBottom;
        else if (part == QLatin1String("R"))
            sides |= FrameRight;
        else
            r.fail(QStringLiteral("рамка \"%1\": ожидается box, none или стороны T+L+B+R").arg(s));
    }
    return sides;
}

// The name is read first so that later errors can name the object; an unnamed object is reported
// by the place it sits in. Properties left out keep the FormObject defaults or the defaults given
// here.
FormObject readObject(const QString& file, const QString& where, const QJsonValue& value) {
    const Reader top(file, where);
    const QJsonObject j = top.object(value);
    FormObject o;
    o.name = j.value(QLatin1String("name")).toString();
    const Reader r(file, QStringLiteral("объект %1").arg(o.name.isEmpty() ? where : o.name));
    if (o.name.isEmpty())
        r.fail(QStringLiteral("у объекта нет имени"));
    r.checkKeys(j, {"name",     "kind",        "x",         "y",          "w",
                    "h",        "text",        "font",      "size",       "bold",
                    "italic",   "align",       "frame",     "frameWidth", "stretch",
                    "wordWrap", "lineSpacing", "format",    "hideZeros",  "underlines",
                    "shrink",   "script",      "placement", "module",     "showText"});
    const QString kind = r.string(j, "kind", QStringLiteral("text"));
    if (kind == QLatin1String("text"))
        o.kind = FormObject::Kind::Text;
    else if (kind == QLatin1String("line"))
        o.kind = FormObject::Kind::Line;
    else if (kind == QLatin1String("code128"))
        o.kind = FormObject::Kind::Barcode128;
    else
        r.fail(QStringLiteral("неизвестный вид объекта \"%1\"").arg(kind));
    o.x = r.integer(j, "x", 0, true);
    o.y = r.integer(j, "y", 0, true);
    o.w = r.integer(j, "w", 0, true);
    o.h = r.integer(j, "h", 0, true);
    // Zero is allowed in one direction, as for a line, but not in both.
    if (o.w < 0 || o.h < 0 || (o.w == 0 && o.h == 0))
        r.fail(QStringLiteral("неверный размер %1 × %2").arg(o.w).arg(o.h));
    o.lines = r.strings(j, "text");
    // The default font is the FormObject's own initial value.
    o.font.name = r.string(j, "font", o.font.name);
    o.font.size = r.number(j, "size", o.font.size);
    if (!(o.font.size > 0 && o.font.size <= 200))
        r.fail(QStringLiteral("неверный размер шрифта"));
    o.font.bold = r.flag(j, "bold");
    o.font.italic = r.flag(j, "italic");
    readAlign(r, r.string(j, "align", QStringLiteral("L/T")), o);
    o.frameSides = readFrame(r, r.string(j, "frame"));
    o.frameWidth = r.number(j, "frameWidth", 1);
    if (!(o.frameWidth > 0 && o.frameWidth <= 20))
        r.fail(QStringLiteral("неверная толщина рамки"));
    o.stretch = r.flag(j, "stretch");
    o.wordWrap = r.flag(j, "wordWrap");
    o.lineSpacing = r.integer(j, "lineSpacing", 2);
    const QString format = r.string(j, "format", QStringLiteral("general"));
    if (format == QLatin1String("general"))
        o.format = NumberFormat::General;
    else if (format == QLatin1String("grouped2"))
        o.format = NumberFormat::Grouped2;
    else
        r.fail(QStringLiteral("неизвестный формат \"%1\"").arg(format));
    o.hideZeros = r.flag(j, "hideZeros");
    o.underlines = r.flag(j, "underlines");
    o.shrink = r.flag(j, "shrink");
    o.script = r.strings(j, "script");
    const QString placement = r.string(j, "placement", QStringLiteral("stored"));
    if (placement == QLatin1String("stored"))
        o.placement = Placement::Stored;
    else if (placement == QLatin1String("left"))
        o.placement = Placement::Left;
    else if (placement == QLatin1String("center"))
        o.placement = Placement::Center;
    else if (placement == QLatin1String("right"))
        o.placement = Placement::Right;
    else
        r.fail(QStringLiteral("неизвестное размещение \"%1\"").arg(placement));
    o.moduleWidth = r.integer(j, "module", 1);
    if (o.moduleWidth < 1 || o.moduleWidth > 20)
        r.fail(QStringLiteral("неверная ширина модуля штрих-кода"));
    o.showText = r.flag(j, "showText");
    // For a PDF417 font the line step, which is the spacing plus the font size in pixels at 96 per
    // inch, must stay at least 1. At size 8 the height is lround(10.67) = 11, so a lineSpacing of
    // −10 is the lowest accepted.
    if (o.font.isPdf417() && o.lineSpacing + int(std::lround(o.font.size * 96 / 72)) < 1)
        r.fail(QStringLiteral("шаг строк штрих-кода меньше 1"));
    // This runs after every property is read, so the switch of kind to Pdf417 sees the final font
    // name.
    finishObject(o, file);
    return o;
}

} // namespace

// Two statement forms are accepted, one per line. "Total := Sum([Quant], MasterData1)" gives the
// target Total, the text Quant and the band MasterData1; "x := [price]" gives a target and a text
// with an empty band. Blank lines and begin, end and end; are skipped, and any other line fails,
// naming the object.
std::vector<ScriptStatement> parseScript(const FormObject& object, const QString& file) {
    // The Sum form is tried first and matched case-insensitively, so sum( and SUM( are accepted.
    static const QRegularExpression sum(
        QStringLiteral(R"(^\s*(\w+)\s*:=\s*Sum\s*\(\s*\[([^\]]+)\]\s*,\s*(\w+)\s*\)\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression assign(
        QStringLiteral(R"(^\s*(\w+)\s*:=\s*\[([^\]]+)\]\s*;?\s*$)"));
    std::vector<ScriptStatement> out;
    for (const QString& line : object.script) {
        const QString t = line.trimmed();
        if (t.isEmpty() || t.compare(QLatin1String("begin"), Qt::CaseInsensitive) == 0 ||
            t.compare(QLatin1String("end"), Qt::CaseInsensitive) == 0 ||
            t.compare(QLatin1String("end;"), Qt::CaseInsensitive) == 0)
            continue;
        QRegularExpressionMatch m = sum.match(t);
        if (m.hasMatch()) {
            out.push_back({m.captured(1), m.captured(2).trimmed(), m.captured(3)});
            continue;
        }
        m = assign.match(t);
        if (m.hasMatch()) {
            out.push_back({m.captured(1), m.captured(2).trimmed(), QString()});
            continue;
        }
        Reader(file, QStringLiteral("объект %1").arg(object.name))
            .fail(QStringLiteral("непонятная строка сценария \"%1\"").arg(line));
    }
    return out;
}

// Runs at the end of readObject, so each object's kind and parsed script are settled at load and
// script errors surface then rather than during preparation.
void finishObject(FormObject& object, const QString& file) {
    if (object.kind == FormObject::Kind::Text && object.font.isPdf417())
        object.kind = FormObject::Kind::Pdf417;
    object.statements = parseScript(object, file);
}

// Parses and checks a whole template; on a JSON parse error the message gives the position in the
// input.
Template Template::fromJson(const QByteArray& json, const QString& file) {
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    const Reader top(file, QStringLiteral("шаблон"));
    if (err.error != QJsonParseError::NoError)
        top.fail(QStringLiteral("JSON не разобран (позиция %1): %2")
                     .arg(err.offset)
                     .arg(err.errorString()));
    if (!doc.isObject())
        top.fail(QStringLiteral("ожидается объект JSON"));
    const QJsonObject j = doc.object();
    top.checkKeys(j, {"name", "title", "progress", "passes", "pages"});
    Template t;
    t.file = file;
    t.name = top.string(j, "name");
    t.title = top.string(j, "title");
    t.progress = top.flag(j, "progress");
    // passes defaults to 1 and may only be 1 or 2.
    t.passes = top.integer(j, "passes", 1);
    if (t.passes < 1 || t.passes > 2)
        top.fail(QStringLiteral("число проходов должно быть 1 или 2"));
    const QJsonArray pages = top.array(j, "pages");
    for (int pi = 0; pi < pages.size(); ++pi) {
        const Reader pr(file, QStringLiteral("страница %1").arg(pi));
        const QJsonObject pj = pr.object(pages[pi]);
        pr.checkKeys(
            pj, {"name", "paper", "orientation", "margins", "paperSource", "bands", "objects"});
        FormPage page;
        page.name = pr.string(pj, "name");
        const QJsonArray paper = pr.array(pj, "paper");
        // Paper is optional. When given, it is [width, height] in tenths of a millimetre, each
        // from 100 to 20000, that is 10 mm to 2 m; when left out, the FormPage defaults stay.
        if (!paper.isEmpty()) {
            if (paper.size() != 2 || !paper[0].isDouble() || !paper[1].isDouble())
                pr.fail(QStringLiteral("бумага задаётся как [ширина, высота] в 0,1 мм"));
            page.paperWidth = paper[0].toInt();
            page.paperHeight = paper[1].toInt();
            if (page.paperWidth < 100 || page.paperHeight < 100 || page.paperWidth > 20000 ||
                page.paperHeight > 20000)
                pr.fail(QStringLiteral("неверный размер бумаги"));
        }
        page.paperSource = pr.integer(pj, "paperSource", 0);
        const QString orientation = pr.string(pj, "orientation", QStringLiteral("portrait"));
        if (orientation != QLatin1String("portrait") && orientation != QLatin1String("landscape"))
            pr.fail(QStringLiteral("ориентация должна быть portrait или landscape"));
        page.landscape = orientation == QLatin1String("landscape");
        const QString margins = pr.string(pj, "margins", QStringLiteral("printer"));
        if (margins != QLatin1String("printer") && margins != QLatin1String("none"))
            pr.fail(QStringLiteral("поля должны быть printer или none"));
        page.margins = margins == QLatin1String("none") ? MarginsMode::None : MarginsMode::Printer;
        for (const QJsonValue& bv : pr.array(pj, "bands")) {
            const QJsonObject bj = pr.object(bv);
            Band band;
            band.name = bj.value(QLatin1String("name")).toString();
            const Reader br(file, QStringLiteral("бэнд %1").arg(band.name));
            // The error goes through the page's reader because the band has no name to report.
            if (band.name.isEmpty())
                pr.fail(QStringLiteral("у бэнда нет имени"));
            br.checkKeys(bj, {"name", "type", "y", "height", "stretch", "repeat", "dataset",
                              "parent", "visible", "objects"});
            band.type = bandType(br, br.string(bj, "type"));
            band.y = br.integer(bj, "y", 0);
            band.height = br.integer(bj, "height", 0, true);
            if (band.height < 0)
                br.fail(QStringLiteral("отрицательная высота"));
            band.stretch = br.flag(bj, "stretch");
            band.repeatOnEverySheet = br.flag(bj, "repeat");
            band.dataSource = br.string(bj, "dataset");
            band.parent = br.string(bj, "parent");
            // A band is visible unless the key is present and false.
            band.visible = !bj.contains(QLatin1String("visible")) || br.flag(bj, "visible");
            for (const QJsonValue& ov : br.array(bj, "objects"))
                band.objects.push_back(
                    readObject(file, QStringLiteral("бэнд %1").arg(band.name), ov));
            page.bands.push_back(std::move(band));
        }
        for (const QJsonValue& ov : pr.array(pj, "objects"))
            page.objects.push_back(readObject(file, QStringLiteral("страница %1").arg(pi), ov));
        t.pages.push_back(std::move(page));
    }
    // Every template that fromJson returns has passed validate.
    t.validate();
    return t;
}

// One name set, lower-cased, holds every band and object of every page, so an object "Memo1" on
// one page clashes with a band "memo1" on another. Each object's horizontal extent must fit within
// its page's width in units; vertical placement is not checked here.
void Template::validate() const {
    const Reader top(file, QStringLiteral("шаблон"));
    if (pages.empty())
        top.fail(QStringLiteral("нет ни одной страницы"));
    QSet<QString> names;
    auto checkObject = [&](const FormObject& o, int pageIndex) {
        const Reader r(file, QStringLiteral("объект %1").arg(o.name));
        if (names.contains(o.name.toLower()))
            r.fail(QStringLiteral("имя повторяется"));
        names.insert(o.name.toLower());
        const QSize sheet = pages[size_t(pageIndex)].sizeUnits();
        if (o.x < 0 || o.x + o.w > sheet.width())
            r.fail(QStringLiteral("объект выходит за ширину листа (%1)").arg(sheet.width()));
        // A Sum statement's band may sit on any page; plain assignments have an empty band and
        // pass.
        for (const ScriptStatement& s : o.statements) {
            bool found = s.sumBand.isEmpty();
            for (const FormPage& p : pages)
                for (const Band& b : p.bands)
                    found = found || b.name.compare(s.sumBand, Qt::CaseInsensitive) == 0;
            if (!found)
                r.fail(QStringLiteral("сценарий суммирует по несуществующему бэнду %1")
                           .arg(s.sumBand));
        }
    };
    QSet<QString> pageNames;
    // Page names are optional, but the ones given must differ, case ignored.
    for (size_t pi = 0; pi < pages.size(); ++pi) {
        const FormPage& p = pages[pi];
        if (!p.name.isEmpty()) {
            if (pageNames.contains(p.name.toLower()))
                top.fail(QStringLiteral("имя страницы %1 повторяется").arg(p.name));
            pageNames.insert(p.name.toLower());
        }
        int summaries = 0, titles = 0;
        for (const Band& b : p.bands) {
            const Reader br(file, QStringLiteral("бэнд %1").arg(b.name));
            if (names.contains(b.name.toLower()))
                br.fail(QStringLiteral("имя повторяется"));
            names.insert(b.name.toLower());
            summaries += b.type == BandType::ReportSummary;
            titles += b.type == BandType::ReportTitle;
            // A child band needs a parent band of another name on the same page.
            if (b.type == BandType::Child) {
                bool found = false;
                for (const Band& other : p.bands)
                    found = found || (&other != &b &&
                                      other.name.compare(b.parent, Qt::CaseInsensitive) == 0);
                if (!found)
                    br.fail(QStringLiteral("нет родительского бэнда \"%1\"").arg(b.parent));
            }
            for (const FormObject& o : b.objects)
                checkObject(o, int(pi));
        }
        // Each page may have at most one report title and at most one report summary.
        if (summaries > 1 || titles > 1)
            top.fail(
                QStringLiteral("на странице %1 больше одного заголовка или итога отчёта").arg(pi));
        for (const FormObject& o : p.objects)
            checkObject(o, int(pi));
    }
}

// Looks for ":/forms/templates/<name>.json". A missing template throws with its name, and parse
// messages name the file as "<name>.json".
Template Template::load(const QString& templateName) {
    initTemplates();
    const QString path = QStringLiteral(":/forms/templates/%1.json").arg(templateName);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Шаблон отчёта %1 не найден").arg(templateName));
    return fromJson(f.readAll(), QStringLiteral("%1.json").arg(templateName));
}

} // namespace Forms
