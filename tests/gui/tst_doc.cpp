// The waybill window and the serial-number dialogs on a real database under the offscreen
// platform: keys typed into the real grid one by one, the record checked after each.
#include "core/catalogue.h"
#include "core/dbconnection.h"
#include "gui/entrygrid.h"
#include "gui/tarvikapp.h"
#include "gui/uDmMain.h"
#include "gui/uDoc.h"
#include "gui/uMain.h"
#include "gui/uSerialNum.h"
#include "modal.h"
#include "testdb.h"

#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QToolTip>
#include <QtTest/QtTest>

namespace {

TContData line(int elem, int recip, const QString& recipS, double quant, double summa) {
    TContData d;
    d.elem = elem;
    d.recip = recip;
    d.recipS = recipS;
    d.elemS = QStringLiteral("Товар %1").arg(elem);
    d.unit = QStringLiteral("шт");
    d.data = QDate(2026, 3, 1);
    d.quant = quant;
    d.summa = summa;
    return d;
}

// A contract with two recipients: "А" gets goods 1 (10 at 12.5) and 2 (5 at 10), "Б" goods 3.
void seed(const QString& path) {
    TContTitle title;
    title.docno = QStringLiteral("К-1");
    seedContract(path, title,
                 {line(1, 7, QStringLiteral("А"), 10, 125), line(2, 7, QStringLiteral("А"), 5, 50),
                  line(3, 8, QStringLiteral("Б"), 1, 1)});
}

// A key pressed and released on the focused widget, as a keyboard sends it.
void key(int k, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QPointer<QWidget> target = QApplication::focusWidget();
    QVERIFY(target);
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(target, &press);
    // The press may have closed the widget (Enter in an editor, a dialog it opened).
    if (target) {
        QKeyEvent release(QEvent::KeyRelease, k, mods, text);
        QApplication::sendEvent(target, &release);
    }
    QCoreApplication::processEvents();
}

// One typed character (Cyrillic included).
void type(QChar ch) {
    const int k = ch.unicode() < 128 && ch.isLetterOrNumber() ? int(ch.toUpper().unicode())
                                                              : int(Qt::Key_unknown);
    key(k, QString(ch));
}

TDoc* openDoc() {
    TDoc* doc = forms().Doc;
    TdmMain& dm = *forms().Main->dmMain;
    doc->setRecipients(Catalogue::recipients(dm.qTarvik, dm.selectedContract()));
    doc->LoadItems();
    doc->show();
    doc->activateWindow();
    doc->DrawGrid1->setFocus();
    return doc;
}

// The serial-number dialog for the first row with `count` numbers, shown and active; null
// if it did not become active.
TfrmSerialNum* showSerials(int count) {
    TfrmSerialNum* dlg = forms().frmSerialNum;
    dlg->SerialCount = count;
    dlg->SerialRowIndex = 0;
    dlg->show();
    return QTest::qWaitForWindowActive(dlg) ? dlg : nullptr;
}

// Picks a recipient as the list does when the user chooses an entry.
void pick(TDoc* doc, int index) {
    doc->ComboBox1->setCurrentIndex(index);
    emit doc->ComboBox1->activated(index);
}

// The questions asked while it lives: each is answered with `answer`.
struct Questions {
    explicit Questions(QMessageBox::StandardButton answer)
        : answerer([this, answer](QWidget* w) {
              auto* box = qobject_cast<QMessageBox*>(w);
              if (!box) {
                  w->close();
                  return;
              }
              texts << box->text();
              QStringList names;
              for (QAbstractButton* b : box->buttons())
                  names << b->text();
              names.sort();
              buttons = names.join(QLatin1Char('/'));
              defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
              box->button(answer)->click();
          }) {}
    QStringList texts;
    QString buttons;
    QString defaultButton;
    ModalAnswerer answerer;
};

QString shown(TDoc* doc, int row, int column) {
    return doc->DrawGrid1->model()->index(row, column).data().toString();
}

// True when any pixel of the cell has the folder's fill colour.
bool cellHasIcon(TDoc* doc, int row, int column) {
    EntryGrid* g = doc->DrawGrid1;
    const QRect r = g->visualRect(g->model()->index(row, column));
    const QImage img = g->viewport()->grab(r).toImage();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == QColor(240, 200, 90))
                return true;
    return false;
}

} // namespace

class TestDoc : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;

