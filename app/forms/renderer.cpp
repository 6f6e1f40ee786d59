/*
 * Paints prepared sheets. paintSheet draws each primitive with a painter already scaled to form
 * units, and the other functions only set that scale for their target. renderSheet rasterises a
 * sheet at a given dpi and writePng saves one such image per sheet. writePdf puts each sheet on
 * its own page sized from the sheet's millimetres. renderSymbol draws a single PDF417 primitive
 * into a grayscale image with whole-pixel modules and a quiet margin.
 */
#include "forms/renderer.h"

#include "core/apperror.h"
#include "core/filewrite.h"
#include "forms/fonts.h"
#include "symbols/pdf417glyphs.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

namespace Forms {

namespace {

// The rows of a PDF417 primitive as they are painted: centred in the area, from its top.
QRectF symbolExtent(const Primitive& p) {
    // Example: a widest row of 69 modules at module 2 in a 200-wide rect gives width 138 and a
    // left inset of 31.
    int modules = 0;
    for (const QString& row : p.rows)
        modules = std::max(modules, Symbols::Pdf417Glyphs::lineModules(row));
    const double w = modules * p.module;
    const double h = double(p.rows.size()) * p.pitch;
    return QRectF(p.rect.left() + (p.rect.width() - w) / 2, p.rect.top(), w, h);
}

} // namespace

void paintSheet(QPainter& painter, const Sheet& sheet) {
    // The outer save/restore returns the caller's painter state, render hint included, once the
    // sheet is drawn.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const Primitive& p : sheet.items) {
        switch (p.type) {
        case Primitive::Type::Text: {
            painter.save();
            painter.setPen(Qt::black);
            // Each text primitive paints from its baseline origin in its own saved state, with
            // coordinates scaled by 1/kFontScale before scaledFont is set; restore undoes this
            // before the next primitive.
            painter.translate(p.origin);
            painter.scale(1.0 / kFontScale, 1.0 / kFontScale);
            painter.setFont(scaledFont(p.font));
            painter.drawText(QPointF(0, 0), p.text);
            painter.restore();
            break;
        }
        case Primitive::Type::Line:
            // Square caps extend each end by half the pen width, so frame sides meet at closed
            // corners.
            painter.setPen(QPen(Qt::black, p.width, Qt::SolidLine, Qt::SquareCap));
            painter.drawLine(p.line);
            break;
        case Primitive::Type::Rect:
            painter.fillRect(p.rect, Qt::black);
            break;
        case Primitive::Type::Pdf417:
            Symbols::Pdf417Glyphs::paint(painter, p.rect, p.rows, p.pitch, p.module);
            break;
        }
    }
    painter.restore();
}

void renderSymbol(const Primitive& symbol, int pixels, int quiet, QImage& image) {
    const QRectF rows = symbolExtent(symbol);
    const double module = symbol.module > 0 ? symbol.module : 1.0;
    // Example: module 2 and pixels 3 give k = 1.5. A 69-module symbol with 10 rows at pitch 4 and
    // quiet 2 gives width 69·3 + 12 = 219 and height ceil(40·1.5) + 12 = 72.
    const double k = pixels / module; // dots per form unit: each module `pixels` dots wide
    const int width = int(std::lround(rows.width() / module)) * pixels + 2 * quiet * pixels;
    const int height = int(std::ceil(rows.height() * k - 1e-6)) + 2 * quiet * pixels;
    // The image is reused when its size and format already match, so repeated calls can share one
    // buffer; it is cleared to white each time.
    if (image.width() != width || image.height() != height ||
        image.format() != QImage::Format_Grayscale8)
        image = QImage(width, height, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    painter.scale(k, k);
    // The first module's left edge falls on a whole pixel, `quiet` modules in.
    painter.translate(-(rows.left() - quiet * module), -(rows.top() - quiet * module));
    Sheet one;
    one.items.push_back(symbol);
    paintSheet(painter, one);
}

QImage renderSheet(const Sheet& sheet, double dpi) {
    // The image size comes from the sheet's millimetres, rounded up, while drawing scales form
    // units by unitsToDots; the dots-per-metre fields record the dpi.
    const double k = unitsToDots(dpi);
    QImage img(int(std::ceil(sheet.sizeMm.width() / 25.4 * dpi)),
               int(std::ceil(sheet.sizeMm.height() / 25.4 * dpi)), QImage::Format_RGB32);
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    img.fill(Qt::white);
    QPainter painter(&img);
    painter.scale(k, k);
    paintSheet(painter, sheet);
    return img;
}

void writePdf(const PreparedReport& report, const QString& file) {
    if (report.sheets.empty())
        throw AppError(QStringLiteral("Отчёт пуст: нечего сохранять"));
    // The file is opened here rather than by the writer: one that cannot be written is told
    // with its reason, and a failed write leaves an earlier file of that name as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw AppError(FileWrite::cannotWrite(file, FileWrite::fileProblem(file)));
    QPdfWriter writer(&out);
    writer.setTitle(report.title);
    writer.setCreator(QStringLiteral("Tarvik"));
    // The painter scale is taken from this resolution, so the PDF is drawn the way a 1200 dpi
    // image would be.
    writer.setResolution(1200);
    auto layoutFor = [](const Sheet& s) {
        return QPageLayout(QPageSize(s.sizeMm, QPageSize::Millimeter), QPageLayout::Portrait,
                           QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter, QMarginsF(0, 0, 0, 0));
    };
    // The first sheet's layout is set before the painter begins, as beginning starts the first
    // page. Each later sheet sets its layout before newPage, so pages may differ in size.
    writer.setPageLayout(layoutFor(report.sheets.front()));
    QPainter painter;
    if (!painter.begin(&writer))
        throw AppError(FileWrite::cannotWrite(file, QString()));
    const double k = unitsToDots(writer.resolution());
    for (size_t i = 0; i < report.sheets.size(); ++i) {
        if (i > 0) {
            writer.setPageLayout(layoutFor(report.sheets[i]));
            writer.newPage();
        }
        painter.save();
        painter.scale(k, k);
        paintSheet(painter, report.sheets[i]);
        painter.restore();
    }
    if (!painter.end() || !out.commit())
        throw AppError(FileWrite::cannotWrite(file, FileWrite::fileProblem(file)));
}

QStringList writePng(const PreparedReport& report, const QString& file, double dpi) {
    if (report.sheets.empty())
        throw AppError(QStringLiteral("Отчёт пуст: нечего сохранять"));
    QStringList files;
    const QFileInfo fi(file);
    for (size_t i = 0; i < report.sheets.size(); ++i) {
        QString name = file;
        // A single sheet keeps the given name; several get -1, -2 … before the suffix, e.g.
        // report.png becomes report-1.png and report-2.png.
        if (report.sheets.size() > 1) {
            const QString base = fi.path() + QLatin1Char('/') + fi.completeBaseName();
            name =
                base + QLatin1Char('-') + QString::number(i + 1) + QLatin1Char('.') + fi.suffix();
        }
        // Sheets are saved in order, and a failure throws at that sheet, leaving the files already
        // written in place.
        if (!renderSheet(report.sheets[i], dpi).save(name, "PNG"))
            throw AppError(FileWrite::cannotWrite(name, FileWrite::fileProblem(name)));
        files << name;
    }
    return files;
}

} // namespace Forms
