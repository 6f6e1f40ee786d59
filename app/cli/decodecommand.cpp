// tarvik decode FILE...: reads a printed waybill or label back from PDFs or scans.
#include "cli/clitool.h"
#include "cli/commands.h"
#include "core/apperror.h"
#include "core/regional.h"
#include "core/symbolreading.h"
#include "symbols/symbolscan.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <poppler-qt6.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Cli {

namespace {

// PDF pages are read at 300 dpi; the symbols are first looked for at half of that.
constexpr double kDpi = 300;
constexpr double kFindScale = 0.5;
// A scan is looked for at its own size up to about an A4 page at 300 dpi, larger ones scaled
// down to that; every symbol is then read at the scan's own resolution.
constexpr int kFindSide = 3600;
// Qt refuses images over 128 MB by default: a 600-dpi A4 scan in colour is 139 MB.
constexpr int kScanLimitMb = 1024;
// The most pixels a PDF page is drawn whole with (96 MB in colour; an A3 page at 300 dpi is 17
// million): a larger page is drawn at a lower resolution.
constexpr double kMaxDrawPixels = 24e6;
// Pages read at once, at most: each reader draws, reads and lets go of one page at a time.
constexpr unsigned kMaxReaders = 4;

bool isPdf(const QString& file) {
    return file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

std::unique_ptr<Poppler::Document> openPdf(const QString& file) {
    // Poppler's own notes on a damaged file are English lines on stderr; the errors below and a
    // page that cannot be drawn say what failed. (Set once, before any reader runs.)
    static const bool quiet = [] {
        Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant());
        return true;
    }();
    (void)quiet;
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(file);
    if (!doc)
        throw AppError(
            QStringLiteral("Файл %1 не открывается как PDF: он повреждён или не является PDF")
                .arg(file));
    if (doc->isLocked())
        throw AppError(
            QStringLiteral("Файл %1 не открывается как PDF: он защищён паролем").arg(file));
    return doc;
}

// A page drawn as Symbols::scanPage asks, `part` clipped to the page; nothing larger than
// kMaxDrawPixels. Smoothing only where the symbols are read: the search at a lower resolution
// finds them as well without, in less time.
QImage drawPdfPage(Poppler::Document& doc, const Poppler::Page& page, double scale,
                   const QRect& part) {
    const double dpi = kDpi * scale;
    const QSizeF points = page.pageSizeF();
    const QRect all(0, 0, int(std::ceil(points.width() / 72 * dpi)),
                    int(std::ceil(points.height() / 72 * dpi)));
    const QRect r = part.isNull() ? all : part & all;
    if (r.isEmpty() || double(r.width()) * r.height() > kMaxDrawPixels * 1.01)
        return {};
    doc.setRenderHint(Poppler::Document::Antialiasing, scale > kFindScale);
    doc.setRenderHint(Poppler::Document::TextAntialiasing, scale > kFindScale);
    try {
        return page.renderToImage(dpi, dpi, r.x(), r.y(), r.width(), r.height());
    } catch (const std::bad_alloc&) {
        return {};
    }
}

// A scan's part at `scale` of its own pixels.
QImage drawScan(const QImage& scan, double scale, const QRect& part) {
    try {
        if (part.isNull())
            return scale == 1.0 ? scan
                                : scan.scaled(scan.size() * scale, Qt::IgnoreAspectRatio,
                                              Qt::SmoothTransformation);
        const QRect r =
            QRectF(QPointF(part.topLeft()) / scale, QSizeF(part.size()) / scale).toAlignedRect() &
            scan.rect();
        if (r.isEmpty())
            return {};
        const QImage piece = scan.copy(r);
        return scale == 1.0 ? piece
                            : piece.scaled(piece.size() * scale, Qt::IgnoreAspectRatio,
                                           Qt::SmoothTransformation);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

// One page of the document as read: a PDF's page or a picture.
struct PageRead {
    int file = 0; // index of the file among those given
    int page = 1; // from 1
    Symbols::PageScan scan;
};

// The pages (from 1) of a PDF, a few at a time: memory stays that of the pages being read,
// whatever the page count.
std::vector<Symbols::PageScan> scanPdf(const QString& file, const QList<int>& pages, int pass) {
    std::vector<Symbols::PageScan> read(std::size_t(pages.size()));
    std::atomic<int> next{0};
    std::mutex failure;
    QString error;
    auto work = [&] {
        try {
            const std::unique_ptr<Poppler::Document> doc = openPdf(file); // each reader its own
            for (int i = next++; i < int(pages.size()); i = next++) {
                const std::unique_ptr<Poppler::Page> page = doc->page(pages[i] - 1);
                if (!page) {
                    read[std::size_t(i)].drawn = false;
                    continue;
                }
                const QSizeF inches = page->pageSizeF() / 72;
                const double pixels = inches.width() * inches.height() * kDpi * kDpi;
                Symbols::PageReading how;
                how.wholeScale = pixels > kMaxDrawPixels ? std::sqrt(kMaxDrawPixels / pixels) : 1;
                how.findScale = pass == 0 ? kFindScale : how.wholeScale;
                how.clean = true;
                how.searchBlank = pass > 0;
                how.straighten = pass > 1;
                read[std::size_t(i)] = Symbols::scanPage(
                    [&](double scale, const QRect& part) {
                        return drawPdfPage(*doc, *page, scale, part);
                    },
                    how);
            }
        } catch (const AppError& e) {
            const std::lock_guard<std::mutex> lock(failure);
            error = e.message();
        } catch (const std::bad_alloc&) {
            const std::lock_guard<std::mutex> lock(failure);
            error = QStringLiteral("Недостаточно памяти для чтения файла %1").arg(file);
        }
        next = int(pages.size()); // one reader failed: the others stop too
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int count = int(std::min({cores, kMaxReaders, unsigned(pages.size())}));
    std::vector<std::thread> readers;
    for (int t = 1; t < count; ++t)
        readers.emplace_back(work);
    work();
    for (std::thread& t : readers)
        t.join();
    if (!error.isEmpty())
        throw AppError(error);
    return read;
}

Symbols::PageScan scanPicture(const QString& file, int pass) {
    QImageReader::setAllocationLimit(kScanLimitMb);
    QImageReader reader(file);
    reader.setAutoTransform(true);
    QImage scan = reader.read();
    if (scan.isNull())
        throw AppError(
            QStringLiteral("Файл %1 не читается как изображение PNG или JPEG").arg(file));
    // Grey is all the reading needs, at a quarter of the memory of colour.
    scan.convertTo(QImage::Format_Grayscale8);
    const int side = std::max(scan.width(), scan.height());
    Symbols::PageReading how;
    how.findScale = side > kFindSide ? double(kFindSide) / side : 1.0;
    how.searchBlank = pass > 0;
    how.straighten = pass > 1;
    return Symbols::scanPage(
        [&](double scale, const QRect& part) { return drawScan(scan, scale, part); }, how);
}

// The pages (from 1) of a file; `pages` empty: all of them. Pass 0 looks for the PDF417
// symbols at a lower resolution only; pass 1 reads the pages at the reading resolution, whole
// where nothing is seen (Code 128 too); pass 2 also turns by small angles a page where nothing
// is found (a photo).
std::vector<PageRead> scanFile(const QStringList& files, int file, QList<int> pages, int pass) {
    const QString& name = files[file];
    if (!QFileInfo::exists(name))
        throw AppError(QStringLiteral("Файл %1 не существует").arg(name));
    std::vector<PageRead> out;
    if (!isPdf(name)) {
        out.push_back({file, 1, scanPicture(name, pass)});
        return out;
    }
    if (pages.isEmpty())
        for (int p = 1, n = openPdf(name)->numPages(); p <= n; ++p)
            pages << p;
    std::vector<Symbols::PageScan> read = scanPdf(name, pages, pass);
    for (int i = 0; i < int(pages.size()); ++i)
        out.push_back({file, pages[i], std::move(read[std::size_t(i)])});
    return out;
}

QString pageList(const QList<int>& pages) {
    QStringList parts;
    for (int p : pages)
        parts << QString::number(p);
    return parts.join(QStringLiteral(", "));
}

// The symbols of all the pages, by kind.
struct Found {
    QStringList pdf417;
    QStringList code128;
    explicit Found(const std::vector<PageRead>& pages) {
        for (const PageRead& p : pages)
            for (const Symbols::FoundSymbol& s : p.scan.symbols)
                (s.kind == Symbols::FoundSymbol::Kind::Pdf417 ? pdf417 : code128) << s.text;
    }
    // A whole waybill, or a label's codes.
    bool complete() const {
        return pdf417.isEmpty() ? Reading::readLabelCodes(code128).has_value()
                                : Reading::reassemble(pdf417).complete();
    }
};

// The pages (places in `pages`) worth reading again when the document is not whole: those where
// nothing was found, and, for each missing symbol, the pages from the one with the symbol before
// it to the one with the symbol after it (the symbols are printed in order).
QList<int> pagesToReadAgain(const std::vector<PageRead>& pages, const Found& found) {
    QSet<int> again;
    for (int i = 0; i < int(pages.size()); ++i)
        if (pages[std::size_t(i)].scan.drawn && pages[std::size_t(i)].scan.symbols.isEmpty())
            again << i;
    const Reading::Reassembled r = Reading::reassemble(found.pdf417);
    if (!r.missing.isEmpty()) {
        QMap<int, int> placeOf; // symbol index -> the first page it is on
        for (int i = 0; i < int(pages.size()); ++i)
            for (const Symbols::FoundSymbol& s : pages[std::size_t(i)].scan.symbols)
                if (const auto piece = Reading::parseFrame(s.text))
                    if (!placeOf.contains(piece->index))
                        placeOf.insert(piece->index, i);
        for (const int k : r.missing) {
            const auto after = placeOf.upperBound(k);
            const int last = after == placeOf.end() ? int(pages.size()) - 1 : after.value();
            const int first = after == placeOf.begin() ? 0 : std::prev(after).value();
            for (int i = std::min(first, last); i <= std::max(first, last); ++i)
                if (pages[std::size_t(i)].scan.drawn)
                    again << i;
        }
    }
    QList<int> list = again.values();
    std::sort(list.begin(), list.end());
    return list;
}

// Every page of the files, in order. When the document is not whole after the first look, the
// pages that may hold what is missing (a label's codes, a closing sheet, a symbol too fine for
// the first look) are read again at the reading resolution, and those still without anything,
// turned by small angles (a photo).
std::vector<PageRead> readDocument(const QStringList& files) {
    std::vector<PageRead> pages;
    for (int f = 0; f < files.size(); ++f)
        for (PageRead& p : scanFile(files, f, {}, 0))
            pages.push_back(std::move(p));
    for (int pass = 1; pass <= 2; ++pass) {
        const Found found(pages);
        if (found.complete())
            break;
        QList<int> again;
        if (pass == 1) {
            again = pagesToReadAgain(pages, found);
        } else {
            for (int i = 0; i < int(pages.size()); ++i)
                if (pages[std::size_t(i)].scan.drawn &&
                    pages[std::size_t(i)].scan.symbols.isEmpty())
                    again << i;
        }
        QMap<int, QList<int>> byFile; // file -> pages (from 1)
        QMap<QPair<int, int>, std::size_t> place;
        for (const int i : again) {
            const PageRead& p = pages[std::size_t(i)];
            byFile[p.file] << p.page;
            place.insert({p.file, p.page}, std::size_t(i));
        }
        for (auto it = byFile.cbegin(); it != byFile.cend(); ++it)
            for (const PageRead& p : scanFile(files, it.key(), it.value(), pass)) {
                Symbols::PageScan& was = pages[place.value({p.file, p.page})].scan;
                for (const Symbols::FoundSymbol& s : p.scan.symbols)
                    if (std::none_of(was.symbols.cbegin(), was.symbols.cend(),
                                     [&](const Symbols::FoundSymbol& k) {
                                         return k.kind == s.kind && k.bytes == s.bytes;
                                     }))
                        was.symbols << s;
                was.drawn = was.drawn && p.scan.drawn;
            }
    }
    return pages;
}

// The pages that could not be drawn, named for the user; empty when there are none.
QString undrawnPages(const std::vector<PageRead>& pages, const QStringList& files) {
    QMap<int, QList<int>> byFile;
    for (const PageRead& p : pages)
        if (!p.scan.drawn)
            byFile[p.file] << p.page;
    if (byFile.isEmpty())
        return {};
    QStringList named;
    for (auto it = byFile.cbegin(); it != byFile.cend(); ++it)
        named << (it.value().size() == 1 ? QStringLiteral("страницу %1 файла %2")
                                         : QStringLiteral("страницы %1 файла %2"))
                     .arg(pageList(it.value()), files[it.key()]);
    return QStringLiteral("Документ прочитан не полностью: не удалось отрисовать %1 (страница "
                          "повреждена или не хватило памяти)")
        .arg(named.join(QStringLiteral("; ")));
}

QJsonObject waybillJson(const Reading::WaybillData& d) {
    QJsonArray items;
    for (const Reading::WaybillItem& i : d.items)
        items.append(QJsonObject{{"elemC", i.elemC},
                                 {"kat", i.kat},
                                 {"quantity", i.quantity},
                                 {"sum", i.sum},
                                 {"serials", QJsonArray::fromStringList(i.serials)}});
    return {{"kind", "waybill"}, {"contract", d.rem},     {"number", d.number},
            {"date", d.date},    {"recipient", d.recipC}, {"items", items}};
}

void printWaybill(const Reading::WaybillData& d) {
    out() << QStringLiteral("Контракт:\t%1\nДокумент:\t%2 от %3\nПолучатель:\t%4\n")
                 .arg(cell(d.rem), cell(d.number), d.date, cell(d.recipC));
    out() << QStringLiteral("Код\tКатегория\tКоличество\tСумма\tСерийные номера\n");
    for (const Reading::WaybillItem& i : d.items)
        out() << cell(i.elemC) << '\t' << cell(i.kat) << '\t' << i.quantity << '\t' << i.sum << '\t'
              << cell(i.serials.join(QStringLiteral(", "))) << '\n';
}

} // namespace

int cmdDecode(const QStringList& args) {
    Args a("decode", QStringLiteral("Читает штрих-коды напечатанной накладной или этикетки из "
                                    "файлов PDF, PNG или JPEG."));
    a.parser().addOption({QStringLiteral("raw"), QStringLiteral("вывести собранный текст")});
    a.parser().addOption({QStringLiteral("json"), QStringLiteral("вывести поля в JSON")});
    a.addPositional(QStringLiteral("FILE"), QStringLiteral("файлы документа"));
    if (auto rc = a.parse(args))
        return *rc;
    return run([&] {
        if (a.positional().isEmpty())
            throw AppError(QStringLiteral("Укажите файлы: tarvik decode FILE..."));
        const QStringList files = a.positional();
        const std::vector<PageRead> pages = readDocument(files);
        const Found found(pages);
        const QStringList& pdf417 = found.pdf417;
        const QStringList& code128 = found.code128;
        // What was not drawn was not read: when something is missing, the pages are named, not
        // the symbols that were on them.
        const QString notDrawn = undrawnPages(pages, files);
        const bool json = a.isSet(QStringLiteral("json"));
        if (pdf417.isEmpty() && !code128.isEmpty()) {
            QString why;
            const auto l = Reading::readLabelCodes(code128, &why);
            if (!l)
                throw AppError(notDrawn.isEmpty() ? why : notDrawn);
            if (json)
                out() << QJsonDocument(QJsonObject{{"kind", "label"},
                                                   {"contract", l->contract},
                                                   {"elemC", l->elemC},
                                                   {"quantity", l->quantity},
                                                   {"sum", l->sum}})
                             .toJson();
            else if (a.isSet(QStringLiteral("raw")))
                out() << code128.join(QLatin1Char('\n')) << '\n';
            else
                out() << QStringLiteral("Контракт:\t%1\nТовар:\t%2\nКоличество:\t%3\nСумма:\t%4\n")
                             .arg(cell(l->contract), cell(l->elemC),
                                  Regional::current().formatNumber(l->quantity),
                                  Regional::current().formatNumber(l->sum));
            return 0;
        }
        const Reading::Reassembled r = Reading::reassemble(pdf417);
        if (a.isSet(QStringLiteral("raw")))
            out() << r.payload << '\n';
        if (!r.complete() && !notDrawn.isEmpty())
            throw AppError(notDrawn);
        if (!r.complete())
            throw AppError(QStringLiteral("Документ прочитан не полностью: %1")
                               .arg(r.errors.join(QStringLiteral("; "))));
        QString why;
        const auto d = Reading::splitPayload(r.payload, &why);
        if (!d)
            throw AppError(why);
        if (json)
            out() << QJsonDocument(waybillJson(*d)).toJson();
        else if (!a.isSet(QStringLiteral("raw")))
            printWaybill(*d);
        return 0;
    });
}

} // namespace Cli
