// "УПД (XML)…" of the waybill window on a real database under the offscreen platform: the dialog
// asks for what the database does not hold, pre-filled the second time, writes the checked file
// of the entered shipment into the folder chosen and closes; a refusal keeps it open with
// nothing written.
#include "core/catalogue.h"
#include "core/dbconnection.h"
#include "core/updvalues.h"
#include "docwindow.h"
#include "gui/tarvikapp.h"
#include "gui/uDmMain.h"
#include "gui/uDoc.h"
#include "gui/uMain.h"
#include "gui/upddialog.h"
#include "modal.h"
#include "testdb.h"
#include "xmlread.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QtTest>

namespace {

const QString kAddress = QStringLiteral("г. Лесногорск, пл. Советская, д. 1");

// Supplier 1501, payer 1502, recipient 7 with three goods of 10 pieces at 12.50.
void seed(const QString& path) {
    TContTitle title;
    title.docno = QStringLiteral("К-1");
    title.data = QDate(2026, 1, 12);
    title.agent = 1501;
    title.payer = 1502;
    seedContract(
        path, title, threeGoods(7, QStringLiteral("ГБУЗ ДОБ")),
        {organisation(1501, QStringLiteral("ООО \"Медтекстиль\""), QStringLiteral("3702104455"),
                      kAddress),
         organisation(1502, QStringLiteral("Департамент здравоохранения"),
                      QStringLiteral("6901002233/690101001"), kAddress),
         organisation(7, QStringLiteral("ГБУЗ ДОБ"), QStringLiteral("6905003311"), kAddress)});
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What one press of "УПД (XML)…" showed.
struct Pressed {
    QStringList boxes; // the texts of the message boxes, in order
    int dialogs = 0;
};

} // namespace

class TestDocUpd : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    TDoc* m_doc = nullptr;
    QTemporaryDir m_out;

    // Presses the button; `onDialog` acts on the dialog and must close it.
    Pressed press(const std::function<void(UpdDialog*)>& onDialog) {
        Pressed p;
        ModalAnswerer answer([&](QWidget* w) {
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                p.boxes << box->text() + QLatin1Char('\n') + box->informativeText();
                box->accept();
            } else if (auto* d = qobject_cast<UpdDialog*>(w)) {
                ++p.dialogs;
                onDialog(d);
            } else if (auto* other = qobject_cast<QDialog*>(w); other && other != m_doc) {
                // The waybill window itself is modal: it is the test's, not an answer's.
                other->reject();
            }
        });
        QTest::mouseClick(m_doc->Button3, Qt::LeftButton);
        return p;
    }

    QStringList written() const { return QDir(m_out.path()).entryList(QDir::Files); }