private slots:
    void init() {
        m_db = std::make_unique<TestDb>();
        seed(m_db->path());
        createForms(m_db->path());
    }
    void cleanup() {
        destroyForms();
        m_db.reset();
        ClearRecordList(ContDataList);
    }
    void typingKeyByKey();
    void layoutAndHeader();
    void recipientChangeAsksFirst();
    void wheelOverTheRecipientList();
    void closingAsksFirst();
    void contractWithoutLines();
    void decimalPointAndPaste();
    void tooltipsOnCutCells();
    void notAnIntegerVatRate();
    void iconOnlyInAWideColumn();
    void serialRowsFromTheGrid();
    void serialEmptyRowsAskFirst();
    void serialCutAtTwentyCharacters();
    void serialAfterTwentyFiveCharacters();
    void serialPastedList();
    void serialLoweredQuantityAndCancel();
    void hashRefusedWithReason();
};

void TestDoc::typingKeyByKey() {
    TDoc* doc = openDoc();
    QVERIFY(QTest::qWaitForWindowActive(doc));
    EntryGrid* g = doc->DrawGrid1;
    const TContData& r0 = ContDataList[0];
    QCOMPARE(ContDataList.size(), 2);
    QCOMPARE(r0.quant, 10.0);
    QCOMPARE(r0.price, 12.5);
    QCOMPARE(g->currentIndex(), g->model()->index(0, 5));

    // A digit starts editing with that digit; each key is stored at once.
    type('1');
    QVERIFY(g->editor());
    QCOMPARE(g->editor()->text(), QStringLiteral("1"));
    QCOMPARE(r0.factQuant, 1.0);
    QCOMPARE(r0.factSumma, 12.5);
    QCOMPARE(shown(doc, 0, 7), QStringLiteral("12,5"));
    type('2');
    QCOMPARE(g->editor()->text(), QStringLiteral("12"));
    QCOMPARE(r0.factQuant, 10.0);
    QCOMPARE(r0.factSumma, 125.0);
    // Enter commits and moves down; the cell shows the capped value.
    key(Qt::Key_Return);
    QVERIFY(!g->editor());
    QCOMPARE(g->currentIndex(), g->model()->index(1, 5));
    QCOMPARE(shown(doc, 0, 5), QStringLiteral("10"));

    // Tab goes on to the next editable column, along the row.
    key(Qt::Key_Up);
    key(Qt::Key_Tab);
    QCOMPARE(g->currentIndex(), g->model()->index(0, 8));
    for (const QString& t : {QStringLiteral("я"), QStringLiteral("ящ")}) {
        type(t.back());
        QCOMPARE(r0.vidup, t);
    }
    // Tab in the editor commits and edits the next editable column.
    key(Qt::Key_Tab);
    QCOMPARE(g->currentIndex(), g->model()->index(0, 9));
    type('4');
    QCOMPARE(r0.klv1m, 4.0);
    QCOMPARE(r0.klvm, 2.5);
    key(Qt::Key_Tab);
    QCOMPARE(g->currentIndex(), g->model()->index(0, 11));
    type('-'); // not a number yet: nothing changes
    QCOMPARE(r0.brutto, 0.0);
    type('7');
    QCOMPARE(r0.brutto, 7.0);
    // Esc closes the editor and leaves what was stored.
    key(Qt::Key_Escape);
    QVERIFY(!g->editor());
    QVERIFY(doc->isVisible());
    QCOMPARE(r0.brutto, 7.0);
    QCOMPARE(shown(doc, 0, 11), QStringLiteral("7"));
    // A second Esc does not close the window with what was entered.
    key(Qt::Key_Escape);
    QVERIFY(doc->isVisible());

    // F2 edits the stored value; a letter leaves the record as it was.
    g->setCurrentIndex(g->model()->index(0, 5));
    key(Qt::Key_F2);
    QCOMPARE(g->editor()->text(), QStringLiteral("10"));
    type('x');
    QCOMPARE(g->editor()->text(), QStringLiteral("x"));
    QCOMPARE(r0.factQuant, 10.0);
    key(Qt::Key_Backspace);
    type('3');
    QCOMPARE(r0.factQuant, 3.0);
    QCOMPARE(r0.factSumma, 37.5);
    QCOMPARE(r0.klvm, 0.75);
    key(Qt::Key_Enter);
    QCOMPARE(g->currentIndex(), g->model()->index(1, 5));

    // Enter on a cell that cannot be edited does not edit, nor does typing.
    g->setCurrentIndex(g->model()->index(0, 3));
    key(Qt::Key_Return);
    type('5');
    QVERIFY(!g->editor());
    QCOMPARE(r0.quant, 10.0);
    QCOMPARE(shown(doc, 0, 3), QStringLiteral("10"));
    // Enter never reaches the window's buttons.
    QVERIFY(doc->isVisible());
    {
        Questions q(QMessageBox::Yes); // what was typed would be lost
        doc->Button1->click();
        QCOMPARE(q.texts.size(), 1);
    }
    QVERIFY(!doc->isVisible());
}

