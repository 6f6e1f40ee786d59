// The grand totals that a prepared TORG-12 prints on its "Всего по накладной" row, read from the
// prepared sheets where the template's own total objects put them.
#pragma once

#include "forms/prepared.h"
#include "forms/report.h"

#include <QString>
#include <optional>

struct Torg12Totals {
    QString withoutVat; // as printed: "1 234,56"
    QString vat;
    QString withVat;
};

// The printed text as the document writes money: "1234.56".
inline QString plainMoney(QString printed) {
    printed.remove(QChar(0x00A0)).remove(QLatin1Char(' '));
    printed.replace(QLatin1Char(','), QLatin1Char('.'));
    return printed;
}

inline std::optional<Torg12Totals> printedTorg12Totals(const Forms::PreparedReport& prepared) {
    Forms::Report torg12 = Forms::Report::load(QStringLiteral("frTorg12"));
    const auto object = [&](const char* name) -> const Forms::FormObject* {
        for (const Forms::FormPage& p : torg12.design().pages)
            for (const Forms::Band& b : p.bands)
                for (const Forms::FormObject& o : b.objects)
                    if (o.name == QLatin1String(name))
                        return &o;
        return nullptr;
    };
    const Forms::FormObject* label = object("Memo205"); // "Всего по накладной"
    const Forms::FormObject* cross = object("Memo200"); // the "x" of the price column, centred
    if (!label || !cross)
        return std::nullopt;
    for (const Forms::Sheet& sheet : prepared.sheets) {
        for (const Forms::Primitive& l : sheet.items) {
            if (l.type != Forms::Primitive::Type::Text || l.text != label->text())
                continue;
            const auto onRow = [&](const Forms::Primitive& p) {
                return p.type == Forms::Primitive::Type::Text &&
                       p.rect.center().y() > l.rect.top() && p.rect.center().y() < l.rect.bottom();
            };
            // Where the band put the first centred "x" of the row tells where it put the rest.
            std::optional<double> crossCentre;
            for (const Forms::Primitive& p : sheet.items)
                if (onRow(p) && p.text == cross->text() &&
                    (!crossCentre || p.rect.center().x() < *crossCentre))
                    crossCentre = p.rect.center().x();
            if (!crossCentre)
                return std::nullopt;
            const double dx = *crossCentre - (cross->x + cross->w / 2.0);
            const auto at = [&](const char* name) {
                const Forms::FormObject* o = object(name);
                QString text;
                for (const Forms::Primitive& p : sheet.items)
                    if (o && onRow(p) && p.rect.center().x() > o->x + dx &&
                        p.rect.center().x() < o->x + o->w + dx)
                        text += p.text;
                return text;
            };
            return Torg12Totals{at("Memo204"), at("Memo203"), at("Memo201")};
        }
    }
    return std::nullopt;
}
