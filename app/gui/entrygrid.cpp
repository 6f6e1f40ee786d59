/*
 * Provides a table view for typing into cells, together with its editor, delegate and model.
 * EntryGrid handles Enter, paste, Tab and tooltips; EntryDelegate creates a CellEditor per cell,
 * filters keys with the caller's KeyFilter and, on Enter, commits and closes with the
 * SubmitModelCache hint, which EntryGrid::closeEditor turns into a move one row down. setModelData
 * writes nothing: each typed text goes to the Edited callback, whose returned text the editor
 * shows, and multi-line pastes go to m_pasted. ItemModel shows m_items through ItemGrid's columns,
 * and its EditText callback decides both whether a cell is editable and its edit text.
 */
#include "gui/entrygrid.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QToolTip>

// ---------------------------------------------------------------- cell texts

QRect ShrinkRect(const QRect& rect, int margin) {
    // Built from corners, so each side moves in by the margin: a cell at (0,0) 100×20 (right 99,
    // bottom 19) shrinks by 2 to (2,2)–(97,17), 96×16.
    return QRect(QPoint(rect.left() + margin, rect.top() + margin),
                 QPoint(rect.right() - margin, rect.bottom() - margin));
}

QRect cellTextRect(const QRect& cell) {
    // The tooltip check measures text in this area, the cell less a 2-pixel border.
    return ShrinkRect(cell, 2);
}

namespace {
QStringList cellLines(const QString& text) {
    // Carriage returns are dropped before splitting at '\n', so "a\r\nb" gives "a" and "b", and
    // empty text gives one empty line.
    QString t = text;
    t.remove(QLatin1Char('\r'));
    return t.split(QLatin1Char('\n'));
}
} // namespace

void drawCellText(QPainter& canvas, const QRect& rect, const QString& text,
                  Qt::Alignment alignment) {
    const QFontMetrics fm = canvas.fontMetrics();
    // Lines stack from the top at the font's line height; the loop stops at the first line that
    // would begin below the rectangle, each drawn line is elided at the right to the rectangle's
    // width, and vertical alignment is always top.
    int top = rect.top();
    for (const QString& line : cellLines(text)) {
        if (top > rect.bottom())
            break;
        const QRect lineRect(rect.left(), top, rect.width(), fm.height());
        canvas.drawText(lineRect, int(alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop,
                        fm.elidedText(line, Qt::ElideRight, rect.width()));
        top += fm.height();
    }
}

bool cellTextCut(const QFontMetrics& fm, const QRect& rect, const QString& text) {
    const QStringList lines = cellLines(text);
    // The lines that start inside the rectangle are drawn; the others are cut off.
    if (lines.size() > 1 && rect.top() + (lines.size() - 1) * fm.height() > rect.bottom())
        return true;
    // A line wider than the rectangle is elided when drawn, so it counts as cut too.
    for (const QString& line : lines)
        if (fm.horizontalAdvance(line) > rect.width())
            return true;
    return false;
}

// ---------------------------------------------------------------- EntryGrid

EntryGrid::EntryGrid(QWidget* parent) : QTableView(parent) {
    // Editing starts on double-click, the platform edit key or any typed key; Tab moves between
    // cells through moveCursor, and cell text is not wrapped.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    setWordWrap(false);
}

QLineEdit* EntryGrid::editor() const {
    // Null outside editing; otherwise the first visible QLineEdit directly under the viewport, or
    // null.
    if (state() != QAbstractItemView::EditingState)
        return nullptr;
    for (QLineEdit* e : viewport()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
        if (e->isVisible())
            return e;
    return nullptr;
}

void EntryGrid::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QModelIndex current = currentIndex();
    // Enter outside editing opens an editable cell's editor or else emits enterPressed; with no
    // current cell nothing happens, yet the key is still consumed.
    if (enter && state() != QAbstractItemView::EditingState) {
        if (current.isValid()) {
            if (current.flags() & Qt::ItemIsEditable)
                edit(current);
            else
                emit enterPressed(current);
        }
        event->accept(); // never the window's default button
        return;
    }
    if (event->matches(QKeySequence::Paste) && state() != QAbstractItemView::EditingState) {
        // The clipboard's text replaces the cell's, as if typed.
        if (current.isValid() && (current.flags() & Qt::ItemIsEditable)) {
            // The editor is opened, then found through editor(); selectAll makes the paste replace
            // the cell's text, since insert overwrites the selection. If no CellEditor opens, the
            // paste is dropped.
            edit(current);
            if (auto* e = qobject_cast<CellEditor*>(editor())) {
                e->selectAll();
                e->pasteClipboard();
            }
        }
        event->accept();
        return;
    }
    // A refused character does not start editing either.
    if (auto* d = qobject_cast<EntryDelegate*>(itemDelegate()); d && d->refusesKey(event)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool EntryGrid::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(event);
    // The whole text of a cell that shows it cut; no tooltip over a cell that shows it all.
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString text = index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
    const QRect cell = visualRect(index);
    // Shown only for nonempty text that cellTextCut finds cut; the tip is tied to the cell's
    // rectangle, so it goes when the mouse leaves the cell.
    if (!text.isEmpty() && cellTextCut(viewport()->fontMetrics(), cellTextRect(cell), text)) {
        QToolTip::showText(help->globalPos(), text, viewport(), cell);
    } else {
        QToolTip::hideText();
        event->ignore();
    }
    // Reported handled in both cases, so the tooltip event goes no further.
    return true;
}

QModelIndex EntryGrid::nextEditable(const QModelIndex& from, int step) const {
    const QAbstractItemModel* m = model();
    if (!m || !from.isValid())
        return QModelIndex();
    // Scans row by row, wrapping columns: with 3 columns, step 1 from (0,2) tries (1,0), and step
    // -1 from (1,0) tries (0,2). Hidden and non-editable cells are skipped; passing the first or
    // last row ends with an invalid index, never wrapping round.
    const int rows = m->rowCount(rootIndex());
    const int columns = m->columnCount(rootIndex());
    int r = from.row();
    int c = from.column();
    for (;;) {
        c += step;
        if (c >= columns) {
            c = 0;
            ++r;
        } else if (c < 0) {
            c = columns - 1;
            --r;
        }
        if (r < 0 || r >= rows)
            return QModelIndex();
        const QModelIndex i = m->index(r, c, rootIndex());
        if (!isColumnHidden(c) && (i.flags() & Qt::ItemIsEditable))
            return i;
    }
}

QModelIndex EntryGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // Tab and Backtab land only on visible, editable cells.
    if (action == MoveNext || action == MovePrevious)
        return nextEditable(currentIndex(), action == MoveNext ? 1 : -1);
    return QTableView::moveCursor(action, modifiers);
}

void EntryGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Only the hint the delegate sends on Enter is handled here; other closes go as usual.
    if (hint != QAbstractItemDelegate::SubmitModelCache) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    // Enter: committed; one row down.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    // The cursor moves down only when a row below exists; in the last row it stays.
    const QModelIndex current = currentIndex();
    const QModelIndex below = current.sibling(current.row() + 1, current.column());
    if (below.isValid())
        setCurrentIndex(below);
}