void TestDoc::layoutAndHeader() {
    TDoc* doc = openDoc();
    QVERIFY(QTest::qWaitForWindowExposed(doc));
    QCOMPARE(doc->windowTitle(), QStringLiteral("Накладные"));
    QCOMPARE(doc->minimumSize(), QSize(790, 200));
    QCOMPARE(doc->DateTimePicker1->date(), QDate::currentDate());
    QVERIFY(!doc->ComboBox1->isEditable());
    QVERIFY(doc->cbNaklChoose->isEditable());
    QCOMPARE(doc->cbNaklChoose->count(), 3);
    QCOMPARE(doc->cbNaklChoose->itemText(1), QStringLiteral("Товарно-транспортная накладная"));
    QCOMPARE(doc->cbNaklChoose->currentIndex(), 0);
    QStringList titles;
    QList<int> widths;
    for (int c = 0; c < 15; ++c) {
        titles << doc->DrawGrid1->model()->headerData(c, Qt::Horizontal).toString();
        widths << doc->DrawGrid1->columnWidth(c);
    }
    QCOMPARE(titles.first(), QStringLiteral("Мат. средство"));
    QCOMPARE(titles.last(), QStringLiteral("Примечание"));
    QCOMPARE(widths, (QList<int>{444, 61, 59, 110, 69, 102, 98, 90, 77, 120, 74, 83, 92, 74, 185}));
    QCOMPARE(shown(doc, 0, 12), QStringLiteral("01.03.2026"));
    // "Закрыть" keeps to the right edge.
    doc->resize(900, 300);
    QCoreApplication::processEvents();
    const QRect close(doc->Button1->mapTo(doc, QPoint(0, 0)), doc->Button1->size());
    QCOMPARE(doc->width() - close.right() - 1, 11);
    QCOMPARE(doc->height() - close.bottom() - 1, 2);

    // The document number: no Cyrillic letters, at most 10 characters.
    doc->Edit1->setFocus();
    for (QChar ch : QStringLiteral("AБ-1/жЁ2ё x9zk"))
        type(ch);
    QCOMPARE(doc->Edit1->text(), QStringLiteral("A-1/2 x9zk"));
    type('Q');
    QCOMPARE(doc->Edit1->text(), QStringLiteral("A-1/2 x9zk"));
    // Pasted text goes through the same filter and limit.
    doc->Edit1->clear();
    QApplication::clipboard()->setText(QStringLiteral("Ж-12/ёx345678901"));
    doc->Edit1->paste();
    QCOMPARE(doc->Edit1->text(), QStringLiteral("-12/x34567"));
    // Enter in the field presses no button.
    key(Qt::Key_Return);
    QVERIFY(doc->isVisible());
}

void TestDoc::recipientChangeAsksFirst() {
    TDoc* doc = openDoc();
    QVERIFY(QTest::qWaitForWindowActive(doc));
    QCOMPARE(doc->ComboBox1->currentText(), QStringLiteral("А"));
    // Nothing entered: the other recipient's lines, without a question.
    {
        Questions q(QMessageBox::No);
        pick(doc, 1);
        QCOMPARE(q.texts.size(), 0);
    }
    QCOMPARE(ContDataList.size(), 1);
    QCOMPARE(ContDataList[0].elem, 3);
    // Grid row 2 has no record: typing there changes nothing.
    doc->DrawGrid1SetEditText(5, 2, QStringLiteral("4"));
    QCOMPARE(doc->DrawGrid1->model()->rowCount(), 1);
    pick(doc, 0);

    // Values and serial numbers entered; grid row 1 is record 0.
    doc->DrawGrid1SetEditText(5, 1, QStringLiteral("4"));
    doc->DrawGrid1SetEditText(8, 2, QStringLiteral("ящик"));
    ContDataList[0].serials = QStringLiteral("SN-1;SN-2;");
    QCOMPARE(ContDataList[0].factQuant, 4.0);
    // The arrow key on the list asks; "Нет" keeps everything and the recipient.
    doc->ComboBox1->setFocus();
    {
        Questions q(QMessageBox::No);
        key(Qt::Key_Down);
        QCOMPARE(q.texts, QStringList{QStringLiteral(
                              "Введённые данные по получателю «А» будут потеряны. Продолжить?")});
        QCOMPARE(q.buttons, QStringLiteral("Да/Нет"));
        QCOMPARE(q.defaultButton, QStringLiteral("Нет"));
    }
    QCOMPARE(doc->ComboBox1->currentText(), QStringLiteral("А"));
    QCOMPARE(ContDataList.size(), 2);
    QCOMPARE(ContDataList[0].factQuant, 4.0);
    QCOMPARE(ContDataList[0].factSumma, 50.0);
    QCOMPARE(ContDataList[1].vidup, QStringLiteral("ящик"));
    QCOMPARE(ContDataList[0].serials, QStringLiteral("SN-1;SN-2;"));
    QCOMPARE(shown(doc, 0, 5), QStringLiteral("4"));
    // The one shown, picked again: nothing to ask, nothing lost.
    {
        Questions q(QMessageBox::Yes);
        pick(doc, 0);
        QCOMPARE(q.texts.size(), 0);
    }
    QCOMPARE(ContDataList[0].factQuant, 4.0);
    // "Да": the other recipient's lines.
    doc->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(doc));
    doc->ComboBox1->setFocus();
    {
        Questions q(QMessageBox::Yes);
        key(Qt::Key_Down);
        QCOMPARE(q.texts.size(), 1);
    }
    QCOMPARE(doc->ComboBox1->currentText(), QStringLiteral("Б"));
    QCOMPARE(ContDataList.size(), 1);
    QCOMPARE(ContDataList[0].elem, 3);
    QCOMPARE(shown(doc, 0, 5), QStringLiteral("0"));
}

