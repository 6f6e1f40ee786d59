// The words of a PDF as pdftotext -bbox sees them, and the size of each page, in form units
// from the page's top-left corner.
#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

struct PdfWord {
    int page;
    QRectF box; // form units
    QString text;
};

struct PdfText {
    QList<QSizeF> pages; // form units
    QList<PdfWord> words;

    // Every word with this text, in page order.
    QList<PdfWord> find(const QString& text) const;
};

// Runs pdftotext -bbox on the file; a failure ends the test program.
PdfText readPdf(const QString& file);

// The words alone.
QList<PdfWord> readPdfWords(const QString& file);

// The first word with this text, or a word with an empty text.
PdfWord findPdfWord(const QList<PdfWord>& words, const QString& text);
