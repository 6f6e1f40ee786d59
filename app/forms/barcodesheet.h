// The barcode sheet (report frBarCode): one 72 × 50 mm sheet per PDF417 symbol.
#pragma once

#include "forms/report.h"

#include <functional>

namespace Forms {

// The sheets of the frBarCode template, built by hand: for each symbol i from 0 to count − 1,
// `code` := codeFor(i) in `variables`, the band MasterHeader1 is shown, and a new sheet begins
// unless i is the last. codeFor may throw AppError; the preparation then fails with it.
void buildBarcodeSheets(ReportBuilder& builder, Variables& variables, int count,
                        const std::function<QString(int)>& codeFor);

// Makes `report` (the frBarCode template) build its sheets so (buildBarcodeSheets) with its own
// variables.
void setBarcodeSheetBuild(Report& report, int count, std::function<QString(int)> codeFor);

} // namespace Forms
