#include "symbols/pdf417glyphs.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace Symbols::Pdf417Glyphs {

namespace {

// The run length of one glyph character; characters outside the code count as nothing and do
// not switch the colour.
int runLength(QChar c) {
    const char16_t u = c.unicode();
    return u >= u'0' && u <= u'9' ? int(u - u'0') : -1;
}

} // namespace

int lineModules(const QString& line) {
    int modules = 0;
    for (QChar c : line) {
        const int n = runLength(c);
        if (n > 0)
            modules += n;
    }
    return modules;
}

QList<QPair<int, int>> darkRuns(const QString& line) {
    QList<QPair<int, int>> runs;
    bool dark = false;
    int x = 0;
    for (QChar c : line) {
        const int n = runLength(c);
        if (n < 0)
            continue;
        if (dark && n > 0) {
            if (!runs.isEmpty() && runs.last().first + runs.last().second == x)
                runs.last().second += n;
            else
                runs.append({x, n});
        }
        x += n;
        dark = !dark;
    }
    return runs;
}

QStringList splitLines(const QString& text) {
    if (text.isEmpty())
        return {};
    QString normal = text;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normal.split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

namespace {

// The symbol's dark modules as rectangles in the painter's coordinates, row by row. A dark run
// that continues straight down from the row above (the start and stop patterns, for one)
// lengthens that row's rectangle, so no seam lies between the rows.
std::vector<QRectF> darkRects(const QRectF& area, const QStringList& lines, double pitch,
                              double module) {
    std::vector<QRectF> done;
    std::vector<QRectF> open;
    std::vector<QRectF> next;
    done.reserve(std::size_t(lines.size()) * 40);
    double y = area.top();
    for (const QString& line : lines) {
        const double width = lineModules(line) * module;
        const double left = area.left() + (area.width() - width) / 2.0;
        next.clear();
        std::size_t j = 0; // open rectangles are in left-to-right order, like the runs
        // The dark runs as darkRuns gives them, read straight from the line.
        auto addRun = [&](int first, int length) {
            QRectF rect(left + first * module, y, length * module, pitch);
            while (j < open.size() && open[j].left() < rect.left())
                done.push_back(open[j++]);
            if (j < open.size() && open[j].left() == rect.left() && open[j].width() == rect.width())
                rect.setTop(open[j++].top());
            next.push_back(rect);
        };
        bool dark = false;
        int x = 0;
        int runStart = 0;
        int gathered = 0; // the dark run being gathered, empty light runs joining its parts
        for (QChar c : line) {
            const int n = runLength(c);
            if (n < 0)
                continue;
            if (dark && n > 0) {
                if (gathered > 0 && runStart + gathered == x) {
                    gathered += n;
                } else {
                    if (gathered > 0)
                        addRun(runStart, gathered);
                    runStart = x;
                    gathered = n;
                }
            }
            x += n;
            dark = !dark;
        }
        if (gathered > 0)
            addRun(runStart, gathered);
        while (j < open.size())
            done.push_back(open[j++]);
        open.swap(next);
        y += pitch;
    }
    done.insert(done.end(), open.begin(), open.end());
    return done;
}

// Black in the two kinds of image painted in place.
template <typename Pixel> constexpr Pixel kInk = 0;
template <> constexpr quint32 kInk<quint32> = 0xff000000u;

// `Width` black pixels from `p` on.
template <typename Pixel, int Width> inline void fillRun(Pixel* p) {
    for (int x = 0; x < Width; ++x)
        p[x] = kInk<Pixel>;
}

// `rows` rows of `Width` black pixels from `row` on, one row `stride` bytes below the other.
template <typename Pixel, int Width> void fillNarrow(uchar* row, qsizetype stride, int rows) {
    for (; rows > 0; --rows, row += stride)
        fillRun<Pixel, Width>(reinterpret_cast<Pixel*>(row));
}

// The same for any width. Most bars are a few pixels wide and many rows high, so each narrow
// width gets a loop of its own, and wider ones are filled eight pixels at a time.
template <typename Pixel> void fillBlock(uchar* row, qsizetype stride, int width, int rows) {
    switch (width) {
    case 0:
        return;
    case 1:
        return fillNarrow<Pixel, 1>(row, stride, rows);
    case 2:
        return fillNarrow<Pixel, 2>(row, stride, rows);
    case 3:
        return fillNarrow<Pixel, 3>(row, stride, rows);
    case 4:
        return fillNarrow<Pixel, 4>(row, stride, rows);
    case 5:
        return fillNarrow<Pixel, 5>(row, stride, rows);
    case 6:
        return fillNarrow<Pixel, 6>(row, stride, rows);
    case 7:
        return fillNarrow<Pixel, 7>(row, stride, rows);
    case 8:
        return fillNarrow<Pixel, 8>(row, stride, rows);
    default:
        break;
    }
    const int eights = width / 8;
    const int rest = width % 8;
    for (; rows > 0; --rows, row += stride) {
        Pixel* p = reinterpret_cast<Pixel*>(row);
        for (int i = 0; i < eights; ++i, p += 8)
            fillRun<Pixel, 8>(p);
        for (int x = 0; x < rest; ++x)
            p[x] = kInk<Pixel>;
    }
}

// Fills the rectangles straight into the pixels of the image the painter paints on, as the
// painter's own fill would (corners rounded to the nearest pixel), where nothing else can
// differ: an image of 32-bit colour or 8-bit grey at its own pixel ratio, no clip, full opacity,
// plain source-over and no turn. False, with nothing painted, otherwise.
bool fillInPlace(QPainter& painter, const std::vector<QRectF>& rects) {
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image || painter.hasClipping() ||
        painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QTransform t = painter.deviceTransform();
    if (t.type() > QTransform::TxScale)
        return false;
    auto* image = static_cast<QImage*>(device);
    if (image->devicePixelRatio() != 1.0)
        return false;
    int depth = 0;
    switch (image->format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        depth = 4;
        break;
    case QImage::Format_Grayscale8:
        depth = 1;
        break;
    default:
        return false;
    }
    if (!image->isDetached())
        return false;
    const int w = image->width();
    const int h = image->height();
    uchar* bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    for (const QRectF& rect : rects) {
        const QRectF r = t.mapRect(rect);
        const int x1 = std::clamp(qRound(r.left()), 0, w);
        const int x2 = std::clamp(qRound(r.right()), 0, w);
        const int y1 = std::clamp(qRound(r.top()), 0, h);
        const int y2 = std::clamp(qRound(r.bottom()), 0, h);
        uchar* const first = bits + y1 * stride + x1 * depth;
        if (depth == 4)
            fillBlock<quint32>(first, stride, x2 - x1, y2 - y1);
        else
            fillBlock<uchar>(first, stride, x2 - x1, y2 - y1);
    }
    return true;
}

} // namespace

void paint(QPainter& painter, const QRectF& area, const QStringList& lines, double pitch,
           double module) {
    const std::vector<QRectF> rects = darkRects(area, lines, pitch, module);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    const QPaintEngine* engine = painter.paintEngine();
    if (engine && engine->type() == QPaintEngine::Raster) {
        // On screen and on images, filled one by one (or straight into the image's pixels).
        if (!fillInPlace(painter, rects))
            for (const QRectF& rect : rects)
                painter.fillRect(rect, Qt::black);
    } else {
        // PDF and printers: one brush for the whole symbol, and each rectangle a path of its
        // own in device coordinates (a single rectangle is what viewers and printers round to
        // whole device pixels), not a change of brush and of transformation for each.
        painter.setBrush(Qt::black);
        const QTransform t = painter.combinedTransform();
        const bool plain = t.type() <= QTransform::TxScale;
        if (plain)
            painter.resetTransform();
        for (const QRectF& rect : rects) {
            const QRectF r = plain ? t.mapRect(rect) : rect;
            painter.drawRects(&r, 1);
        }
    }
    painter.restore();
}

} // namespace Symbols::Pdf417Glyphs
