/*
 * Builds the barcode report's sheets by hand, showing one MasterHeader1 band per symbol with its
 * text set just before.
 */
#include "forms/barcodesheet.h"

namespace Forms {

void buildBarcodeSheets(ReportBuilder& builder, Variables& variables, int count,
                        const std::function<QString(int)>& codeFor) {
    for (int i = 0; i < count; ++i) {
        variables.set(QStringLiteral("code"), codeFor(i));
        builder.showBand(QStringLiteral("MasterHeader1"));
        if (i < count - 1)
            builder.newPage();
    }
}

// The report is captured by reference and must outlive its build handler; count and codeFor are
// copied in.
void setBarcodeSheetBuild(Report& report, int count, std::function<QString(int)> codeFor) {
    report.onManualBuild = [&report, count, codeFor = std::move(codeFor)](ReportBuilder& b) {
        buildBarcodeSheets(b, report.variables(), count, codeFor);
    };
}

} // namespace Forms
