// Data-entry grids: a table view whose cells are edited in place with a line editor that reports
// every change of its text at once, keyboard use as in desktop data-entry grids, and the one
// model of the item grids of the waybill and label windows.
//
// - Typing a character on an editable cell starts editing with that character; F2, Enter and a
//   double click start editing with the stored text; Ctrl+V on a cell edits it with the
//   clipboard's text.
// - Enter in the editor commits and moves one row down; Tab and Shift+Tab commit and go on to
//   the next (previous) editable cell, along the row and then on the next row; Esc closes the
//   editor. What the editor reported stays stored in every case.
// - Enter on a cell that cannot be edited is reported by enterPressed().
// - A cell whose text is cut shows the whole text as its tooltip.
#pragma once

#include "core/contractreader.h"
#include "core/itemgrid.h"

#include <QAbstractTableModel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

// A rectangle moved inwards by `margin` on all four sides.
QRect ShrinkRect(const QRect& rect, int margin);

// The rectangle a grid cell's text is drawn in: the cell shrunk by 2 pixels.
QRect cellTextRect(const QRect& cell);

// Draws a cell's text: one line per line break, not wrapped, each line cut with an ellipsis
// where it does not fit `rect`.
void drawCellText(QPainter& canvas, const QRect& rect, const QString& text,
                  Qt::Alignment alignment);
// True when drawCellText would cut the text: a line wider than `rect` or more lines than fit.
bool cellTextCut(const QFontMetrics& fm, const QRect& rect, const QString& text);

class EntryGrid : public QTableView {
    Q_OBJECT
public:
    explicit EntryGrid(QWidget* parent = nullptr);

    // The editor of the current cell, while one is open.
    QLineEdit* editor() const;
    // Typed characters edit; they do not search the column.
    void keyboardSearch(const QString&) override {}

signals:
    void enterPressed(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    QModelIndex nextEditable(const QModelIndex& from, int step) const;
};

// The line editor of a grid cell. A paste goes through pasteText(): a text of several lines is
// offered to `pastedLines` first (which returns true when it took them); otherwise the editor
// inserts it as typed text, without the line break that ends a copied spreadsheet cell.
class CellEditor : public QLineEdit {
    Q_OBJECT
public:
    explicit CellEditor(QWidget* parent = nullptr);

    std::function<bool(const QString& text)> pastedLines;

    void pasteText(const QString& text);
    void pasteClipboard();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// The delegate of a EntryGrid. The editor starts with the cell's edit text; each change the
// user makes is handed to `edited`, which stores it and returns the text the editor is to show
// from then on (the typed text, or a cut one). `keyAllowed` filters typed characters before the
// editor gets them. Committing stores nothing more: every change is stored already.
class EntryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using Edited = std::function<QString(const QModelIndex& index, const QString& text)>;
    using KeyFilter = std::function<bool(QChar ch)>;
    // A text of several lines pasted into the cell; returns true when it was taken.
    using Pasted = std::function<bool(const QModelIndex& index, const QString& text)>;
    // Draws a cell over the background the style has drawn; none: the style draws the text.
    using DrawCell = std::function<void(QPainter& canvas, const QStyleOptionViewItem& option,
                                        const QModelIndex& index)>;

    EntryDelegate(Edited edited, KeyFilter keyAllowed, QObject* parent = nullptr);

    void setPasted(Pasted pasted) { m_pasted = std::move(pasted); }
    void setDrawCell(DrawCell draw) { m_drawCell = std::move(draw); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

    // True when a key event carries typed characters that `keyAllowed` refuses. Keys that work
    // the grid or the window (Enter, Esc, Tab, Delete) and shortcuts with Ctrl are not typed
    // characters.
    bool refusesKey(const QKeyEvent* event) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Edited m_edited;
    KeyFilter m_keyAllowed;
    Pasted m_pasted;
    DrawCell m_drawCell;
};

// The rows of an item grid: the records of an item list, at least one (blank) row, with the
// columns of a column table. Which cells can be edited and their editor's text come from
// `editText`, the window's DrawGrid1GetEditText.
//
// Rows are counted two ways: the model's rows from 0, and the grid rows of the windows'
// DrawGrid1* handlers, where row 0 is the header and grid row r shows record r - 1.
class ItemModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using EditText = std::function<bool(int ACol, int ARow, QString* value)>;

    ItemModel(const TContDataList& items, const ItemGrid::Columns& columns, EditText editText,
              QObject* parent = nullptr);

    const ItemGrid::Columns& columns() const { return m_columns; }
    // Grid row r (from 1) shows a record.
    bool hasRecord(int ARow) const { return ARow >= 1 && ARow <= m_items.size(); }
    static int gridRow(const QModelIndex& index) { return index.row() + 1; }
    QModelIndex cell(int ACol, int ARow) const { return index(ARow - 1, ACol); }

    // After the list was refilled.
    void reload();
    // After a record changed: its whole row is painted again.
    void rowChanged(int ARow);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const TContDataList& m_items;
    const ItemGrid::Columns& m_columns;
    EditText m_editText;
    int m_rows = 1;
};
