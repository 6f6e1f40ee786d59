// Conversion and painting time of one full PDF417 symbol text (410 characters): painting on an
// image at 300 dpi and into a PDF.
// Prints figures only.
#include "benchargs.h"
#include "symbols/pdf417converter.h"
#include "symbols/pdf417glyphs.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Builds the benchmark's text: 400 characters cycled from an alphabet of digits, Latin and
// Cyrillic letters and punctuation, between a 6-character head and a 4-character tail, 410 in all.
QString fullChunk() {
    const QString alphabet =
        QStringLiteral("0123456789 ABCxyz Счёт-фактура #12-3 <Ёлка> АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЭЮЯ");
    QString piece;
    // i % alphabet.size() wraps the index, so the alphabet repeats until 400 characters are taken.
    for (int i = 0; i < 400; ++i)
        piece += alphabet.at(i % alphabet.size());
    return QStringLiteral("<N0101") + piece + QStringLiteral("400>");
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Takes no arguments: any word other than --help or -h ends the run with exit code 2.
    const Bench::Args args(argc, argv, "pdf417_bench", 0);
    QGuiApplication app(argc, argv);
    const QString text = fullChunk();

    // The first conversion is timed apart from the rounds, so its one-time cost stays out of the
    // per-symbol average.
    QElapsedTimer first;
    first.start();
    Symbols::Pdf417Converter converter;
    QString code = converter.Convert(text, -1, 8, 0);
    const double firstMs = first.nsecsElapsed() / 1e6;

    const int rounds = 500;
    // Both column counts reuse one converter; after the rounds, code holds the last symbol at that
    // count, and the painting below draws it.
    for (int columns : {8, 7}) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < rounds; ++i)
            code = converter.Convert(text, -1, columns, 0);
        const double ms = timer.nsecsElapsed() / 1e6 / rounds;
        const QStringList lines = Symbols::Pdf417Glyphs::splitLines(code);
        std::printf("convert %d chars, %d columns: %.3f ms per symbol (%lld rows, %lld glyph "
                    "characters)\n",
                    int(text.size()), columns, ms, static_cast<long long>(lines.size()),
                    static_cast<long long>(code.size()));

        // Units to 300-dpi pixels: 300 / 91.6256 is about 3.274, so the 230-unit width becomes 754
        // pixels after qCeil, and the height adds 20 units of margin to 4 units a row.
        const double scale = 300.0 / 91.6256;
        QImage image(qCeil(230 * scale), qCeil((lines.size() * 4 + 20) * scale),
                     QImage::Format_RGB32);
        const int paints = 200;
        QElapsedTimer paintTimer;
        paintTimer.start();
        // The painter is made and ended inside each pass, so the image is free again when fill
        // runs next.
        for (int i = 0; i < paints; ++i) {
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.scale(scale, scale);
            Symbols::Pdf417Glyphs::paint(painter, QRectF(9, 5, 212, lines.size() * 4.0), lines,
                                         4.0);
        }
        std::printf("paint at 300 dpi, %d columns: %.3f ms per symbol\n", columns,
                    paintTimer.nsecsElapsed() / 1e6 / paints);

        // Into a PDF as the print writes it: 1200 dots an inch, a symbol per page.
        QTemporaryDir dir;
        QPdfWriter pdf(dir.filePath(QStringLiteral("symbols.pdf")));
        pdf.setResolution(1200);
        QElapsedTimer pdfTimer;
        pdfTimer.start();
        {
            QPainter painter(&pdf);
            painter.scale(1200 / 91.6256, 1200 / 91.6256);
            for (int i = 0; i < paints; ++i) {
                // Every symbol after the first starts a new page, so 200 symbols make 200 pages.
                if (i > 0)
                    pdf.newPage();
                Symbols::Pdf417Glyphs::paint(painter, QRectF(9, 5, 212, lines.size() * 4.0), lines,
                                             4.0);
            }
        }
        std::printf("paint into a PDF, %d columns: %.3f ms per symbol\n", columns,
                    pdfTimer.nsecsElapsed() / 1e6 / paints);
    }
    std::printf("first conversion (attaches the encoder): %.3f ms\n", firstMs);
    return 0;
}
