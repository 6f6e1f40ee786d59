// The waybill window: the document header, the selected recipient's item lines with what is
// shipped, and the values kept for printing.
#pragma once

#include "core/waybill.h"
#include "docs/waybillprint.h"
#include "gui/recipientwindow.h"

#include <QPalette>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class TfrmSerialNum;

class TDoc : public RecipientWindow {
    Q_OBJECT
public:
    explicit TDoc(TdmMain& dm, QWidget* parent = nullptr);

    // The serial-number dialog that column 6 opens (created after this window).
    void setSerialDialog(TfrmSerialNum* dialog) { m_serialDialog = dialog; }

    QLineEdit* Edit1 = nullptr;           // the document number
    QDateEdit* DateTimePicker1 = nullptr; // the document date
    QComboBox* cbNaklChoose = nullptr;    // the waybill type
    QPushButton* Button2 = nullptr;       // Печать
    QCheckBox* CheckBox1 = nullptr;       // Заполнить прописью
    QPushButton* Button3 = nullptr;       // УПД (XML)…
    QPushButton* Button1 = nullptr;       // Закрыть

    // The requisites, the VAT rate and the signatories, as last loaded.
    const Waybill::PrintValues& values() const { return m_values; }
    // The reports and the row source of the waybills, kept between prints.
    Docs::WaybillPrinter& printer() { return m_printer; }

    void FormShow();
    void LoadItems() override;
    // Column 6 shows the image that opens the serial numbers; the others their text.
    void DrawGrid1DrawCell(QPainter& canvas, int ACol, int ARow, const QRect& rect,
                           const QPalette& palette, bool selected) override;
    void DrawGrid1DblClick();
    // Returns the character to pass on, or the null character to discard it.
    QChar Edit1KeyPress(QChar key);
    void Button2Click();
    // The УПД of the entered shipment: the dialog asks for what is missing and writes the file.
    void Button3Click();
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // What the window holds of the shipment: the selected contract, the document's number and
    // date, and the values kept for printing; the type is the caller's.
    Docs::WaybillInput waybillInput() const;

    Waybill::PrintValues m_values;
    TfrmSerialNum* m_serialDialog = nullptr;
    Docs::WaybillPrinter m_printer;
};