private slots:
    void init() {
        m_db = std::make_unique<TestDb>();
        seed(m_db->path());
        m_doc = showWaybillWindow(m_db->path());
        // Typed into the grid: rows 1 and 3 shipped, row 2 not.
        Waybill::setFactQuant(ContDataList[0], QStringLiteral("4"));
        Waybill::setFactQuant(ContDataList[2], QStringLiteral("2"));
        m_doc->Edit1->setText(QStringLiteral("A-1"));
        for (const QString& f : written())
            QFile::remove(m_out.filePath(f));
    }
    void cleanup() {
        destroyForms();
        m_db.reset();
        ClearRecordList(ContDataList);
    }

    void buttonBesidePrint() {
        QCOMPARE(m_doc->Button3->text(), QStringLiteral("УПД (XML)…"));
        QVERIFY(m_doc->Button3->isVisible());
        QVERIFY(m_doc->Button3->x() > m_doc->Button2->x());
        QVERIFY(m_doc->Button3->x() < m_doc->Button1->x());
    }

    // The first time: empty fields, СЧФДОП at 20 %; the file written and the dialog closed; the
    // second time the fields hold what was typed.
    void writesTheFileOfTheEnteredShipment() {
        const Pressed first = press([&](UpdDialog* d) {
            QVERIFY(d->leEdoSender->text().isEmpty());
            QVERIFY(d->leSignerName->text().isEmpty());
            QCOMPARE(d->cbFunction->currentIndex(), 0); // СЧФДОП
            QVERIFY(d->lbPayer->text().contains(QStringLiteral("Департамент здравоохранения")));
            d->leEdoSender->setText(QStringLiteral("2BM-3702104455"));
            d->leEdoRecipient->setText(QStringLiteral("2AL-6901002233"));
            d->leSignerPosition->setText(QStringLiteral("Директор"));
            d->leSignerName->setText(QStringLiteral("Соколова Мария Петровна"));
            d->leFolder->setText(QDir::toNativeSeparators(m_out.path()));
            QTest::mouseClick(d->btnSave, Qt::LeftButton);
        });
        QCOMPARE(first.dialogs, 1);
        QCOMPARE(written().size(), 1);
        const QString path = m_out.filePath(written().first());
        QVERIFY2(first.boxes.size() == 1, qPrintable(first.boxes.join(QStringLiteral(" | "))));
        QVERIFY2(first.boxes[0].startsWith(QStringLiteral("УПД записан в файл\n") +
                                           QDir::toNativeSeparators(path)),
                 qPrintable(first.boxes[0]));
        QVERIFY(!forms().Doc->findChild<UpdDialog*>()); // closed and gone

        QCOMPARE(xmllintSchemaErrors(updSchemaFile(), path), QString());
        const XmlRead x(readFile(path));
        QCOMPARE(x.value(QStringLiteral("string(//Файл/@ИдФайл)")) + QStringLiteral(".xml"),
                 written().first());
        QCOMPARE(x.value(QStringLiteral("string(//СвСчФакт/@НомерДок)")), QStringLiteral("A-1"));
        QCOMPARE(x.value(QStringLiteral("string(//СвСчФакт/@ДатаДок)")),
                 QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        QCOMPARE(x.values(QStringLiteral("//СведТов/@НомСтр")), (QStringList{"1", "3"}));
        QCOMPARE(x.values(QStringLiteral("//СведТов/@КолТов")), (QStringList{"4", "2"}));
        QCOMPARE(x.value(QStringLiteral("string(//ВсегоОпл/@СтТовУчНалВсего)")),
                 QStringLiteral("75.00"));
        QCOMPARE(x.value(QStringLiteral("string(//ОснПер/@РеквНомерДок)")), QStringLiteral("К-1"));

        const Pressed second = press([&](UpdDialog* d) {
            QCOMPARE(d->leEdoSender->text(), QStringLiteral("2BM-3702104455"));
            QCOMPARE(d->leEdoRecipient->text(), QStringLiteral("2AL-6901002233"));
            QCOMPARE(d->leSignerPosition->text(), QStringLiteral("Директор"));
            QCOMPARE(d->leSignerName->text(), QStringLiteral("Соколова Мария Петровна"));
            QCOMPARE(QDir::fromNativeSeparators(d->leFolder->text()), m_out.path());
            QTest::mouseClick(d->btnCancel, Qt::LeftButton);
        });
        QCOMPARE(second.dialogs, 1);
        QVERIFY(second.boxes.isEmpty());
        QCOMPARE(written().size(), 1);
    }

    // A missing value: the error box names it, the dialog stays open with what was typed and
    // nothing is written or stored; completed, the same dialog writes the file.
    void refusalKeepsTheDialogOpen() {
        QStringList errors;
        const Pressed p = press([&](UpdDialog* d) {
            d->leEdoSender->setText(QStringLiteral("2BM-3702104455"));
            d->leEdoRecipient->setText(QStringLiteral("2AL-6901002233"));
            d->leSignerPosition->setText(QStringLiteral("Директор"));
            d->leFolder->setText(m_out.path());
            QTest::mouseClick(d->btnSave, Qt::LeftButton); // the error box is answered meanwhile
            QVERIFY(d->isVisible());
            QCOMPARE(d->leEdoSender->text(), QStringLiteral("2BM-3702104455"));
            QVERIFY(written().isEmpty());
            TdmMain& dm = *forms().Main->dmMain;
            QVERIFY(UpdValues::load(dm.qTarvik, 1502).edoSender.isEmpty());
            d->leSignerName->setText(QStringLiteral("Соколова Мария"));
            QTest::mouseClick(d->btnSave, Qt::LeftButton);
        });
        QCOMPARE(p.dialogs, 1);
        QCOMPARE(p.boxes.size(), 2);
        QVERIFY2(p.boxes[0].contains(QStringLiteral("Не указаны фамилия, имя и отчество "
                                                    "подписанта")),
                 qPrintable(p.boxes[0]));
        QVERIFY(p.boxes[1].startsWith(QStringLiteral("УПД записан в файл")));
        QCOMPARE(written().size(), 1);
    }

    // Nothing shipped: the document is refused with the reason, nothing written.
    void nothingShipped() {
        for (TContData& d : ContDataList)
            Waybill::setFactQuant(d, QStringLiteral("0"));
        const Pressed p = press([&](UpdDialog* d) {
            d->leEdoSender->setText(QStringLiteral("2BM-3702104455"));
            d->leEdoRecipient->setText(QStringLiteral("2AL-6901002233"));
            d->leSignerPosition->setText(QStringLiteral("Директор"));
            d->leSignerName->setText(QStringLiteral("Соколова Мария"));
            d->leFolder->setText(m_out.path());
            QTest::mouseClick(d->btnSave, Qt::LeftButton);
            QTest::keyClick(d, Qt::Key_Escape); // the user gives up
        });
        QCOMPARE(p.boxes.size(), 1);
        QVERIFY2(p.boxes[0].contains(QStringLiteral("Ни одна строка не отгружена")),
                 qPrintable(p.boxes[0]));
        QVERIFY(written().isEmpty());
    }
};

QTEST_MAIN(TestDocUpd)
#include "tst_docupd.moc"
