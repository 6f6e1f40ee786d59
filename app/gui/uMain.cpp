/*
 * Builds the main window: a toolbar of command buttons with their shortcuts, the contract register
 * grid over the data module's model, and a status bar, then opens the database and fills the
 * register. The grid's current row moves the register query's current record, and selectedContract
 * reads the number from that record; the waybill and labels commands hand that contract's
 * recipients to their window and run it modally. The data module is created in the constructor and
 * deleted in the destructor, which closes the connection. Toolbar commands and the F5 refresh run
 * under ErrorBox::guard.
 */
#include "gui/uMain.h"

#include "core/catalogue.h"
#include "gui/errorbox.h"
#include "gui/uAbout.h"
#include "gui/uDmMain.h"
#include "gui/uDoc.h"
#include "gui/uOutBar.h"
#include "gui/uSettings.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QShortcut>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace {

// "Hint (Ctrl+O)": a hint with the keys that run its command.
QString withKeys(const QString& hint, const QList<QKeySequence>& keys) {
    // With no keys the hint comes back unchanged; otherwise the keys are joined with ", " in the
    // platform's own spelling.
    QStringList names;
    for (const QKeySequence& k : keys)
        names << k.toString(QKeySequence::NativeText);
    return names.isEmpty() ? hint
                           : QStringLiteral("%1 (%2)").arg(hint, names.join(QStringLiteral(", ")));
}

// Shows whether the register has the keyboard, as file lists do: the selected row in the
// highlight colour while it has the focus, in a quiet grey while the focus is elsewhere.
class FocusShade : public QObject {
public:
    explicit FocusShade(QAbstractItemView* view) : QObject(view), m_view(view) {
        view->installEventFilter(this);
        // Starts in the unfocused shade, which the first FocusIn replaces.
        shade(false);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The event is only watched: the base filter returns false, so the view still handles its
        // own focus change.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            shade(event->type() == QEvent::FocusIn);
        return QObject::eventFilter(watched, event);
    }

private:
    void shade(bool focused) {
        if (focused) {
            // A default palette drops the view's own colours, so it falls back to the inherited
            // ones and the normal highlight returns.
            m_view->setPalette(QPalette());
            return;
        }
        QPalette p = QApplication::palette(m_view);
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
            // Both colour groups are changed so the grey shows whether or not the window is
            // active; darker(115) divides the window colour's value by 1.15, and the text keeps
            // its ordinary colour so it stays readable on the grey.
            p.setColor(g, QPalette::Highlight, p.color(g, QPalette::Window).darker(115));
            p.setColor(g, QPalette::HighlightedText, p.color(g, QPalette::Text));
        }
        m_view->setPalette(p);
    }

    QAbstractItemView* m_view;
};

} // namespace

