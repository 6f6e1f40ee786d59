#include "symbols/symbolscan.h"

#include "core/cp1251.h"

#include <QPainter>

#include <QTransform>
#include <algorithm>
#include <cmath>

#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8 1
#endif
#include <ZXing/ReadBarcode.h>

namespace Symbols {

namespace {

FoundSymbol found(const ZXing::Result& r) {
    FoundSymbol s;
    s.kind = r.format() == ZXing::BarcodeFormat::PDF417 ? FoundSymbol::Kind::Pdf417
                                                        : FoundSymbol::Kind::Code128;
    const ZXing::ByteArray& bytes = r.bytes();
    s.bytes = QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    s.text = Cp1251::decode(s.bytes);
    const ZXing::Position& p = r.position();
    for (int i = 0; i < 4; ++i)
        s.where << QPointF(p[i].x, p[i].y);
    return s;
}

ZXing::ImageView view(const QImage& grey) {
    return ZXing::ImageView(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                            int(grey.bytesPerLine()));
}

// An image as the decoder takes it: grey, or 32-bit colour read in place (the decoder makes its
// own grey of it in one pass); anything else is made grey first.
struct Pixels {
    QImage image; // keeps the pixels the view points at
    ZXing::ImageView view;
};

Pixels pixels(const QImage& image) {
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return {image, ZXing::ImageView(image.constBits(), image.width(), image.height(),
                                        Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? ZXing::ImageFormat::BGRX
                                                                        : ZXing::ImageFormat::XRGB,
                                        int(image.bytesPerLine()))};
    case QImage::Format_Grayscale8:
        return {image, view(image)};
    default: {
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        return {grey, view(grey)};
    }
    }
}

QList<FoundSymbol> scanOnce(const QImage& image, ZXing::BarcodeFormats formats) {
    ZXing::DecodeHints hints;
    hints.setFormats(formats);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    QList<FoundSymbol> out;
    for (const ZXing::Result& r : ZXing::ReadBarcodes(pixels(image).view, hints))
        if (r.isValid())
            out << found(r);
    return out;
}

// The image turned by `angle` degrees on white paper.
QImage straightened(const QImage& grey, double angle) {
    const QImage turned = grey.convertToFormat(QImage::Format_ARGB32)
                              .transformed(QTransform().rotate(angle), Qt::SmoothTransformation);
    QImage paper(turned.size(), QImage::Format_Grayscale8);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, turned);
    painter.end();
    return paper;
}

} // namespace

namespace {

// The rows above and below a Code 128 read line that still cross its bars: where the share of
// dark pixels across the symbol's width stays near that of the read line.
QRect barsAround(const QImage& grey, int x0, int x1, int y) {
    auto darkShare = [&](int row) {
        const uchar* line = grey.constScanLine(row);
        int dark = 0;
        for (int x = x0; x <= x1; ++x)
            dark += line[x] < 128 ? 1 : 0;
        return double(dark) / double(x1 - x0 + 1);
    };
    const double share = darkShare(y);
    int top = y, bottom = y;
    while (top > 0 && std::abs(darkShare(top - 1) - share) < share / 2)
        --top;
    while (bottom < grey.height() - 1 && std::abs(darkShare(bottom + 1) - share) < share / 2)
        ++bottom;
    return QRect(QPoint(x0, top), QPoint(x1, bottom));
}

// Every Code 128 symbol, one read at a time: each found symbol is painted over before the next
// read. (The decoder's search for several linear symbols at once is not used: the version we
// build against fails an assertion on it.)
QList<FoundSymbol> scanCode128(QImage grey) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code128);
    hints.setTryHarder(true);
    hints.setTryRotate(false);
    QList<FoundSymbol> out;
    for (int guard = 0; guard < 64; ++guard) {
        const ZXing::Result r = ZXing::ReadBarcode(view(grey), hints);
        if (!r.isValid())
            break;
        const FoundSymbol s = found(r);
        out << s;
        const QRectF line = s.where.boundingRect();
        const int x0 = std::clamp(int(line.left()), 0, grey.width() - 1);
        const int x1 = std::clamp(int(line.right()), x0, grey.width() - 1);
        const int y = std::clamp(int(line.center().y()), 0, grey.height() - 1);
        // The quiet zones too, so that no part of the symbol is read again.
        const QRect bars =
            barsAround(grey, x0, x1, y).adjusted(-(x1 - x0) / 8, -2, (x1 - x0) / 8, 2);
        QPainter painter(&grey);
        painter.fillRect(bars, Qt::white);
    }
    return out;
}

} // namespace

