// The main window, its register and commands, and the settings dialog, on a real database under
// the offscreen platform. Modal boxes are answered by tests/common/modal.h.
#include "core/fbdatabase.h"
#include "core/firebirdenv.h"
#include "gui/errorbox.h"
#include "gui/keyfilter.h"
#include "gui/tarvikapp.h"
#include "gui/uAbout.h"
#include "gui/uDmMain.h"
#include "gui/uDoc.h"
#include "gui/uMain.h"
#include "gui/uOutBar.h"
#include "gui/uSettings.h"
#include "modal.h"
#include "testdb.h"

#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest/QtTest>

namespace {

// Direct access to the test database, beside the application's own connection.
struct Sql : TestSql {
    using TestSql::TestSql;
    // The first value of a query's first row, "<none>" when there is no row.
    QString one(const QString& sql) {
        const QList<QVariantList> r = rows(sql);
        return r.isEmpty() ? QStringLiteral("<none>") : r.first().value(0).toString();
    }
    // Adds a contract header with fixed dates 2011-04-18 to 2011-12-31, supplier "Поставщик" and
    // file "/x.dat". Only docno varies; it is bound as :p0. The number is read back as the
    // greatest in the table, so callers get the row just inserted when nothing else writes
    // meanwhile. registerInNumberOrder relies on that order.
    int contract(const QString& docno) {
        exec(QStringLiteral("INSERT INTO contract(regno, docno, target, data, dataend, agents, "
                            "filename) VALUES (0, :p0, 'П', '2011-04-18', '2011-12-31', "
                            "'Поставщик', '/x.dat')"),
             {docno});
        return value(QStringLiteral("SELECT max(number) FROM contract")).toInt();
    }
    // Adds one contract2 line to contract `title`, with element 1, quantity and sum 1, and the
    // given recipient id and name. The waybill window builds its recipient list from these lines,
    // and the delete tests count them.
    void line(int title, int recip, const QString& recipS) {
        exec(QStringLiteral("INSERT INTO contract2(title, elem, recip, recipS, quant, summa) "
                            "VALUES (:p0, 1, :p1, :p2, 1, 1)"),
             {title, recip, recipS});
    }
};

// Types text as key presses (any character, Cyrillic included), as a keyboard would.
void typeText(QWidget* w, const QString& text) {
    // Each character becomes a press and a release sent straight to `w` with sendEvent. Delivery
    // is synchronous, so the field's text can be checked right after the call.
    for (QChar ch : text) {
        // ASCII letters and digits get their uppercase code, which is the Qt key value: 'a' gives
        // 0x41, Qt::Key_A. Cyrillic letters, spaces and punctuation get Key_unknown and reach the
        // field only through the event text, e.g. 'Д' as Key_unknown with text "Д". The key
        // filters must therefore judge by text, not by key code.
        const int key = ch.isLetterOrNumber() && ch.unicode() < 128 ? int(ch.toUpper().unicode())
                                                                    : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

// Puts text into a field the way `way` names, at the cursor (a drop: at the end).
void enterText(QLineEdit* edit, const QString& way, const QString& text) {
    // Each branch of `way` is one route by which text reaches a QLineEdit. The filters in the
    // settings dialog must hold on all six routes, as settingsFiltersEveryWayIn checks.
    if (way == QLatin1String("typing")) {
        typeText(edit, text);
    } else if (way == QLatin1String("input method")) {
        // A committed input-method string goes through inputMethodEvent, not keyPressEvent. A
        // filter that only watches key presses would let it through.
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(edit, &event);
    } else if (way == QLatin1String("drop")) {
        // The drop carries plain text in its mime data, like a drag from another application.
        QMimeData data;
        data.setText(text);
        // The point lies just inside the right edge, past any text already there, so the drop
        // inserts at the end. That is where the cursor-position check in settingsFiltersEveryWayIn
        // expects it.
        const QPoint at(edit->width() - 2, edit->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        // The drag must be accepted on entry or the field never gets the drop. QVERIFY in this
        // void helper leaves only the helper, but the failure is still recorded for the test.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &drop);
        QVERIFY(drop.isAccepted());
    } else {
        // The three paste routes all read the clipboard, so it is filled first.
        QGuiApplication::clipboard()->setText(text);
        if (way == QLatin1String("Ctrl+V")) {
            // Ctrl+V and Shift+Insert are the two standard paste keys of QLineEdit, and each is
            // tested separately.
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else if (way == QLatin1String("Shift+Insert")) {
            QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
        } else {
            // The context menu's command, as the right button's menu offers it.
            std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
            // The paste action is found by its translated text. startsWith still matches when the
            // menu text carries the shortcut after it.
            QAction* paste = nullptr;
            for (QAction* a : menu->actions()) {
                if (a->text().startsWith(QLineEdit::tr("&Paste")))
                    paste = a;
            }
            // The action must exist and be enabled, which it is only when the clipboard holds text
            // and the field is editable.
            QVERIFY(paste && paste->isEnabled());
            // Triggering the action pastes at once, just as choosing it from the shown menu would.
            paste->trigger();
        }
    }
}

// Reads the shown text of one column for every row of the main window's grid. The checks thus see
// what the user sees, such as dates formatted as 18.04.2011, rather than the raw database values.
QStringList registerColumn(int column) {
    QStringList out;
    auto* model = forms().Main->DBGrid1->model();
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, column).data().toString();
    return out;
}

} // namespace

// Each test builds its own database and forms from TestDb and createForms. Modal windows are
// answered from inside their own event loops by ModalAnswerer callbacks.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function and after every data row, so each one starts with no forms
    // left from the one before.
    void cleanup() { destroyForms(); }
    // A function with a _data companion runs once for each row that companion adds.
    void messageTextRule_data();
    void messageTextRule();
    void registerInNumberOrder();
    void deleteAsksFirst();
    void deleteQuestionDeclinesOnEnter();
    void keysShownInHints();
    void keysRunCommands_data();
    void keysRunCommands();
    void enterOrDoubleClickOnRowOpensWaybills();
    void tabLeavesRegister();
    void refreshKeepsSelection();
    void failedDeleteCommitsNothing();
    void emptyRegisterCommandsDoNothing();
    void recipientsAndEmptyContract();
    void startupWithBadDatabase_data();
    void startupWithBadDatabase();
    void settingsKeyFilters_data();
    void settingsKeyFilters();
    void settingsFiltersEveryWayIn_data();
    void settingsFiltersEveryWayIn();
    void settingsEditingKeys_data();
    void settingsEditingKeys();
    void settingsSavesOnlyAllowedPaste();
    void settingsSaveCancelAndMissingRow();
    void settingsVatRateCheckedOnOk_data();
    void settingsVatRateCheckedOnOk();
    void settingsTabOrder();
    void settingsFailedSaveCommitsNothing();
};

// The expected text shows where a full stop is appended. Messages ending in '.', '!' or ')' stay
// as they are; one ending in a letter, a digit or '/' gets a '.'. An empty message stays empty.
void TestMainWindow::messageTextRule_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Ошибка"
                            << "Ошибка.";
    QTest::newRow("full stop") << "Готово."
                               << "Готово.";
    QTest::newRow("exclamation") << "Файл поврежден!"
                                 << "Файл поврежден!";
    QTest::newRow("digit") << "Индекс (0"
                           << "Индекс (0.";
    QTest::newRow("bracket") << "Индекс (0)"
                             << "Индекс (0)";
    QTest::newRow("slash sorts after") << "a/"
                                       << "a/.";
    QTest::newRow("empty") << ""
                           << "";
}

void TestMainWindow::messageTextRule() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    // messageText is checked on its own first, then through a real box shown by ErrorBox::guard.
    QCOMPARE(ErrorBox::messageText(message), shown);
    // The box itself: stop icon, OK, the application's title.
    auto seen = std::make_shared<ModalSeen>();
    // The answerer presses OK in each box that appears and records its count, title, text, icon
    // and buttons into `seen`.
    auto answer = ModalAnswerer::pressing(QMessageBox::Ok, seen);
    // guard runs the lambda, catches the AppError it throws and shows exactly one box. That box
    // carries the same formatted text, a stop icon, the title "Тарвик" and a single OK button.
    ErrorBox::guard([&] { throw AppError(message); });
    QCOMPARE(seen->count, 1);
    QCOMPARE(seen->text, shown);
    QCOMPARE(seen->title, QStringLiteral("Тарвик"));
    QCOMPARE(seen->icon, QMessageBox::Critical);
    QCOMPARE(seen->buttons, QStringList{QStringLiteral("OK")});
}

