// The preview window on a real (offscreen) event loop, and the printing of what it shows.
#include "core/apperror.h"
#include "forms/renderer.h"
#include "forms/report.h"
#include "gui/preview.h"
#include "gui/printing.h"

#include <QAction>
#include <QPrinter>
#include <QProcess>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QtTest>

using namespace Forms;
using namespace Gui;

namespace {

// Two A5 sheets with a few texts each, prepared from a synthetic template.
PreparedReport twoSheets() {
    // The template's objects hold only fixed texts, so an empty variable set is enough.
    Variables vars;
    // Both pages use the same paper: the first is portrait and carries the paperSource value that
    // printToPdfPrinter checks, and the second is landscape. "Накладная" occurs once on each
    // sheet, which find relies on.
    Report r(Template::fromJson(R"({"name": "p", "title": "Проба", "pages": [
        {"paper": [1480, 2100], "margins": "none", "paperSource": 15, "objects": [
          {"name": "a", "x": 20, "y": 20, "w": 300, "h": 20, "text": "Накладная первая"},
          {"name": "b", "x": 20, "y": 400, "w": 300, "h": 20, "text": "Итого 10"}]},
        {"paper": [1480, 2100], "orientation": "landscape", "margins": "none", "objects": [
          {"name": "c", "x": 20, "y": 20, "w": 300, "h": 20, "text": "Накладная вторая"}]}]})",
                                "p.json"),
             &vars);
    return r.prepare();
}

} // namespace

// zoom runs once for each row added by zoom_data.
class TestPreview : public QObject {
    Q_OBJECT

private slots:
    void buttons();
    void zoom_data();
    void zoom();
    void wheelZoom();
    void find();
    void saveAndLoad();
    void printToPdfPrinter();
};

void TestPreview::buttons() {
    // The test looks up the zoom widget and the actions by object name, so renaming them breaks
    // it.
    PreviewDialog d(twoSheets());
    QVERIFY(d.isModal());
    QCOMPARE(d.windowTitle(), QStringLiteral("Проба"));
    QVERIFY(d.findChild<QWidget*>("zoom"));
    for (const char* name : {"load", "save", "print", "find", "help", "exit"})
        QVERIFY2(d.findChild<QAction*>(name), name);
}

void TestPreview::zoom_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("percent");
    // The percent column is read only by the Percent branch in zoom; the fit rows carry 0.
    QTest::newRow("fit width") << int(PreviewDialog::ZoomMode::FitWidth) << 0.0;
    QTest::newRow("fit page") << int(PreviewDialog::ZoomMode::FitPage) << 0.0;
    QTest::newRow("50%") << int(PreviewDialog::ZoomMode::Percent) << 50.0;
    QTest::newRow("200%") << int(PreviewDialog::ZoomMode::Percent) << 200.0;
}

void TestPreview::zoom() {
    QFETCH(int, mode);
    QFETCH(double, percent);
    PreviewDialog d(twoSheets());
    // The dialog gets a fixed size and is waited on until exposed, so the viewport has its real
    // size before setZoom computes the scale.
    d.resize(900, 700);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.setZoom(PreviewDialog::ZoomMode(mode), percent);
    auto* area = d.findChild<QScrollArea*>();
    const QSize view = area->viewport()->size();
    // The widest sheet is the landscape A5: 210 mm = 758 units.
    const double widest = 758, tallest = 758;
    switch (PreviewDialog::ZoomMode(mode)) {
    case PreviewDialog::ZoomMode::FitWidth:
        QVERIFY(widest * d.scale() <= view.width());
        // The lower bound makes fit width fill the viewport to within 40 pixels, not merely fit
        // inside it.
        QVERIFY(widest * d.scale() > view.width() - 40);
        break;
    case PreviewDialog::ZoomMode::FitPage:
        QVERIFY(tallest * d.scale() <= view.height());
        QVERIFY(widest * d.scale() <= view.width());
        break;
    case PreviewDialog::ZoomMode::Percent:
        // At a given percent, the scale converts template units to pixels at the logical DPI: dpi
        // / kUnitsPerInch, times percent / 100.
        QCOMPARE(d.scale(), d.logicalDpiX() / kUnitsPerInch * percent / 100);
        break;
    }
}

