// What the waybill and label windows share: the recipient list of the selected contract, filled
// by the main window; the item grid over ContDataList with its handlers; and the question
// asked before entered values are thrown away.
//
// The DrawGrid1* handlers count rows as the grid does: row 0 is the header, grid row r shows
// record r - 1 of ContDataList.
#pragma once

#include "core/catalogue.h"
#include "core/itemgrid.h"

#include <QDialog>
#include <QPalette>

class QComboBox;
class QPainter;
class EntryGrid;
class ItemModel;
class TdmMain;

class RecipientWindow : public QDialog {
    Q_OBJECT
public:
    // `columns`: the item grid's column table.
    RecipientWindow(const QString& name, const QString& caption, TdmMain& dm,
                    const ItemGrid::Columns& columns, QWidget* parent = nullptr);

    QComboBox* ComboBox1 = nullptr; // the recipients of the selected contract
    EntryGrid* DrawGrid1 = nullptr; // the item grid; the window places it

    // Replaces the entries of ComboBox1 (recipS shown, recip attached) and selects the first.
    void setRecipients(const QList<Catalogue::Recipient>& recipients);
    // Loads the item lines of the recipient selected in ComboBox1.
    virtual void LoadItems();
    // The user picked a recipient: the items of the new one, once the user agrees to lose what
    // was entered for the one shown. Picking the one shown changes nothing.
    void ComboBox1Change();

    // The grid paints a data cell: the column's text, cut with an ellipsis where it does not fit.
    virtual void DrawGrid1DrawCell(QPainter& canvas, int ACol, int ARow, const QRect& rect,
                                   const QPalette& palette, bool selected);
    // The editor's text of a cell; false when the cell cannot be edited.
    bool DrawGrid1GetEditText(int ACol, int ARow, QString* value) const;
    // Every change of the editor's text: converted and stored by the column's rule.
    void DrawGrid1SetEditText(int ACol, int ARow, const QString& value);

    // True when nothing entered would be lost, or the user has agreed to lose it: "Введённые
    // данные по получателю «…» будут потеряны. Продолжить?", Да / Нет, Нет by default.
    bool confirmDiscard();
    // Esc, the close box and "Закрыть": closes after the question.
    void reject() override;

protected:
    // The recipient attached to the selected entry. "В контракте нет позиций для отгрузки."
    // when the contract has none; the list's index error when none is selected.
    int selectedRecipient() const;
    // After ContDataList was refilled for the selected recipient: the grid shows it.
    void itemsLoaded();
    // The grid shows the list as it is (also when a load failed half-way).
    void itemsReset();
    bool eventFilter(QObject* watched, QEvent* event) override;

    TdmMain& m_dm;
    ItemModel* m_items = nullptr;

private:
    int m_shown = -1; // the entry of ComboBox1 whose items the grid shows
};

// The error of reading entry `index` of a list that has no such entry.
[[noreturn]] void raiseListIndexError(int index);
