// The label window: the item lines of one recipient, the quantity per package typed into the
// grid, and the transport and consumer labels of the current row.
#pragma once

#include "docs/labelprint.h"
#include "forms/report.h"
#include "gui/recipientwindow.h"

class QPushButton;

class TOutBar : public RecipientWindow {
    Q_OBJECT
public:
    explicit TOutBar(TdmMain& dm, QWidget* parent = nullptr);

    QPushButton* Button1 = nullptr; // Закрыть
    QPushButton* Button2 = nullptr; // Печать транспортной этикетки
    QPushButton* Button3 = nullptr; // Печать потребительской этикетки
    Forms::Report frReport1;        // the transport label
    Forms::Report frReport2;        // the consumer label

    void LoadItems() override;
    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void printLabel(Docs::LabelKind kind, const Forms::Report& design);
    Docs::LabelData currentLabel() const;
};
