/*
 * Checks a УПД XML against the schema bundled in the program's resources and against the
 * Schematron assertions embedded in that schema, and reports what fails in Russian. bundled()
 * reads the schema once, compiles it with libxml2 and extracts its assertions with readRules; a
 * failure is cached and rethrown on every later call. checkUpd parses the XML, validates it with
 * schemaError feeding a Findings, then always runs checkRules. checkRules evaluates each assertion
 * at every matching element, using the extension functions iif and getFileName, the latter fed by
 * the file name given to checkUpd. All findings end in one AppError that quotes the first and
 * counts the rest.
 */
#include "docs/updcheck.h"

#include "core/apperror.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <memory>
#include <vector>

// Q_INIT_RESOURCE must be called outside any namespace, so the registration sits at file scope and
// bundled() calls it before opening the resource.
static void initUpdResource() {
    Q_INIT_RESOURCE(upd);
}

namespace Docs {

namespace {

// Used both as the resource file's name and as the document URL given to libxml when the schema is
// read for its rules.
const char kSchemaName[] = "ON_NSCHFDOPPR_1_997_01_05_03_05.xsd";
// These namespaces are bound to the prefixes "sch" and "usch" in every XPath context; the
// assertions call functions under "usch".
const char kSchematronNs[] = "http://purl.oclc.org/dsdl/schematron";
const char kExtensionNs[] = "http://www.unisoftware.ru/schematron-extensions";

// libxml takes its strings as unsigned bytes; this cast lets UTF-8 literals be passed directly.
const xmlChar* x(const char* s) {
    return reinterpret_cast<const xmlChar*>(s);
}

// A null pointer yields a null QString, so an absent attribute or name reads as empty.
QString text(const xmlChar* s) {
    return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString();
}

// xmlGetProp hands back an allocated copy, or null when the attribute is absent; it is freed once
// converted.
QString attribute(xmlNodePtr node, const char* name) {
    xmlChar* value = xmlGetProp(node, x(name));
    const QString out = text(value);
    xmlFree(value);
    return out;
}

// Deleters for unique_ptr, so each libxml object is released by its matching free function on
// every path, including when AppError is thrown.
struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;
struct ParserFree {
    void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};
struct SchemaParserFree {
    void operator()(xmlSchemaParserCtxt* c) const { xmlSchemaFreeParserCtxt(c); }
};
struct ValidFree {
    void operator()(xmlSchemaValidCtxt* c) const { xmlSchemaFreeValidCtxt(c); }
};
struct XPathContextFree {
    void operator()(xmlXPathContext* c) const { xmlXPathFreeContext(c); }
};
using XPathContextPtr = std::unique_ptr<xmlXPathContext, XPathContextFree>;
struct XPathObjectFree {
    void operator()(xmlXPathObject* o) const { xmlXPathFreeObject(o); }
};
using XPathObjectPtr = std::unique_ptr<xmlXPathObject, XPathObjectFree>;

// ---- where a finding is ----------------------------------------------------------------

// The element's path from the root: "Файл/Документ/СвСчФакт/СвПокуп".
QString elementPath(xmlNodePtr node) {
    // Walks up through element ancestors and prepends, so the root comes first; the document node
    // is not an element, so the walk stops below it.
    QStringList names;
    for (xmlNodePtr n = node; n && n->type == XML_ELEMENT_NODE; n = n->parent)
        names.prepend(text(n->name));
    return names.join(QLatin1Char('/'));
}

// The party or the row of the table that the element belongs to.
QString owner(xmlNodePtr node) {
    // Element names that mark a party or section, with the Russian label a finding uses.
    static const std::pair<const char*, const char*> roles[] = {
        {"СвПрод", "продавец"},           {"ГрузОтпр", "грузоотправитель"},
        {"ГрузПолуч", "грузополучатель"}, {"СвПокуп", "покупатель"},
        {"Подписант", "подписант"},       {"ВсегоОпл", "итоги"},
        {"СвПер", "сведения о передаче"}};
    // The nearest matching ancestor wins: an element inside a СведТов row reports that row, even
    // though the row itself lies inside other sections.
    for (xmlNodePtr n = node; n && n->type == XML_ELEMENT_NODE; n = n->parent) {
        const QString name = text(n->name);
        // A row is named by its НомСтр, e.g. НомСтр="3" gives "строка 3"; without it, a generic
        // label.
        if (name == QStringLiteral("СведТов")) {
            const QString row = attribute(n, "НомСтр");
            return row.isEmpty() ? QStringLiteral("строка таблицы")
                                 : QStringLiteral("строка %1").arg(row);
        }
        for (const auto& [element, role] : roles)
            if (name == QString::fromUtf8(element))
                return QString::fromUtf8(role);
    }
    // No matching ancestor: place() then adds no parenthesis.
    return QString();
}

// Builds the location of a finding, e.g. "элемент Файл/Документ, атрибут X (итоги)"; with no
// element it names the root "Файл".
QString place(xmlNodePtr node, const QString& attributeName) {
    QString out = QStringLiteral("элемент ") + (node ? elementPath(node) : QStringLiteral("Файл"));
    if (!attributeName.isEmpty())
        out += QStringLiteral(", атрибут ") + attributeName;
    const QString who = node ? owner(node) : QString();
    if (!who.isEmpty())
        out += QStringLiteral(" (") + who + QLatin1Char(')');
    return out;
}

// ---- schema errors in Russian ------------------------------------------------------------

QString quoted(const char* s) {
    return QStringLiteral("«") + QString::fromUtf8(s ? s : "") + QStringLiteral("»");
}

// Returns capture group 1 of the first match, or empty when nothing matches.
QString firstMatch(const QString& message, const char* pattern) {
    const QRegularExpressionMatch m = QRegularExpression(QString::fromUtf8(pattern)).match(message);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Turns libxml's schema error codes into Russian reasons, using the value and facet strings libxml
// puts in str1–str3; any other code keeps libxml's own English message in the default branch.
QString reason(const xmlError& e, const QString& message) {
    switch (e.code) {
    case XML_SCHEMAV_CVC_LENGTH_VALID:
        return QStringLiteral("значение %1 длиной %2 знаков, а должно быть %3")
            .arg(quoted(e.str1), QString::fromUtf8(e.str2 ? e.str2 : ""),
                 QString::fromUtf8(e.str3 ? e.str3 : ""));
    case XML_SCHEMAV_CVC_MINLENGTH_VALID:
        // A minimum-length failure on an empty value means a required value was left blank, which
        // gets its own wording.
        if (!e.str1 || !*e.str1)
            return QStringLiteral("значение пустое, а его нужно указать");
        return QStringLiteral("значение %1 короче допустимого").arg(quoted(e.str1));
    case XML_SCHEMAV_CVC_MAXLENGTH_VALID:
        return QStringLiteral("значение длиннее допустимых %1 знаков")
            .arg(QString::fromUtf8(e.str3 ? e.str3 : "?"));
    case XML_SCHEMAV_CVC_MININCLUSIVE_VALID:
    case XML_SCHEMAV_CVC_MAXINCLUSIVE_VALID:
    case XML_SCHEMAV_CVC_MINEXCLUSIVE_VALID:
    case XML_SCHEMAV_CVC_MAXEXCLUSIVE_VALID:
        return QStringLiteral("значение %1 вне допустимых пределов").arg(quoted(e.str1));
    case XML_SCHEMAV_CVC_TOTALDIGITS_VALID:
        return QStringLiteral("в числе %1 больше цифр, чем допускает формат").arg(quoted(e.str1));
    case XML_SCHEMAV_CVC_FRACTIONDIGITS_VALID:
        return QStringLiteral("в числе %1 больше знаков после точки, чем допускает формат")
            .arg(quoted(e.str1));
    case XML_SCHEMAV_CVC_PATTERN_VALID:
        return QStringLiteral("значение %1 не соответствует формату реквизита").arg(quoted(e.str1));
    case XML_SCHEMAV_CVC_ENUMERATION_VALID:
        return QStringLiteral("значение %1 не из допустимых: %2")
            .arg(quoted(e.str1), QString::fromUtf8(e.str2 ? e.str2 : ""));
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_1:
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_2:
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_3:
        return QStringLiteral("значение %1 не является допустимым значением реквизита (число, "
                              "дата или код)")
            .arg(quoted(e.str1));
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_4:
        return QStringLiteral("не указан обязательный атрибут");
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_3_2_1:
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_3_2_2:
        return QStringLiteral("атрибут не предусмотрен форматом");
    // For content errors the expected elements appear only in the message text: "Expected is ( A
    // )" or "Expected is one of ( A, B )"; "Missing child" tells a missing required child from one
    // out of place.
    case XML_SCHEMAV_ELEMENT_CONTENT: {
        const QString expected = firstMatch(message, "Expected is (?:one of )?\\( ?([^)]*?) ?\\)");
        if (message.contains(QLatin1String("Missing child")))
            return QStringLiteral("нет обязательного вложенного элемента %1").arg(expected);
        if (!expected.isEmpty())
            return QStringLiteral("элемент не на своём месте, здесь ожидается %1").arg(expected);
        return QStringLiteral("элемент здесь не предусмотрен форматом");
    }
    default:
        return QStringLiteral("не соответствует схеме формата (%1)").arg(message);
    }
}

// Keeps only the first finding's text but counts all of them, so the final message can say how
// many more there are.
struct Findings {
    QString first;
    int count = 0;
    void add(const QString& finding) {
        // Post-increment: `first` is set on the first call only.
        if (count++ == 0)
            first = finding;
    }
};

// Structured error handler for both schema compilation and validation; `data` is the Findings.
// Warnings and anything below XML_ERR_ERROR are dropped.
void schemaError(void* data, xmlErrorPtr e) {
    if (!e || e->level < XML_ERR_ERROR)
        return;
    const QString message = QString::fromUtf8(e->message ? e->message : "").trimmed();
    auto node = static_cast<xmlNodePtr>(e->node);
    QString attributeName;
    // An attribute node gives its name and moves the location to its owning element; otherwise the
    // attribute name, if any, is read from the message text.
    if (node && node->type == XML_ATTRIBUTE_NODE) {
        attributeName = text(node->name);
        node = node->parent;
    } else {
        attributeName = firstMatch(message, "attribute '([^']+)'");
    }
    // Any other non-element node yields no path, so place() names the root.
    if (node && node->type != XML_ELEMENT_NODE)
        node = nullptr;
    static_cast<Findings*>(data)->add(place(node, attributeName) + QStringLiteral(": ") +
                                      reason(*e, message));
}

// Handler for QuietXPath: discards libxml's global errors.
void ignoreError(void*, xmlErrorPtr) {}

// ---- the embedded rules ------------------------------------------------------------------

// One assertion of the schema's Schematron: for every element named `context`, `test` must
// hold; its message mixes text with values selected from the element.
struct Rule {
    // An XPath step that checkRules prefixes with "//" to find the elements the test applies to.
    QString context;
    QByteArray test;
    struct Part {
        QString text;
        // Evaluated with the failing element as context node and converted to a string.
        QByteArray select; // empty for a piece of text
    };
    std::vector<Part> message;
};

// usch:iif(condition, then, else): the value of `then` where the condition holds, of `else`
// elsewhere.
void xpathIif(xmlXPathParserContextPtr ctxt, int nargs) {
    // Arguments come off the XPath stack in reverse order: the else-branch first, the condition
    // last.
    if (nargs != 3) {
        xmlXPathSetArityError(ctxt);
        return;
    }
    // The popped objects are owned here and freed on every return path.
    XPathObjectPtr otherwise(valuePop(ctxt));
    XPathObjectPtr then(valuePop(ctxt));
    XPathObjectPtr condition(valuePop(ctxt));
    // A short stack reports an invalid operand instead of dereferencing null.
    if (!otherwise || !then || !condition) {
        xmlXPathSetError(ctxt, XPATH_INVALID_OPERAND);
        return;
    }
    const bool holds = xmlXPathCastToBoolean(condition.get()) != 0;
    // The chosen branch is cast to boolean, so the function always returns a boolean.
    const int value = xmlXPathCastToBoolean(holds ? then.get() : otherwise.get());
    xmlXPathReturnBoolean(ctxt, value);
}

// usch:getFileName(): the file's name without its extension.
void xpathFileName(xmlXPathParserContextPtr ctxt, int nargs) {
    if (nargs != 0) {
        xmlXPathSetArityError(ctxt);
        return;
    }
    // `user` is set by checkRules to the file's base name; without it the function returns an
    // empty string.
    const auto* name = static_cast<const QByteArray*>(ctxt->context->user);
    valuePush(ctxt, xmlXPathNewString(x(name ? name->constData() : "")));
}

// One setup for both uses: finding the assertions in the schema and evaluating them against a
// document.
XPathContextPtr xpathContext(xmlDocPtr doc) {
    XPathContextPtr c(xmlXPathNewContext(doc));
    if (!c)
        throw AppError(QStringLiteral("Не хватает памяти для проверки УПД"));
    xmlXPathRegisterNs(c.get(), x("sch"), x(kSchematronNs));
    xmlXPathRegisterNs(c.get(), x("usch"), x(kExtensionNs));
    xmlXPathRegisterFuncNS(c.get(), x("iif"), x(kExtensionNs), xpathIif);
    xmlXPathRegisterFuncNS(c.get(), x("getFileName"), x(kExtensionNs), xpathFileName);
    return c;
}

// The assertions of the schema, in its order. Rules left in comments are not rules.
std::vector<Rule> readRules(const QByteArray& schema) {
    // Parse errors are suppressed here; an unreadable schema yields no rules, which bundled()
    // reports.
    DocPtr doc(xmlReadMemory(schema.constData(), int(schema.size()), kSchemaName, nullptr,
                             XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc)
        return {};
    XPathContextPtr c = xpathContext(doc.get());
    // Only assertions inside sch:rule elements are found; commented-out ones are comment nodes and
    // never match.
    XPathObjectPtr asserts(xmlXPathEvalExpression(x("//sch:rule/sch:assert"), c.get()));
    std::vector<Rule> rules;
    if (!asserts || !asserts->nodesetval)
        return rules;
    for (int i = 0; i < asserts->nodesetval->nodeNr; ++i) {
        xmlNodePtr a = asserts->nodesetval->nodeTab[i];
        Rule r;
        // The context belongs to the enclosing sch:rule, shared by all its assertions.
        r.context = attribute(a->parent, "context");
        r.test = attribute(a, "test").toUtf8();
        // The message comes from "error" children of the assertion: text and CDATA become literal
        // parts, any child element contributes its "select" expression; several "error" children
        // are concatenated.
        for (xmlNodePtr e = a->children; e; e = e->next) {
            if (e->type != XML_ELEMENT_NODE || text(e->name) != QLatin1String("error"))
                continue;
            for (xmlNodePtr p = e->children; p; p = p->next) {
                if (p->type == XML_TEXT_NODE || p->type == XML_CDATA_SECTION_NODE)
                    r.message.push_back({text(p->content), {}});
                else if (p->type == XML_ELEMENT_NODE)
                    r.message.push_back({{}, attribute(p, "select").toUtf8()});
            }
        }
        rules.push_back(std::move(r));
    }
    return rules;
}

struct SchemaFree {
    void operator()(xmlSchema* s) const { xmlSchemaFree(s); }
};

// The bundled schema, parsed once, and its rules.
struct Bundled {
    QByteArray bytes;
    std::unique_ptr<xmlSchema, SchemaFree> schema;
    std::vector<Rule> rules;
    QString error; // why the schema could not be used
};

// A function-local static is initialised once, thread-safely, and the outcome, error included, is
// kept: a missing schema throws the same AppError on every call without retrying.
const Bundled& bundled() {
    static const Bundled b = [] {
        initUpdResource();
        Bundled out;
        QFile f(QStringLiteral(":/schemas/") + QString::fromLatin1(kSchemaName));
        if (!f.open(QIODevice::ReadOnly)) {
            out.error = QStringLiteral("Схема формата УПД не найдена в программе");
            return out;
        }
        out.bytes = f.readAll();
        xmlInitParser();
        std::unique_ptr<xmlSchemaParserCtxt, SchemaParserFree> parser(
            xmlSchemaNewMemParserCtxt(out.bytes.constData(), int(out.bytes.size())));
        Findings findings;
        if (parser) {
            // Compilation errors go into `findings`, and the first is quoted if the schema fails.
            xmlSchemaSetParserStructuredErrors(parser.get(), schemaError, &findings);
            out.schema.reset(xmlSchemaParse(parser.get()));
        }
        if (!out.schema)
            out.error = QStringLiteral("Схема формата УПД не читается: %1").arg(findings.first);
        // Rules are read even when compilation failed; the compilation error, set first, takes
        // precedence.
        out.rules = readRules(out.bytes);
        // A schema that compiles but yields no assertions is also unusable.
        if (out.rules.empty() && out.error.isEmpty())
            out.error = QStringLiteral("В схеме формата УПД не найдены правила проверки");
        return out;
    }();
    if (!b.error.isEmpty())
        throw AppError(b.error);
    return b;
}

QString evaluateMessage(const Rule& r, xmlXPathContextPtr c) {
    QString out;
    for (const Rule::Part& p : r.message) {
        if (p.select.isEmpty()) {
            out += p.text;
            continue;
        }
        // A select that fails to evaluate contributes nothing; simplified() collapses the
        // whitespace of the schema's formatting.
        XPathObjectPtr v(xmlXPathEvalExpression(x(p.select.constData()), c));
        xmlChar* s = v ? xmlXPathCastToString(v.get()) : nullptr;
        out += text(s);
        xmlFree(s);
    }
    return out.simplified();
}

// XPath reports its errors through its results; nothing of them goes to stderr meanwhile.
struct QuietXPath {
    QuietXPath() { xmlSetStructuredErrorFunc(nullptr, ignoreError); }
    ~QuietXPath() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
    QuietXPath(const QuietXPath&) = delete;
    QuietXPath& operator=(const QuietXPath&) = delete;
};

void checkRules(xmlDocPtr doc, const QString& fileName, const std::vector<Rule>& rules,
                Findings& findings) {
    // Drops the folder and the last suffix: "dir/ON_x.xml" gives "ON_x", which getFileName
    // returns.
    const QByteArray name = QFileInfo(fileName).completeBaseName().toUtf8();
    XPathContextPtr c = xpathContext(doc);
    // `c` is declared after `name`, so it is destroyed first and never keeps a pointer to a
    // destroyed QByteArray.
    c->user = const_cast<QByteArray*>(&name);
    const QuietXPath quiet;
    for (const Rule& r : rules) {
        const QByteArray select = QStringLiteral("//%1").arg(r.context).toUtf8();
        // Cleared so the selection does not start from the previous rule's last element.
        c->node = nullptr;
        XPathObjectPtr nodes(xmlXPathEvalExpression(x(select.constData()), c.get()));
        if (!nodes || !nodes->nodesetval)
            continue;
        for (int i = 0; i < nodes->nodesetval->nodeNr; ++i) {
            xmlNodePtr node = nodes->nodesetval->nodeTab[i];
            // Each test runs with the matched element as context node, so relative paths in the
            // test and in the message refer to it.
            c->node = node;
            XPathObjectPtr result(xmlXPathEvalExpression(x(r.test.constData()), c.get()));
            // A null result is a failure of the rule itself, not of the document, so checking
            // stops instead of counting a finding.
            if (!result)
                throw AppError(QStringLiteral("Правило схемы УПД не вычисляется: %1")
                                   .arg(QString::fromUtf8(r.test)));
            // XPath truth: a non-empty node set, a nonzero number or a non-empty string passes.
            if (xmlXPathCastToBoolean(result.get()))
                continue;
            findings.add(place(node, QString()) + QStringLiteral(": ") +
                         evaluateMessage(r, c.get()));
        }
    }
}

} // namespace

// Both accessors throw the cached AppError when the schema could not be loaded.
QByteArray updSchemaBytes() {
    return bundled().bytes;
}

QString updSchemaName() {
    return QString::fromLatin1(kSchemaName);
}

int updRuleCount() {
    return int(bundled().rules.size());
}

// Throws AppError naming the first finding and counting the rest; returns normally only with no
// finding at all.
void checkUpd(const QByteArray& xml, const QString& fileName) {
    const Bundled& b = bundled();
    const QString failed = QStringLiteral("УПД не прошёл проверку по формату 5.03: ");

    // A parser context of its own, so its last error can be read when the XML does not parse.
    std::unique_ptr<xmlParserCtxt, ParserFree> parser(xmlNewParserCtxt());
    if (!parser)
        throw AppError(QStringLiteral("Не хватает памяти для проверки УПД"));
    // "upd.xml" only labels libxml's messages; `fileName` matters only to getFileName.
    DocPtr doc(xmlCtxtReadMemory(parser.get(), xml.constData(), int(xml.size()), "upd.xml", nullptr,
                                 XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) {
        const xmlError* e = xmlCtxtGetLastError(parser.get());
        throw AppError(failed +
                       QStringLiteral("это не правильный XML (строка %1: %2)")
                           .arg(e ? e->line : 0)
                           .arg(QString::fromUtf8(e && e->message ? e->message : "").trimmed()));
    }

    Findings findings;
    // bundled() throws whenever the schema failed to compile, so `b.schema` is not null here.
    std::unique_ptr<xmlSchemaValidCtxt, ValidFree> valid(xmlSchemaNewValidCtxt(b.schema.get()));
    if (!valid)
        throw AppError(QStringLiteral("Не хватает памяти для проверки УПД"));
    xmlSchemaSetValidStructuredErrors(valid.get(), schemaError, &findings);
    const int rc = xmlSchemaValidateDoc(valid.get(), doc.get());
    // A nonzero result with nothing reported, such as an internal failure, still counts as a
    // finding.
    if (rc != 0 && findings.count == 0)
        findings.add(QStringLiteral("документ не соответствует схеме формата"));
    // The embedded rules are checked also after a schema error: the first finding is named,
    // the count tells how many more there are.
    checkRules(doc.get(), fileName, b.rules, findings);
    if (findings.count == 0)
        return;
    // E.g. three findings give the first one followed by " (и ещё замечаний: 2)".
    QString message = failed + findings.first;
    if (findings.count > 1)
        message += QStringLiteral(" (и ещё замечаний: %1)").arg(findings.count - 1);
    throw AppError(message);
}

} // namespace Docs
