// tarvik waybill: a waybill printed to a file, through the same loading, editing rules and print
// sequence as the waybill window.
#include "cli/clitool.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/shipmentargs.h"
#include "core/apperror.h"
#include "docs/waybillprint.h"

namespace Cli {

// --type, --no-words and --out are checked before the database is opened. The shipment is then
// loaded with serial numbers and printed by the same WaybillPrinter the window uses. Its prepared
// report is written to the output, and the sheet count, the PDF417 symbol count and the note about
// checked symbols are printed.
int cmdWaybill(const QStringList& args) {
    Args a("waybill", QStringLiteral("Печатает накладную в файл PDF, PNG или файл "
                                     "подготовленного отчёта."));
    addShipmentOptions(a, true);
    a.addOption(QStringLiteral("type"), QStringLiteral("torg12, 1t или barcode"),
                QStringLiteral("TYPE"));
    addReportOutput(a, QStringLiteral("файл .pdf, .png или .trp"), false);
    a.parser().addOption({QStringLiteral("no-words"),
                          QStringLiteral("не заполнять прописью строки итогов накладной")});
    if (auto rc = a.parse(args))
        return *rc;
    return run([&] {
        a.refuseExtraArguments();
        Shipment shipment = shipmentHeader(a);
        Docs::WaybillInput& in = shipment.input;
        const QString type = a.value(QStringLiteral("type"));
        if (type == QLatin1String("torg12"))
            in.type = Docs::Torg12;
        else if (type == QLatin1String("1t"))
            in.type = Docs::OneT;
        else if (type == QLatin1String("barcode"))
            in.type = Docs::BarcodeOnly;
        else
            throw AppError(QStringLiteral("--type: ожидается torg12, 1t или barcode"));
        // Totals are written in words unless --no-words is given.
        in.inWords = !a.isSet(QStringLiteral("no-words"));
        // The same message is used for an empty --out and for a file extension that reportOutput
        // refuses.
        const QString refusal = QStringLiteral("--out: ожидается файл .pdf, .png или .trp");
        if (a.value(QStringLiteral("out")).isEmpty())
            throw AppError(refusal);
        const ReportOutput out = reportOutput(a, {"pdf", "png", "trp"}, refusal);

        DbConnection c(a.database());
        c.dbTarvik.open();
        loadShipment(c, a, shipment, true);
        const TContDataList& items = shipment.items;

        Docs::WaybillPrinter printer;
        // A null report is taken as the recipient having no rows and is turned into an error, so
        // nothing is written.
        Forms::Report* report = printer.print(in, items);
        if (!report)
            throw AppError(QStringLiteral("У получателя нет позиций: печатать нечего"));
        const Forms::PreparedReport& prepared = report->prepared();
        writeReport(prepared, out);
        Cli::out() << QStringLiteral("Листов: %1, символов PDF417: %2\n%3\n")
                          .arg(prepared.sheets.size())
                          .arg(printer.barcodes().BarcodeChunks.size())
                          .arg(Docs::checkedNote(printer.symbolsChecked()));
        c.dbTarvik.close();
        return 0;
    });
}

} // namespace Cli
