/*
 * RecipientWindow is a modal dialog that pairs a recipient list with an item grid over
 * ContDataList. The grid's model reads cell text through DrawGrid1GetEditText, and its delegate
 * writes through DrawGrid1SetEditText and paints through DrawGrid1DrawCell. A pick in the list
 * runs ComboBox1Change, which asks confirmDiscard when a recipient is shown and then calls
 * LoadItems. itemsLoaded records the shown entry in m_shown; setRecipients resets it to -1.
 */
#include "gui/recipientwindow.h"

#include "core/apperror.h"
#include "gui/entrygrid.h"
#include "gui/errorbox.h"
#include "gui/uDmMain.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>

void raiseListIndexError(int index) {
    throw AppError(QStringLiteral("Индекс списка вне допустимых границ (%1)").arg(index));
}

RecipientWindow::RecipientWindow(const QString& name, const QString& caption, TdmMain& dm,
                                 const ItemGrid::Columns& columns, QWidget* parent)
    : QDialog(parent), m_dm(dm) {
    setObjectName(name);
    setWindowTitle(caption);
    setModal(true);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false); // a list to pick from, no typed text
    // The wheel turns the list only when it has the keyboard: a wheel over it on the way to the
    // grid changes no recipient.
    ComboBox1->setFocusPolicy(Qt::StrongFocus);
    ComboBox1->installEventFilter(this);
    // activated fires only on the user's picks, so the index changes made by setRecipients and
    // ComboBox1Change do not come back here.
    connect(ComboBox1, &QComboBox::activated, this,
            [this] { ErrorBox::guard([this] { ComboBox1Change(); }, this); });

    DrawGrid1 = new EntryGrid(this);
    DrawGrid1->setObjectName(QStringLiteral("DrawGrid1"));
    // The model gets ContDataList and the column table, and asks this window for each cell's
    // editor text.
    m_items = new ItemModel(
        ContDataList, columns,
        [this](int ACol, int ARow, QString* value) {
            return DrawGrid1GetEditText(ACol, ARow, value);
        },
        this);
    DrawGrid1->setModel(m_items);
    // Each change of the editor's text is stored at once, not only when the editor closes.
    auto* delegate = new EntryDelegate(
        [this](const QModelIndex& index, const QString& text) {
            ErrorBox::guard(
                [&] { DrawGrid1SetEditText(index.column(), ItemModel::gridRow(index), text); },
                this);
            return text; // the editor shows what was typed until it closes
        },
        nullptr, DrawGrid1);
    delegate->setDrawCell(
        [this](QPainter& canvas, const QStyleOptionViewItem& option, const QModelIndex& index) {
            DrawGrid1DrawCell(canvas, index.column(), ItemModel::gridRow(index), option.rect,
                              option.palette, option.state & QStyle::State_Selected);
        });
    DrawGrid1->setItemDelegate(delegate);
    // One fixed header row, no fixed column, rows of 18 pixels, grid lines, range selection,
    // columns the user may resize.
    DrawGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    DrawGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DrawGrid1->setShowGrid(true);
    DrawGrid1->verticalHeader()->hide();
    DrawGrid1->verticalHeader()->setMinimumSectionSize(18);
    DrawGrid1->verticalHeader()->setDefaultSectionSize(18);
    DrawGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = DrawGrid1->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(1);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setTextElideMode(Qt::ElideRight);
    header->setHighlightSections(false);
    // Starting widths come from the column table; the user may resize them afterwards.
    for (int c = 0; c < columns.size(); ++c)
        DrawGrid1->setColumnWidth(c, columns[c].width);
    m_items->reload();
}

// Signals are blocked so clearing and refilling run no change handler. m_shown becomes -1, so the
// next pick loads without asking.
void RecipientWindow::setRecipients(const QList<Catalogue::Recipient>& recipients) {
    const QSignalBlocker block(ComboBox1);
    ComboBox1->clear();
    for (const Catalogue::Recipient& r : recipients)
        ComboBox1->addItem(r.recipS, r.recip);
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
    m_shown = -1;
}