// The contracts are inserted as В-3, А-1, Б-2, so an alphabetical order would differ from the
// number order the register must keep.
void TestMainWindow::registerInNumberOrder() {
    TestDb t;
    Sql sql(t.path());
    for (const char* d : {"В-3", "А-1", "Б-2"})
        sql.contract(QString::fromUtf8(d));
    createForms(t.path());
    TMain* m = forms().Main;
    QCOMPARE(registerColumn(0),
             (QStringList{QStringLiteral("В-3"), QStringLiteral("А-1"), QStringLiteral("Б-2")}));
    // The stored 2011-04-18 and 2011-12-31 appear as 18.04.2011 and 31.12.2011 in the third and
    // fourth columns.
    QCOMPARE(registerColumn(2).first(), QStringLiteral("18.04.2011"));
    QCOMPARE(registerColumn(3).first(), QStringLiteral("31.12.2011"));
    QStringList titles;
    for (int c = 0; c < 6; ++c)
        titles << m->DBGrid1->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{"№ контракта", "№ протокола", "Дата заключения", "Дата окончания",
                                  "Поставщик", "Загружен из файла"}));
    // The first row is current as soon as the register opens.
    QCOMPARE(m->DBGrid1->currentIndex().row(), 0);
    // Moving in the grid selects the contract.
    m->DBGrid1->setCurrentIndex(m->DBGrid1->model()->index(2, 0));
    // Setting the grid's current index moves qMain's current record with it: row 2 gives docno
    // "Б-2".
    QCOMPARE(m->dmMain->qMain.fieldByName(QStringLiteral("docno")).asString(),
             QStringLiteral("Б-2"));
}

// Contract А has one line and Б none. The question is answered "Нет" first, then "Да".
void TestMainWindow::deleteAsksFirst() {
    TestDb t;
    Sql sql(t.path());
    const int a = sql.contract(QStringLiteral("А"));
    sql.line(a, 1, QStringLiteral("Получатель"));
    sql.contract(QStringLiteral("Б"));
    createForms(t.path());
    TMain* m = forms().Main;
    auto seen = std::make_shared<ModalSeen>();
    {
        // Each answerer lives only inside its block, so the second block's answerer alone handles
        // the second question.
        auto answer = ModalAnswerer::pressing(QMessageBox::No, seen);
        m->ToolButton3->click();
    }
    // One question appears, with this title and text and no icon, and "Нет" leaves both contracts
    // in the grid and in the database.
    QCOMPARE(seen->count, 1);
    QCOMPARE(seen->title, QStringLiteral("Удаление контракта"));
    QCOMPARE(seen->text, QStringLiteral("Удалить контракт ?"));
    QCOMPARE(seen->icon, QMessageBox::NoIcon);
    QCOMPARE(registerColumn(0).size(), 2);
    QCOMPARE(sql.one(QStringLiteral("SELECT count(*) FROM contract")), QStringLiteral("2"));
    {
        auto answer = ModalAnswerer::pressing(QMessageBox::Yes, seen);
        m->ToolButton3->click();
    }
    // "Да" removes А, leaving Б as the only row, which becomes current.
    QCOMPARE(registerColumn(0), QStringList{QStringLiteral("Б")});
    QCOMPARE(m->DBGrid1->currentIndex().row(), 0);
    // А's line is gone with it, as seen from the separate connection.
    QCOMPARE(sql.one(QStringLiteral("SELECT count(*) FROM contract2")), QStringLiteral("0"));
}

