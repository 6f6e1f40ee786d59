// tarvik pdf417 [--ecc L] [--columns N] [--rows R] --out FILE.pdf|FILE.png TEXT...: each text as
// a PDF417 symbol on a barcode sheet; --columns is the least number of data columns.
#include "cli/clitool.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "core/apperror.h"
#include "forms/barcodesheet.h"
#include "symbols/pdf417converter.h"

namespace Cli {

int cmdPdf417(const QStringList& args) {
    Args a("pdf417", QStringLiteral("Печатает каждый текст символом PDF417 на листе штрих-кода."));
    a.addOption(QStringLiteral("ecc"), QStringLiteral("уровень коррекции ошибок"),
                QStringLiteral("L"));
    a.addOption(QStringLiteral("columns"), QStringLiteral("наименьшее число столбцов данных"),
                QStringLiteral("N"));
    a.addOption(QStringLiteral("rows"), QStringLiteral("число строк"), QStringLiteral("R"));
    addReportOutput(a, QStringLiteral("файл PDF или PNG"), false);
    a.addPositional(QStringLiteral("TEXT"), QStringLiteral("текст символа"));
    if (auto rc = a.parse(args))
        return *rc;
    return run([&] {
        const int ecc = a.intValue(QStringLiteral("ecc"), -1, 8, -1);
        const int columns = a.intValue(QStringLiteral("columns"), 0, 30, 7);
        const int rows = a.intValue(QStringLiteral("rows"), 0, 90, 0);
        const QStringList texts = a.positional();
        if (a.value(QStringLiteral("out")).isEmpty() || texts.isEmpty())
            throw AppError(QStringLiteral("Использование: tarvik pdf417 [--ecc L] [--columns N] "
                                          "[--rows R] --out ФАЙЛ.pdf|ФАЙЛ.png ТЕКСТ..."));
        const ReportOutput out =
            reportOutput(a, {"pdf", "png"},
                         QStringLiteral("Файл %1: ожидается расширение .pdf или .png")
                             .arg(a.value(QStringLiteral("out"))));
        Symbols::Pdf417Converter converter;
        Forms::Report report = Forms::Report::load(QStringLiteral("frBarCode"));
        // Each symbol is widened for Memo1's room and fitted into it
        // (symbols/pdf417converter.h), so however long the text, it stays on its sheet.
        const Symbols::Pdf417Room room = report.symbolRoom(QStringLiteral("Memo1"));
        Forms::setBarcodeSheetBuild(report, int(texts.size()), [&](int i) {
            return converter.Convert(texts[i], ecc, columns, rows, room);
        });
        const Forms::PreparedReport& prepared = report.prepare();
        writeReport(prepared, out);
        return 0;
    });
}

} // namespace Cli