// The empty-list check comes first, so a contract without items gets its own message rather than
// the index error.
int RecipientWindow::selectedRecipient() const {
    // A contract without item lines has no recipients.
    if (ComboBox1->count() == 0)
        throw AppError(QStringLiteral("В контракте нет позиций для отгрузки."));
    if (ComboBox1->currentIndex() < 0)
        raiseListIndexError(0);
    return ComboBox1->currentData().toInt();
}

// Here this only checks that a recipient is selected; the result is discarded.
void RecipientWindow::LoadItems() {
    (void)selectedRecipient();
}

void RecipientWindow::itemsReset() {
    m_items->reload();
}

// The cursor goes to the first editable column, or column 0 when there is none, in row 1, because
// row 0 is the header.
void RecipientWindow::itemsLoaded() {
    m_shown = ComboBox1->currentIndex();
    m_items->reload();
    // The first cell to type into.
    int first = 0;
    for (int c = 0; c < m_items->columns().size(); ++c)
        if (m_items->columns()[c].editable()) {
            first = c;
            break;
        }
    DrawGrid1->setCurrentIndex(m_items->cell(first, 1));
}

// While the question is open, the shown entry is put back without signals. If the user refuses,
// the list stays on it; if the user agrees, the pick is restored and loaded.
void RecipientWindow::ComboBox1Change() {
    const int picked = ComboBox1->currentIndex();
    if (picked == m_shown)
        return;
    if (m_shown >= 0 && m_shown < ComboBox1->count()) {
        // While the question is open the list names the recipient whose values would go.
        const QSignalBlocker block(ComboBox1);
        ComboBox1->setCurrentIndex(m_shown);
        if (!confirmDiscard())
            return;
        ComboBox1->setCurrentIndex(picked);
    }
    LoadItems();
}

// Nothing entered means no question. The name falls back to the current text when no valid entry
// is shown.
bool RecipientWindow::confirmDiscard() {
    if (!ItemGrid::hasEntries(ContDataList))
        return true;
    const QString recipient = m_shown >= 0 && m_shown < ComboBox1->count()
                                  ? ComboBox1->itemText(m_shown)
                                  : ComboBox1->currentText();
    QMessageBox box(QMessageBox::Question, ErrorBox::applicationTitle(),
                    QStringLiteral("Введённые данные по получателю «%1» будут потеряны. "
                                   "Продолжить?")
                        .arg(recipient),
                    QMessageBox::Yes | QMessageBox::No, this);
    // The buttons get Russian captions. No is both the default and the escape button, so Enter or
    // Esc keeps the entered values.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void RecipientWindow::reject() {
    if (confirmDiscard())
        QDialog::reject();
}

// Grid row r paints record r - 1, since row 0 is the header.
void RecipientWindow::DrawGrid1DrawCell(QPainter& canvas, int ACol, int ARow, const QRect& rect,
                                        const QPalette& palette, bool selected) {
    if (!m_items->hasRecord(ARow) || ACol < 0 || ACol >= m_items->columns().size())
        return; // rows beyond the records stay blank
    canvas.setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    drawCellText(canvas, cellTextRect(rect),
                 ItemGrid::cellText(m_items->columns(), ContDataList[ARow - 1], ACol),
                 m_items->columns()[ACol].alignment);
}

bool RecipientWindow::DrawGrid1GetEditText(int ACol, int ARow, QString* value) const {
    if (!m_items->hasRecord(ARow))
        return false;
    const auto text = ItemGrid::editText(m_items->columns(), ContDataList[ARow - 1], ACol);
    if (!text)
        return false;
    if (value)
        *value = *text;
    return true;
}

// Only a text the column's rule takes marks the row changed and repaints it.
void RecipientWindow::DrawGrid1SetEditText(int ACol, int ARow, const QString& value) {
    if (!m_items->hasRecord(ARow))
        return;
    // A text that is not a number, or one the grid cannot show, is passed over without a word.
    if (ItemGrid::setEditText(m_items->columns(), ContDataList[ARow - 1], ACol, value) ==
        ItemGrid::Entry::Taken)
        m_items->rowChanged(ARow);
}

// A wheel event over the list is dropped while the list lacks focus, so it cannot change the
// recipient.
bool RecipientWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ComboBox1 && event->type() == QEvent::Wheel && !ComboBox1->hasFocus())
        return true;
    return QDialog::eventFilter(watched, event);
}
