// Reading a printed waybill back: a TORG-12 of ITEMS shipped items (default 2,000), each with
// three serial numbers, printed to PDF as "tarvik waybill" prints it (preparations, the check of
// every symbol, the PDF), then read back by "tarvik decode" as a process of its own. Prints the
// decode time against the print time and the decode's peak memory. Figures only.
// Usage: bench_decode [ITEMS] [TARVIK]
#include "docs/waybillprint.h"
#include "forms/renderer.h"

#include "benchargs.h"
#include "benchprocess.h"
#include "waybillfixture.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

double ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const Bench::Args args(argc, argv, "bench_decode [ITEMS] [TARVIK]", 2);
    const int count = int(args.number(1, "ITEMS", 2000, 1, 100000));
    const QByteArray tarvik = args.word(2, TARVIK_BINARY_DIR "/bin/tarvik");
    if (!QFileInfo(QString::fromLocal8Bit(tarvik)).isExecutable()) {
        std::fprintf(stderr, "%s is not an executable\nusage: bench_decode [ITEMS] [TARVIK]\n",
                     tarvik.constData());
        return 2;
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath("waybill.pdf");
    // Made ready now, while this process is small: its peak memory is the decode's own.
    Bench::LaterProcess decoder(tarvik, {"decode", pdf.toLocal8Bit()});
    QGuiApplication app(argc, argv);

    const TContDataList items = Bench::shippedItems(count);
    Docs::WaybillPrinter printer;
    QElapsedTimer t;
    const double cpu0 = Bench::selfCpuMs();
    t.start();
    Forms::Report* report = printer.print(Bench::waybillInput(), items);
    Forms::writePdf(report->prepared(), pdf);
    const double printMs = ms(t);
    const double printCpuMs = Bench::selfCpuMs() - cpu0;
    const int sheets = int(report->prepared().sheets.size());
    const int symbols = int(printer.barcodes().BarcodeChunks.size());

    const Bench::Run decode = decoder.run();
    std::printf("waybill: %d items, %d symbols, %d pages, PDF %.1f MB\n", count, symbols, sheets,
                double(QFileInfo(pdf).size()) / 1048576.0);
    std::printf("print (preparations + check + PDF): %.0f ms, CPU %.0f ms\n", printMs, printCpuMs);
    std::printf("tarvik decode: %.0f ms (%.0f ms a page), CPU %.0f ms, exit code %d%s\n", decode.ms,
                decode.ms / sheets, decode.cpuMs, decode.status,
                decode.status == 0 ? "" : " (FAILED)");
    std::printf("ratio decode / print: %.2f (goal <= 3); CPU time ratio %.2f\n",
                decode.ms / printMs, decode.cpuMs / printCpuMs);
    std::printf("decode peak RSS: %.1f MB (goal <= 300)\n", decode.peakMb);
    return decode.status == 0 ? 0 : 1;
}