// ---------------------------------------------------------------- CellEditor

CellEditor::CellEditor(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
}

void CellEditor::pasteText(const QString& text) {
    QString t = text;
    // A copied cell ends with a line break; it is no second line.
    while (t.endsWith(QLatin1Char('\n')) || t.endsWith(QLatin1Char('\r')))
        t.chop(1);
    // A multi-line paste goes first to pastedLines; with no handler, or when it declines, the
    // lines are joined into one.
    if (t.contains(QLatin1Char('\n')) && pastedLines && pastedLines(t))
        return;
    // "\r\n" is replaced first so the pair becomes one space, not two: "a\r\nb" gives "a b".
    t.replace(QLatin1String("\r\n"), QLatin1String(" "));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    insert(t); // as typed: the change is reported like a keystroke
}

void CellEditor::pasteClipboard() {
    // A read-only editor ignores pastes from the key and the menu alike.
    if (isReadOnly())
        return;
    pasteText(QApplication::clipboard()->text());
}

void CellEditor::keyPressEvent(QKeyEvent* event) {
    // The paste shortcut is taken before QLineEdit sees it, so it gets the same line handling as a
    // grid paste.
    if (event->matches(QKeySequence::Paste)) {
        pasteClipboard();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CellEditor::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    // The menu's own paste goes the way Ctrl+V goes.
    for (QAction* a : menu->actions())
        if (a->objectName() == QLatin1String("edit-paste")) {
            // The action's own connections are cut and replaced, so the menu cannot insert
            // multi-line text unchanged.
            disconnect(a, &QAction::triggered, nullptr, nullptr);
            connect(a, &QAction::triggered, this, &CellEditor::pasteClipboard);
        }
    // popup returns at once, so the menu deletes itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// ---------------------------------------------------------------- EntryDelegate

namespace {
// Dynamic property set on an editor once setEditorData has filled it.
const char* const kFilled = "tarvikEditorFilled";
}

EntryDelegate::EntryDelegate(Edited edited, KeyFilter keyAllowed, QObject* parent)
    : QStyledItemDelegate(parent), m_edited(std::move(edited)),
      m_keyAllowed(std::move(keyAllowed)) {}

void EntryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    // Without a draw callback the cell paints in the standard way.
    if (!m_drawCell) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The background, the selection and the focus frame as the style draws them.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The text is cleared so the style's own text does not show beneath the callback's drawing.
    opt.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    painter->save();
    // Clipped to the cell and saved/restored, so the callback cannot paint outside its cell or
    // leave painter changes for the next one.
    painter->setClipRect(option.rect);
    m_drawCell(*painter, option, index);
    painter->restore();
}

QWidget* EntryDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                     const QModelIndex& index) const {
    auto* editor = new CellEditor(parent);
    const QVariant alignment = index.data(Qt::TextAlignmentRole);
    if (alignment.isValid())
        editor->setAlignment(Qt::Alignment(alignment.toInt()) & Qt::AlignHorizontal_Mask);
    // The persistent index follows the cell if rows move and turns invalid if the cell is removed
    // while the editor is open.
    const QPersistentModelIndex at(index);
    connect(editor, &QLineEdit::textEdited, this, [this, editor, at](const QString& text) {
        // textEdited fires for the user's edits only, not for setText, so showing the callback's
        // text does not call it again.
        if (!at.isValid() || !m_edited)
            return;
        const QString shown = m_edited(at, text);
        if (shown != editor->text())
            editor->setText(shown);
    });
    editor->pastedLines = [this, editor, at](const QString& text) {
        // Copies: the editor that owns this handler may close while the paste is taken.
        const QPersistentModelIndex cell = at;
        const QPointer<CellEditor> open(editor);
        // Returning false sends the paste back to pasteText, which joins the lines into one.
        if (!cell.isValid() || !m_pasted || !m_pasted(cell, text))
            return false;
        // The cell holds what the paste gave it.
        if (open && cell.isValid())
            open->setText(cell.data(Qt::EditRole).toString());
        return true;
    };
    return editor;
}

void EntryDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // Filled once, when editing starts: while the user types, the editor keeps what was typed
    // even when the stored value differs (a capped quantity, say).
    auto* e = qobject_cast<QLineEdit*>(editor);
    if (!e || e->property(kFilled).toBool())
        return;
    e->setText(index.data(Qt::EditRole).toString());
    // The mark lives on the editor widget, so every new editor is filled once again.
    e->setProperty(kFilled, true);
}

// Nothing is written on commit: values reach the model only through the Edited callback as text is
// typed.
void EntryDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const {}

bool EntryDelegate::refusesKey(const QKeyEvent* event) const {
    // Without a filter no key is refused.
    if (!m_keyAllowed)
        return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        // Enter, Escape, Tab, Backtab and Delete are never refused, whatever their text.
        return false;
    default:
        break;
    }
    // Shortcuts with Ctrl or Meta pass too, so copy and paste still work in a filtered cell.
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    // A key is refused when any character of its text fails the filter; keys with no text, such as
    // arrows, pass.
    for (QChar ch : event->text())
        if (!m_keyAllowed(ch))
            return true;
    return false;
}

bool EntryDelegate::eventFilter(QObject* watched, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(watched);
    if (editor && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Commits, then closes with SubmitModelCache, which EntryGrid::closeEditor turns into
            // a move down; returning true keeps Enter from the editor.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
            return true;
        }
        // A refused key is swallowed before the editor sees it.
        if (refusesKey(key))
            return true;
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

// ---------------------------------------------------------------- ItemModel

ItemModel::ItemModel(const TContDataList& items, const ItemGrid::Columns& columns,
                     EditText editText, QObject* parent)
    : QAbstractTableModel(parent), m_items(items), m_columns(columns),
      m_editText(std::move(editText)) {}

void ItemModel::reload() {
    beginResetModel();
    // An empty list still shows one row, so the grid has a row to type into.
    m_rows = std::max<int>(1, int(m_items.size()));
    endResetModel();
}

void ItemModel::rowChanged(int ARow) {
    emit dataChanged(cell(0, ARow), cell(int(m_columns.size()) - 1, ARow));
}

int ItemModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int ItemModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ItemModel::data(const QModelIndex& index, int role) const {
    const int ARow = gridRow(index);
    // A row without a record, such as the blank row of an empty list, has no data; records are
    // read at ARow - 1.
    if (!index.isValid() || !hasRecord(ARow))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return ItemGrid::cellText(m_columns, m_items[ARow - 1], index.column());
    case Qt::EditRole: {
        QString text;
        // EditText fills the text and tells whether the cell is editable; when it refuses, the
        // cell has no edit value.
        return m_editText && m_editText(index.column(), ARow, &text) ? text : QVariant();
    }
    case Qt::TextAlignmentRole:
        // Always top-aligned vertically, matching drawCellText.
        return int(m_columns[index.column()].alignment | Qt::AlignTop);
    default:
        return QVariant();
    }
}

QVariant ItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal headers are answered here; the rest go to the base class.
    if (orientation == Qt::Horizontal && section >= 0 && section < m_columns.size()) {
        if (role == Qt::DisplayRole)
            return m_columns[section].title;
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ItemModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Called with a null text pointer only to ask whether the cell is editable.
    if (index.isValid() && m_editText && m_editText(index.column(), gridRow(index), nullptr))
        f |= Qt::ItemIsEditable;
    return f;
}