// A wheel notch over the list while the keyboard is elsewhere changes nothing; with the
// keyboard on the list it picks, after the question.
void TestDoc::wheelOverTheRecipientList() {
    TDoc* doc = openDoc();
    QVERIFY(QTest::qWaitForWindowActive(doc));
    doc->DrawGrid1SetEditText(5, 1, QStringLiteral("4"));
    QVERIFY(doc->DrawGrid1->hasFocus());
    const auto notch = [doc] {
        QComboBox* list = doc->ComboBox1;
        const QPointF at(list->width() / 2.0, list->height() / 2.0);
        QWheelEvent down(at, list->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list, &down);
        QCoreApplication::processEvents();
    };
    {
        Questions q(QMessageBox::Yes);
        notch();
        QCOMPARE(q.texts.size(), 0);
    }
    QCOMPARE(doc->ComboBox1->currentIndex(), 0);
    QCOMPARE(ContDataList.size(), 2);
    QCOMPARE(ContDataList[0].factQuant, 4.0);
    QVERIFY(doc->DrawGrid1->hasFocus());

    doc->ComboBox1->setFocus();
    {
        Questions q(QMessageBox::No);
        notch();
        QCOMPARE(q.texts.size(), 1);
    }
    QCOMPARE(doc->ComboBox1->currentIndex(), 0);
    QCOMPARE(ContDataList[0].factQuant, 4.0);
}

// "Закрыть" and the close box ask when entered values would be lost, and not otherwise.
void TestDoc::closingAsksFirst() {
    TDoc* doc = openDoc();
    QVERIFY(QTest::qWaitForWindowExposed(doc));
    {
        Questions q(QMessageBox::No);
        doc->Button1->click();
        QCOMPARE(q.texts.size(), 0);
    }
    QVERIFY(!doc->isVisible());

    doc = openDoc();
    QVERIFY(QTest::qWaitForWindowExposed(doc));
    doc->DrawGrid1SetEditText(11, 2, QStringLiteral("7,5"));
    {
        Questions q(QMessageBox::No);
        doc->Button1->click();
        QVERIFY(doc->isVisible());
        doc->close(); // the window's close box
        QVERIFY(doc->isVisible());
        QCOMPARE(q.texts.size(), 2);
    }
    QCOMPARE(ContDataList[1].brutto, 7.5);
    {
        Questions q(QMessageBox::Yes);
        doc->close();
        QCOMPARE(q.texts.size(), 1);
    }
    QVERIFY(!doc->isVisible());
}

// A contract without item lines: a plain message, and no window.
void TestDoc::contractWithoutLines() {
    destroyForms();
    m_db = std::make_unique<TestDb>();
    {
        TContTitle title;
        title.docno = QStringLiteral("К-пусто");
        seedContract(m_db->path(), title, {});
    }
    createForms(m_db->path());
    for (QToolButton* button : {forms().Main->ToolButton2, forms().Main->ToolButton5}) {
        QStringList texts;
        QStringList opened;
        ModalAnswerer answer([&](QWidget* w) {
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                texts << box->text();
                box->accept();
            } else {
                opened << w->objectName();
                w->close();
            }
        });
        button->click();
        QCOMPARE(texts, QStringList{QStringLiteral("В контракте нет позиций для отгрузки.")});
        QCOMPARE(opened, QStringList{});
    }
}

