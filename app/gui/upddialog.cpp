/*
 * Asks for the УПД values the database does not hold, then builds and writes the file through a
 * callback. writeFor is the entry point: it reads the parties and stored values from TdmMain,
 * pre-fills the dialog with setEntry and installs onSave. btnSaveClick checks the folder, runs
 * onSave and accepts only if nothing threw; otherwise ErrorBox::guard catches the AppError and
 * leaves the dialog open. entry() is the one reader of the widgets, used both by saving and by the
 * folder picker. A folder written to successfully is remembered in a process-wide static and
 * offered first the next time.
 */
#include "gui/upddialog.h"

#include "core/apperror.h"
#include "gui/errorbox.h"
#include "gui/uDmMain.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// The folder of the last file written, for the next one while the program runs.
QString& lastFolder() {
    static QString folder;
    return folder;
}

QString defaultFolder() {
    // Order of choice: the last folder written if it still exists, else the user's Documents
    // folder if it exists, else the home directory.
    if (!lastFolder().isEmpty() && QDir(lastFolder()).exists())
        return lastFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

UpdDialog::UpdDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgUpd"));
    setWindowTitle(QStringLiteral("УПД (XML)"));
    setMinimumWidth(560);

    auto* box = new QVBoxLayout(this);
    lbPayer = new QLabel(this);
    lbPayer->setWordWrap(true);
    box->addWidget(lbPayer);

    auto* form = new QFormLayout;
    // The lambda takes the member pointer by reference, so it both creates the edit and stores it
    // in the named field.
    const auto field = [this, form](QLineEdit*& edit, const char* name, const QString& label) {
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        form->addRow(label, edit);
    };
    field(leEdoSender, "leEdoSender", QStringLiteral("Идентификатор ЭДО продавца"));
    field(leEdoRecipient, "leEdoRecipient", QStringLiteral("Идентификатор ЭДО покупателя"));
    field(leSignerPosition, "leSignerPosition", QStringLiteral("Должность подписанта"));
    field(leSignerName, "leSignerName", QStringLiteral("ФИО подписанта"));
    leSignerName->setPlaceholderText(QStringLiteral("Фамилия Имя Отчество"));
    cbFunction = new QComboBox(this);
    cbFunction->setObjectName(QStringLiteral("cbFunction"));
    cbFunction->addItems({QStringLiteral("СЧФДОП — счёт-фактура и передаточный документ"),
                          QStringLiteral("ДОП — передаточный документ без счёта-фактуры")});
    form->addRow(QStringLiteral("Функция документа"), cbFunction);
    auto* folderRow = new QHBoxLayout;
    leFolder = new QLineEdit(this);
    leFolder->setObjectName(QStringLiteral("leFolder"));
    btnFolder = new QPushButton(QStringLiteral("Папка…"), this);
    btnFolder->setObjectName(QStringLiteral("btnFolder"));
    // Only btnSave is the default button. Turning autoDefault off on the other buttons keeps Enter
    // from pressing them when they have focus.
    btnFolder->setAutoDefault(false);
    folderRow->addWidget(leFolder, 1);
    folderRow->addWidget(btnFolder);
    form->addRow(QStringLiteral("Сохранить в папку"), folderRow);
    box->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    box->addLayout(buttons);

    connect(btnFolder, &QPushButton::clicked, this, [this] { btnFolderClick(); });
    connect(btnSave, &QPushButton::clicked, this,
            [this] { ErrorBox::guard([this] { btnSaveClick(); }, this); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void UpdDialog::setEntry(const Entry& e) {
    leEdoSender->setText(e.values.edoSender);
    leEdoRecipient->setText(e.values.edoRecipient);
    leSignerPosition->setText(e.values.signerPosition);
    leSignerName->setText(e.values.signerName);
    // Index 1 is the ДОП item, added second. Any other function selects the first item, СЧФДОП,
    // which matches what entry() reads back.
    cbFunction->setCurrentIndex(e.function == Docs::UpdFunction::Dop ? 1 : 0);
    leFolder->setText(QDir::toNativeSeparators(e.folder));
}

UpdDialog::Entry UpdDialog::entry() const {
    Entry e;
    e.values.edoSender = leEdoSender->text().trimmed();
    e.values.edoRecipient = leEdoRecipient->text().trimmed();
    e.values.signerPosition = leSignerPosition->text().trimmed();
    // simplified() also collapses runs of inner whitespace to single blanks, so "Иванов  Иван" is
    // stored with one space. The other fields are only trimmed.
    e.values.signerName = leSignerName->text().simplified();
    e.function =
        cbFunction->currentIndex() == 1 ? Docs::UpdFunction::Dop : Docs::UpdFunction::SchfDop;
    // The folder is shown with native separators but handed on with forward slashes.
    e.folder = QDir::fromNativeSeparators(leFolder->text().trimmed());
    return e;
}

void UpdDialog::setPayerName(const QString& name) {
    lbPayer->setText(name.isEmpty() ? QStringLiteral("Покупатель: не указан в контракте")
                                    : QStringLiteral("Покупатель: %1").arg(name));
}

void UpdDialog::btnFolderClick() {
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Папка для файла УПД"), entry().folder);
    // A cancelled picker returns an empty path, which leaves the field unchanged.
    if (!folder.isEmpty())
        leFolder->setText(QDir::toNativeSeparators(folder));
}

void UpdDialog::btnSaveClick() {
    const Entry e = entry();
    // An AppError thrown here reaches ErrorBox::guard, so the dialog stays open. The same holds
    // for any error from onSave, because accept() is reached only after it returns.
    if (e.folder.isEmpty())
        throw AppError(QStringLiteral("Не указана папка для файла УПД"));
    if (!QDir(e.folder).exists())
        throw AppError(QStringLiteral("Папка «%1» не существует").arg(e.folder));
    if (onSave)
        onSave(e);
    accept();
}

QString UpdDialog::writeFor(TdmMain& dm, const Docs::WaybillInput& shipment,
                            const TContDataList& items, int recipient, QWidget* parent) {
    const int contract = dm.selectedContract();
    const UpdValues::Parties parties = UpdValues::loadParties(dm.qTarvik, contract, recipient);
    UpdDialog dialog(parent);
    // A contract without a payer yields a null payer pointer, shown as "не указан".
    dialog.setPayerName(parties.payer ? parties.payer->full_naim : QString());
    dialog.setEntry({UpdValues::load(dm.qTarvik, parties.payerId),
                     Docs::defaultUpdFunction(shipment.values.nds), defaultFolder()});
    QString path;
    QStringList notes;
    // The callback runs only inside dialog.exec() below, while path and notes are still in scope.
    dialog.onSave = [&](const Entry& e) {
        Docs::UpdExtra extra;
        extra.supplier = parties.supplier;
        extra.payer = parties.payer;
        extra.recipient = parties.recipient;
        extra.edoSender = e.values.edoSender;
        extra.edoRecipient = e.values.edoRecipient;
        extra.signerPosition = e.values.signerPosition;
        extra.signerName = e.values.signerName;
        extra.function = e.function;
        // The file is built first, so if Docs::Upd throws, nothing is stored and nothing is
        // written. The typed values are stored before writeUpd, and the folder is remembered only
        // after writeUpd returns.
        const Docs::UpdFile file = Docs::Upd(shipment, items, extra);
        // Kept for every workstation once a document has accepted them.
        UpdValues::save(dm, parties.payerId, e.values);
        path = Docs::writeUpd(file, e.folder);
        notes = file.notes;
        lastFolder() = e.folder;
    };
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    QMessageBox box(QMessageBox::Information, ErrorBox::applicationTitle(),
                    QStringLiteral("УПД записан в файл\n%1").arg(QDir::toNativeSeparators(path)),
                    QMessageBox::Ok, parent);
    // The built file's notes go below the main message, one per line; the box appears only after
    // the dialog was accepted.
    if (!notes.isEmpty())
        box.setInformativeText(notes.join(QLatin1Char('\n')));
    box.exec();
    return path;
}
