/*
 * Writes a prepared report to a binary file and reads it back with QDataStream at a fixed stream
 * version. The file holds a magic number and format version, the title and sheet count, then for
 * each sheet its sizes and item count followed by every primitive's fields in one fixed order.
 * save and load must list the same fields in the same order. load checks counts and values against
 * bounds and rejects trailing bytes, so any mismatch shows up as the damaged-file error.
 */
#include "forms/prepared.h"

#include "core/apperror.h"
#include "core/filewrite.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>

namespace Forms {

namespace {
const quint32 kMagic = 0x5452504Bu; // "TRPK"
const quint16 kVersion = 1;
// These caps on the sheet count and each sheet's item count are checked by load before it reads
// those entries.
const int kMaxSheets = 100000;
const int kMaxItems = 10000000;
} // namespace

QString Sheet::plainText() const {
    // Only text primitives contribute, one per line in drawing order; a sheet without text gives
    // an empty string.
    QStringList out;
    for (const Primitive& p : items)
        if (p.type == Primitive::Type::Text)
            out << p.text;
    return out.join(QLatin1Char('\n'));
}

void PreparedReport::save(const QString& file) const {
    // QSaveFile writes to a temporary file and replaces `file` only on commit, so a failed stream
    // leaves an earlier file of that name as it was.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        throw AppError(FileWrite::cannotWrite(file, FileWrite::fileProblem(file)));
    QDataStream out(&f);
    out.setVersion(QDataStream::Qt_6_4);
    out << kMagic << kVersion << title << quint32(sheets.size());
    for (const Sheet& s : sheets) {
        out << s.sizeMm << s.sizeUnits << quint32(s.items.size());
        for (const Primitive& p : s.items) {
            // Every field is written for every primitive whatever its type, so load reads them
            // back without branching on the type.
            out << quint8(p.type) << p.rect << p.origin << p.line << p.width << p.text
                << p.font.name << p.font.size << p.font.bold << p.font.italic << p.rows << p.pitch
                << p.module;
        }
    }
    if (out.status() != QDataStream::Ok || !f.commit())
        throw AppError(FileWrite::cannotWrite(file, FileWrite::fileProblem(file)));
}

PreparedReport PreparedReport::load(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Не удалось открыть файл %1: %2").arg(file, f.errorString()));
    const auto bad = [&file]() {
        return AppError(
            QStringLiteral("Файл %1 не является подготовленным отчётом или повреждён").arg(file));
    };
    QDataStream in(&f);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0, count = 0;
    quint16 version = 0;
    PreparedReport r;
    in >> magic >> version;
    // Magic and version are checked before any other field is trusted.
    if (magic != kMagic || version != kVersion)
        throw bad();
    in >> r.title >> count;
    if (in.status() != QDataStream::Ok || count > quint32(kMaxSheets))
        throw bad();
    for (quint32 i = 0; i < count; ++i) {
        Sheet s;
        quint32 items = 0;
        in >> s.sizeMm >> s.sizeUnits >> items;
        // A sheet's unit size must be positive and at most 100000 in each direction.
        if (in.status() != QDataStream::Ok || items > quint32(kMaxItems) ||
            s.sizeUnits.width() <= 0 || s.sizeUnits.height() <= 0 || s.sizeUnits.width() > 100000 ||
            s.sizeUnits.height() > 100000)
            throw bad();
        // The reservation is capped at 100000, so a large stated count allocates only as items
        // actually arrive.
        s.items.reserve(qMin<quint32>(items, 100000));
        for (quint32 k = 0; k < items; ++k) {
            Primitive p;
            quint8 type = 0;
            in >> type >> p.rect >> p.origin >> p.line >> p.width >> p.text >> p.font.name >>
                p.font.size >> p.font.bold >> p.font.italic >> p.rows >> p.pitch >> p.module;
            // The type must lie in the enum up to Pdf417. Font size, pitch and module must be
            // strictly between 0 and 1000 for every primitive, including types that do not use
            // them.
            if (in.status() != QDataStream::Ok || type > quint8(Primitive::Type::Pdf417) ||
                !(p.font.size > 0 && p.font.size < 1000) || !(p.pitch > 0 && p.pitch < 1000) ||
                !(p.module > 0 && p.module < 1000))
                throw bad();
            p.type = Primitive::Type(type);
            s.items.push_back(std::move(p));
        }
        r.sheets.push_back(std::move(s));
    }
    // Bytes left after the last sheet make the whole file count as damaged.
    if (!in.atEnd())
        throw bad();
    return r;
}

} // namespace Forms
