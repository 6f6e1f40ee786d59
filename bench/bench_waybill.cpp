// A TORG-12 of ITEMS shipped items (default 2,000), each with three serial numbers, through the
// print sequence as the waybill window and "tarvik waybill" run it: the printer's two
// preparations, the reading back of every symbol, then the PDF of the very report that was
// checked (the preview shows that report as it is, without preparing it again).
// Each figure is the median of ROUNDS prints (default 5), every part measured in the same round.
// Prints figures only. Usage: bench_waybill [ITEMS] [ROUNDS]
#include "benchargs.h"
#include "docs/waybillprint.h"
#include "forms/renderer.h"
#include "symbols/pdf417converter.h"
#include "waybillfixture.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <vector>

namespace {

double ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Round {
    double whole = 0;   // print (preparations and check) and PDF
    double print = 0;   // the printer's part: preparations and check
    double check = 0;   // the check alone, over the same prepared report
    double pdf = 0;     // the PDF alone, of the same prepared report
    double prepare = 0; // one more preparation alone
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const Bench::Args args(argc, argv, "bench_waybill [ITEMS] [ROUNDS]", 2);
    const int count = int(args.number(1, "ITEMS", 2000, 1, 100000));
    const int rounds = int(args.number(2, "ROUNDS", 5, 1, 1000));
    QGuiApplication app(argc, argv);

    const TContDataList items = Bench::shippedItems(count);
    const Docs::WaybillInput in = Bench::waybillInput();

    QTemporaryDir dir;
    const QString pdf = dir.filePath("waybill.pdf");
    Docs::WaybillPrinter printer;
    std::vector<Round> all;
    Forms::Report* report = nullptr;
    for (int r = 0; r < rounds; ++r) {
        Round f;
        QElapsedTimer t;
        t.start();
        report = printer.print(in, items);
        f.print = ms(t);
        Forms::writePdf(report->prepared(), pdf);
        f.whole = ms(t);
        f.pdf = f.whole - f.print;
        t.restart();
        Docs::checkWaybillSymbols(report->prepared(), printer.barcodes());
        f.check = ms(t);
        t.restart();
        report->prepare();
        f.prepare = ms(t);
        all.push_back(f);
    }
    auto med = [&](double Round::*part) {
        std::vector<double> v;
        for (const Round& f : all)
            v.push_back(f.*part);
        return median(v);
    };
    std::vector<double> ratios, checkShares;
    for (const Round& f : all) {
        ratios.push_back(f.whole / f.pdf);
        checkShares.push_back(f.check / f.pdf);
    }

    const QStringList& chunks = printer.barcodes().BarcodeChunks;
    const int n = int(chunks.size());
    const int sheets = int(report->prepared().sheets.size());
    Symbols::Pdf417Converter converter;
    QElapsedTimer t;
    t.start();
    for (const QString& c : chunks)
        converter.Convert(c, -1, 8, 0);
    const double perSymbolMs = ms(t) / n;

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const qint64 bytes = QFileInfo(pdf).size();
    std::printf("waybill: %d items, %d symbols (%d on table sheets), %d sheets; median of %d\n",
                count, n, printer.symbolsOnSheets(), sheets, rounds);
    std::printf("whole print (2 preparations + check + PDF): %.0f ms; PDF alone: %.0f ms\n",
                med(&Round::whole), med(&Round::pdf));
    std::printf("ratio whole / PDF: %.2f (goal <= 2.0)\n", median(ratios));
    std::printf("parts: preparations and check %.0f ms = 2 preparations ~%.0f ms + check %.0f ms "
                "(%.2f ms a symbol, %.2f of the PDF)\n",
                med(&Round::print), med(&Round::print) - med(&Round::check), med(&Round::check),
                med(&Round::check) / n, median(checkShares));
    std::printf("one preparation alone: %.0f ms; PDF417 encoding: %.2f ms a symbol\n",
                med(&Round::prepare), perSymbolMs);
    std::printf("peak RSS: %.1f MB\n", double(usage.ru_maxrss) / 1024.0);
    std::printf("PDF: %lld bytes, %.1f KB a sheet\n", bytes, double(bytes) / 1024.0 / sheets);
    return 0;
}
