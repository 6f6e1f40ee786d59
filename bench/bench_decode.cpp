// Reading a printed waybill back: a TORG-12 of ITEMS shipped items (default 2,000), each with
// three serial numbers, printed to PDF as "tarvik waybill" prints it (preparations, the check of
// every symbol, the PDF), then read back by "tarvik decode" as a process of its own. Prints the
// decode time against the print time and the decode's peak memory. Figures only.
// Usage: bench_decode [ITEMS] [TARVIK]
#include "docs/waybillprint.h"
#include "forms/renderer.h"

#include "waybillfixture.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

double ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

struct Run {
    int status = -1;
    double ms = 0;
    double cpuMs = 0; // user and system time, all threads
    double peakMb = 0;
};

double cpuMs(const rusage& u) {
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double selfCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return cpuMs(u);
}

// `program args...` with its output thrown away; its exit status, wall time and peak memory.
Run runProcess(const QByteArray& program, const QList<QByteArray>& args) {
    std::vector<char*> argv{const_cast<char*>(program.constData())};
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    Run r;
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return r;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.ms = ms(t);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.cpuMs = cpuMs(usage);
    r.peakMb = double(usage.ru_maxrss) / 1024.0;
    posix_spawn_file_actions_destroy(&actions);
    return r;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    const QByteArray tarvik =
        argc > 2 ? QByteArray(argv[2]) : QByteArray(TARVIK_BINARY_DIR "/bin/tarvik");
    if (count < 1 || !QFileInfo(QString::fromLocal8Bit(tarvik)).isExecutable()) {
        std::fprintf(stderr, "usage: bench_decode [ITEMS >= 1] [TARVIK executable]\n");
        return 2;
    }

    const TContDataList items = Bench::shippedItems(count);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("waybill.pdf");
    Docs::WaybillPrinter printer;
    QElapsedTimer t;
    const double cpu0 = selfCpuMs();
    t.start();
    Forms::Report* report = printer.print(Bench::waybillInput(), items);
    Forms::writePdf(report->prepared(), pdf);
    const double printMs = ms(t);
    const double printCpuMs = selfCpuMs() - cpu0;
    const int sheets = int(report->prepared().sheets.size());
    const int symbols = int(printer.barcodes().BarcodeChunks.size());

    const Run decode = runProcess(tarvik, {"decode", pdf.toLocal8Bit()});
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