TMain::TMain(const QString& databaseName, QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Тарвик 1.4"));
    setFixedSize(718, 494);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setFixedHeight(60);
    ToolBar1->setIconSize(QSize(32, 32));
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    // The data module comes first: the buttons take their images from it.
    dmMain = new TdmMain(this);

    // The image numbers index the data module's image list; a number past its end gives an empty
    // icon.
    ToolButton1 = addButton(QStringLiteral("Загрузить"), QStringLiteral("Загрузить контракт"), 1,
                            &TMain::ToolButton1Click, {QKeySequence(Qt::CTRL | Qt::Key_O)});
    ToolButton3 = addButton(QStringLiteral("Удалить"), QStringLiteral("Удалить контракт"), 5,
                            &TMain::ToolButton3Click, {QKeySequence(Qt::Key_Delete)});
    addSeparator();
    // Also Enter or a double click on a register row (below).
    ToolButton2 = addButton(QStringLiteral("Накладные"), QStringLiteral("Выписать накладную"), 2,
                            &TMain::ToolButton2Click, {QKeySequence(Qt::CTRL | Qt::Key_P)});
    // The tooltip is rebuilt to name Enter as well; Enter works only in the register through the
    // grid's own shortcuts below, so it is not passed to addButton as a window shortcut.
    ToolButton2->setToolTip(
        withKeys(QStringLiteral("Выписать накладную"),
                 {QKeySequence(Qt::Key_Enter), QKeySequence(Qt::CTRL | Qt::Key_P)}));
    ToolButton5 = addButton(QStringLiteral("Этикетки"), QStringLiteral("Напечатать этикетки"), 3,
                            &TMain::ToolButton5Click, {QKeySequence(Qt::CTRL | Qt::Key_L)});
    addSeparator();
    ToolButton11 = addButton(QStringLiteral("Настройки"), QStringLiteral("Настройки"), 12,
                             &TMain::ToolButton11Click, {QKeySequence(Qt::Key_F9)});
    addSeparator();
    ToolButton9 = addButton(QStringLiteral("О программе"), QStringLiteral("Сведения о программе"),
                            8, &TMain::ToolButton9Click, {QKeySequence(Qt::Key_F1)});
    addSeparator();
    ToolButton7 = addButton(QStringLiteral("Выход"), QStringLiteral("Выйти из программы"), 4,
                            &TMain::ToolButton7Click, {QKeySequence(Qt::CTRL | Qt::Key_Q)});

    auto* panel = new QWidget(this);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    DBGrid1 = new QTableView(panel);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(dmMain->sMain);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->setDefaultSectionSize(18);
    DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBGrid1->verticalHeader()->setFixedWidth(12);
    DBGrid1->setWordWrap(false);
    // Tab moves on to the toolbar; the arrows move between the rows.
    DBGrid1->setTabKeyNavigation(false);
    new FocusShade(DBGrid1);
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    DBGrid1->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    const auto& cols = RegisterSource::columns();
    for (int i = 0; i < cols.size(); ++i)
        DBGrid1->setColumnWidth(i, cols[i].width);
    layout->addWidget(DBGrid1);
    setCentralWidget(panel);
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Moving the grid's current row moves the register query to the same record, which
                // is what selectedContract and the windows read; an invalid index leaves the
                // record alone.
                if (current.isValid())
                    dmMain->qMain.setRecordNo(current.row());
            });
    // Enter or a double click on a row opens the waybill window for it.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), DBGrid1);
        // Widget context limits these shortcuts to the grid, so in other widgets Enter keeps its
        // usual meaning.
        enter->setContext(Qt::WidgetShortcut);
        connect(enter, &QShortcut::activated, ToolButton2, &QToolButton::click);
    }
    connect(DBGrid1, &QTableView::doubleClicked, ToolButton2, [this](const QModelIndex& index) {
        if (index.isValid())
            ToolButton2->click();
    });
    // F5 re-reads the register: another workstation's imports and deletes show up.
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(refresh, &QShortcut::activated, this,
            [this] { ErrorBox::guard([this] { RefreshRegister(); }, this); });
    DBGrid1->setFocus(Qt::OtherFocusReason);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(19);
    StatusBar1->setSizeGripEnabled(false);
    setStatusBar(StatusBar1);

    // An error here is shown and start-up goes on with an empty register.
    ErrorBox::guard([&] { FormCreate(databaseName); }, this);
}

TMain::~TMain() {
    // Deletes the data module before QObject deletes the children, so the connection closes while
    // the window is still whole; deleting a child also takes it off the parent's list, so it is
    // not deleted a second time.
    FormDestroy();
}

QToolButton* TMain::addButton(const QString& caption, const QString& hint, int image,
                              void (TMain::*handler)(), const QList<QKeySequence>& keys) {
    auto* b = new QToolButton(ToolBar1);
    b->setText(caption);
    b->setToolTip(withKeys(hint, keys));
    b->setStatusTip(QString());
    b->setIcon(dmMain->ImageList1.value(image));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setFixedSize(75, 52);
    // Tab focus only, so clicking a button does not pull the focus out of the register.
    b->setFocusPolicy(Qt::TabFocus);
    connect(b, &QToolButton::clicked, this,
            [this, handler] { ErrorBox::guard([this, handler] { (this->*handler)(); }, this); });
    for (const QKeySequence& key : keys) {
        // Window-wide shortcuts press the button, so a key runs the same guarded handler as a
        // click.
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, b, &QToolButton::click);
    }
    ToolBar1->addWidget(b);
    return b;
}

