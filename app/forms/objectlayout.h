// One object of a template laid out and drawn: where it stands across the sheet, its text
// wrapped or shrunk into lines, its height grown to hold them, a symbol fitted to its room, and
// the primitives that print it. The preparation flows the bands over the sheets and hands each
// object here; nothing outside the engine includes this file.
#pragma once

#include "forms/formmodel.h"
#include "forms/prepared.h"
#include "symbols/pdf417converter.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <vector>

namespace Forms {

// An object laid out: what prints, where across, and how high.
struct PlacedObject {
    const FormObject* object = nullptr;
    int x = 0;                    // its left edge, after its placement against the limits
    int h = 0;                    // its height, grown to hold its lines where it stretches
    QStringList lines;            // text lines after wrapping
    QList<bool> paragraphEnds;    // per line: last line of its paragraph
    QList<double> sizes;          // shrinking objects: each line's font size
    Symbols::Pdf417Layout symbol; // PDF417 objects: the rows' layout in the object's room
};

class ObjectLayout {
public:
    // The text of one line of an object, its "[name]"s replaced by their values.
    using Expand = std::function<QString(const QString& line, const FormObject& object)>;
    explicit ObjectLayout(Expand expand);

    // The printable limits across the sheet: placed objects keep to them, and so does a
    // Code 128 symbol wider than its object where it fits between them.
    void setLimits(double left, double right);

    // `neighbours` are the objects of o's band or page and `bottom` the lowest edge it may
    // reach, in o's coordinates: they bound a symbol's room.
    PlacedObject place(const FormObject& o, const std::vector<FormObject>& neighbours,
                       double bottom) const;
    // Appends the primitives of `p` to `out`, the object's y counted from `bandTop`.
    void emitObject(const PlacedObject& p, double bandTop, std::vector<Primitive>& out) const;

private:
    void emitBarcode(const FormObject& o, double x, double y, double h,
                     std::vector<Primitive>& out) const;

    Expand m_expand;
    double m_left = 0, m_right = 0;
};

// The room of symbol object `o` among the other objects of its band or page; `bottom` is the
// lowest edge the object may reach, in the same coordinates as its y (see
// symbols/pdf417converter.h).
Symbols::Pdf417Room symbolRoomAmong(const FormObject& o, const std::vector<FormObject>& neighbours,
                                    double bottom);

// The largest size, in steps of 0.1 pt up to the font's own, at which `line` is no wider than
// `room`.
double shrunkSize(const FontSpec& font, const QString& line, double room);

} // namespace Forms