// Del, then Enter in the question: the contract stays. "Нет" is the default button, and the
// box is wide enough for its whole caption.
void TestMainWindow::deleteQuestionDeclinesOnEnter() {
    // The window is shown and made active so that key presses reach the grid as they would from a
    // user.
    TestDb t;
    Sql sql(t.path());
    sql.contract(QStringLiteral("А"));
    createForms(t.path());
    TMain* m = forms().Main;
    m->show();
    QVERIFY(QTest::qWaitForWindowActive(m));
    bool noIsDefault = false;
    int width = 0, needed = 0;
    int boxes = 0;
    {
        // The callback receives every modal widget. QVERIFY inside it returns only from the
        // lambda, which is why the outcomes are copied out and checked after the block.
        ModalAnswerer answer([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            ++boxes;
            noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
            width = box->width();
            // The width needed is measured in the box's font made bold, for the caption "Удаление
            // контракта — " followed by the application's display name.
            QFont font = box->font();
            font.setBold(true);
            needed =
                QFontMetrics(font).horizontalAdvance(QStringLiteral("Удаление контракта — ") +
                                                     QGuiApplication::applicationDisplayName());
            // Return presses the default button. If "Да" were the default, the contract would be
            // deleted and the later checks would fail.
            QTest::keyClick(box, Qt::Key_Return);
        });
        // Delete in the grid asks the same question as the delete toolbar button.
        QTest::keyClick(m->DBGrid1, Qt::Key_Delete);
    }
    QCOMPARE(boxes, 1);
    QVERIFY(noIsDefault);
    // The box must be strictly wider than the measured caption.
    QVERIFY2(width > needed, qPrintable(QStringLiteral("%1 <= %2").arg(width).arg(needed)));
    QCOMPARE(registerColumn(0), QStringList{QStringLiteral("А")});
    QCOMPARE(sql.one(QStringLiteral("SELECT count(*) FROM contract")), QStringLiteral("1"));
}

// Every toolbar hint names the keys of its command.
void TestMainWindow::keysShownInHints() {
    // Each toolbar button is paired with the exact hint it must show, its keys in brackets.
    TestDb t;
    createForms(t.path());
    TMain* m = forms().Main;
    const std::pair<QToolButton*, const char*> hints[] = {
        {m->ToolButton1, "Загрузить контракт (Ctrl+O)"},
        {m->ToolButton3, "Удалить контракт (Del)"},
        {m->ToolButton2, "Выписать накладную (Enter, Ctrl+P)"},
        {m->ToolButton5, "Напечатать этикетки (Ctrl+L)"},
        {m->ToolButton11, "Настройки (F9)"},
        {m->ToolButton9, "Сведения о программе (F1)"},
        {m->ToolButton7, "Выйти из программы (Ctrl+Q)"},
    };
    for (const auto& [button, hint] : hints) {
        QCOMPARE(button->toolTip(), QString::fromUtf8(hint));
        // Reached by Tab, so that the keyboard reaches every command.
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
    }
}

// `opens` names the modal window the key should bring up. "file" stands for any QFileDialog, and
// an empty name means no window at all: Ctrl+Q closes the main window instead.
void TestMainWindow::keysRunCommands_data() {
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("opens");
    QTest::newRow("Ctrl+O: the contract file") << QKeySequence(Qt::CTRL | Qt::Key_O) << "file";
    QTest::newRow("Ctrl+P: waybills") << QKeySequence(Qt::CTRL | Qt::Key_P) << "Doc";
    QTest::newRow("Ctrl+L: labels") << QKeySequence(Qt::CTRL | Qt::Key_L) << "OutBar";
    QTest::newRow("F9: settings") << QKeySequence(Qt::Key_F9) << "frmSettings";
    QTest::newRow("F1: about") << QKeySequence(Qt::Key_F1) << "frmAbout";
    QTest::newRow("Ctrl+Q: exit") << QKeySequence(Qt::CTRL | Qt::Key_Q) << "";
}

// The keys of the toolbar commands, pressed in the register, open their windows.
void TestMainWindow::keysRunCommands() {
    QFETCH(QKeySequence, key);
    QFETCH(QString, opens);
    TestDb t;
    Sql sql(t.path());
    // One contract with one recipient line, so the commands that need a selected contract with
    // lines open their windows instead of doing nothing.
    sql.line(sql.contract(QStringLiteral("А")), 1, QStringLiteral("Получатель"));
    createForms(t.path());
    TMain* m = forms().Main;
    m->show();
    QVERIFY(QTest::qWaitForWindowActive(m));
    QStringList shown;
    {
        // Each modal widget is named by comparing it with the application's form pointers. An
        // unknown one is recorded as an empty name, so an unexpected box fails the comparison with
        // `opens`.
        ModalAnswerer answer([&](QWidget* w) {
            const AppForms& f = forms();
            const std::pair<QWidget*, const char*> names[] = {{f.Doc, "Doc"},
                                                              {f.OutBar, "OutBar"},
                                                              {f.frmSettings, "frmSettings"},
                                                              {f.frmAbout, "frmAbout"}};
            // A file dialog is recognised by its type, since it is not one of the application's
            // forms.
            QString name = qobject_cast<QFileDialog*>(w) ? QStringLiteral("file") : QString();
            for (const auto& [window, windowName] : names) {
                if (w == window)
                    name = QString::fromUtf8(windowName);
            }
            shown << name;
            // Rejecting the dialog ends its modal loop, so the key handler returns and the next
            // check can run.
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
        });
        // The sequence is sent to the grid, so the shortcuts must work while the register has the
        // focus.
        QTest::keySequence(m->DBGrid1, key);
        // QTRY_VERIFY keeps processing events until no modal widget is left, or the test times
        // out.
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }
    // For Ctrl+Q no window may appear, and the main window must end up hidden.
    if (opens.isEmpty()) {
        QCOMPARE(shown, QStringList());
        QTRY_VERIFY(!m->isVisible());
    } else {
        QCOMPARE(shown, QStringList{opens});
        QVERIFY(m->isVisible());
    }
}

