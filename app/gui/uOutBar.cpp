/*
 * The label window's behaviour. The constructor lays out a fixed 936 x 483 dialog: the recipient
 * combo on top, the item grid from RecipientWindow in the middle and three buttons below.
 * LoadItems replaces ContDataList with the selected recipient's item lines from qTarvik. Both
 * print buttons go through printLabel, which builds a LabelData from the current row of qMain, the
 * combo text and the grid's current record, prepares it with one of the two designs loaded in the
 * constructor and shows the prepared report. The print clicks run through ErrorBox::guard; the
 * close click does not.
 */
#include "gui/uOutBar.h"

#include "core/catalogue.h"
#include "core/labels.h"
#include "docs/symbolcheck.h"
#include "gui/entrygrid.h"
#include "gui/errorbox.h"
#include "gui/preview.h"
#include "gui/uDmMain.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

TOutBar::TOutBar(TdmMain& dm, QWidget* parent)
    : RecipientWindow(QStringLiteral("OutBar"), QStringLiteral("Печать этикеток"), dm,
                      Labels::columns(), parent),
      frReport1(Forms::Report::load(QStringLiteral("frReport1"))),
      frReport2(Forms::Report::load(QStringLiteral("frReport2"))) {
    // Laid out by position, as designed: a fixed dialog of 936 x 483.
    setFixedSize(936, 483);

    auto* top = new QWidget(this);
    top->setGeometry(0, 0, 936, 34);
    auto* label = new QLabel(QStringLiteral("Получатель"), top);
    label->move(5, 9);
    // ComboBox1 is made by RecipientWindow and reparented into the top strip; Qt hides a widget
    // whose parent changes, so show() is needed to make it visible again.
    ComboBox1->setParent(top);
    ComboBox1->setGeometry(72, 6, 185, 21);
    ComboBox1->show();
    label->setBuddy(ComboBox1);

    // The grid fills the gap between the 34-pixel top strip and the 33-pixel bottom strip, with 2
    // pixels left on each side: it starts at y = 36 and is 483 - 34 - 33 - 4 = 412 pixels high,
    // ending at 448, just above the strip at 450.
    DrawGrid1->setGeometry(2, 36, 932, 483 - 34 - 33 - 4);

    auto* bottom = new QWidget(this);
    bottom->setGeometry(0, 483 - 33, 936, 33);
    Button2 = new QPushButton(QStringLiteral("Печать транспортной этикетки"), bottom);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(4, 6, 181, 25);
    Button3 = new QPushButton(QStringLiteral("Печать потребительской этикетки"), bottom);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setGeometry(190, 6, 195, 25);
    Button1 = new QPushButton(QStringLiteral("Закрыть"), bottom);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(852, 4, 75, 25);
    // Enter belongs to the grid: no button is pressed by it.
    for (QPushButton* b : {Button1, Button2, Button3}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { ErrorBox::guard([this] { Button2Click(); }, this); });
    connect(Button3, &QPushButton::clicked, this,
            [this] { ErrorBox::guard([this] { Button3Click(); }, this); });
}

void TOutBar::showEvent(QShowEvent* event) {
    // The window is centred on the primary screen's available area each time it is shown; with no
    // primary screen it keeps its position.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    RecipientWindow::showEvent(event);
}

void TOutBar::LoadItems() {
    // With no contract selected, the current item lines are kept as they are.
    if (!m_dm.hasSelectedContract())
        return;
    // The lines are loaded into a local first: if loading throws, the next lines are not reached
    // and ContDataList keeps its old lines.
    TContDataList items =
        Labels::loadItems(m_dm.qTarvik, m_dm.selectedContract(), selectedRecipient());
    ClearRecordList(ContDataList);
    ContDataList = std::move(items);
    itemsLoaded();
}

void TOutBar::Button1Click() {
    reject(); // after the question, when a per-package quantity would be lost
}

void TOutBar::Button2Click() {
    printLabel(Docs::LabelKind::Transport, frReport1);
}

void TOutBar::Button3Click() {
    printLabel(Docs::LabelKind::Consumer, frReport2);
}

Docs::LabelData TOutBar::currentLabel() const {
    Docs::LabelData d;
    const Catalogue::ContractRow contract = Catalogue::currentContract(m_dm.qMain);
    d.docno = contract.docno;
    d.agents = contract.agents;
    d.rem = contract.rem;
    d.recipient = ComboBox1->currentText();
    // The grid's current row (grid row 1, the first record, when there is none).
    const QModelIndex current = DrawGrid1->currentIndex();
    // ItemModel::gridRow counts from 1 for the first record. A current cell on grid row 3 gives
    // ContDataList.value(2). With no current cell the first record is used, and QList::value gives
    // a default record for an index out of range.
    const int ARow = current.isValid() ? ItemModel::gridRow(current) : 1;
    d.record = ContDataList.value(ARow - 1);
    return d;
}

void TOutBar::printLabel(Docs::LabelKind kind, const Forms::Report& design) {
    // With no item lines, nothing is prepared and neither a warning nor a preview is shown.
    if (ContDataList.isEmpty())
        return;
    Docs::PreparedLabel label = Docs::prepareLabel(design, kind, currentLabel());
    // The warnings are shown one per line before the preview, and the preview opens whether or not
    // there were any.
    if (!label.warnings.isEmpty())
        QMessageBox::warning(this, ErrorBox::applicationTitle(),
                             label.warnings.join(QLatin1Char('\n')));
    // The label as prepared and read back: the preview prepares nothing again.
    Gui::showPrepared(label.report.prepared(), this, Docs::checkedNote(label.checked));
}