namespace {

// Every symbol of an image; `straighten`: when nothing is found, turned by small angles.
QList<FoundSymbol> scanWhole(const QImage& image, bool straighten) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    QList<FoundSymbol> found = scanOnce(grey, ZXing::BarcodeFormat::PDF417) + scanCode128(grey);
    if (!found.isEmpty() || !straighten)
        return found;
    // A photo at an angle: straighten it by steps and look again.
    for (const double angle : {-3.0, 3.0, -6.0, 6.0, -9.0, 9.0, -12.0, 12.0}) {
        const QImage turned = straightened(grey, angle);
        found = scanOnce(turned, ZXing::BarcodeFormat::PDF417) + scanCode128(turned);
        if (!found.isEmpty())
            return found;
    }
    return found;
}

} // namespace

QList<FoundSymbol> scanImage(const QImage& image) {
    return scanWhole(image, true);
}

QList<FoundSymbol> readPaintedPdf417(const QImage& image) {
    if (image.format() == QImage::Format_Grayscale8) {
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::PDF417);
        hints.setIsPure(true);
        hints.setTryHarder(false);
        hints.setTryRotate(false);
        hints.setTryDownscale(false);
        hints.setBinarizer(ZXing::Binarizer::FixedThreshold);
        const ZXing::Result r = ZXing::ReadBarcode(view(image), hints);
        if (r.isValid())
            return {found(r)};
    }
    return readUprightPdf417(image);
}

QList<FoundSymbol> readUprightPdf417(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // One symbol: the single read is many times quicker than the search for all of them.
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::PDF417);
    const ZXing::Result r = ZXing::ReadBarcode(view(grey), hints);
    if (r.isValid())
        return {found(r)};
    return scanOnce(grey, ZXing::BarcodeFormat::PDF417);
}

namespace {

// The symbol's corners moved to the reading resolution from a drawing at `scale` whose top-left
// is `offset` there.
void placed(FoundSymbol& s, double scale, QPointF offset) {
    for (QPointF& p : s.where)
        p = p / scale + offset;
}

// The PDF417 symbols of a part of the page, drawn at `scale`; `box` in reading pixels.
QList<FoundSymbol> readPart(const PageDrawing& draw, const QRectF& box, double scale) {
    const QRect part = QRectF(box.topLeft() * scale, box.size() * scale).toAlignedRect();
    const QImage image = draw(scale, part);
    if (image.isNull())
        return {};
    QList<FoundSymbol> out =
        scanOnce(image.convertToFormat(QImage::Format_Grayscale8), ZXing::BarcodeFormat::PDF417);
    for (FoundSymbol& s : out)
        placed(s, scale, QPointF(part.topLeft()) / scale);
    return out;
}

} // namespace

PageScan scanPage(const PageDrawing& draw, const PageReading& how) {
    PageScan page;
    const double wholeScale = std::clamp(how.wholeScale, 0.05, 1.0);
    const double findScale = std::clamp(how.findScale, 0.05, wholeScale);
    QImage whole;
    ZXing::Results seen;
    {
        const QImage image = draw(findScale, QRect());
        if (image.isNull()) {
            page.drawn = false;
            return page;
        }
        if (findScale == wholeScale)
            whole = image;
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::PDF417);
        hints.setTryHarder(true);
        hints.setTryRotate(true);
        hints.setReturnErrors(true);
        if (how.clean) {
            hints.setBinarizer(ZXing::Binarizer::FixedThreshold);
            hints.setTryDownscale(false);
        }
        seen = ZXing::ReadBarcodes(pixels(image).view, hints);
    }
    if (seen.empty() && !how.searchBlank)
        return page;
    bool unread = seen.empty();
    for (const ZXing::Result& r : seen) {
        if (r.isValid()) {
            FoundSymbol s = found(r);
            placed(s, findScale, QPointF());
            page.symbols << s;
            continue;
        }
        // Seen but not read: its own part, with a margin, at the reading resolution and finer.
        QPolygonF corners;
        for (int i = 0; i < 4; ++i)
            corners << QPointF(r.position()[i].x, r.position()[i].y) / findScale;
        QRectF box = corners.boundingRect();
        const double margin = std::max(box.width(), box.height()) / 8 + 16;
        box.adjust(-margin, -margin, margin, margin);
        QList<FoundSymbol> again;
        if (findScale < 1.0 && !box.isEmpty())
            for (const double scale : {1.0, 2.0})
                if (!(again = readPart(draw, box, scale)).isEmpty())
                    break;
        if (again.isEmpty())
            unread = true;
        page.symbols << again;
    }
    if (!unread)
        return page;
    // Nothing seen, or a symbol that still does not read: the whole page at the reading
    // resolution.
    if (whole.isNull())
        whole = draw(wholeScale, QRect());
    if (whole.isNull()) {
        page.drawn = false;
        return page;
    }
    for (FoundSymbol s : scanWhole(whole, how.straighten)) {
        const bool known = std::any_of(page.symbols.cbegin(), page.symbols.cend(),
                                       [&](const FoundSymbol& k) { return k.bytes == s.bytes; });
        placed(s, wholeScale, QPointF());
        if (!known)
            page.symbols << s;
    }
    return page;
}

} // namespace Symbols