void TestPreview::wheelZoom() {
    PreviewDialog d(twoSheets());
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.setZoom(PreviewDialog::ZoomMode::Percent, 100);
    const double before = d.scale();
    auto* viewport = d.findChild<QScrollArea*>()->viewport();
    // A Ctrl+wheel notch of +120 zooms in and keeps the Percent mode.
    QWheelEvent up(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(),
                   QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &up);
    QVERIFY(d.scale() > before);
    QCOMPARE(d.zoomMode(), PreviewDialog::ZoomMode::Percent);
    QWheelEvent down(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(),
                     QPoint(0, -120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &down);
    // One notch down after one notch up must return the exact previous scale, to within 1e-9.
    QVERIFY(std::fabs(d.scale() - before) < 1e-9);
}

void TestPreview::find() {
    PreviewDialog d(twoSheets());
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // A lowercase query finds the capitalised texts, so the search ignores case; there is one hit
    // per sheet.
    const auto hits = d.findAll("накладная");
    QCOMPARE(hits.size(), 2);
    QCOMPARE(hits[0].sheet, 0);
    QCOMPARE(hits[1].sheet, 1);
    // Each find shows the next hit, then starts over.
    QVERIFY(d.find("Накладная"));
    QCOMPARE(d.currentHit()->sheet, 0);
    QVERIFY(d.find("Накладная"));
    QCOMPARE(d.currentHit()->sheet, 1);
    QVERIFY(d.find("Накладная"));
    QCOMPARE(d.currentHit()->sheet, 0);
    // A query with no match returns false and clears the current hit.
    QVERIFY(!d.find("Отсутствует"));
    QVERIFY(!d.currentHit());
}

void TestPreview::saveAndLoad() {
    QTemporaryDir dir;
    PreviewDialog d(twoSheets());
    // The same call writes a .trp file that loads back and a PDF that pdftotext can read, as the
    // checks below show.
    d.saveTo(dir.filePath("r.trp"));
    d.saveTo(dir.filePath("r.pdf"));
    QProcess p;
    // This needs the pdftotext tool on PATH; the wait is bounded at 60 seconds.
    p.start("pdftotext", {dir.filePath("r.pdf"), "-"});
    QVERIFY(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY(text.contains("Накладная первая") && text.contains("Накладная вторая"));

    // An empty report has no sheets, so nothing can be found before the load.
    PreviewDialog other(PreparedReport{});
    QCOMPARE(other.findAll("Накладная").size(), 0);
    other.loadFrom(dir.filePath("r.trp"));
    QCOMPARE(other.report().sheets.size(), size_t(2));
    QCOMPARE(other.findAll("Накладная").size(), 2);
    // Loading a PDF throws AppError.
    QVERIFY_THROWS_EXCEPTION(AppError, other.loadFrom(dir.filePath("r.pdf")));
    QCOMPARE(other.report().sheets.size(), size_t(2)); // a failed load keeps what was shown
}

void TestPreview::printToPdfPrinter() {
    QTemporaryDir dir;
    PreviewDialog d(twoSheets());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printReport(d.report(), printer);
    // The template's paper source reaches the printer.
    QCOMPARE(printer.paperSource(), QPrinter::FormSource);
    // A report loaded from a file prints as loaded.
    d.saveTo(dir.filePath("loaded.trp"));
    d.loadFrom(dir.filePath("loaded.trp"));
    printer.setOutputFileName(dir.filePath("printed2.pdf"));
    printReport(d.report(), printer);
    for (const char* file : {"printed.pdf", "printed2.pdf"}) {
        QProcess p;
        // pdfinfo with -f 1 -l 2 prints a size line for each of the first two pages.
        p.start("pdfinfo", {"-f", "1", "-l", "2", dir.filePath(file)});
        QVERIFY(p.waitForFinished(60000));
        const QString info = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(info.contains(QRegularExpression("Pages:\\s+2")), qPrintable(info));
        // Each sheet at its own paper size: A5, the second one landscape.
        QVERIFY2(info.contains(QRegularExpression("Page +1 size: +420 x 595 pts")),
                 qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression("Page +2 size: +595 x 420 pts")),
                 qPrintable(info));
    }
    // Nothing to print is said so.
    QVERIFY_THROWS_EXCEPTION(AppError, printReport(PreparedReport{}, printer));
}

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