void TMain::addSeparator() {
    auto* gap = new QWidget(ToolBar1);
    gap->setFixedWidth(8);
    ToolBar1->addWidget(gap);
}

void TMain::FormCreate(const QString& databaseName) {
    // Opening may throw; the constructor's guard then shows the error, RefreshRegister is never
    // reached and the register stays empty because the model sees a closed query.
    dmMain->dbTarvik.setDatabaseName(databaseName);
    dmMain->dbTarvik.open();
    RefreshRegister();
}

void TMain::FormDestroy() {
    // Frees the data module, which closes the connection (an open write is rolled back).
    delete dmMain;
    dmMain = nullptr;
}

void TMain::RefreshRegister() {
    // The selected contract's number is remembered before the register is reopened, so the same
    // contract stays selected when its row has moved; with nothing selected the first row is
    // chosen.
    std::optional<int> selected;
    if (hasSelectedContract())
        selected = dmMain->selectedContract();
    showRegister(selected);
}

void TMain::showRegister(std::optional<int> number) {
    try {
        // When opening fails, the model is still reset to the query's new state before the error
        // goes on to the caller, so the grid does not keep field positions of a query that has
        // changed.
        Catalogue::openRegister(*dmMain);
    } catch (...) {
        dmMain->sMain->reload();
        throw;
    }
    dmMain->sMain->reload();
    int row = 0;
    if (number) {
        const FbQuery& q = dmMain->qMain;
        const int column = q.fieldIndex(QStringLiteral("number"));
        // A linear search for the first row holding the remembered number: number 17 that moved
        // from row 4 to row 3 selects row 3; when no row matches, row 0 stays chosen.
        for (int r = 0; r < q.recordCount(); ++r) {
            if (q.value(r, column).toInt() == *number) {
                row = r;
                break;
            }
        }
    }
    selectRow(row);
}

void TMain::selectRow(int row) {
    // An empty register has no row 0, so nothing is selected and the query's record is left as it
    // is.
    if (dmMain->sMain->rowCount() > row) {
        DBGrid1->setCurrentIndex(dmMain->sMain->index(row, 0));
        DBGrid1->scrollTo(DBGrid1->currentIndex());
        // Set here as well, since the grid's signal fires only when its current row actually
        // changes.
        dmMain->qMain.setRecordNo(row);
    }
}

bool TMain::hasSelectedContract() const {
    // dmMain is null after FormDestroy; the check keeps commands from reaching a deleted module.
    return dmMain && dmMain->hasSelectedContract();
}

void TMain::ToolButton3Click() {
    if (!hasSelectedContract())
        return;
    // Enter declines: a contract is not one key away from being deleted.
    if (!ErrorBox::ask(QStringLiteral("Удаление контракта"), QStringLiteral("Удалить контракт ?"),
                       QMessageBox::NoIcon, this))
        return;
    Catalogue::deleteContract(*dmMain, dmMain->selectedContract());
    RefreshRegister();
}

void TMain::openRecipientWindow(RecipientWindow* window) {
    if (!hasSelectedContract())
        return;
    // Recipients go in before LoadItems, which reads the selected recipient; exec then runs the
    // window modally until it is closed.
    window->setRecipients(Catalogue::recipients(dmMain->qTarvik, dmMain->selectedContract()));
    window->LoadItems();
    window->exec();
}

void TMain::ToolButton2Click() {
    openRecipientWindow(m_windows.Doc);
}

void TMain::ToolButton5Click() {
    openRecipientWindow(m_windows.OutBar);
}

void TMain::ToolButton11Click() {
    m_windows.frmSettings->exec();
}

void TMain::ToolButton9Click() {
    m_windows.frmAbout->exec();
}

void TMain::ToolButton7Click() {
    close();
}
