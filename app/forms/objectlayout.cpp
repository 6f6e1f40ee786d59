/*
 * Lays out one template object and turns it into drawing primitives in two steps. place() sets the
 * object's x against the printable limits, expands and splits its text, then wraps it, shrinks it
 * or collects symbol rows, and grows its height where it stretches. emitObject() then draws that
 * PlacedObject from a band's top as lines, filled rectangles, text runs or one PDF417 primitive.
 * Placement and wide Code 128 symbols read the limits last given to setLimits, which are zero
 * until then. Widths and ascents come from the forms font metrics, so a line is measured and
 * printed with the same FontSpec.
 */
#include "forms/objectlayout.h"

#include "forms/fonts.h"
#include "forms/textwrap.h"
#include "symbols/code128.h"
#include "symbols/pdf417glyphs.h"

#include <cmath>

namespace Forms {

// The room is the object's width less 2 units of gap on each side, and its height from y down to
// its bottom edge less one. A stretching object may instead reach to one unit above the nearest
// lower object that overlaps it across, or to `bottom` when there is none, but never to less than
// its own bottom. Example: y 10, h 40, stretch, an overlapping neighbour at y 90 gives a reach of
// 89, a limit of 89 and a height of 78.
Symbols::Pdf417Room symbolRoomAmong(const FormObject& o, const std::vector<FormObject>& neighbours,
                                    double bottom) {
    Symbols::Pdf417Room room;
    room.width = o.w - 4;
    room.pitch = linePitch(o.font, o.lineSpacing);
    double limit = o.y + o.h;
    if (o.stretch) {
        double reach = bottom;
        for (const FormObject& n : neighbours)
            if (&n != &o && n.y > o.y && n.x < o.x + o.w && n.x + n.w > o.x)
                reach = qMin(reach, n.y - 1.0);
        limit = qMax(limit, reach);
    }
    room.height = limit - o.y - 1;
    return room;
}

double shrunkSize(const FontSpec& font, const QString& line, double room) {
    // When the line already fits, the font's own size is returned unchanged; otherwise the result
    // is never below 0.1.
    const double full = textWidth(font, line);
    if (full <= room)
        return font.size;
    FontSpec f = font;
    // Widths grow with the size: start from the proportional size and step down.
    int tenths = int(std::floor(font.size * qMax(room, 0.0) / full * 10));
    for (; tenths > 1; --tenths) {
        f.size = tenths / 10.0;
        if (textWidth(f, line) <= room)
            break;
    }
    // If no size down to 0.2 fits, the loop ends at 1 and 0.1 is returned without being measured.
    return qMax(tenths, 1) / 10.0;
}

namespace {

void addLine(std::vector<Primitive>& out, double x1, double y1, double x2, double y2,
             double width) {
    Primitive pr;
    pr.type = Primitive::Type::Line;
    pr.line = QLineF(x1, y1, x2, y2);
    pr.width = width;
    out.push_back(std::move(pr));
}

void addText(std::vector<Primitive>& out, double x, double baseline, const QString& text,
             const FontSpec& font) {
    // Empty text adds nothing. The rect spans the measured width and one cell height, starting an
    // ascent above the baseline, while origin keeps the baseline for painting.
    if (text.isEmpty())
        return;
    Primitive pr;
    pr.type = Primitive::Type::Text;
    pr.origin = QPointF(x, baseline);
    const double ascent = fontAscent(font);
    pr.rect = QRectF(x, baseline - ascent, textWidth(font, text), cellHeight(font));
    pr.text = text;
    pr.font = font;
    out.push_back(std::move(pr));
}

} // namespace

ObjectLayout::ObjectLayout(Expand expand) : m_expand(std::move(expand)) {}

void ObjectLayout::setLimits(double left, double right) {
    m_left = left;
    m_right = right;
}

PlacedObject ObjectLayout::place(const FormObject& o, const std::vector<FormObject>& neighbours,
                                 double bottom) const {
    // Only the stored x and h are copied at first. Line and Code 128 objects return right after
    // placement, with no lines, sizes or symbol.
    PlacedObject p;
    p.object = &o;
    p.x = o.x;
    p.h = o.h;
    switch (o.placement) {
    case Placement::Stored:
        break;
    case Placement::Left:
        p.x = int(m_left);
        break;
    case Placement::Right:
        p.x = int(m_right) - o.w;
        break;
    case Placement::Center:
        // The limits are truncated to int first; e.g. limits 20..620 and width 100 give 20 +
        // floor(500/2) = 270.
        p.x = int(m_left) + int(std::floor((m_right - m_left - o.w) / 2.0));
        break;
    }
    const bool symbol = o.kind == FormObject::Kind::Pdf417;
    if (o.kind != FormObject::Kind::Text && !symbol)
        return p;
    // Lines are laid out between the inner gaps, but a line breaks only when it is wider
    // than the whole object: our metrics run a little wider than the ones the forms were
    // drawn with, and a heading that fitted its box must not fall onto a second line.
    const double wrapWidth = o.w;
    for (const QString& line : o.lines) {
        // Each stored line goes through the callback first, so a value holding newlines becomes
        // several paragraphs; CRLF is folded to LF before splitting.
        QString text = m_expand(line, o);
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        const QStringList paragraphs = text.split(QLatin1Char('\n'));
        for (const QString& para : paragraphs) {
            // Symbol rows drop empty paragraphs and get no paragraphEnds, since each non-empty
            // paragraph is one converter row.
            if (symbol) {
                if (!para.isEmpty())
                    p.lines << para;
                continue;
            }
            // Shrinking objects never wrap. Each paragraph is one line with its own size, fitted
            // to the width less the 4 units of inner gaps, so only these objects fill sizes.
            if (o.shrink) {
                p.lines << para;
                p.paragraphEnds << true;
                p.sizes << shrunkSize(o.font, para, o.w - 4);
                continue;
            }
            // Without word wrap a paragraph stays one line however wide it is. paragraphEnds marks
            // the last piece of each paragraph so that Justify leaves it unspread.
            const QStringList wrapped =
                o.wordWrap ? wrapParagraph(para, o.font, wrapWidth) : QStringList{para};
            for (int i = 0; i < wrapped.size(); ++i) {
                p.lines << wrapped[i];
                p.paragraphEnds << (i == wrapped.size() - 1);
            }
        }
    }
    if (symbol) {
        // With no rows, the symbol layout keeps its defaults and h stays unchanged.
        if (p.lines.isEmpty())
            return p;
        const Symbols::Pdf417Room room = symbolRoomAmong(o, neighbours, bottom);
        int modules = 0;
        for (const QString& line : p.lines)
            modules = qMax(modules, Symbols::Pdf417Glyphs::lineModules(line));
        p.symbol = Symbols::Pdf417Fit(int(p.lines.size()), modules, room);
        if (o.stretch) {
            // A stretching symbol grows to one unit plus rows times pitch, rounded up, and never
            // shrinks below h. The 1e-6 absorbs rounding, so 3 rows at pitch 4.0 give 13, not 14.
            const double rows = 1 + p.lines.size() * p.symbol.pitch;
            p.h = qMax(o.h, int(std::ceil(rows - 1e-6)));
        }
        return p;
    }
    // Only wrapped stretching text grows; e.g. 5 lines at pitch 14 give 71 when h is smaller.
    // Shrinking or unwrapped text keeps h.
    if (o.stretch && o.wordWrap)
        p.h = qMax(o.h, 1 + int(p.lines.size()) * linePitch(o.font, o.lineSpacing));
    return p;
}

void ObjectLayout::emitObject(const PlacedObject& p, double bandTop,
                              std::vector<Primitive>& out) const {
    const FormObject& o = *p.object;
    // The placed x and height are used, but the stored y, offset by bandTop. Line and Code 128
    // objects return before frames, underlines or text.
    const double x = p.x, y = bandTop + o.y, w = o.w, h = p.h;
    switch (o.kind) {
    case FormObject::Kind::Line:
        // A line object is horizontal along its top edge when it is wider than high; otherwise it
        // runs vertically down its left edge over the placed height.
        if (o.w > o.h)
            addLine(out, x, y, x + w, y, o.frameWidth);
        else
            addLine(out, x, y, x, y + h, o.frameWidth);
        return;
    case FormObject::Kind::Barcode128:
        emitBarcode(o, x, y, h, out);
        return;
    case FormObject::Kind::Text:
    case FormObject::Kind::Pdf417:
        break;
    }
    const int pitch = linePitch(o.font, o.lineSpacing);
    // One rule is drawn per full pitch of the height, each 3 units plus one cell below the
    // previous pitch step; h 60 at pitch 14 gives 4 rules (k 0..3). They print even without text.
    if (o.underlines && pitch > 0) {
        const int c = cellHeight(o.font);
        for (int k = 0; k <= int(h) / pitch - 1; ++k)
            addLine(out, x, y + 3 + c + k * pitch, x + w, y + 3 + c + k * pitch, o.frameWidth);
    }
    if (o.frameSides & FrameTop)
        addLine(out, x, y, x + w, y, o.frameWidth);
    if (o.frameSides & FrameBottom)
        addLine(out, x, y + h, x + w, y + h, o.frameWidth);
    if (o.frameSides & FrameLeft)
        addLine(out, x, y, x, y + h, o.frameWidth);
    if (o.frameSides & FrameRight)
        addLine(out, x + w, y, x + w, y + h, o.frameWidth);
    if (p.lines.isEmpty())
        return;
    if (o.kind == FormObject::Kind::Pdf417) {
        Primitive pr;
        pr.type = Primitive::Type::Pdf417;
        // The symbol area is the object inset by 2 units on each side and 1 at the top; the
        // painter centres the rows across it.
        pr.rect = QRectF(x + 2, y + 1, w - 4, h - 1);
        pr.rows = p.lines;
        pr.pitch = p.symbol.pitch;
        pr.module = p.symbol.module;
        out.push_back(std::move(pr));
        return;
    }
    // Vertical alignment uses the whole block; e.g. h 60, 2 lines at pitch 14 and Middle give top
    // = y + 1 + (59 − 28)/2 = y + 16.5.
    const double total = double(p.lines.size()) * pitch;
    double top = y + 1;
    if (o.vAlign == VAlign::Middle)
        top += (h - 1 - total) / 2;
    else if (o.vAlign == VAlign::Bottom)
        top += h - 1 - total;
    const double ascent = fontAscent(o.font);
    const double left = x + 2, width = w - 4;
    for (int k = 0; k < p.lines.size(); ++k) {
        const double lineTop = top + k * pitch;
        // A fixed-height object stops at the first line that starts at or below its bottom; a
        // stretching one draws every line.
        if (!o.stretch && lineTop - y >= h)
            break;
        const QString& line = p.lines[k];
        const double baseline = lineTop + ascent;
        FontSpec font = o.font;
        // Sizes exist only for shrinking objects; other lines fall back to the font's own size.
        font.size = p.sizes.value(k, o.font.size);
        const double lw = textWidth(font, line);
        // Justify spreads the words of a line that has a space and is not its paragraph's last, at
        // the object's own size: gap = (inner width − words' width)/(words − 1). A single word
        // gets gap 0.
        if (o.hAlign == HAlign::Justify && !p.paragraphEnds.value(k, true) &&
            line.contains(QLatin1Char(' '))) {
            const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            double wordsWidth = 0;
            for (const QString& word : words)
                wordsWidth += textWidth(o.font, word);
            const double gap =
                words.size() > 1 ? (width - wordsWidth) / double(words.size() - 1) : 0;
            double cx = left;
            for (const QString& word : words) {
                addText(out, cx, baseline, word, o.font);
                cx += textWidth(o.font, word) + gap;
            }
            continue;
        }
        double cx = left;
        if (o.hAlign == HAlign::Center)
            cx = left + (width - lw) / 2;
        else if (o.hAlign == HAlign::Right)
            cx = left + width - lw;
        // A line that takes up the inner gaps stays inside the object.
        if (lw <= w)
            cx = qMax(x, qMin(cx, x + w - lw));
        addText(out, cx, baseline, line, font);
    }
}

void ObjectLayout::emitBarcode(const FormObject& o, double x, double y, double h,
                               std::vector<Primitive>& out) const {
    // The first stored line is encoded as it is, through set C; no lines means an empty string.
    const Symbols::Code128::Symbol sym = Symbols::Code128::encodeSetC(o.lines.value(0));
    // With text shown, the bars end 14 units above the object's bottom and leave that strip for
    // the digits.
    const double barHeight = o.showText ? h - 14 : h;
    // A symbol wider than its object is centred on the object and kept within the
    // printable limits where it fits between them; a narrower one starts at the object's
    // left edge.
    const double width = double(Symbols::Code128::modules(sym)) * o.moduleWidth;
    if (width > o.w) {
        // Example: a symbol 220 wide in a 200-wide object moves left by 10. It is then bounded to
        // [left, right − 220] when 220 fits between the limits.
        x += std::floor((o.w - width) / 2);
        if (width <= m_right - m_left)
            x = qBound(m_left, x, m_right - width);
    }
    double cx = x;
    for (int i = 0; i < sym.widths.size(); ++i) {
        const double wd = sym.widths[i] * o.moduleWidth;
        // Widths alternate bar and space, starting with a bar. Even indexes become filled
        // rectangles; odd ones only advance.
        if (i % 2 == 0) {
            Primitive pr;
            pr.type = Primitive::Type::Rect;
            pr.rect = QRectF(cx, y, wd, barHeight);
            out.push_back(std::move(pr));
        }
        cx += wd;
    }
    if (o.showText) {
        FontSpec f;
        f.name = QStringLiteral("Courier New");
        // The digits print in Courier New at 12 × 72/96 = 9 pt, centred under the full symbol
        // width. The top of the text sits 12 units above the object's bottom.
        f.size = 12 * 72.0 / 96.0;
        addText(out, x + (width - textWidth(f, sym.digits)) / 2, y + h - 12 + fontAscent(f),
                sym.digits, f);
    }
}

} // namespace Forms