// Both decimal separators, typed and pasted; the cells show the Russian form.
void TestDoc::decimalPointAndPaste() {
    TDoc* doc = openDoc();
    QVERIFY(QTest::qWaitForWindowActive(doc));
    EntryGrid* g = doc->DrawGrid1;
    const TContData& r0 = ContDataList[0];
    for (QChar ch : QStringLiteral("1.5"))
        type(ch);
    QCOMPARE(r0.factQuant, 1.5);
    QCOMPARE(r0.factSumma, 18.75);
    key(Qt::Key_Return);
    QCOMPARE(shown(doc, 0, 5), QStringLiteral("1,5"));
    // A cell copied from a spreadsheet: a point and a line break.
    QApplication::clipboard()->setText(QStringLiteral("12.5\r\n"));
    g->setCurrentIndex(g->model()->index(0, 11));
    key(Qt::Key_V, QString(), Qt::ControlModifier);
    QCOMPARE(r0.brutto, 12.5);
    key(Qt::Key_Return);
    QCOMPARE(shown(doc, 0, 11), QStringLiteral("12,5"));
    // Pasted into an open editor: the selection gives way to it.
    g->setCurrentIndex(g->model()->index(0, 9));
    key(Qt::Key_F2);
    QVERIFY(g->editor());
    g->editor()->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("2,5"));
    key(Qt::Key_V, QString(), Qt::ControlModifier);
    QCOMPARE(r0.klv1m, 2.5);
    QCOMPARE(r0.klvm, 0.6);
    // A number the grid cannot show is passed over like letters.
    g->editor()->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("1e-320"));
    key(Qt::Key_V, QString(), Qt::ControlModifier);
    QCOMPARE(r0.klv1m, 2.5);
    key(Qt::Key_Escape);
    QCOMPARE(shown(doc, 0, 9), QStringLiteral("2,5"));
}

