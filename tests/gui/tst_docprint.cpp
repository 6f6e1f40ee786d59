// "Печать" of the waybill window on a real database under the offscreen platform: the preview
// opens on a checked document, a typed type prints nothing, and a symbol that cannot be made
// ends in the error box with no preview; the closing lines follow "Заполнить прописью".
#include "core/catalogue.h"
#include "core/dbconnection.h"
#include "docwindow.h"
#include "gui/preview.h"
#include "gui/tarvikapp.h"
#include "gui/uDmMain.h"
#include "gui/uDoc.h"
#include "gui/uMain.h"
#include "modal.h"
#include "testdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest/QtTest>

namespace {

// Recipient 7 "А" with three goods of 10 pieces at 12.50.
void seed(const QString& path) {
    TContTitle title;
    title.docno = QStringLiteral("К-1");
    title.rem = QStringLiteral("Поставка");
    seedContract(path, title, threeGoods(7, QStringLiteral("А")));
}

// What one press of "Печать" showed: the preview's status line, or an error box's text.
struct Shown {
    QString preview;
    QString error;
    int dialogs = 0;
};

Shown print(TDoc* doc) {
    Shown s;
    ModalAnswerer answer([&](QWidget* w) {
        ++s.dialogs;
        if (auto* p = qobject_cast<Gui::PreviewDialog*>(w)) {
            s.preview = p->statusText();
            p->reject();
        } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
            s.error = box->text();
            box->accept();
        } else if (auto* d = qobject_cast<QDialog*>(w); d && d != doc) {
            d->reject(); // the waybill window itself stays open
        }
    });
    doc->Button2->click();
    return s;
}

} // namespace

class TestDocPrint : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    TDoc* m_doc = nullptr;

private slots:
    void init() {
        m_db = std::make_unique<TestDb>();
        seed(m_db->path());
        m_doc = showWaybillWindow(m_db->path());
        for (TContData& d : ContDataList)
            Waybill::setFactQuant(d, QStringLiteral("4"));
        m_doc->Edit1->setText(QStringLiteral("A-1"));
    }
    void cleanup() {
        destroyForms();
        m_db.reset();
        ClearRecordList(ContDataList);
    }

    void printsEachType_data() {
        QTest::addColumn<QString>("type");
        QTest::newRow("TORG-12") << QStringLiteral("Товарная накладная");
        QTest::newRow("1-T") << QStringLiteral("Товарно-транспортная накладная");
        QTest::newRow("barcode only") << QStringLiteral("Только штрих-код");
    }
    void printsEachType() {
        QFETCH(QString, type);
        m_doc->cbNaklChoose->setCurrentText(type);
        const Shown s = print(m_doc);
        QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
        QVERIFY2(s.preview.contains(QStringLiteral("Штрих-коды проверены: 1 из 1")),
                 qPrintable(s.preview));
    }

    // The preview after Печать stays the one usable window: 2 s on, with a real event loop, it is
    // the active modal window, no progress box is over it, and Esc closes it. What it shows is
    // the report the print prepared and read back.
    void previewStaysUsable_data() { printsEachType_data(); }
    void previewStaysUsable() {
        QFETCH(QString, type);
        // A waybill of two table sheets and more.
        for (int i = 0; i < 40; ++i)
            ContDataList << ContDataList.first();
        m_doc->cbNaklChoose->setCurrentText(type);
        QString modal;
        QStringList progress;
        bool closed = false;
        std::size_t shownSheets = 0;
        QTimer::singleShot(2000, [&] {
            QWidget* w = QApplication::activeModalWidget();
            modal = w ? QString::fromLatin1(w->metaObject()->className()) : QString();
            for (QWidget* top : QApplication::topLevelWidgets())
                if (qobject_cast<QProgressDialog*>(top) && top->isVisible())
                    progress << top->windowTitle();
            auto* preview = qobject_cast<Gui::PreviewDialog*>(w);
            if (!preview)
                return;
            shownSheets = preview->report().sheets.size();
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus && preview->isAncestorOf(focus) ? focus : preview,
                            Qt::Key_Escape);
            closed = !preview->isVisible();
        });
        // Whatever else comes up is closed, so that a failure cannot hang the test.
        QTimer rescue;
        QObject::connect(&rescue, &QTimer::timeout, [] {
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
        });
        rescue.start(8000);
        m_doc->Button2->click();
        QCOMPARE(modal, QStringLiteral("Gui::PreviewDialog"));
        QCOMPARE(progress, QStringList());
        QVERIFY(closed);
        const int index = m_doc->cbNaklChoose->findText(type);
        const Forms::Report* report = index == 0   ? &m_doc->printer().frTorg12()
                                      : index == 1 ? &m_doc->printer().fr1T()
                                                   : &m_doc->printer().frBarCode();
        QCOMPARE(shownSheets, report->prepared().sheets.size());
        QVERIFY(shownSheets >= 2);
        QVERIFY(!report->onProgress);
    }

    void typedTypePrintsNothing() {
        m_doc->cbNaklChoose->setEditText(QStringLiteral("Накладная"));
        const Shown s = print(m_doc);
        QCOMPARE(s.dialogs, 0);
    }

    // A document number the symbols cannot carry (no Windows-1251 code): the error box, and no
    // preview of a half-made document.
    void symbolFailureShowsTheError() {
        m_doc->Edit1->setText(QStringLiteral("Ω-1"));
        m_doc->cbNaklChoose->setCurrentIndex(0);
        const Shown s = print(m_doc);
        QVERIFY(s.preview.isEmpty());
        QVERIFY(!s.error.isEmpty());
        QCOMPARE(m_doc->printer().frTorg12().pageCount(), 2);
    }

    // "Заполнить прописью": on at first, kept when the window closes and opens again, and the
    // closing lines of the print follow it (3 rows of 4 at 12,50: 150 roubles).
    void wordsFollowTheCheckBox_data() {
        QTest::addColumn<int>("type");
        QTest::newRow("TORG-12") << int(Docs::Torg12);
        QTest::newRow("1-T") << int(Docs::OneT);
    }
    void wordsFollowTheCheckBox() {
        QFETCH(int, type);
        m_doc->cbNaklChoose->setCurrentIndex(type);
        // The texts of the printed sheets, one a line.
        auto printed = [&] {
            const Shown s = print(m_doc);
            QStringList lines{s.error};
            Forms::Report& r =
                type == Docs::Torg12 ? m_doc->printer().frTorg12() : m_doc->printer().fr1T();
            for (const Forms::Sheet& sheet : r.prepared().sheets)
                lines << sheet.plainText().split(QLatin1Char('\n'));
            return lines;
        };
        const QStringList words{QStringLiteral("Три"), QStringLiteral("Сто пятьдесят"),
                                QStringLiteral("00")};
        QVERIFY(m_doc->CheckBox1->isChecked());
        QStringList lines = printed();
        for (const QString& w : words)
            QVERIFY2(lines.contains(w), qPrintable(w));
        m_doc->CheckBox1->setFocus();
        QTest::keyClick(m_doc->CheckBox1, Qt::Key_Space);
        QVERIFY(!m_doc->CheckBox1->isChecked());
        m_doc->hide();
        m_doc->show();
        QVERIFY(!m_doc->CheckBox1->isChecked());
        lines = printed();
        QVERIFY2(lines.first().isEmpty(), qPrintable(lines.first()));
        for (const QString& w : words)
            QVERIFY2(!lines.contains(w), qPrintable(w));
    }
};

QTEST_MAIN(TestDocPrint)
#include "tst_docprint.moc"
