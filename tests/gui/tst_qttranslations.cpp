// Qt's own texts in the Russian interface: the standard buttons of the delete question, the file
// dialog of the import, the text fields' context menu. Offscreen, on a real database.
#include "core/fbdatabase.h"
#include "gui/tarvikapp.h"
#include "gui/uMain.h"
#include "modal.h"
#include "testdb.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QtTest/QtTest>

namespace {

// The buttons' captions without their mnemonic marks.
QStringList captions(const QList<QAbstractButton*>& buttons) {
    // The order of buttons in a box can differ by platform, so the captions are sorted before they
    // are compared.
    QStringList out;
    for (const QAbstractButton* b : buttons)
        out << b->text().remove(QLatin1Char('&'));
    out.sort();
    return out;
}

} // namespace

class TestQtTranslations : public QObject {
    Q_OBJECT
private slots:
    // The expected captions below are Russian, so Qt's translations are installed once, before the
    // first test.
    void initTestCase() { installQtTranslations(); }
    // Each test that builds the forms gets them destroyed afterwards, so the next createForms
    // starts from fresh forms.
    void cleanup() { destroyForms(); }
    void deleteQuestionButtons();
    void fileDialogButtons();
    void contextMenu();
};

void TestQtTranslations::deleteQuestionButtons() {
    TestDb t;
    // A single contract row gives the main form a selected contract, which the next check needs
    // before the delete button is clicked.
    TestSql(t.path()).exec(QStringLiteral("INSERT INTO contract(regno, docno, target, data, "
                                          "dataend, agents, filename) VALUES (0, 'А-1', 'П', "
                                          "'2011-04-18', '2011-12-31', 'Поставщик', '/x.dat')"));
    createForms(t.path());
    TMain* m = forms().Main;
    QVERIFY(m->hasSelectedContract());
    auto seen = std::make_shared<ModalSeen>();
    {
        // The answerer answers No and records each message box it meets in `seen`; it lives only
        // inside this block, so it is gone before the counts are checked.
        auto answer = ModalAnswerer::pressing(QMessageBox::No, seen);
        m->ToolButton3->click();
    }
    QCOMPARE(seen->count, 1);
    // Mnemonic marks are removed and the list sorted, so "&Да" and "Да" compare equal in any
    // button order.
    QStringList buttons = seen->buttons.replaceInStrings(QStringLiteral("&"), QString());
    buttons.sort();
    QCOMPARE(buttons, (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
}

void TestQtTranslations::fileDialogButtons() {
    TestDb t;
    createForms(t.path());
    // The import's own dialog: Qt's widget dialog, as offscreen has no native one.
    QStringList buttons;
    bool fileDialog = false;
    {
        // The callback sees each modal widget: it records the file dialog's buttons, then rejects
        // any dialog so that click() returns.
        ModalAnswerer answer([&](QWidget* w) {
            if (auto* d = qobject_cast<QFileDialog*>(w)) {
                fileDialog = true;
                if (auto* box = d->findChild<QDialogButtonBox*>())
                    buttons = captions(box->buttons());
            }
            // Every dialog is rejected, not only the file dialog, so no modal loop is left waiting
            // for input.
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
        });
        forms().Main->ToolButton1->click();
    }
    QVERIFY(fileDialog);
    QCOMPARE(buttons, (QStringList{QStringLiteral("Открыть"), QStringLiteral("Отмена")}));
}

void TestQtTranslations::contextMenu() {
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction* a : menu->actions()) {
        if (!a->isSeparator())
            texts << a->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
    }
    // If a caption is missing, the failure message lists every caption found, joined by '|'.
    QVERIFY2(texts.contains(QStringLiteral("Вставить")), qPrintable(texts.join(u'|')));
    QVERIFY2(texts.contains(QStringLiteral("Копировать")), qPrintable(texts.join(u'|')));
}

QTEST_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