// A cell that cuts its text shows all of it as a tooltip; one that shows it whole has none.
void TestDoc::tooltipsOnCutCells() {
    TDoc* doc = openDoc();
    QVERIFY(QTest::qWaitForWindowActive(doc));
    const QString name =
        QStringLiteral("Бинт марлевый медицинский нестерильный, ширина 14 см, длина 7 м, в "
                       "индивидуальной упаковке, ГОСТ 1172-93, для перевязок и наложения повязок");
    ContDataList[0].elemS = name;
    ContDataList[0].gost = QStringLiteral("ГОСТ Р ИСО 10993-1-2009 и ГОСТ 1172-93");
    EntryGrid* g = doc->DrawGrid1;
    g->viewport()->update();
    const auto tipAt = [g](int row, int column) {
        QToolTip::hideText();
        if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
            return QStringLiteral("a tooltip left open");
        const QRect cell = g->visualRect(g->model()->index(row, column));
        QHelpEvent help(QEvent::ToolTip, cell.center(), g->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(g->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QCOMPARE(tipAt(0, 0), name);
    QCOMPARE(tipAt(0, 13), ContDataList[0].gost);
    QCOMPARE(tipAt(0, 1), QString()); // "шт" fits
    QCOMPARE(tipAt(1, 0), QString()); // "Товар 2" fits
    g->setColumnWidth(1, 8);
    QCOMPARE(tipAt(0, 1), QStringLiteral("шт"));
    QToolTip::hideText();
}

void TestDoc::notAnIntegerVatRate() {
    {
        DbConnection c(m_db->path());
        c.dbTarvik.open();
        c.beginWrite();
        Catalogue::writeSetting(c.qTarvik, Catalogue::Setting::Nds, {QStringLiteral("x"), {}});
        c.trTarvik.commit();
    }
    QStringList texts;
    ModalAnswerer answer([&](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            texts << box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    TDoc* doc = openDoc();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts[0].startsWith(QStringLiteral("Ставка НДС в настройках (\"x\")")),
             qPrintable(texts[0]));
    QVERIFY(doc->isVisible());
    QCOMPARE(doc->values().nds, 0);
}

void TestDoc::iconOnlyInAWideColumn() {
    TDoc* doc = openDoc();
    QVERIFY(QTest::qWaitForWindowExposed(doc));
    QVERIFY(cellHasIcon(doc, 0, 6));
    doc->DrawGrid1->setColumnWidth(6, 23);
    QVERIFY(cellHasIcon(doc, 0, 6));
    doc->DrawGrid1->setColumnWidth(6, 22);
    QVERIFY(!cellHasIcon(doc, 0, 6));
    // The blank row of a recipient without lines has none.
    doc->DrawGrid1->setColumnWidth(6, 98);
    doc->ComboBox1->addItem(QStringLiteral("Без строк"), 99);
    doc->ComboBox1->setCurrentIndex(2);
    emit doc->ComboBox1->activated(2);
    QCOMPARE(ContDataList.size(), 0);
    QCOMPARE(doc->DrawGrid1->model()->rowCount(), 1);
    QVERIFY(!cellHasIcon(doc, 0, 6));
    QCOMPARE(shown(doc, 0, 5), QString());
}

void TestDoc::serialRowsFromTheGrid() {
    TDoc* doc = openDoc();
    QVERIFY(QTest::qWaitForWindowActive(doc));
    ContDataList[0].factQuant = 2.7;
    TfrmSerialNum* dlg = forms().frmSerialNum;
    int rows = -1;
    QString firstNumber;
    {
        ModalAnswerer answer([&](QWidget* w) {
            if (w != dlg)
                return;
            rows = dlg->StringGrid1->model()->rowCount();
            firstNumber = dlg->cell(0, 0);
            dlg->Button2->click();
        });
        // Enter on column 6 opens the dialog, as a double click does.
        doc->DrawGrid1->setCurrentIndex(doc->DrawGrid1->model()->index(0, 6));
        key(Qt::Key_Return);
    }
    QCOMPARE(rows, 2);
    QCOMPARE(firstNumber, QStringLiteral("1"));
    QCOMPARE(dlg->SerialRowIndex, 0);

    // Below 1: one empty row; "ОК" stores nothing.
    ContDataList[1].factQuant = 0.5;
    ContDataList[1].serials = QStringLiteral("old;");
    {
        ModalAnswerer answer([&](QWidget* w) {
            if (w != dlg)
                return;
            rows = dlg->StringGrid1->model()->rowCount();
            firstNumber = dlg->cell(0, 0);
            dlg->Button1->click();
        });
        doc->DrawGrid1->setCurrentIndex(doc->DrawGrid1->model()->index(1, 6));
        doc->DrawGrid1DblClick();
    }
    QCOMPARE(rows, 1);
    QCOMPARE(firstNumber, QString());
    QCOMPARE(ContDataList[1].serials, QStringLiteral("old;"));
}

void TestDoc::serialEmptyRowsAskFirst() {
    openDoc();
    ContDataList[0].factQuant = 3;
    TdlgInpFin* confirm = forms().dlgInpFin;
    TfrmSerialNum* dlg = showSerials(3);
    QVERIFY(dlg);
    // Rows 1 and 3, typed; ";" and Cyrillic letters are refused.
    for (QChar ch : QStringLiteral("a;б"))
        type(ch);
    key(Qt::Key_Return);
    key(Qt::Key_Down);
    type('c');
    key(Qt::Key_Return);
    QCOMPARE(dlg->cell(1, 0), QStringLiteral("a"));
    QCOMPARE(dlg->cell(1, 2), QStringLiteral("c"));

    // "Да", then the close box: the dialog stays as it was.
    QStringList memo;
    for (const bool yes : {true, false}) {
        ModalAnswerer answer([&](QWidget* w) {
            if (w != confirm)
                return;
            memo << confirm->Memo1->toPlainText();
            if (yes)
                confirm->OKBtn->click();
            else
                confirm->close();
        });
        dlg->Button1->click();
    }
    QCOMPARE(memo, (QStringList{"(2) ", "(2) "}));
    QVERIFY(dlg->isVisible());
    QCOMPARE(dlg->cell(1, 0), QStringLiteral("a"));
    QVERIFY(ContDataList[0].serials.isEmpty());

    // "Нет" stores what was entered.
    {
        ModalAnswerer answer([&](QWidget* w) {
            if (w == confirm)
                confirm->CancelBtn->click();
        });
        dlg->Button1->click();
    }
    QVERIFY(!dlg->isVisible());
    QCOMPARE(ContDataList[0].serials, QStringLiteral("a;c;"));
    // The next opening shows them in rows 1 and 2.
    dlg->show();
    QCOMPARE(dlg->cell(1, 0), QStringLiteral("a"));
    QCOMPARE(dlg->cell(1, 1), QStringLiteral("c"));
    QCOMPARE(dlg->cell(1, 2), QString());
    QCOMPARE(dlg->cell(0, 2), QStringLiteral("3"));
    dlg->Button2->click();
}

void TestDoc::serialCutAtTwentyCharacters() {
    openDoc();
    ContDataList[0].factQuant = 2;
    TfrmSerialNum* dlg = showSerials(2);
    QVERIFY(dlg);
    const QString twenty = QStringLiteral("ABCDEFGHIJ0123456789");
    for (QChar ch : twenty)
        type(ch);
    QVERIFY(!dlg->SerialTooLong);
    type('X'); // the 21st
    QCOMPARE(dlg->cell(1, 0), twenty);
    QVERIFY(dlg->SerialTooLong);
    auto* editor = dlg->StringGrid1->editor();
    QVERIFY(editor);
    QCOMPARE(editor->text(), twenty);
    // Further characters are refused in this cell; Backspace shortens it and clears the flag.
    type('Y');
    QCOMPARE(editor->text(), twenty);
    key(Qt::Key_Backspace, QStringLiteral("\b"));
    QCOMPARE(dlg->cell(1, 0), twenty.chopped(1));
    QVERIFY(!dlg->SerialTooLong);
    type('Z');
    QCOMPARE(dlg->cell(1, 0), twenty.chopped(1) + QStringLiteral("Z"));
    // Cut again, then Delete at the start: shorter, typing goes on.
    type('W');
    QVERIFY(dlg->SerialTooLong);
    key(Qt::Key_Home);
    key(Qt::Key_Delete);
    QVERIFY(!dlg->SerialTooLong);
    type('Q');
    QCOMPARE(dlg->cell(1, 0), QStringLiteral("QBCDEFGHIJ012345678Z"));
    // Cut once more and left with Enter: the next cell takes typing at once.
    type('V');
    QVERIFY(dlg->SerialTooLong);
    key(Qt::Key_Return);
    QCOMPARE(dlg->StringGrid1->currentIndex().row(), 1);
    for (QChar ch : QStringLiteral("SN-2"))
        type(ch);
    QCOMPARE(dlg->cell(1, 1), QStringLiteral("SN-2"));
    QVERIFY(!dlg->SerialTooLong);
    // Showing the dialog again clears the flag too.
    for (QChar ch : QStringLiteral("0123456789ABCDEFG"))
        type(ch);
    QVERIFY(dlg->SerialTooLong);
    dlg->Button2->click();
    dlg->show();
    QVERIFY(!dlg->SerialTooLong);
    dlg->Button2->click();
}

// The dialog after a 25-character serial: the cell holds 20, the next cell takes typing.
void TestDoc::serialAfterTwentyFiveCharacters() {
    openDoc();
    ContDataList[0].factQuant = 3;
    TfrmSerialNum* dlg = showSerials(3);
    QVERIFY(dlg);
    for (QChar ch : QStringLiteral("SERIAL-0123456789-ABCDE"))
        type(ch);
    type('F');
    type('G');
    QCOMPARE(dlg->cell(1, 0), QStringLiteral("SERIAL-0123456789-AB"));
    key(Qt::Key_Return);
    for (QChar ch : QStringLiteral("SN-2"))
        type(ch);
    key(Qt::Key_Return);
    QCOMPARE(dlg->cell(1, 1), QStringLiteral("SN-2"));
    {
        ModalAnswerer answer([&](QWidget* w) {
            if (w == forms().dlgInpFin)
                forms().dlgInpFin->CancelBtn->click();
        });
        dlg->Button1->click(); // row 3 is empty: "Нет" stores the two
    }
    QVERIFY(!dlg->isVisible());
    QCOMPARE(ContDataList[0].serials, QStringLiteral("SERIAL-0123456789-AB;SN-2;"));
}

// A list pasted into a cell fills that row and the rows below, each through the same filter.
void TestDoc::serialPastedList() {
    openDoc();
    ContDataList[0].factQuant = 4;
    TfrmSerialNum* dlg = showSerials(4);
    QVERIFY(dlg);
    // Whose numbers and how many.
    QVERIFY2(dlg->itemLabel->text().contains(QStringLiteral("Товар 1")),
             qPrintable(dlg->itemLabel->text()));
    QVERIFY2(dlg->itemLabel->text().contains(QStringLiteral("4")),
             qPrintable(dlg->itemLabel->text()));
    // Ctrl+V on row 2, no editor open: a copied column of three numbers.
    QApplication::clipboard()->setText(
        QStringLiteral("SN-1\r\nSN;2\r\nЖSN-3-0123456789ABCDEF\r\n"));
    dlg->StringGrid1->setCurrentIndex(dlg->StringGrid1->model()->index(1, 1));
    key(Qt::Key_V, QString(), Qt::ControlModifier);
    QCOMPARE(dlg->cell(1, 0), QString());
    QCOMPARE(dlg->cell(1, 1), QStringLiteral("SN-1"));
    QCOMPARE(dlg->cell(1, 2), QStringLiteral("SN2"));
    QCOMPARE(dlg->cell(1, 3), QStringLiteral("SN-3-0123456789ABCDE"));
    QVERIFY(!dlg->SerialTooLong);
    key(Qt::Key_Return);
    // Into an open editor on row 1: more lines than rows are told of, the rest left out.
    dlg->StringGrid1->setCurrentIndex(dlg->StringGrid1->model()->index(0, 1));
    key(Qt::Key_F2);
    QVERIFY(dlg->StringGrid1->editor());
    QStringList told;
    {
        ModalAnswerer answer([&](QWidget* w) {
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                told << box->text();
                box->accept();
            }
        });
        QApplication::clipboard()->setText(QStringLiteral("A\nB\nC\nD\nE"));
        key(Qt::Key_V, QString(), Qt::ControlModifier);
        QTRY_COMPARE(told.size(), 1);
    }
    QCOMPARE(told, QStringList{QStringLiteral(
                       "Вставлено номеров: 4 из 5: для остальных нет строк (номеров всего 4).")});
    QCOMPARE(dlg->cell(1, 0), QStringLiteral("A"));
    QCOMPARE(dlg->cell(1, 3), QStringLiteral("D"));
    dlg->Button1->click();
    QVERIFY(!dlg->isVisible());
    QCOMPARE(ContDataList[0].serials, QStringLiteral("A;B;C;D;"));
}

void TestDoc::serialLoweredQuantityAndCancel() {
    openDoc();
    ContDataList[0].serials = QStringLiteral("1;2;3;4;5;");
    TfrmSerialNum* dlg = showSerials(3);
    QVERIFY(dlg);
    QCOMPARE(dlg->StringGrid1->model()->rowCount(), 3);
    // "Отмена" after editing: nothing changes.
    type('9');
    QCOMPARE(dlg->cell(1, 0), QStringLiteral("9"));
    dlg->Button2->click();
    QCOMPARE(ContDataList[0].serials, QStringLiteral("1;2;3;4;5;"));
    // "ОК" keeps the three shown.
    dlg->show();
    QCOMPARE(dlg->cell(1, 0), QStringLiteral("1"));
    dlg->Button1->click();
    QVERIFY(!dlg->isVisible());
    QCOMPARE(ContDataList[0].serials, QStringLiteral("1;2;3;"));
}

// "#" ends a field of the waybill's barcode: the number and the serial numbers refuse it, typed
// or pasted, and a tip says why; the other characters pass as before.
void TestDoc::hashRefusedWithReason() {
    TDoc* doc = openDoc();
    QVERIFY(QTest::qWaitForWindowActive(doc));
    const auto tipSays = [](const char* what) {
        return QToolTip::text() == QStringLiteral("Знак «#» нельзя использовать ") +
                                       QString::fromUtf8(what) +
                                       QStringLiteral(": он разделяет поля в штрих-коде накладной");
    };
    doc->Edit1->setFocus();
    doc->Edit1->clear();
    QToolTip::hideText();
    for (QChar ch : QStringLiteral("A#1"))
        type(ch);
    QCOMPARE(doc->Edit1->text(), QStringLiteral("A1"));
    QVERIFY2(tipSays("в номере документа"), qPrintable(QToolTip::text()));
    QToolTip::hideText();
    QApplication::clipboard()->setText(QStringLiteral("-2#3"));
    doc->Edit1->paste();
    QCOMPARE(doc->Edit1->text(), QStringLiteral("A1-23"));
    QVERIFY2(tipSays("в номере документа"), qPrintable(QToolTip::text()));

    ContDataList[0].factQuant = 2;
    TfrmSerialNum* dlg = showSerials(2);
    QVERIFY(dlg);
    QTRY_COMPARE(QApplication::focusWidget(), dlg->StringGrid1);
    for (QChar ch : QStringLiteral("B#C"))
        type(ch);
    QCOMPARE(dlg->cell(1, 0), QStringLiteral("BC"));
    QVERIFY2(tipSays("в серийном номере"), qPrintable(QToolTip::text()));
    key(Qt::Key_Return);
    dlg->StringGrid1->setCurrentIndex(dlg->StringGrid1->model()->index(1, 1));
    key(Qt::Key_F2);
    auto* editor = dlg->StringGrid1->editor();
    QVERIFY(editor);
    QToolTip::hideText();
    QApplication::clipboard()->setText(QStringLiteral("D#E"));
    editor->paste();
    QCOMPARE(dlg->cell(1, 1), QStringLiteral("DE"));
    QVERIFY2(tipSays("в серийном номере"), qPrintable(QToolTip::text()));
    key(Qt::Key_Return);
    dlg->Button1->click();
    QCOMPARE(ContDataList[0].serials, QStringLiteral("BC;DE;"));
}

QTEST_MAIN(TestDoc)
#include "tst_doc.moc"
