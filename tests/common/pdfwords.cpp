/*
 * Runs pdftotext with -bbox, which prints an HTML page tag per page and a word tag per word with
 * its box in points, and reads that output with one regular expression. Each match is either a
 * page, whose size is appended, or a word, which takes the index of the last page seen.
 * Coordinates are scaled to form units on the way in. find and findPdfWord only compare whole
 * texts exactly.
 */
#include "pdfwords.h"

#include "forms/formmodel.h"

#include <QProcess>
#include <QRegularExpression>

QList<PdfWord> PdfText::find(const QString& text) const {
    QList<PdfWord> out;
    for (const PdfWord& w : words)
        if (w.text == text)
            out << w;
    return out;
}

PdfText readPdf(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qFatal("pdftotext failed");
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // pdftotext measures in points, 72 to the inch, so a value of 72 becomes Forms::kUnitsPerInch
    // form units.
    const double k = Forms::kUnitsPerInch / 72.0;
    PdfText out;
    static const QRegularExpression tag(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // The first alternative alone fills captures 1 and 2, so a non-empty capture 1 means a
        // page tag.
        if (!m.captured(1).isEmpty()) {
            out.pages << QSizeF(m.captured(1).toDouble() * k, m.captured(2).toDouble() * k);
            continue;
        }
        QString text = m.captured(7);
        // &amp; is replaced last, so an escaped "&amp;lt;" ends as the text "&lt;" and not as "<".
        text.replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        // A word matched before any page tag would get page -1.
        out.words << PdfWord{
            int(out.pages.size()) - 1,
            QRectF(QPointF(m.captured(3).toDouble() * k, m.captured(4).toDouble() * k),
                   QPointF(m.captured(5).toDouble() * k, m.captured(6).toDouble() * k)),
            text};
    }
    return out;
}

QList<PdfWord> readPdfWords(const QString& file) {
    return readPdf(file).words;
}

PdfWord findPdfWord(const QList<PdfWord>& words, const QString& text) {
    for (const PdfWord& w : words)
        if (w.text == text)
            return w;
    // Page -1 and an empty text mark that no word matched.
    return PdfWord{-1, QRectF(), QString()};
}
