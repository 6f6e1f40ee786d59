// Reading an XML document back in tests: libxml2's XPath on the bytes as written, and xmllint
// (libxml2-utils) as a validator of its own against a schema file.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <libxml/parser.h>
#include <libxml/xpath.h>

class XmlRead {
public:
    explicit XmlRead(const QByteArray& bytes)
        : m_doc(xmlReadMemory(bytes.constData(), int(bytes.size()), "read.xml", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING)) {
        if (m_doc)
            m_xpath = xmlXPathNewContext(m_doc);
    }
    ~XmlRead() {
        if (m_xpath)
            xmlXPathFreeContext(m_xpath);
        if (m_doc)
            xmlFreeDoc(m_doc);
    }
    XmlRead(const XmlRead&) = delete;
    XmlRead& operator=(const XmlRead&) = delete;

    bool ok() const { return m_xpath != nullptr; }

    // The XPath expression's value as a string ("" when it does not evaluate).
    QString value(const QString& expression) const {
        if (!m_xpath)
            return QString();
        const QByteArray e = expression.toUtf8();
        xmlXPathObjectPtr o =
            xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(e.constData()), m_xpath);
        if (!o)
            return QString();
        xmlChar* s = xmlXPathCastToString(o);
        const QString out = QString::fromUtf8(reinterpret_cast<const char*>(s));
        xmlFree(s);
        xmlXPathFreeObject(o);
        return out;
    }
    // The string values of the nodes an expression selects, in document order.
    QStringList values(const QString& expression) const {
        QStringList out;
        const int n = value(QStringLiteral("count(%1)").arg(expression)).toInt();
        for (int i = 1; i <= n; ++i)
            out << value(QStringLiteral("string((%1)[%2])").arg(expression).arg(i));
        return out;
    }

private:
    xmlDocPtr m_doc = nullptr;
    xmlXPathContextPtr m_xpath = nullptr;
};

// xmllint --noout --schema SCHEMA FILE: empty when the file validates, else what xmllint said.
inline QString xmllintSchemaErrors(const QString& schema, const QString& file) {
    QProcess p;
    p.start(QStringLiteral("xmllint"),
            {QStringLiteral("--noout"), QStringLiteral("--schema"), schema, file});
    if (!p.waitForFinished(60000))
        return QStringLiteral("xmllint did not finish");
    const QString err = QString::fromUtf8(p.readAllStandardError());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return err.isEmpty() ? QStringLiteral("xmllint failed") : err;
    return QString();
}

// The official schema as the source tree holds it.
inline QString updSchemaFile() {
    return QStringLiteral(TARVIK_SOURCE_DIR
                          "/app/docs/schemas/ON_NSCHFDOPPR_1_997_01_05_03_05.xsd");
}
