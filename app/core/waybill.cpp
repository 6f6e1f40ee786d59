/*
 * Loads what a waybill prints and edits, and applies the grid's typed text to its records.
 * loadShowValues and loadItems read the catalogue through the query and fill one PrintValues, with
 * requisitesLine turning each organisation into one line. columns() is the single table that
 * cellText, editText, isEditable and setEditText pass to ItemGrid, and its editable entries point
 * at the setters below. The setters turn typed text into numbers through typedNumber. The Serials
 * functions convert between the stored ";"-terminated form and the dialog's rows, and cutCell
 * filters characters with serialAllowed.
 */
#include "core/waybill.h"

#include "core/apperror.h"
#include "core/cp1251.h"
#include "core/payload.h"
#include "core/rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Waybill {

// ---- requisites ------------------------------------------------------------------------

QString requisitesLine(const TRefItem& o) {
    // Separators are paired with pointers to the record's own fields, and the array order is the
    // output order. For example, full_naim "X", station "Y" and inn "Z" with every other field
    // empty give "X, ст. Y, ИНН Z".
    const std::pair<const char*, const QString*> parts[] = {
        {", ст. ", &o.station},      {" ", &o.rlw_name},
        {", код ", &o.station_code}, {", код получателя ", &o.recv_code},
        {", ИНН ", &o.inn},          {", ", &o.ind},
        {", ", &o.adress},           {", тел. ", &o.phone},
        {", р/с ", &o.cur_acc},      {" в ", &o.bank},
        {" ", &o.br_bank},           {", БИК ", &o.bik},
        {", корр/с ", &o.cor_acc}};
    QString line = o.full_naim;
    // An empty field drops its separator too, so the line never gets a doubled ", ".
    for (const auto& [separator, value] : parts)
        if (!value->isEmpty())
            line += QString::fromUtf8(separator) + *value;
    return line;
}

// ---- the values kept for printing -------------------------------------------------------

int parseNds(const QString& value1) {
    bool ok = false;
    // Base 10 with an ok flag, so an empty text, "20.5" or "20%" all fail and are not read as 0.
    const int nds = value1.toInt(&ok, 10);
    if (!ok)
        throw AppError(QStringLiteral("Ставка НДС в настройках (\"%1\") не является целым "
                                      "числом. Исправьте её в окне «Настройки»")
                           .arg(value1));
    return nds;
}

void loadShowValues(FbQuery& q, int number, PrintValues& v) {
    using Catalogue::Setting;
    // When the contract has no supplier, both supplier fields are cleared so that values from an
    // earlier contract cannot be printed.
    if (const auto prov = Catalogue::supplierRequisites(q, number)) {
        v.prov = requisitesLine(*prov);
        v.prov_okpo = prov->okpo;
    } else {
        v.prov.clear();
        v.prov_okpo.clear();
    }
    if (const auto payer = Catalogue::payerRequisites(q, number)) {
        v.payer = requisitesLine(*payer);
        v.payer_okpo = payer->okpo;
    } else {
        v.payer.clear();
        v.payer_okpo.clear();
    }
    const auto nds = Catalogue::readSetting(q, Setting::Nds);
    // A missing Nds row gives 0. A row that exists but holds a non-integer throws, after the
    // supplier and payer values above have already been written.
    v.nds = nds ? parseNds(nds->value1) : 0;
    // Each of these setting rows carries two values: value1 is the position and value2 is the
    // person's name.
    const auto ogr = Catalogue::readSetting(q, Setting::OtpGrRaz);
    v.ogr_dl = ogr ? ogr->value1 : QString();
    v.ogr_fio = ogr ? ogr->value2 : QString();
    const auto ogp = Catalogue::readSetting(q, Setting::OtpGrPr);
    v.ogp_dl = ogp ? ogp->value1 : QString();
    v.ogp_fio = ogp ? ogp->value2 : QString();
    const auto glBuh = Catalogue::readSetting(q, Setting::GlBuh);
    v.gl_buh = glBuh ? glBuh->value1 : QString();
}

void loadItems(FbQuery& q, int title, int recip, TContDataList& items, PrintValues& v) {
    // The lines are read into a local list first. If waybillItems throws, `items` and the
    // recipient values are left untouched, and the old list is cleared only after a successful
    // read.
    TContDataList loaded = Catalogue::waybillItems(q, title, recip);
    for (TContData& d : loaded)
        d.price = roundTo(d.price, 2); // the entered fields are already zero or empty
    ClearRecordList(items);
    items = std::move(loaded);
    // Requisites are read after the items. A recipient missing from the catalogue clears both
    // recipient fields instead of keeping the previous recipient's.
    if (const auto r = Catalogue::recipientRequisites(q, recip)) {
        v.recip = requisitesLine(*r);
        v.recip_okpo = r->okpo;
    } else {
        v.recip.clear();
        v.recip_okpo.clear();
    }
}