// Enter or a double click on a register row opens the waybill window for that contract.
void TestMainWindow::enterOrDoubleClickOnRowOpensWaybills() {
    TestDb t;
    Sql sql(t.path());
    // Each contract has its own recipient, so the recipient shown in the waybill window tells
    // which contract it was opened for.
    sql.line(sql.contract(QStringLiteral("А")), 1, QStringLiteral("Больница А"));
    sql.line(sql.contract(QStringLiteral("Б")), 2, QStringLiteral("Больница Б"));
    createForms(t.path());
    TMain* m = forms().Main;
    TDoc* doc = forms().Doc;
    m->show();
    QVERIFY(QTest::qWaitForWindowActive(m));
    QStringList recipients;
    // When the waybill window is shown, its combo box's current text is recorded and the window is
    // rejected. Any other dialog is rejected unrecorded.
    ModalAnswerer answer([&](QWidget* w) {
        if (w == doc)
            recipients << doc->ComboBox1->currentText();
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
    });
    // The keyboard is back in the register once the window has closed (the window manager
    // gives the main window back its activation; the offscreen platform has none).
    auto backInRegister = [m] {
        QTRY_VERIFY(!QApplication::activeModalWidget());
        m->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m));
        // Without the focus back in the grid, the next Up, Down or Enter would go elsewhere and
        // the later checks would fail.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(m->DBGrid1));
    };
    // Down moves to the second row, contract Б, and Return opens its waybills.
    QTest::keyClick(m->DBGrid1, Qt::Key_Down);
    QTest::keyClick(m->DBGrid1, Qt::Key_Return);
    QTRY_COMPARE(recipients, QStringList{QStringLiteral("Больница Б")});
    backInRegister();
    // Up returns to А, and the keypad Enter key works like Return.
    QTest::keyClick(m->DBGrid1, Qt::Key_Up);
    QTest::keyClick(m->DBGrid1, Qt::Key_Enter);
    QTRY_COMPARE(recipients.size(), 2);
    QCOMPARE(recipients.last(), QStringLiteral("Больница А"));
    backInRegister();
    // The double click lands in the middle of the second row's second cell, so it must open Б
    // again as the third recorded window.
    const QRect row = m->DBGrid1->visualRect(m->DBGrid1->model()->index(1, 1));
    // A double click as the window system delivers it: the second press comes as a double
    // click.
    QTest::mousePress(m->DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    // The release completes the first click before the double-click event.
    QTest::mouseRelease(m->DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QTest::mouseDClick(m->DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QTRY_COMPARE(recipients.size(), 3);
    QCOMPARE(recipients.last(), QStringLiteral("Больница Б"));
}

// Tab leaves the register for the toolbar instead of walking its cells.
void TestMainWindow::tabLeavesRegister() {
    // Two contracts give the grid rows it could otherwise walk with Tab.
    TestDb t;
    Sql sql(t.path());
    sql.contract(QStringLiteral("А"));
    sql.contract(QStringLiteral("Б"));
    createForms(t.path());
    TMain* m = forms().Main;
    m->show();
    QVERIFY(QTest::qWaitForWindowActive(m));
    // The register has the focus from the start.
    QCOMPARE(QApplication::focusWidget(), m->DBGrid1);
    QTest::keyClick(m->DBGrid1, Qt::Key_Tab);
    // The first Tab goes to the load button, and the current row stays on the first contract.
    QCOMPARE(QApplication::focusWidget(), m->ToolButton1);
    QCOMPARE(m->DBGrid1->currentIndex().row(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The next Tab goes to the delete button, so the toolbar's tab chain starts with the load
    // button, then delete.
    QCOMPARE(QApplication::focusWidget(), m->ToolButton3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    // Two Backtabs walk the same chain back to the grid.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), m->DBGrid1);
}

// F5 re-reads the register: a contract another connection imported shows up, and the selected
// contract stays selected; one deleted meanwhile gives way to the first row.
void TestMainWindow::refreshKeepsSelection() {
    // `sql` is a connection of its own, so its inserts and deletes stand for work done outside
    // this window.
    TestDb t;
    Sql sql(t.path());
    sql.contract(QStringLiteral("А"));
    const int b = sql.contract(QStringLiteral("Б"));
    createForms(t.path());
    TMain* m = forms().Main;
    m->show();
    QVERIFY(QTest::qWaitForWindowActive(m));
    QTest::keyClick(m->DBGrid1, Qt::Key_Down);
    QCOMPARE(m->dmMain->selectedContract(), b);
    // Another workstation (or "tarvik import") adds one.
    sql.contract(QStringLiteral("В"));
    QCOMPARE(registerColumn(0).size(), 2);
    QTest::keyClick(m->DBGrid1, Qt::Key_F5);
    QCOMPARE(registerColumn(0),
             (QStringList{QStringLiteral("А"), QStringLiteral("Б"), QStringLiteral("В")}));
    // After F5, row 1 and contract `b` are still selected, even though a row was added.
    QCOMPARE(m->DBGrid1->currentIndex().row(), 1);
    QCOMPARE(m->dmMain->selectedContract(), b);
    // The selected one deleted elsewhere: the first row is selected.
    sql.exec(QStringLiteral("DELETE FROM contract WHERE number=:p0"), {b});
    QTest::keyClick(m->DBGrid1, Qt::Key_F5);
    QCOMPARE(registerColumn(0), (QStringList{QStringLiteral("А"), QStringLiteral("В")}));
    QCOMPARE(m->DBGrid1->currentIndex().row(), 0);
    QCOMPARE(m->dmMain->qMain.fieldByName(QStringLiteral("docno")).asString(), QStringLiteral("А"));
}

// Contract А has one line. The trigger raises E_KEEP after the header's delete, so the delete
// fails after part of its work is done.
void TestMainWindow::failedDeleteCommitsNothing() {
    TestDb t;
    Sql sql(t.path());
    const int a = sql.contract(QStringLiteral("А"));
    sql.line(a, 1, QStringLiteral("Получатель"));
    // The lines go first (cascade), then the header's trigger refuses: a real database error
    // after part of the work was done.
    sql.exec(QStringLiteral("CREATE EXCEPTION E_KEEP 'Контракт нельзя удалить'"));
    sql.exec(QStringLiteral("CREATE TRIGGER T_KEEP FOR CONTRACT AFTER DELETE AS "
                            "BEGIN EXCEPTION E_KEEP; END"));
    createForms(t.path());
    TMain* m = forms().Main;
    auto seen = std::make_shared<ModalSeen>();
    {
        // The answerer presses "Да" in the question and then handles the error box as well,
        // counting both boxes in `seen`.
        auto answer = ModalAnswerer::pressing(QMessageBox::Yes, seen);
        m->ToolButton3->click();
    }
    // The question, then the error box with the database's own rule as its message, and the
    // server's English text folded under the details.
    QCOMPARE(seen->count, 2);
    QCOMPARE(seen->text, QStringLiteral("Контракт нельзя удалить."));
    QVERIFY2(seen->details.contains(QStringLiteral("E_KEEP")), qPrintable(seen->details));
    QVERIFY2(seen->details.contains(QStringLiteral("exception")), qPrintable(seen->details));
    QCOMPARE(seen->icon, QMessageBox::Critical);
    // The failed transaction is left open, not committed. The other connection still sees the
    // line, and the register still shows А.
    QVERIFY(m->dmMain->trTarvik.inTransaction());
    QCOMPARE(registerColumn(0), QStringList{QStringLiteral("А")});
    QCOMPARE(sql.one(QStringLiteral("SELECT count(*) FROM contract2")), QStringLiteral("1"));
    // The next write begins by rolling the failed one back: the lines are never lost.
    m->dmMain->beginWrite();
    // Committing here would save the deleted line had the failed work been kept. The counts of 1
    // for both tables show it was rolled back first.
    m->dmMain->trTarvik.commit();
    QCOMPARE(sql.one(QStringLiteral("SELECT count(*) FROM contract2")), QStringLiteral("1"));
    QCOMPARE(sql.one(QStringLiteral("SELECT count(*) FROM contract")), QStringLiteral("1"));
}

// With an empty register, delete, waybill and labels show no box at all. The answerer would count
// any box, so a count of 0 proves none appeared.
void TestMainWindow::emptyRegisterCommandsDoNothing() {
    TestDb t;
    createForms(t.path());
    TMain* m = forms().Main;
    auto seen = std::make_shared<ModalSeen>();
    auto answer = ModalAnswerer::pressing(QMessageBox::Ok, seen);
    for (QToolButton* b : {m->ToolButton3, m->ToolButton2, m->ToolButton5})
        b->click();
    QCOMPARE(seen->count, 0);
    QVERIFY(!m->hasSelectedContract());
}

void TestMainWindow::recipientsAndEmptyContract() {
    TestDb t;
    Sql sql(t.path());
    // Four lines: recipient 2 once, recipient 1 twice and recipient 0 with an empty name. Then a
    // second contract with no lines.
    const int full = sql.contract(QStringLiteral("С получателями"));
    sql.line(full, 2, QStringLiteral("Б"));
    sql.line(full, 1, QStringLiteral("А"));
    sql.line(full, 1, QStringLiteral("А"));
    sql.line(full, 0, QString());
    sql.contract(QStringLiteral("Пустой"));
    createForms(t.path());
    TMain* m = forms().Main;
    TDoc* doc = forms().Doc;
    auto seen = std::make_shared<ModalSeen>();
    bool docShown = false;
    {
        // The waybill window is rejected as soon as it shows. Its combo box keeps the items it was
        // filled with and is read afterwards.
        ModalAnswerer answer([&](QWidget* w) {
            if (w == doc) {
                docShown = true;
                doc->reject();
            }
        });
        m->ToolButton2->click();
    }
    QVERIFY(docShown);
    QStringList texts;
    QList<int> recips;
    for (int i = 0; i < doc->ComboBox1->count(); ++i) {
        texts << doc->ComboBox1->itemText(i);
        recips << doc->ComboBox1->itemData(i).toInt();
    }
    // The duplicate recipient 1 appears once. The items run 0, 1, 2 with their names, each item's
    // data holds the recipient id, and the first item, the empty one, is current.
    QCOMPARE(texts, (QStringList{QString(), QStringLiteral("А"), QStringLiteral("Б")}));
    QCOMPARE(recips, (QList<int>{0, 1, 2}));
    QCOMPARE(doc->ComboBox1->currentIndex(), 0);

    // A contract with no lines: a plain message, no window.
    m->DBGrid1->setCurrentIndex(m->DBGrid1->model()->index(1, 0));
    auto answer = ModalAnswerer::pressing(QMessageBox::Ok, seen);
    m->ToolButton2->click();
    QCOMPARE(seen->count, 1);
    QCOMPARE(seen->text, QStringLiteral("В контракте нет позиций для отгрузки."));
    QVERIFY(!doc->isVisible());
}

// "missing" leaves no file at the path. "garbage" fills it with bytes that are not a database.
void TestMainWindow::startupWithBadDatabase_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("not a database") << "garbage";
}

void TestMainWindow::startupWithBadDatabase() {
    QFETCH(QString, kind);
    // The Firebird environment is set up from the build's bin directory before createForms opens
    // the file.
    FirebirdEnv::setup(QStringLiteral(TARVIK_BINARY_DIR "/bin"));
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("absent.gdb"));
    if (kind == QLatin1String("garbage")) {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 9000 bytes of filler, so the engine finds a file but no database in it.
        f.write(QByteArray(9000, '\x01'));
    }
    auto seen = std::make_shared<ModalSeen>();
    {
        auto answer = ModalAnswerer::pressing(QMessageBox::Ok, seen);
        // The error box appears while the forms are being created, so its answerer must exist
        // before createForms is called.
        createForms(name);
    }
    QCOMPARE(seen->count, 1);
    QCOMPARE(seen->icon, QMessageBox::Critical);
    // The Russian sentence in the box, the engine's English text under its details.
    const QStringList lines = seen->text.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("Не удалось открыть базу данных %1:").arg(name));
    QCOMPARE(lines[1], kind == QLatin1String("missing")
                           ? QStringLiteral("Файл базы данных не найден.")
                           : QStringLiteral("Файл не является базой данных этой версии Firebird."));
    QVERIFY(!seen->details.isEmpty());
    QVERIFY2(!seen->text.contains(seen->details.section(QLatin1Char('\n'), 0, 0)),
             qPrintable(seen->text));
    // Startup still builds the main window and the settings dialog, with an empty register and
    // nothing selected.
    TMain* m = forms().Main;
    QVERIFY(m);
    QVERIFY(forms().frmSettings);
    QCOMPARE(m->DBGrid1->model()->rowCount(), 0);
    QVERIFY(!m->hasSelectedContract());
    // The commands that need a contract do nothing; the import and settings report the error.
    auto answer = ModalAnswerer::pressing(QMessageBox::Ok, seen);
    m->ToolButton3->click();
    m->ToolButton2->click();
    QCOMPARE(seen->count, 1);
}

// Each row gives a field's object name, the text typed into it and what the field must hold
// afterwards.
void TestMainWindow::settingsKeyFilters_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("vat digits only") << "leNds"
                                     << "a5-б0"
                                     << "50";
    // The rate keeps at most two characters: "0512" stops at "05".
    QTest::newRow("vat two characters") << "leNds"
                                        << "0512"
                                        << "05";
    QTest::newRow("name letters, dots, space") << "leOgrFio"
                                               << "Иванов И.И."
                                               << "Иванов И.И.";
    // D, the apostrophe and the digit 1 are dropped, but their spaces stay, leaving two spaces
    // before "Ёё".
    QTest::newRow("name refuses Latin, digits, apostrophe") << "leOgpFio"
                                                            << "Петров-Водкин D'1 Ёё"
                                                            << "Петров-Водкин  Ёё";
    QTest::newRow("hyphenated name") << "leOgrFio"
                                     << "Салтыков-Щедрин М.Е."
                                     << "Салтыков-Щедрин М.Е.";
    // The Latin A is dropped, so the field holds "Сидорова .Б.".
    QTest::newRow("accountant") << "leGlBuh"
                                << "Сидорова A.Б."
                                << "Сидорова .Б.";
    QTest::newRow("position takes anything") << "leOgrDl"
                                             << "Dir-1 'x'"
                                             << "Dir-1 'x'";
}

void TestMainWindow::settingsKeyFilters() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    // The data module and the dialog are built directly here, outside createForms; only the
    // dialog's key handling is exercised.
    TdmMain dm(nullptr);
    TfrmSettings dlg(dm);
    auto* edit = dlg.findChild<QLineEdit*>(field);
    QVERIFY(edit);
    typeText(edit, typed);
    QCOMPARE(edit->text(), expected);
    // Backspace corrects a typo in every field, filtered or not.
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Backspace at the end removes the last character that was let in, e.g. "50" becomes "5".
    expected.chop(1);
    QCOMPARE(edit->text(), expected);
    // Home, Right and Backspace then remove the first character. With "Иванов И.И" left after the
    // first Backspace, the field becomes "ванов И.И".
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Right);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), expected.mid(1));
}

