/*
 * printReport prints each sheet of a prepared report on its own page, sized to that sheet's
 * millimetres, with the painter scaled from form units to printer dots before paintSheet draws it.
 * printerSource maps a template's bin number to Qt's paper source.
 */
#include "gui/printing.h"

#include "core/apperror.h"
#include "forms/renderer.h"

#include <QPainter>
#include <QPrinter>

namespace Gui {

namespace {

// Templates name paper sources by the printer driver's bin numbers; the printer takes Qt's.
QPrinter::PaperSource printerSource(int bin) {
    // Numbers not listed here, such as 0, 7, 12 and 13, fall back to Auto.
    switch (bin) {
    case 1:
        return QPrinter::Upper;
    case 2:
        return QPrinter::Lower;
    case 3:
        return QPrinter::Middle;
    case 4:
        return QPrinter::Manual;
    case 5:
        return QPrinter::Envelope;
    case 6:
        return QPrinter::EnvelopeManual;
    case 8:
        return QPrinter::Tractor;
    case 9:
        return QPrinter::SmallFormat;
    case 10:
        return QPrinter::LargeFormat;
    case 11:
        return QPrinter::LargeCapacity;
    case 14:
        return QPrinter::Cassette;
    case 15:
        return QPrinter::FormSource;
    default:
        return QPrinter::Auto;
    }
}

} // namespace

void printReport(const Forms::PreparedReport& report, QPrinter& printer) {
    // Full page puts the origin at the paper's corner, not at the printable margin.
    printer.setFullPage(true);
    if (report.sheets.empty())
        throw AppError(QStringLiteral("Отчёт пуст: нечего печатать"));
    // The page size is an exact match to the sheet's millimetres, and the orientation is always
    // portrait.
    auto layoutFor = [&printer](const Forms::Sheet& s) {
        QPageLayout l = printer.pageLayout();
        l.setPageSize(QPageSize(s.sizeMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        l.setOrientation(QPageLayout::Portrait);
        return l;
    };
    // The first layout must be set before painter.begin; each later one is set before its newPage.
    printer.setPageLayout(layoutFor(report.sheets.front()));
    if (report.sheets.front().paperSource != 0)
        printer.setPaperSource(printerSource(report.sheets.front().paperSource));
    QPainter painter;
    if (!painter.begin(&printer))
        throw AppError(QStringLiteral("Не удалось начать печать"));
    for (size_t i = 0; i < report.sheets.size(); ++i) {
        if (i > 0) {
            printer.setPageLayout(layoutFor(report.sheets[i]));
            printer.newPage();
        }
        painter.save();
        // Printer dots per form unit, taken from the printer's resolution and kUnitsPerInch.
        const double k = printer.resolution() / Forms::kUnitsPerInch;
        painter.scale(k, k);
        Forms::paintSheet(painter, report.sheets[i]);
        painter.restore();
    }
    painter.end();
}

} // namespace Gui
