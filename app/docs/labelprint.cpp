/*
 * Turns a label design into a prepared report for one record and checks the result. prepareLabel
 * copies the design, fills the report variables, and writes the four Code128 texts into the
 * barcode objects named by labelBarcodes, pairing them by index. Each barcode is checked against
 * the printable width and narrowed or refused. The report is then prepared, and checkLabelCodes
 * reads the codes back from the rendered sheets. Warnings collect on the returned label, while
 * errors that stop the print are thrown as AppError.
 */
#include "docs/labelprint.h"

#include "core/apperror.h"
#include "core/labels.h"
#include "core/regional.h"
#include "core/rounding.h"
#include "docs/symbolcheck.h"
#include "symbols/code128.h"

namespace Docs {

QString labelTemplate(LabelKind kind) {
    // LabelKind::Transport uses "frReport1", and every other kind uses "frReport2".
    return kind == LabelKind::Transport ? QStringLiteral("frReport1") : QStringLiteral("frReport2");
}

const QStringList& labelBarcodes() {
    // The order must match the values list in prepareLabel: contract, elem, quant, summa.
    static const QStringList names = {QStringLiteral("barContract"), QStringLiteral("barElem"),
                                      QStringLiteral("barQuant"), QStringLiteral("barSumma")};
    return names;
}

namespace {

QString mm(double units) {
    // Converts report units to millimetres rounded to one decimal, in the regional number format.
    // It is used only inside messages.
    return Regional::current().formatNumber(roundTo(units * Forms::kMmPerUnit, 1));
}

Forms::FormObject& barcodeObject(Forms::Report& report, const QString& name) {
    Forms::FormObject* o = report.findObject(name);
    // Throws for a missing object and also for an object of another kind, so the barcode text is
    // never set on the wrong object.
    if (!o || o->kind != Forms::FormObject::Kind::Barcode128)
        throw AppError(
            QStringLiteral("В шаблоне %1 нет штрихкода %2").arg(report.design().name, name));
    return *o;
}

// Sets the object's text; tells of a placeholder, narrows a symbol too wide for the sheet or
// refuses it.
void setBarcode(Forms::Report& report, const QString& name, const QString& text,
                QStringList& warnings) {
    Forms::FormObject& o = barcodeObject(report, name);
    // The text is set even when it is not encodable. The warning then names the placeholder code
    // that Symbols::Code128 prints instead.
    o.setText(text);
    if (!Symbols::Code128::isEncodable(text))
        warnings << QStringLiteral("Штрихкод %1: значение %2 не является числом; вместо него "
                                   "напечатан код %3.")
                        .arg(name,
                             text.isEmpty() ? QStringLiteral("пустое")
                                            : QStringLiteral("«%1»").arg(text),
                             Symbols::Code128::kPlaceholder);
    // The width is measured on the set C encoding of the text, the same encoding whose digits are
    // checked after preparing.
    const Symbols::Code128::Symbol symbol = Symbols::Code128::encodeSetC(text);
    const int modules = Symbols::Code128::modules(symbol);
    const double limit = report.printableWidth(name);
    // Width = modules × moduleWidth in report units. If it fits, the object is left as designed.
    if (modules * o.moduleWidth <= limit)
        return;
    // Second chance at module width 1. Example: 90 modules at width 2 against a limit of 150 gives
    // 180 > 150, but 90 ≤ 150, so the code is narrowed with a warning. Against a limit of 80 it
    // throws.
    if (modules <= limit) {
        warnings << QStringLiteral("Штрихкод %1 (код %2) шире печатной области этикетки: %3 мм "
                                   "при ширине %4 мм; он напечатан узкими штрихами, шириной "
                                   "модуля 1 вместо %5.")
                        .arg(name, symbol.digits, mm(modules * o.moduleWidth), mm(limit),
                             QString::number(o.moduleWidth));
        o.moduleWidth = 1;
        return;
    }
    throw AppError(QStringLiteral("Этикетка не напечатана: штрихкод %1 (код %2) шире печатной "
                                  "области этикетки даже узкими штрихами: %3 мм при ширине %4 мм")
                       .arg(name, symbol.digits, mm(modules), mm(limit)));
}

} // namespace

PreparedLabel prepareLabel(const Forms::Report& design, LabelKind kind, const LabelData& data) {
    // The label holds its own copy of the design, an empty warning list and a check count of 0.
    PreparedLabel label{design, {}, 0};
    Forms::Report& report = label.report;
    Forms::Variables& v = report.variables();
    const TContData& r = data.record;
    v.set(QStringLiteral("k"), data.docno);
    v.set(QStringLiteral("prov"), data.agents);
    v.set(QStringLiteral("recip"), data.recipient);
    v.set(QStringLiteral("ElemS"), r.elemS);
    v.set(QStringLiteral("Quant"), r.factQuant);
    v.set(QStringLiteral("price"), r.price);
    v.set(QStringLiteral("summa"), r.factSumma);
    // Only the transport label gets the unit variable.
    if (kind == LabelKind::Transport)
        v.set(QStringLiteral("edizm"), r.unit);

    const Labels::BarcodeTexts texts = Labels::barcodeTexts(data.rem, r);
    const QStringList values = {texts.contract, texts.elem, texts.quant, texts.summa};
    for (int i = 0; i < values.size(); ++i)
        setBarcode(report, labelBarcodes()[i], values[i], label.warnings);

    // Preparation comes after every variable and barcode is set, so the prepared sheets carry the
    // final texts. The digits passed to checkLabelCodes are recomputed from the same texts so they
    // match what was encoded.
    report.prepare();
    QStringList digits;
    for (const QString& text : values)
        digits << Symbols::Code128::encodeSetC(text).digits;
    label.checked = checkLabelCodes(report.prepared(), digits);
    return label;
}

} // namespace Docs
