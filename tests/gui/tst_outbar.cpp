// The label window on a real database under the offscreen platform: opened from the main
// window, column 5 typed into key by key, the warning before the preview, and the preview
// printed.
#include "core/dbconnection.h"
#include "gui/entrygrid.h"
#include "gui/preview.h"
#include "gui/printing.h"
#include "gui/tarvikapp.h"
#include "gui/uMain.h"
#include "gui/uOutBar.h"
#include "labelfixture.h"
#include "modal.h"
#include "pdfwords.h"
#include "testdb.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest/QtTest>

class TestOutBar : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { destroyForms(); }
    void typeAndPrint();
};

namespace {

// The record of grid row `row` and what its cells show.
QString state(TOutBar* w, int row) {
    const TContData& d = ContDataList.at(row);
    auto* m = w->DrawGrid1->model();
    return QStringLiteral("%1 %2 | %3 %4")
        .arg(d.factQuant)
        .arg(d.factSumma)
        .arg(m->index(row, 5).data().toString(), m->index(row, 6).data().toString());
}

// The open cell editor (a closed one may linger until it is deleted, hidden).
QLineEdit* editor(TOutBar* w) {
    for (QLineEdit* e : w->DrawGrid1->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            return e;
    return nullptr;
}

} // namespace

// The whole session runs inside the label window's modal loop, so every step is scripted in the
// callback below, and the logs it fills are checked only after the window closes.
void TestOutBar::typeAndPrint() {
    TestDb db;
    {
        DbConnection c(db.path());
        c.dbTarvik.open();
        using labelfixture::line;
        // Two recipient groups are seeded, as the expected log shows: recipient 7 gets two rows
        // and recipient 8 one. The second title string is not a number, which later raises the
        // barcode warning box expected in the log.
        seedContract(c,
                     labelfixture::title(QStringLiteral("0163200000326004117-0041"),
                                         QStringLiteral("ПР-0041/26")),
                     {line(7, 1, QStringLiteral("9393110"), 10, 125),
                      line(7, 2, QStringLiteral("9393120"), 4, 10),
                      line(8, 1, QStringLiteral("9393110"), 6, 75)});
    }
    // The forms open on the same database file only after the seeding connection's scope has
    // ended; cleanup destroys them after the slot.
    createForms(db.path());
    TMain* main = forms().Main;
    TOutBar* w = forms().OutBar;
    // The directory lives at function scope because the PDF printed inside the callback is read
    // again at the end of the test.
    QTemporaryDir dir;
    const QString printed = dir.filePath("printed.pdf");

    QStringList log;      // what happened, in order
    QStringList expected; // what should have
    QStringList layout;
    auto seen = std::make_shared<ModalSeen>();
    // The callback sorts modal widgets by type. Message boxes are answered, the preview is printed
    // and rejected, and the label window runs the scripted session. Anything else is logged and
    // closed, so the run does not block.
    ModalAnswerer answer([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            log << QStringLiteral("box %1: %2").arg(box->windowTitle(), box->text());
            // The question before entered quantities are lost: "Да".
            box->button(box->button(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok)
                ->click();
            return;
        }
        if (auto* preview = qobject_cast<Gui::PreviewDialog*>(modal)) {
            log << QStringLiteral("preview %1, %2 sheet(s)")
                       .arg(preview->windowTitle())
                       .arg(preview->report().sheets.size());
            // The preview's report is printed to a PDF file instead of being shown. Rejecting the
            // dialog then hands control back to the label window's scripted code, which is still
            // running.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            Gui::printReport(preview->report(), printer);
            preview->reject();
            return;
        }
        // An unknown modal appears as an "unexpected" entry, so the log comparison fails instead
        // of the test hanging on an open dialog.
        if (modal != w) {
            log << QStringLiteral("unexpected %1").arg(modal->metaObject()->className());
            modal->close();
            return;
        }
        // The window as laid out.
        QHeaderView* header = w->DrawGrid1->horizontalHeader();
        auto* m = w->DrawGrid1->model();
        // One line gives the title, the size and the model dimensions, then one line per column
        // with its header, section width and row 0 alignment. For example "Сумма 95 R".
        layout << QStringLiteral("%1 %2x%3 rows %4 cols %5")
                      .arg(w->windowTitle())
                      .arg(w->width())
                      .arg(w->height())
                      .arg(m->rowCount())
                      .arg(m->columnCount());
        for (int c = 0; c < m->columnCount(); ++c)
            layout << QStringLiteral("%1 %2 %3")
                          .arg(m->headerData(c, Qt::Horizontal).toString())
                          .arg(header->sectionSize(c))
                          .arg(m->index(0, c).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight
                                   ? "R"
                                   : "L");
        layout << w->ComboBox1->currentText() << QString::number(w->ComboBox1->count());

        // Key by key into column 5 of row 0 (quant 10, price 12.5).
        QTableView* grid = w->DrawGrid1;
        // Column 5 of row 0 must be current before the digit is sent, or the editor would open in
        // another cell.
        grid->setCurrentIndex(m->index(0, 5));
        QTest::keyClick(grid, Qt::Key_1); // a digit starts editing with that digit
        log << QStringLiteral("1: ") + state(w, 0);
        QLineEdit* ed = editor(w);
        // Without an editor, the window is closed through Button1 and scripting stops. The missing
        // log entries then make the comparison fail.
        if (!ed) {
            log << QStringLiteral("no editor");
            w->Button1->click();
            return;
        }
        // Each pair is a key and the editor text expected after it; '\b' stands for Backspace.
        // Both ',' and '.' act as decimal separators, and a letter stays in the text without
        // changing the stored value. The record follows every keystroke: "1,5" stores 1.5 with sum
        // 1.5 × 12.5 = 18.75, and "1.25" gives 15.625, shown as 15.62.
        const QList<QPair<QChar, QString>> keys = {
            {'2', "12"},  {'\b', "1"}, {',', "1,"}, {'5', "1,5"}, {'a', "1,5a"}, {'\b', "1,5"},
            {'\b', "1,"}, {'\b', "1"}, {'.', "1."}, {'2', "1.2"}, {'5', "1.25"}, {'\b', "1.2"},
            {'\b', "1."}, {'\b', "1"}, {',', "1,"}, {'5', "1,5"}};
        for (const auto& k : keys) {
            // Backspace needs its own key code. The other characters are plain ASCII, so toLatin1
            // sends them as is.
            if (k.first == '\b')
                QTest::keyClick(ed, Qt::Key_Backspace);
            else
                QTest::keyClick(ed, k.first.toLatin1());
            // The label is the expected text and the bracket holds the actual editor text, so a
            // mismatch shows inside a single log line.
            log << QStringLiteral("%1: %2 [%3]").arg(k.second, state(w, 0), ed->text());
        }
        QTest::keyClick(ed, Qt::Key_Return); // commits and moves down
        // Queued events run before the check, so the editor closed by Return no longer counts as
        // visible.
        QCoreApplication::processEvents();
        log << QStringLiteral("enter: row %1 col %2 editing %3 | %4")
                   .arg(grid->currentIndex().row())
                   .arg(grid->currentIndex().column())
                   .arg(editor(w) != nullptr)
                   .arg(state(w, 0));
        // F2 edits row 1 (quant 4, price 2.5); Esc leaves what was stored.
        QTest::keyClick(grid, Qt::Key_F2);
        // Column 5 of row 1 starts at 0, so the editor opens with "0", not with the contract
        // quantity 4.
        ed = editor(w);
        log << QStringLiteral("F2: [%1]").arg(ed ? ed->text() : QStringLiteral("no editor"));
        if (ed) {
            // End and Backspace remove the 0. After "-3" is typed, the expected log shows 3 stored
            // (not -3) and a sum of 3 × 2.5 = 7.5 while the editor is still open.
            QTest::keyClick(ed, Qt::Key_End);
            QTest::keyClick(ed, Qt::Key_Backspace);
            QTest::keyClick(ed, '-');
            QTest::keyClick(ed, '3');
            log << QStringLiteral("-3: ") + state(w, 1);
            // The record was already updated keystroke by keystroke, so closing the editor with
            // Esc still shows 3 and 7.5.
            QTest::keyClick(ed, Qt::Key_Escape);
            QCoreApplication::processEvents();
            log << QStringLiteral("esc: editing %1 | %2")
                       .arg(editor(w) != nullptr)
                       .arg(state(w, 1));
        }
        // The transport label of row 0.
        grid->setCurrentIndex(m->index(0, 0));
        // Per the expected log, Button2 first raises the barcode warning and then the preview.
        // Both are handled by the callback while this branch is still running.
        w->Button2->click();
        // Another recipient, after the question: the rows are loaded again, every quantity 0.
        QTest::keyClick(w->ComboBox1, Qt::Key_Down);
        // Switching to recipient 8 reloads ContDataList with one row whose quantity and sum start
        // at 0.
        log << QStringLiteral("recipient %1: %2 row(s), %3")
                   .arg(w->ComboBox1->currentText())
                   .arg(ContDataList.size())
                   .arg(state(w, 0));
        // No second question is expected when going back, since nothing was entered for recipient
        // 8. Recipient 7 reloads with 0 in both rows, so the typed 1.5 is gone.
        QTest::keyClick(w->ComboBox1, Qt::Key_Up);
        log << QStringLiteral("back: %1; %2").arg(state(w, 0), state(w, 1));
        // Closing the label window ends its modal loop, which lets the ToolButton5 click below
        // return.
        w->Button1->click();
    });
    // The click returns only after the window has closed, so both logs are complete when the
    // comparisons run.
    main->ToolButton5->click();

    QCOMPARE(layout, (QStringList{"Печать этикеток 936x483 rows 2 cols 8", "Мат. средство 224 L",
                                  "Ед. изм. 59 L", "Категория 64 L", "Кол-во по контракту 115 R",
                                  "Цена 78 R", "Кол-во в единице упаковки (тары) 180 R",
                                  "Сумма 95 R", "Дата поставки 88 L", "Получатель 7", "2"}));
    expected << "1: 1 12.5 | 1 12,5"
             << "12: 10 125 | 10 125 [12]"
             << "1: 1 12.5 | 1 12,5 [1]"
             << "1,: 1 12.5 | 1 12,5 [1,]"
             << "1,5: 1.5 18.75 | 1,5 18,75 [1,5]"
             << "1,5a: 1.5 18.75 | 1,5 18,75 [1,5a]"
             << "1,5: 1.5 18.75 | 1,5 18,75 [1,5]"
             << "1,: 1 12.5 | 1 12,5 [1,]"
             << "1: 1 12.5 | 1 12,5 [1]"
             << "1.: 1 12.5 | 1 12,5 [1.]"
             << "1.2: 1.2 15 | 1,2 15 [1.2]"
             << "1.25: 1.25 15.62 | 1,25 15,62 [1.25]"
             << "1.2: 1.2 15 | 1,2 15 [1.2]"
             << "1.: 1 12.5 | 1 12,5 [1.]"
             << "1: 1 12.5 | 1 12,5 [1]"
             << "1,: 1 12.5 | 1 12,5 [1,]"
             << "1,5: 1.5 18.75 | 1,5 18,75 [1,5]"
             << "enter: row 1 col 5 editing 0 | 1.5 18.75 | 1,5 18,75"
             << "F2: [0]"
             << "-3: 3 7.5 | 3 7,5"
             << "esc: editing 0 | 3 7.5 | 3 7,5"
             << "box Тарвик: Штрихкод barContract: значение «ПР-0041/26» не является числом; "
                "вместо него напечатан код 12345678."
             << "preview Транспортная этикетка, 1 sheet(s)"
             << "box Тарвик: Введённые данные по получателю «Получатель 7» будут потеряны. "
                "Продолжить?"
             << "recipient Получатель 8: 1 row(s), 0 0 | 0 0"
             << "back: 0 0 | 0 0; 0 0 | 0 0";
    QCOMPARE(log, expected);

    // The printed label carries the typed quantity and its sum, in words and in the codes.
    const QList<PdfWord> words = readPdfWords(printed);
    // The word list is joined into the failure message, so a missing word shows next to everything
    // that was printed.
    QStringList texts;
    for (const PdfWord& word : words)
        texts << word.text;
    // "1,5" and "18,75" come from the typed quantity and sum, and 12345678 is the code printed in
    // place of the non-numeric contract number. The remaining digit strings are the values the
    // codes must carry.
    for (const char* t : {"Отправитель:", "контракт", "Получатель:", "1,5", "шт", "12,5", "18,75",
                          "12345678", "0099393110", "2000000000150000", "3000000001875000"})
        QVERIFY2(texts.contains(QString::fromUtf8(t)),
                 qPrintable(QString::fromUtf8(t) + " in " + texts.join(" ")));
}

QTEST_MAIN(TestOutBar)
#include "tst_outbar.moc"
