// Word wrap of long texts: the wrap alone, and a one-row report whose cell holds the text.
// Prints figures only. bench_wrap [LENGTH...] (default 1000 2500 5000 10000 20000)
#include "benchargs.h"
#include "forms/fonts.h"
#include "forms/report.h"
#include "forms/textwrap.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <cstdio>

using namespace Forms;

namespace {

// The TORG-12's packing cell (52 units) and name cell (224 units), 8 pt, as one-row reports.
const char* const kRow = R"({"name": "wrap", "pages": [{"paper": [2100, 2970],
  "orientation": "landscape", "bands": [{"name": "MasterData1", "type": "MasterData",
  "height": 16, "stretch": true, "objects": [
    {"name": "pack", "x": 412, "y": 0, "w": 52, "h": 16, "text": "[pack]", "size": 8,
     "align": "C/M", "frame": "box", "stretch": true, "wordWrap": true},
    {"name": "name", "x": 44, "y": 0, "w": 224, "h": 16, "text": "[name]", "size": 8,
     "align": "C/M", "frame": "box", "stretch": true, "wordWrap": true}]}]}]})";

template <class F> double bestMs(int runs, F f) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const Bench::Args args(argc, argv, "bench_wrap [LENGTH]...", 16);
    QGuiApplication app(argc, argv);
    QList<int> lengths;
    for (int i = 1; i < argc; ++i)
        lengths << int(args.number(i, "LENGTH", 0, 1, 10000000));
    if (lengths.isEmpty())
        lengths = {1000, 2500, 5000, 10000, 20000};

    FontSpec font;
    font.size = 8;
    Variables vars;
    Report report(Template::fromJson(kRow, QStringLiteral("wrap.json")), &vars);
    std::printf("%8s  %14s  %14s  %14s  %18s\n", "chars", "wrap 52 ms", "wrap 224 ms",
                "words 224 ms", "prepare 2 cells ms");
    for (int n : lengths) {
        const QString solid(n, QChar(0x0423)); // "У" without a space
        QString words;
        while (words.size() < n)
            words += QStringLiteral("Бинт марлевый ");
        words.truncate(n);
        // A fresh measuring cache for every figure: the first wrap of a text is what prints.
        int salt = 0;
        auto fresh = [&](const QString& text) { return text + QString::number(++salt); };
        const double narrow = bestMs(3, [&] { wrapParagraph(fresh(solid), font, 52); });
        const double wide = bestMs(3, [&] { wrapParagraph(fresh(solid), font, 224); });
        const double spaced = bestMs(3, [&] { wrapParagraph(fresh(words), font, 224); });
        const double prepare = bestMs(3, [&] {
            vars.set(QStringLiteral("pack"), fresh(solid));
            vars.set(QStringLiteral("name"), fresh(solid));
            report.prepare();
        });
        std::printf("%8d  %14.2f  %14.2f  %14.2f  %18.2f\n", n, narrow, wide, spaced, prepare);
    }
    return 0;
}