// ---- the item grid -----------------------------------------------------------------------

namespace {

using ItemGrid::Entry;

// A typed number, or why the record stays as it was.
struct Typed {
    // Meaningful only when entry is Taken. Otherwise it stays 0 and the caller must not write it.
    double value = 0;
    Entry entry = Entry::Taken;
};
// Parses, then rejects the text in two ways: text that is not a number, and a number the grid can
// show only with an exponent. Only then is the sign dropped. For example, "-3,5" gives 3.5 with
// Taken.
Typed typedNumber(const QString& text, const Regional& r) {
    const auto value = ItemGrid::parseTyped(text, r);
    if (!value)
        return {0, Entry::NotANumber};
    if (!ItemGrid::showable(*value))
        return {0, Entry::Unshowable};
    return {std::fabs(*value), Entry::Taken};
}

// Adapts setVidup to the three-argument form the column table calls. The Regional argument is not
// needed for plain text.
Entry enterVidup(TContData& d, const QString& text, const Regional&) {
    return setVidup(d, text);
}

} // namespace

// Built once, on the first call. The row order must match the Column enum, because cells are
// looked up by index. Entries with an empty setter are read-only, and the serials column has no
// text getter.
const ItemGrid::Columns& columns() {
    using namespace ItemGrid;
    const Qt::Alignment left = Qt::AlignLeft;
    const Qt::Alignment right = Qt::AlignRight;
    static const Columns table = {
        {QStringLiteral("Мат. средство"), 444, left, textOf(&TContData::elemS), {}},
        {QStringLiteral("Ед. изм."), 61, left, textOf(&TContData::unit), {}},
        {QStringLiteral("Категория"), 59, right, textOf(&TContData::kat), {}},
        {QStringLiteral("Кол-во по контракту"), 110, right, numberOf(&TContData::quant), {}},
        {QStringLiteral("Цена"), 69, right, numberOf(&TContData::price), {}},
        {QStringLiteral("Кол-во фактически"), 102, right, numberOf(&TContData::factQuant),
         setFactQuant},
        {QStringLiteral("Серийные номера"), 98, left, {}, {}},
        {QStringLiteral("Сумма"), 90, right, numberOf(&TContData::factSumma), {}},
        {QStringLiteral("Вид упаковки"), 77, left, textOf(&TContData::vidup), enterVidup},
        {QStringLiteral("Кол-во в одном месте"), 120, right, numberOf(&TContData::klv1m), setKlv1m},
        {QStringLiteral("Кол-во мест"), 74, right, numberOf(&TContData::klvm), {}},
        {QStringLiteral("Масса брутто"), 83, right, numberOf(&TContData::brutto), setBrutto},
        {QStringLiteral("Дата поставки"), 92, right, dateOf(&TContData::data), {}},
        {QStringLiteral("ГОСТ"), 74, left, textOf(&TContData::gost), {}},
        {QStringLiteral("Примечание"), 185, left, textOf(&TContData::comment), {}},
    };
    return table;
}

QString cellText(const TContData& d, int column, const Regional& r) {
    return ItemGrid::cellText(columns(), d, column, r);
}

bool isEditable(int column) {
    // An index below 0 or past the table gives false before any element is read.
    return column >= 0 && column < columns().size() && columns()[column].editable();
}

std::optional<QString> editText(const TContData& d, int column, const Regional& r) {
    return ItemGrid::editText(columns(), d, column, r);
}

Entry setFactQuant(TContData& d, const QString& text, const Regional& r) {
    const Typed typed = typedNumber(text, r);
    if (typed.entry != Entry::Taken)
        return typed.entry;
    const double factQuant = std::min(typed.value, d.quant);
    const double factSumma = roundTo(factQuant * d.price, 2);
    // When klv1m is 0 the old klvm is kept, which avoids dividing by zero.
    const double klvm = d.klv1m != 0 ? factQuant / d.klv1m : d.klvm;
    if (!ItemGrid::showable(factSumma) || !ItemGrid::showable(klvm))
        return Entry::Unshowable;
    d.factQuant = factQuant;
    d.factSumma = factSumma;
    d.klvm = klvm;
    return Entry::Taken;
}

Entry setVidup(TContData& d, const QString& text) {
    d.vidup = text;
    return Entry::Taken;
}

