/*
 * Serial number entry for one item line, and the question asked when rows are left empty.
 * TfrmSerialNum rebuilds its grid on each programmatic show, with one row per expected number
 * filled from the record's stored serials. Typed keys pass through StringGrid1KeyPress, committed
 * edits through StringGrid1SetEditText and pasted lists through StringGrid1Paste. On ОК the
 * column-1 cells are collected. When some are empty, the TdlgInpFin set by setConfirmDialog lists
 * them, and only its Нет answer stores what was entered and closes. SerialTooLong and m_tooLongRow
 * together refuse further typing into a cell that was just cut to length.
 */
#include "gui/uSerialNum.h"

#include "core/contractreader.h"
#include "core/payload.h"
#include "core/waybill.h"
#include "gui/entrygrid.h"
#include "gui/keyfilter.h"

#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

// ---------------------------------------------------------------- TdlgInpFin

TdlgInpFin::TdlgInpFin(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgInpFin"));
    setWindowTitle(QStringLiteral("Подтвердите завершение ввода"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(330, 214);

    auto* bevel = new QFrame(this);
    bevel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    bevel->setGeometry(8, 8, 313, 161);
    auto* label1 =
        new QLabel(QStringLiteral("Не введены серийные номера в следующих строках: "), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->move(30, 16);
    label1->adjustSize();
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(16, 40, 297, 97);
    Memo1->setReadOnly(true);
    auto* label2 = new QLabel(QStringLiteral("Желаете ввести недостающие значения?"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->move(56, 144);
    label2->adjustSize();
    OKBtn = new QPushButton(QStringLiteral("Да"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(87, 180, 75, 25);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Нет"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(167, 180, 75, 25);
    // exec() returns 6 for Да and 7 for Нет. The close box rejects and returns 0, which
    // Button1Click treats as it treats Да.
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrNo); });
    FormCreate();
}

void TdlgInpFin::FormCreate() {
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void TdlgInpFin::keyPressEvent(QKeyEvent* event) {
    // Esc answers as the cancel button does; the close box (reject) answers neither.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        CancelBtn->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------- TfrmSerialNum

TfrmSerialNum::TfrmSerialNum(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSerialNum"));
    setWindowTitle(QStringLiteral("Ввод серийных номеров"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(347, 279);

    auto* top = new QWidget(this);
    top->setGeometry(0, 0, 347, 225);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    itemLabel = new QLabel(top);
    itemLabel->setObjectName(QStringLiteral("itemLabel"));
    itemLabel->setContentsMargins(6, 3, 6, 3);
    topLayout->addWidget(itemLabel);
    // The model starts with a single row; FormShow sets the real row count each time the dialog is
    // shown.
    m_cells = new QStandardItemModel(1, 2, this);
    m_cells->setHorizontalHeaderLabels(
        {QStringLiteral("Номер по порядку"), QStringLiteral("Значение серийного номера")});
    StringGrid1 = new EntryGrid(top);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setModel(m_cells);
    auto* delegate = new EntryDelegate(
        [this](const QModelIndex& index, const QString& text) {
            StringGrid1SetEditText(index.column(), index.row(), text);
            return cell(index.column(), index.row());
        },
        [this](QChar ch) { return !StringGrid1KeyPress(ch).isNull(); }, StringGrid1);
    delegate->setPasted([this](const QModelIndex& index, const QString& text) {
        // Only pastes into the value column are taken over, spreading one line per row; for column
        // 0 the callback returns false.
        if (index.column() != 1)
            return false;
        StringGrid1Paste(index.row(), text);
        return true;
    });
    StringGrid1->setItemDelegate(delegate);
    StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    StringGrid1->setShowGrid(true);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(18);
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StringGrid1->horizontalHeader()->setHighlightSections(false);
    StringGrid1->setColumnWidth(0, 110);
    StringGrid1->setColumnWidth(1, 212);
    topLayout->addWidget(StringGrid1);

    auto* bottom = new QWidget(this);
    bottom->setGeometry(0, 225, 347, 54);
    Button1 = new QPushButton(QStringLiteral("ОК"), bottom);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(56, 16, 75, 25);
    Button2 = new QPushButton(QStringLiteral("Отмена"), bottom);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(224, 16, 75, 25);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

QString TfrmSerialNum::cell(int ACol, int ARow) const {
    const QStandardItem* item = m_cells->item(ARow, ACol);
    // QStandardItemModel::item gives null for a row or column out of range, so such a cell reads
    // as an empty string.
    return item ? item->text() : QString();
}

void TfrmSerialNum::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when the dialog is restored
    // after being minimized. Skipping them keeps the numbers already typed instead of rebuilding
    // the grid from the record.
    if (!event->spontaneous())
        FormShow();
}

void TfrmSerialNum::FormShow() {
    // With SerialCount 0 one blank, unnumbered row is still shown; Button1Click accepts at once in
    // that case.
    const int rows = SerialCount > 0 ? SerialCount : 1;
    QStringList numbers(rows);
    // An out-of-range SerialRowIndex gives blank rows and an empty item name rather than a read
    // outside ContDataList.
    const bool hasRecord = SerialRowIndex >= 0 && SerialRowIndex < ContDataList.size();
    if (SerialCount > 0 && hasRecord)
        numbers = Serials::rowsFromStored(ContDataList[SerialRowIndex].serials, SerialCount);
    // Whose numbers these are and how many.
    const QString item = hasRecord ? ContDataList[SerialRowIndex].elemS : QString();
    const QString count = QStringLiteral(" — номеров: %1").arg(SerialCount);
    // The space for the item name is the width minus 12 pixels (the label's 6 + 6 margins) minus
    // the width of the count text and the quotes. For example, a 347-pixel dialog with 110 pixels
    // of count text leaves 225 pixels, and the name is elided to fit but never to less than 20
    // pixels.
    const int room =
        width() - 12 - itemLabel->fontMetrics().horizontalAdvance(count + QStringLiteral("«»"));
    itemLabel->setText(QStringLiteral("«%1»%2").arg(
        itemLabel->fontMetrics().elidedText(item, Qt::ElideRight, std::max(room, 20)), count));
    // The tooltip carries the full, unelided name.
    itemLabel->setToolTip(QStringLiteral("«%1»%2").arg(item, count));
    // Old rows are removed first so that no item from an earlier show survives; setRowCount then
    // creates the new rows empty.
    m_cells->removeRows(0, m_cells->rowCount());
    m_cells->setRowCount(rows);
    // The number column takes the palette's button brush so that it looks like a fixed column.
    const QBrush fixed = palette().button();
    for (int r = 0; r < rows; ++r) {
        // The fixed column: the row's number, not editable.
        auto* number = new QStandardItem(SerialCount > 0 ? QString::number(r + 1) : QString());
        number->setFlags(Qt::ItemIsEnabled);
        number->setBackground(fixed);
        m_cells->setItem(r, 0, number);
        auto* value = new QStandardItem(numbers.value(r));
        value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        m_cells->setItem(r, 1, value);
    }
    StringGrid1->setCurrentIndex(m_cells->index(0, 1));
    StringGrid1->setFocus();
    // Each show starts with no cell locked.
    SerialTooLong = false;
    m_tooLongRow = -1;
}

void TfrmSerialNum::store(const QString& serials) {
    // A record index out of range stores nothing.
    if (SerialRowIndex >= 0 && SerialRowIndex < ContDataList.size())
        ContDataList[SerialRowIndex].serials = serials;
}

void TfrmSerialNum::Button1Click() {
    // With nothing to enter, the dialog accepts without touching the record's serials.
    if (SerialCount == 0) {
        accept();
        return;
    }
    QStringList rows;
    // Only the first SerialCount rows are read, which is the row count FormShow set.
    for (int r = 0; r < SerialCount; ++r)
        rows << cell(1, r);
    const Serials::Collected c = Serials::collect(rows);
    if (c.emptyRows.isEmpty()) {
        store(c.serials);
        accept();
        return;
    }
    // With no question dialog set, ОК does nothing while any row is empty.
    if (!m_confirm)
        return;
    m_confirm->Memo1->setPlainText(c.emptyRows);
    if (m_confirm->exec() == TdlgInpFin::mrNo) {
        store(c.serials);
        accept();
    }
    // "Да" or the close box: the dialog stays as it is, to fill the empty rows in.
}

void TfrmSerialNum::Button2Click() {
    reject();
}

QChar TfrmSerialNum::StringGrid1KeyPress(QChar key) {
    // The refusal holds for the cell that was cut: typing into another one clears it.
    if (SerialTooLong && StringGrid1->currentIndex().row() != m_tooLongRow)
        SerialTooLong = false;
    // The notice is shown here. Whether the key is passed on is still decided by
    // Waybill::serialAllowed, together with the current lock.
    if (key == kFieldEnd)
        showRefusal(StringGrid1, fieldEndRefused(QStringLiteral("в серийном номере")));
    return Waybill::serialAllowed(key, SerialTooLong) ? key : QChar();
}

void TfrmSerialNum::StringGrid1SetEditText(int ACol, int ARow, const QString& value) {
    QStandardItem* item = m_cells->item(ARow, ACol);
    if (!item)
        return;
    bool cut = false;
    if (value.contains(kFieldEnd)) // pasted: the cell drops it
        showRefusal(StringGrid1, fieldEndRefused(QStringLiteral("в серийном номере")));
    item->setText(Serials::cutCell(value, &cut));
    // A commit that Serials::cutCell had to shorten locks this row. A commit that fits clears the
    // lock, so shortening the text lets typing go on.
    SerialTooLong = cut;
    m_tooLongRow = cut ? ARow : -1;
}

void TfrmSerialNum::StringGrid1Paste(int ARow, const QString& text) {
    const QStringList pasted = Serials::pastedRows(text);
    const int rows = m_cells->rowCount();
    int filled = 0;
    // The loop stops at the end of the pasted list or at the last grid row. For example, 4 lines
    // pasted at row 3 of 5 rows fill rows 3 and 4, so filled = 2 and the message reads 2 of 4.
    for (; filled < pasted.size() && ARow + filled < rows; ++filled)
        if (QStandardItem* item = m_cells->item(ARow + filled, 1))
            item->setText(pasted[filled]);
    // Cut cells of a paste lock nothing: typing goes on where the user types next.
    SerialTooLong = false;
    m_tooLongRow = -1;
    if (filled == pasted.size())
        return;
    // Told once the paste is done: the box takes the focus, and the cell's editor closes.
    const QString told = QStringLiteral("Вставлено номеров: %1 из %2: для остальных нет строк "
                                        "(номеров всего %3).")
                             .arg(filled)
                             .arg(pasted.size())
                             .arg(SerialCount);
    // `told` is captured by value because the local string is gone when the deferred box runs.
    QTimer::singleShot(0, this,
                       [this, told] { QMessageBox::information(this, windowTitle(), told); });
}
