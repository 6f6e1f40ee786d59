#include "forms/textwrap.h"

#include "forms/fonts.h"

#include <vector>

namespace Forms {

namespace {

// The largest n in [0, count] for which fits(n) holds; fits(0) holds, and once fits(n) fails it
// fails for every larger n. The search starts at `guess` and widens its steps outwards, so its
// cost follows the distance between the guess and the answer, not the count.
template <class Fits> qsizetype largestFitting(qsizetype count, qsizetype guess, const Fits& fits) {
    if (count <= 0)
        return 0;
    guess = qBound(qsizetype(1), guess, count);
    qsizetype lo = 0, hi = count + 1; // fits(lo) holds; fits(hi) fails (count + 1: unknown)
    if (fits(guess)) {
        lo = guess;
        for (qsizetype step = 1; lo < count; step *= 2) {
            const qsizetype n = qMin(lo + step, count);
            if (!fits(n)) {
                hi = n;
                break;
            }
            lo = n;
        }
        if (lo == count)
            return count;
    } else {
        hi = guess;
        for (qsizetype step = 1; hi - step > 0; step *= 2) {
            const qsizetype n = hi - step;
            if (fits(n)) {
                lo = n;
                break;
            }
            hi = n;
        }
    }
    while (hi - lo > 1) {
        const qsizetype n = lo + (hi - lo) / 2;
        if (fits(n))
            lo = n;
        else
            hi = n;
    }
    return lo;
}

} // namespace

QStringList wrapParagraph(const QString& text, double width, const TextMeasure& measure) {
    QStringList out;
    if (measure(text) <= width) {
        out << text;
        return out;
    }
    // The words as [start, end) in the text; they are separated by single spaces, so a line of
    // words is the text from its first word's start to its last word's end.
    std::vector<qsizetype> starts, ends;
    for (qsizetype s = 0;;) {
        const qsizetype space = text.indexOf(QLatin1Char(' '), s);
        const qsizetype e = space < 0 ? text.size() : space;
        starts.push_back(s);
        ends.push_back(e);
        if (space < 0)
            break;
        s = space + 1;
    }
    const qsizetype words = qsizetype(starts.size());
    auto fitsSpan = [&](qsizetype from, qsizetype to) {
        return measure(text.mid(from, to - from)) <= width;
    };

    bool hasLine = false; // the line is text[lineStart, lineEnd) while it has one
    qsizetype lineStart = 0, lineEnd = 0;
    qsizetype wordsGuess = 1, pieceGuess = 1; // the last line's words, the last piece's length
    qsizetype i = 0;                          // the next word
    while (i < words) {
        if (!hasLine) {
            if (starts[size_t(i)] == ends[size_t(i)]) {
                ++i; // spaces at the start of a line are dropped
                continue;
            }
            lineStart = starts[size_t(i)];
        }
        // The words from i on that the line takes while it fits.
        const qsizetype taken = largestFitting(words - i, wordsGuess, [&](qsizetype n) {
            return fitsSpan(lineStart, ends[size_t(i + n - 1)]);
        });
        if (taken > 0) {
            hasLine = true;
            lineEnd = ends[size_t(i + taken - 1)];
            wordsGuess = taken;
            i += taken;
            if (i == words)
                break;
        }
        if (hasLine) {
            // Word i does not fit: it starts the next line.
            out << text.mid(lineStart, lineEnd - lineStart);
            hasLine = false;
            continue;
        }
        // Word i is too wide for a line of its own: its longest heads that fit, and the rest
        // starts the next line.
        qsizetype from = starts[size_t(i)];
        const qsizetype end = ends[size_t(i)];
        while (end - from > 1) {
            const qsizetype fit = largestFitting(
                end - from, pieceGuess, [&](qsizetype n) { return fitsSpan(from, from + n); });
            if (fit == end - from)
                break;
            const qsizetype piece = qMax(fit, qsizetype(1));
            out << text.mid(from, piece);
            from += piece;
            pieceGuess = piece;
        }
        hasLine = true;
        lineStart = from;
        lineEnd = end;
        ++i;
    }
    out << (hasLine ? text.mid(lineStart, lineEnd - lineStart) : QString());
    return out;
}

QStringList wrapParagraph(const QString& text, const FontSpec& font, double width) {
    return wrapParagraph(text, width, [&font](const QString& s) { return textWidth(font, s); });
}

} // namespace Forms
