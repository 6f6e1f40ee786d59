// Finding the symbols of a printed document in images: every PDF417 and Code 128 symbol, by an
// independent decoder (zxing-cpp), on page renderings or on scans and photos.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QString>

#include <functional>

namespace Symbols {

struct FoundSymbol {
    enum class Kind { Pdf417, Code128 };
    Kind kind = Kind::Pdf417;
    QByteArray bytes; // as encoded: Windows-1251 for PDF417, digits for Code 128
    QString text;     // the bytes read as Windows-1251
    QPolygonF where;  // the symbol's corners in the image
};

// Every symbol in the image. A page of 16 symbols gives 16. A scan turned by a few degrees or
// by a quarter turn is read as far as the decoder allows; when a first pass finds nothing of a
// kind, the image is tried again turned by small angles.
QList<FoundSymbol> scanImage(const QImage& image);

// The one PDF417 symbol of an image that shows it upright and alone, as a print's own check
// draws it: a quick read first, the full search only when that finds nothing. Empty when no
// symbol reads.
QList<FoundSymbol> readUprightPdf417(const QImage& image);

// The one PDF417 symbol of an image that holds nothing else: upright, on white, each module a
// whole number of pixels, as a print's own check paints it (8-bit grey). Read by the decoder's
// path for such pure images; when that fails, as readUprightPdf417 reads.
QList<FoundSymbol> readPaintedPdf417(const QImage& image);

// A page drawn on demand at `scale` times its reading resolution (300 dpi for a PDF page, its own
// pixels for a scan): the whole page when `part` is null, otherwise only that rectangle of the
// drawing (pixels at that scale). A null image when the page cannot be drawn.
using PageDrawing = std::function<QImage(double scale, const QRect& part)>;

struct PageScan {
    QList<FoundSymbol> symbols; // where: pixels of the page at the reading resolution
    bool drawn = true;          // false: the page could not be drawn, nothing was read from it
};

// How a page is read.
struct PageReading {
    // The drawing the symbols are looked for in, against the reading resolution (below 1: fewer
    // pixels). Each PDF417 symbol that is seen there but does not read is read again from its
    // own part drawn finer.
    double findScale = 1.0;
    // The drawing a whole page is searched in, against the reading resolution: below 1 for a
    // page too large to draw whole at that resolution.
    double wholeScale = 1.0;
    // Drawn from a document (black on white, no noise, no shading): dark is told from light by
    // a fixed threshold in the search, and the search is not repeated on smaller copies.
    bool clean = false;
    // A page where no PDF417 symbol is seen is searched whole at the reading resolution, as
    // scanImage searches it (Code 128 too); otherwise it is left there, with nothing found.
    bool searchBlank = true;
    // When the whole page is searched and nothing is found, look again turned by small angles
    // (a photo).
    bool straighten = false;
};

// Every symbol of a page. A symbol that is seen but still does not read sends the page to the
// whole search too. Pages with PDF417 symbols are not searched for Code 128.
PageScan scanPage(const PageDrawing& draw, const PageReading& how);

} // namespace Symbols