Entry setKlv1m(TContData& d, const QString& text, const Regional& r) {
    const Typed typed = typedNumber(text, r);
    if (typed.entry != Entry::Taken)
        return typed.entry;
    // Packages are recomputed from the current factQuant. Example: factQuant 10 and typed "4" give
    // klvm 2.5. Typed "0" stores klv1m 0 and keeps klvm.
    const double klvm = typed.value != 0 ? d.factQuant / typed.value : d.klvm;
    if (!ItemGrid::showable(klvm))
        return Entry::Unshowable;
    d.klv1m = typed.value;
    d.klvm = klvm;
    return Entry::Taken;
}

Entry setBrutto(TContData& d, const QString& text, const Regional& r) {
    const Typed typed = typedNumber(text, r);
    if (typed.entry != Entry::Taken)
        return typed.entry;
    // Gross mass feeds no other field, so nothing else needs checking.
    d.brutto = typed.value;
    return Entry::Taken;
}

Entry setEditText(TContData& d, int column, const QString& text, const Regional& r) {
    return ItemGrid::setEditText(columns(), d, column, text, r);
}

int serialCount(const TContData& d) {
    const double whole = std::trunc(d.factQuant);
    // Written as !(whole > 0) so that 0, negatives and NaN all give 0. For example, 3.9 gives 3.
    if (!(whole > 0))
        return 0;
    // Values at or above INT_MAX are clamped, because converting a larger double to int would be
    // undefined.
    if (whole >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(whole);
}

// ---- key filters -------------------------------------------------------------------------

namespace {
bool cyrillic(QChar ch) {
    const int code = Cp1251::fromUnicode(ch.unicode());
    return code == 168 || code == 184 || code >= 192;
}
} // namespace

bool documentNumberAllowed(QChar ch) {
    return !cyrillic(ch) && ch != kFieldEnd;
}

bool serialAllowed(QChar ch, bool serialTooLong) {
    // These characters are refused even in a cell that is not too long. They are tested before the
    // control-character rule so the order of the checks cannot let them pass.
    if (ch == QLatin1Char(';') || ch == kFieldEnd || cyrillic(ch))
        return false;
    // Backspace and the like only shorten the cell: a cut cell is never locked.
    if (ch.category() == QChar::Other_Control)
        return true;
    return !serialTooLong;
}

} // namespace Waybill

namespace Serials {

// Consumes a copy of the stored text up to each ";". Example: "A;B;" with count 3 gives "A", "B",
// "". Example: "A;B" with count 3 gives "A", "", "", because "B" has no ";" after it and is never
// taken.
QStringList rowsFromStored(const QString& serials, int count) {
    QStringList rows;
    QString t = serials;
    for (int r = 0; r < count; ++r) {
        QString value;
        if (!t.isEmpty()) {
            const qsizetype end = t.indexOf(QLatin1Char(';'));
            if (end >= 0) {
                value = t.left(end);
                t.remove(0, end + 1);
            }
        }
        rows << value;
    }
    return rows;
}

Collected collect(const QStringList& rows) {
    Collected c;
    QString m = QStringLiteral("(");
    for (int r = 0; r < rows.size(); ++r) {
        if (!rows[r].isEmpty())
            c.serials += rows[r] + QLatin1Char(';');
        else
            m += QString::number(r + 1) + QStringLiteral(", ");
    }
    // m grows past "(" only when at least one row is empty. With no empty rows, emptyRows stays
    // empty.
    if (m.size() > 1) {
        // Only the last comma becomes ")". The trailing space stays in the text.
        m[m.lastIndexOf(QLatin1Char(','))] = QLatin1Char(')');
        c.emptyRows = m;
    }
    return c;
}

QString cutCell(const QString& text, bool* cut) {
    QString clean;
    clean.reserve(text.size());
    // Uses the key filter with serialTooLong false: ";", kFieldEnd and Cyrillic are dropped, and
    // every other character is kept. The length cut comes after filtering, so dropped characters
    // do not count toward kMaxLength.
    for (QChar ch : text)
        if (Waybill::serialAllowed(ch, false))
            clean += ch;
    const bool tooLong = clean.size() > kMaxLength;
    // `cut` may be null, as pastedRows passes it.
    if (cut)
        *cut = tooLong;
    return tooLong ? clean.left(kMaxLength) : clean;
}

QStringList pastedRows(const QString& text) {
    QString t = text;
    // Removing "\r" makes Windows line ends split the same way as "\n".
    t.remove(QLatin1Char('\r'));
    QStringList lines = t.split(QLatin1Char('\n'));
    // Only the blank lines at the end are dropped. Example: "A\r\n\r\nB\r\n" gives rows "A", "",
    // "B", so a blank line inside the list keeps its row.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    QStringList rows;
    rows.reserve(lines.size());
    for (const QString& line : lines)
        rows << cutCell(line.trimmed(), nullptr);
    return rows;
}

} // namespace Serials
