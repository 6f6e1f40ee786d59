/*
 * Builds and drives the waybill window: a header row with the document number, date, recipient and
 * waybill type, the recipient's item grid, and buttons that print the waybill or write its УПД
 * file. The recipient box and the grid come from the recipient window base and are only placed
 * here. Opening the window resets the date and loads the selected contract's print values;
 * LoadItems fills ContDataList, which the grid, the serial-number dialog and both outputs read.
 * Handlers other than Закрыть run under ErrorBox::guard, so an error is shown in the window
 * instead of leaving the event loop.
 */
#include "gui/uDoc.h"

#include "core/catalogue.h"
#include "core/contractreader.h"
#include "core/payload.h"
#include "core/regional.h"
#include "docs/symbolcheck.h"
#include "gui/entrygrid.h"
#include "gui/errorbox.h"
#include "gui/keyfilter.h"
#include "gui/preview.h"
#include "gui/uDmMain.h"
#include "gui/uSerialNum.h"
#include "gui/upddialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Places a label at a fixed point and sizes it to its text, for the header row's absolute
// positions.
QLabel* label(const QString& text, QWidget* parent, int left, int top) {
    auto* l = new QLabel(text, parent);
    l->move(left, top);
    l->adjustSize();
    return l;
}

} // namespace

TDoc::TDoc(TdmMain& dm, QWidget* parent)
    : RecipientWindow(QStringLiteral("Doc"), QStringLiteral("Накладные"), dm, Waybill::columns(),
                      parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    resize(1024, 541);
    setMinimumSize(790, 200);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);

    auto* top = new QWidget(this);
    top->setFixedHeight(34);
    label(QStringLiteral("№ документа"), top, 6, 9);
    Edit1 = new QLineEdit(top);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(80, 6, 121, 21);
    // At most 10 characters, no Cyrillic letter, whichever way the text comes in.
    Edit1->setValidator(new KeyFilterValidator(
        Edit1, [this](QChar ch) { return Edit1KeyPress(ch); }, DocumentNumber::kMaxLength));
    label(QStringLiteral("Дата документа"), top, 224, 8);
    // Starts at today; FormShow sets today again each time the window opens, so a date from an
    // earlier waybill does not carry over.
    DateTimePicker1 = new QDateEdit(QDate::currentDate(), top);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setGeometry(320, 6, 97, 21);
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(Regional::current().shortDateFormat);
    label(QStringLiteral("Получатель"), top, 437, 9);
    // ComboBox1 is the base class's recipient box; setParent hides a widget, so it is shown again
    // after being moved into the header.
    ComboBox1->setParent(top);
    ComboBox1->setGeometry(512, 6, 185, 21);
    ComboBox1->show();
    label(QStringLiteral("Тип накладной"), top, 704, 8);
    cbNaklChoose = new QComboBox(top);
    cbNaklChoose->setObjectName(QStringLiteral("cbNaklChoose"));
    cbNaklChoose->setEditable(true);
    // Editable so a type can be typed, but typed text is never added as an item, which is why
    // Button2Click can find no match for it.
    cbNaklChoose->setInsertPolicy(QComboBox::NoInsert);
    cbNaklChoose->addItems({QStringLiteral("Товарная накладная"),
                            QStringLiteral("Товарно-транспортная накладная"),
                            QStringLiteral("Только штрих-код")});
    cbNaklChoose->setCurrentIndex(0);
    cbNaklChoose->setGeometry(792, 6, 209, 21);
    box->addWidget(top);

    auto* middle = new QWidget(this);
    auto* middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(2, 2, 2, 2);
    middleLayout->addWidget(DrawGrid1);
    box->addWidget(middle, 1);

    auto* bottom = new QWidget(this);
    bottom->setFixedHeight(33);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(4, 6, 11, 2);
    Button2 = new QPushButton(QStringLiteral("Печать"), bottom);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setFixedSize(75, 25);
    Button3 = new QPushButton(QStringLiteral("УПД (XML)…"), bottom);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setFixedHeight(25);
    Button1 = new QPushButton(QStringLiteral("Закрыть"), bottom);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFixedSize(75, 25);
    for (QPushButton* b : {Button2, Button3, Button1})
        b->setAutoDefault(false); // Enter belongs to the grid and the fields
    bottomLayout->addWidget(Button2);
    // It fills the closing lines of what "Печать" prints.
    CheckBox1 = new QCheckBox(QStringLiteral("Заполнить прописью"), bottom);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    bottomLayout->addSpacing(8);
    bottomLayout->addWidget(CheckBox1);
    bottomLayout->addSpacing(8);
    bottomLayout->addWidget(Button3);
    bottomLayout->addStretch();
    bottomLayout->addWidget(Button1); // kept at the right edge
    box->addWidget(bottom);

    // The tab order runs along the header left to right, then the grid, then the bottom strip in
    // its on-screen order.
    setTabOrder(Edit1, DateTimePicker1);
    setTabOrder(DateTimePicker1, ComboBox1);
    setTabOrder(ComboBox1, cbNaklChoose);
    setTabOrder(cbNaklChoose, DrawGrid1);
    setTabOrder(DrawGrid1, Button2);
    setTabOrder(Button2, CheckBox1);
    setTabOrder(CheckBox1, Button3);
    setTabOrder(Button3, Button1);

    connect(DrawGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { ErrorBox::guard([this] { DrawGrid1DblClick(); }, this); });
    // Enter opens the serial-number dialog only in the serial column; in other columns the signal
    // is ignored here.
    connect(DrawGrid1, &EntryGrid::enterPressed, this, [this](const QModelIndex& index) {
        if (index.column() == Waybill::ColSerials)
            ErrorBox::guard([this] { DrawGrid1DblClick(); }, this);
    });
    connect(Button2, &QPushButton::clicked, this,
            [this] { ErrorBox::guard([this] { Button2Click(); }, this); });
    connect(Button3, &QPushButton::clicked, this,
            [this] { ErrorBox::guard([this] { Button3Click(); }, this); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TDoc::showEvent(QShowEvent* event) {
    RecipientWindow::showEvent(event);
    // Only shows the program asks for, through show or exec, run FormShow; a spontaneous show from
    // the window system, such as restoring a minimised window, leaves the entered data alone.
    if (!event->spontaneous())
        ErrorBox::guard([this] { FormShow(); }, this);
}

void TDoc::keyPressEvent(QKeyEvent* event) {
    // Esc does not close the window: what was entered would be lost with one key.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    RecipientWindow::keyPressEvent(event);
}

QChar TDoc::Edit1KeyPress(QChar key) {
    // The field-end key is refused with a message next to the field; it still goes through the
    // allowed-character test below, which decides whether it is passed on.
    if (key == kFieldEnd)
        showRefusal(Edit1, fieldEndRefused(QStringLiteral("в номере документа")));
    return Waybill::documentNumberAllowed(key) ? key : QChar();
}

void TDoc::FormShow() {
    DateTimePicker1->setDate(QDate::currentDate());
    if (!m_dm.hasSelectedContract())
        return;
    Waybill::loadShowValues(m_dm.qTarvik, m_dm.selectedContract(), m_values);
}

void TDoc::LoadItems() {
    if (!m_dm.hasSelectedContract())
        return;
    // The recipient is read before loading starts, so the base class must already hold the
    // recipients; TMain sets them before it calls LoadItems.
    const int recip = selectedRecipient();
    {
        // The grid shows the list as it is afterwards, also when the loading failed half-way.
        struct Reset {
            TDoc* doc;
            // Runs when the block ends, whether loadItems returns or throws.
            ~Reset() { doc->itemsReset(); }
        } reset{this};
        Waybill::loadItems(m_dm.qTarvik, m_dm.selectedContract(), recip, ContDataList, m_values);
    }
    // Reached only when loading returned normally, since an exception leaves before this line.
    itemsLoaded();
}

void TDoc::DrawGrid1DrawCell(QPainter& canvas, int ACol, int ARow, const QRect& rect,
                             const QPalette& palette, bool selected) {
    // Cells outside the serial column are drawn by the base class. In the serial column the 32 by
    // 32 icon starts 30 pixels in from the cell's right edge and 5 above its top: a 60-pixel cell
    // at x 100 gets the icon from x 130 to 162.
    if (ACol != Waybill::ColSerials) {
        RecipientWindow::DrawGrid1DrawCell(canvas, ACol, ARow, rect, palette, selected);
        return;
    }
    // The column's width, grid line included, as the user sizes it.
    if (m_items->hasRecord(ARow) && DrawGrid1->columnWidth(ACol) >= 23)
        m_dm.ImageList1.value(6).paint(&canvas,
                                       QRect(rect.x() + rect.width() - 30, rect.y() - 5, 32, 32));
}

void TDoc::DrawGrid1DblClick() {
    const QModelIndex current = DrawGrid1->currentIndex();
    // Item rows in the grid count from 1, so grid row 1 is ContDataList[0]; the checks stop on an
    // invalid index, another column, a row without an item or a dialog not yet set.
    const int ARow = ItemModel::gridRow(current);
    if (!current.isValid() || current.column() != Waybill::ColSerials ||
        !m_items->hasRecord(ARow) || !m_serialDialog)
        return;
    // The dialog is told how many serials the line needs and which line it edits before it opens
    // modally.
    m_serialDialog->SerialCount = Waybill::serialCount(ContDataList[ARow - 1]);
    m_serialDialog->SerialRowIndex = ARow - 1;
    m_serialDialog->exec();
}

Docs::WaybillInput TDoc::waybillInput() const {
    Docs::WaybillInput in;
    // The contract fields come from the register query's current record, which the main window
    // moves with its selected row.
    const Catalogue::ContractRow contract = Catalogue::currentContract(m_dm.qMain);
    in.docno = contract.docno;
    in.contractDate = contract.data;
    in.rem = contract.rem;
    in.number = Edit1->text();
    in.date = DateTimePicker1->date();
    in.values = m_values;
    return in;
}

void TDoc::Button2Click() {
    if (ContDataList.isEmpty() || !m_dm.hasSelectedContract())
        return;
    Docs::WaybillInput in = waybillInput();
    // A type typed into the box instead of chosen is no item: nothing prints.
    in.type = cbNaklChoose->findText(cbNaklChoose->currentText(), Qt::MatchExactly);
    in.inWords = CheckBox1->isChecked();

    const Forms::Report* report = nullptr;
    {
        // A long waybill keeps the window alive and shows how far it has got; the 1-T shows it
        // from the start, as its form asks. The box and its callback end with the print.
        QProgressDialog progress(QStringLiteral("Подготовка накладной..."),
                                 QStringLiteral("Отмена"), 0, 0, this);
        progress.setWindowModality(Qt::WindowModal);
        // With a 1000-millisecond minimum, a print that ends within a second never shows the box.
        progress.setMinimumDuration(in.type == Docs::OneT ? 0 : 1000);
        report = m_printer.print(in, ContDataList, [&progress](int sheets) {
            progress.setLabelText(QStringLiteral("Подготовка накладной: лист %1").arg(sheets));
            progress.setValue(0);
            // processEvents lets the box repaint and take a click on Отмена; the callback answers
            // false once that click has happened.
            QApplication::processEvents();
            return !progress.wasCanceled();
        });
    }
    if (!report)
        return;
    // What the print prepared and read back is what the preview shows, saves and prints.
    Gui::showPrepared(report->prepared(), this, Docs::checkedNote(m_printer.symbolsChecked()));
}

void TDoc::Button3Click() {
    if (ContDataList.isEmpty() || !m_dm.hasSelectedContract())
        return;
    // The same shipment as "Печать" prints, with the TORG-12's figures.
    Docs::WaybillInput in = waybillInput();
    // The type is fixed to TORG-12 whatever the type box shows.
    in.type = Docs::Torg12;
    UpdDialog::writeFor(m_dm, in, ContDataList, selectedRecipient(), this);
}

void TDoc::Button1Click() {
    reject(); // after the question, when something entered would be lost
}