// Each row gives the field, the way in, the text typed beforehand, the text entered and the
// field's expected content.
void TestMainWindow::settingsFiltersEveryWayIn_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("expected");
    struct Case {
        const char* name;
        const char* field;
        const char* before;
        const char* entered;
        const char* expected;
    };
    const Case cases[] = {
        {"vat refuses letters", "leNds", "", "Ди", ""},
        {"vat keeps the digits", "leNds", "", "a5-б0", "50"},
        {"vat limit after the filter", "leNds", "", " 1 8 %", "18"},
        {"vat limit with text there", "leNds", "1", "23", "12"},
        {"vat full", "leNds", "05", "7", "05"},
        {"name refuses Latin and digits", "leOgrFio", "", "Иванов-Ivanov 2 И.И.", "Иванов-  И.И."},
        {"name after text", "leOgpFio", "Петров", " D'Ёё.", "Петров Ёё."},
        {"accountant", "leGlBuh", "", "Сидорова А.Б.(гл.)", "Сидорова А.Б.гл."},
        {"position takes anything", "leOgrDl", "", "Dir-1 'x'", "Dir-1 'x'"},
    };
    // Every case is crossed with all six ways, 9 cases times 6 ways, giving 54 rows named "case,
    // way".
    for (const char* way :
         {"typing", "input method", "Ctrl+V", "Shift+Insert", "context menu", "drop"}) {
        for (const Case& c : cases)
            QTest::addRow("%s, %s", c.name, way)
                << QString::fromUtf8(c.field) << QString::fromUtf8(way)
                << QString::fromUtf8(c.before) << QString::fromUtf8(c.entered)
                << QString::fromUtf8(c.expected);
    }
}

