// Word wrap of the text objects: lines break at spaces, and a word wider than the line is broken
// where it must be.
#pragma once

#include "forms/formmodel.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace Forms {

// The width of a text, in the units of the width it is wrapped to.
using TextMeasure = std::function<double(const QString&)>;

// One paragraph (no line breaks) laid out in lines no wider than `width`:
// - a paragraph that fits stays one line;
// - otherwise words (runs between single spaces) are added to a line while it fits; a word
//   that does not fit starts the next line;
// - a word wider than a line of its own is broken into the longest heads that fit, at least
//   one character each, and its last piece starts the next line;
// - spaces at the start of a line that follows a break are dropped.
// Widths are taken to grow with the text (a head of a text is never wider than the text): the
// lines are found by searching, and every width measured belongs to a line or to the text just
// beyond it, so the measuring is linear in the paragraph.
QStringList wrapParagraph(const QString& text, double width, const TextMeasure& measure);
// The same with the width of the font's text (fonts.h).
QStringList wrapParagraph(const QString& text, const FontSpec& font, double width);

} // namespace Forms