// The key filters hold for every way text enters a field.
void TestMainWindow::settingsFiltersEveryWayIn() {
    QFETCH(QString, field);
    QFETCH(QString, way);
    QFETCH(QString, before);
    QFETCH(QString, entered);
    QFETCH(QString, expected);
    TdmMain dm(nullptr);
    TfrmSettings dlg(dm);
    auto* edit = dlg.findChild<QLineEdit*>(field);
    QVERIFY(edit);
    // The text typed beforehand always passes the filter, so it must arrive unchanged and the
    // cursor stands at its end.
    typeText(edit, before);
    QCOMPARE(edit->text(), before);
    // Only the allowed characters of `entered` arrive. For "name after text", "Петров" plus "
    // D'Ёё." gives "Петров Ёё.".
    enterText(edit, way, entered);
    QCOMPARE(edit->text(), expected);
    // The cursor stands after what was let in.
    QCOMPARE(edit->cursorPosition(), expected.size());
}

// The five text fields get "Ёлкин", which every name filter lets through. The rate field gets
// "18", which fits its two-character limit.
void TestMainWindow::settingsEditingKeys_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    for (const char* field : {"leOgrDl", "leOgrFio", "leOgpDl", "leOgpFio", "leGlBuh"})
        QTest::newRow(field) << QString::fromUtf8(field) << QStringLiteral("Ёлкин");
    QTest::newRow("leNds") << QStringLiteral("leNds") << QStringLiteral("18");
}

// Delete and selecting over text edit every field.
void TestMainWindow::settingsEditingKeys() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    TdmMain dm(nullptr);
    TfrmSettings dlg(dm);
    auto* edit = dlg.findChild<QLineEdit*>(field);
    QVERIFY(edit);
    typeText(edit, text);
    QTest::keyClick(edit, Qt::Key_Home);
    // Home and Delete remove the first character: "Ёлкин" becomes "лкин", "18" becomes "8".
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(edit->text(), text.mid(1));
    // Selected text is replaced by what is typed over it.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    typeText(edit, text.left(1));
    QCOMPARE(edit->text(), text.left(1));
    typeText(edit, text.mid(1));
    QTest::keyClick(edit, Qt::Key_End);
    // Shift+Left twice from the end selects the last two characters, and Delete removes them:
    // "Ёлкин" becomes "Ёлк", "18" becomes empty.
    QTest::keyClick(edit, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(edit, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(edit->text(), text.chopped(2));
}

// Text pasted into the filtered fields reaches the database filtered.
void TestMainWindow::settingsSavesOnlyAllowedPaste() {
    TestDb t;
    Sql sql(t.path());
    createForms(t.path());
    TMain* m = forms().Main;
    TfrmSettings* s = forms().frmSettings;
    // Each filtered field gets a paste with characters it must refuse. The position field gets a
    // paste it takes whole.
    const std::pair<QLineEdit*, QString> pastes[] = {
        {s->leNds, QStringLiteral("Д1и8")},
        {s->leOgrFio, QStringLiteral("Салтыков-Shchedrin-Щедрин М.Е.")},
        {s->leOgpFio, QStringLiteral("Петров2 П.П.")},
        {s->leGlBuh, QStringLiteral("Сидорова А.Б.(гл.)")},
        {s->leOgrDl, QStringLiteral("Dir-1")},
    };
    bool shown = false;
    {
        // Only the settings dialog is handled. Each field is selected, filled from the clipboard
        // with Ctrl+V, and then OK is clicked.
        ModalAnswerer answer([&](QWidget* w) {
            if (w != s)
                return;
            shown = true;
            for (const auto& [edit, text] : pastes) {
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                QGuiApplication::clipboard()->setText(text);
                QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            }
            s->Button1->click();
        });
        m->ToolButton11->click();
    }
    QVERIFY(shown);
    QVERIFY(!s->isVisible());
    // "Д1и8" is stored as "18".
    QCOMPARE(sql.one(QStringLiteral("SELECT value1 FROM nsi WHERE dt_key='nds'")),
             QStringLiteral("18"));
    // The position is stored in value1 and the name in value2 of the same row. The Latin
    // "Shchedrin" vanishes between its two hyphens.
    QCOMPARE(sql.one(QStringLiteral("SELECT value1 || '|' || value2 FROM nsi WHERE "
                                    "dt_key='otp_gr_raz'")),
             QStringLiteral("Dir-1|Салтыков--Щедрин М.Е."));
    // "Петров2 П.П." is stored without the digit.
    QCOMPARE(sql.one(QStringLiteral("SELECT value2 FROM nsi WHERE dt_key='otp_gr_pr'")),
             QStringLiteral("Петров П.П."));
    // The brackets of "(гл.)" are dropped and its letters and dot kept.
    QCOMPARE(sql.one(QStringLiteral("SELECT value1 FROM nsi WHERE dt_key='gl_buh'")),
             QStringLiteral("Сидорова А.Б.гл."));
}

void TestMainWindow::settingsSaveCancelAndMissingRow() {
    TestDb t;
    Sql sql(t.path());
    createForms(t.path());
    TMain* m = forms().Main;
    TfrmSettings* s = forms().frmSettings;
    QString loadedNds;
    {
        // setText fills the fields directly, bypassing the key filters, and OK saves them.
        ModalAnswerer answer([&](QWidget* w) {
            if (w != s)
                return;
            loadedNds = s->leNds->text();
            s->leNds->setText(QStringLiteral("05"));
            s->leOgrDl->setText(QStringLiteral("Директор"));
            s->leOgrFio->setText(QStringLiteral("Иванов И.И."));
            s->leOgpDl->setText(QStringLiteral("Кладовщик"));
            s->leOgpFio->setText(QString());
            s->leGlBuh->setText(QStringLiteral("Сидорова А.Б."));
            s->Button1->click();
        });
        m->ToolButton11->click();
    }
    // A fresh database shows a rate of "20" when the dialog first opens.
    QCOMPARE(loadedNds, QStringLiteral("20"));
    QVERIFY(!s->isVisible());
    QCOMPARE(sql.one(QStringLiteral("SELECT value1 FROM nsi WHERE dt_key='nds'")), "05");
    QCOMPARE(sql.one(QStringLiteral("SELECT value1 || '|' || value2 FROM nsi WHERE "
                                    "dt_key='otp_gr_raz'")),
             QStringLiteral("Директор|Иванов И.И."));
    // The cleared name is stored as an empty value in its row.
    QCOMPARE(sql.one(QStringLiteral("SELECT value2 FROM nsi WHERE dt_key='otp_gr_pr'")), "");
    QCOMPARE(sql.one(QStringLiteral("SELECT value1 FROM nsi WHERE dt_key='gl_buh'")),
             QStringLiteral("Сидорова А.Б."));

    // Cancel leaves the stored values; the next showing loads them again.
    QString reloaded;
    {
        // The callback runs once for each of the two showings. On the first it changes the
        // accountant's name and cancels; the isEmpty guard keeps that branch to the first showing.
        ModalAnswerer answer([&](QWidget* w) {
            if (w != s)
                return;
            if (s->leGlBuh->text() == QStringLiteral("Сидорова А.Б.") && reloaded.isEmpty()) {
                s->leGlBuh->setText(QStringLiteral("Другой"));
                reloaded = QStringLiteral("changed");
                s->Button2->click();
                return;
            }
            // On the second showing the field must hold the stored name again, not "Другой". The
            // dialog therefore reloads from the database each time it is shown.
            reloaded = s->leGlBuh->text();
            s->Button2->click();
        });
        m->ToolButton11->click();
        // Between the showings, the database still holds the name that was stored before the
        // cancelled change.
        QCOMPARE(sql.one(QStringLiteral("SELECT value1 FROM nsi WHERE dt_key='gl_buh'")),
                 QStringLiteral("Сидорова А.Б."));
        m->ToolButton11->click();
    }
    QCOMPARE(reloaded, QStringLiteral("Сидорова А.Б."));

    // With a row missing, OK saves the other three and closes without a message.
    sql.exec(QStringLiteral("DELETE FROM nsi WHERE dt_key='otp_gr_pr'"));
    auto seen = std::make_shared<ModalSeen>();
    {
        // Any message box is counted and accepted, so a complaint about the missing row would show
        // in `seen`.
        ModalAnswerer answer([&](QWidget* w) {
            if (w == s) {
                s->leNds->setText(QStringLiteral("18"));
                s->Button1->click();
            } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
                ++seen->count;
                box->accept();
            }
        });
        m->ToolButton11->click();
    }
    // No box appeared, the dialog closed, and the other settings such as the rate were saved.
    QCOMPARE(seen->count, 0);
    QVERIFY(!s->isVisible());
    QCOMPARE(sql.one(QStringLiteral("SELECT value1 FROM nsi WHERE dt_key='nds'")), "18");
}

void TestMainWindow::settingsVatRateCheckedOnOk_data() {
    // An empty rate, one out of range and one that is not a whole number.
    QTest::addColumn<QString>("rate");
    QTest::newRow("empty") << "";
    QTest::newRow("100") << "100";
    QTest::newRow("not a number") << "5%";
}

// A VAT rate that is not a whole number from 0 to 99 is refused on ОК: the message stands in the
// dialog, which stays open, and nothing is saved; a corrected rate is saved.
void TestMainWindow::settingsVatRateCheckedOnOk() {
    QFETCH(QString, rate);
    TestDb t;
    Sql sql(t.path());
    createForms(t.path());
    TMain* m = forms().Main;
    TfrmSettings* s = forms().frmSettings;
    int boxes = 0;
    bool refused = false;
    QString problem;
    {
        ModalAnswerer answer([&](QWidget* w) {
            // Message boxes are counted. The rate complaint must appear in the dialog's label
            // instead, so the count must stay 0.
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                ++boxes;
                box->accept();
                return;
            }
            if (w != s)
                return;
            // A stored value is shown as it is stored, past the filter.
            setStoredText(s->leNds, rate);
            s->leGlBuh->setText(QStringLiteral("Сидорова А.Б."));
            // OK with a bad rate keeps the dialog open, shows the label, puts the focus on the
            // rate field and saves nothing. The accountant's name is still not in the database.
            s->Button1->click();
            // The state after OK is copied out, because checks inside the callback return only
            // from the lambda.
            refused = s->isVisible();
            problem = s->lblProblem->text();
            QVERIFY(s->lblProblem->isVisible());
            QCOMPARE(QApplication::focusWidget(), s->leNds);
            QCOMPARE(sql.one(QStringLiteral("SELECT value1 FROM nsi WHERE dt_key='gl_buh'")),
                     QString());
            // Typing over it takes the complaint away; the corrected rate is saved.
            QTest::keyClick(s->leNds, Qt::Key_A, Qt::ControlModifier);
            typeText(s->leNds, QStringLiteral("7"));
            QCOMPARE(s->lblProblem->text(), QString());
            s->Button1->click();
        });
        m->ToolButton11->click();
    }
    QVERIFY(refused);
    // The complaint names the allowed range 0 to 99.
    QVERIFY2(problem.contains(QStringLiteral("от 0 до 99")), qPrintable(problem));
    QCOMPARE(boxes, 0);
    QVERIFY(!s->isVisible());
    QCOMPARE(sql.one(QStringLiteral("SELECT value1 FROM nsi WHERE dt_key='nds'")), "7");
    QCOMPARE(sql.one(QStringLiteral("SELECT value1 FROM nsi WHERE dt_key='gl_buh'")),
             QStringLiteral("Сидорова А.Б."));
}

// Tab walks the fields as they stand on the screen, row by row, then the buttons.
void TestMainWindow::settingsTabOrder() {
    // The dialog is shown without exec, so the test can press Tab and read the focus without a
    // modal loop.
    TestDb t;
    createForms(t.path());
    TfrmSettings& dlg = *forms().frmSettings;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.leOgrDl->setFocus();
    QStringList visited;
    // Eight presses visit eight widgets: six fields, then OK and Cancel. The ninth focus wraps
    // back to the first field.
    for (int i = 0; i < 8; ++i) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, (QStringList{"leOgrDl", "leOgrFio", "leOgpDl", "leOgpFio", "leGlBuh", "leNds",
                                   "Button1", "Button2"}));
    QCOMPARE(QApplication::focusWidget(), dlg.leOgrDl);
}

void TestMainWindow::settingsFailedSaveCommitsNothing() {
    TestDb t;
    Sql sql(t.path());
    createForms(t.path());
    TMain* m = forms().Main;
    TfrmSettings* s = forms().frmSettings;
    auto seen = std::make_shared<ModalSeen>();
    int attempts = 0;
    {
        // The error box is counted and accepted. The second attempt is queued with a zero-delay
        // timer, so it runs after the box's own modal loop has ended, with `s` as the timer's
        // context.
        ModalAnswerer answer([&](QWidget* w) {
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                ++seen->count;
                seen->text = box->text();
                box->accept();
                // The dialog stays open after the error; the second try saves.
                QTimer::singleShot(0, s, [&] {
                    // After the error the dialog is still open, and the position written by the
                    // failed save's earlier update is not visible to the other connection.
                    QVERIFY(s->isVisible());
                    QCOMPARE(
                        sql.one(QStringLiteral("SELECT value1 FROM nsi WHERE dt_key='otp_gr_raz'")),
                        QString());
                    s->leGlBuh->setText(QStringLiteral("Петрова"));
                    ++attempts;
                    // The second OK, with a name that fits, must save both the position and the
                    // name.
                    s->Button1->click();
                });
                return;
            }
            // The first attempt runs only once. If the callback sees the dialog again after the
            // error, attempts is already above 0 and nothing is redone.
            if (w != s || attempts > 0)
                return;
            s->leOgrDl->setText(QStringLiteral("Начальник"));
            // The third update fails: the text is longer than the column.
            s->leGlBuh->setText(QString(600, QChar(u'ж')));
            ++attempts;
            s->Button1->click();
        });
        m->ToolButton11->click();
    }
    // Exactly two attempts and one error box. The box text ends with a full stop, and both values
    // from the second attempt are stored.
    QCOMPARE(attempts, 2);
    QCOMPARE(seen->count, 1);
    QVERIFY(seen->text.endsWith(QLatin1Char('.')));
    QCOMPARE(sql.one(QStringLiteral("SELECT value1 FROM nsi WHERE dt_key='otp_gr_raz'")),
             QStringLiteral("Начальник"));
    QCOMPARE(sql.one(QStringLiteral("SELECT value1 FROM nsi WHERE dt_key='gl_buh'")),
             QStringLiteral("Петрова"));
}

// QTEST_MAIN builds the QApplication the widgets need and runs every private slot, with cleanup
// after each test function and data row.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
