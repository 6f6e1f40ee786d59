// The УПД of the waybill window's shipment: the dialog that asks for what the database does not
// hold (pre-filled from it), the document's function and the folder, and writes the checked
// file there.
#pragma once

#include "core/contractreader.h"
#include "core/updvalues.h"
#include "docs/upd.h"
#include "docs/waybillprint.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TdmMain;

class UpdDialog : public QDialog {
    Q_OBJECT
public:
    explicit UpdDialog(QWidget* parent = nullptr);

    // What the dialog holds.
    struct Entry {
        UpdValues::Stored values;
        Docs::UpdFunction function = Docs::UpdFunction::SchfDop;
        QString folder;
    };
    void setEntry(const Entry& entry);
    Entry entry() const;
    // The payer whose EDO id the second field holds.
    void setPayerName(const QString& name);

    // Run by "Сохранить" with what is entered. An error it raises is shown and the dialog stays
    // open with everything as entered; when it returns, the dialog closes.
    std::function<void(const Entry&)> onSave;

    QLabel* lbPayer = nullptr;
    QLineEdit* leEdoSender = nullptr;
    QLineEdit* leEdoRecipient = nullptr;
    QLineEdit* leSignerPosition = nullptr;
    QLineEdit* leSignerName = nullptr;
    QComboBox* cbFunction = nullptr; // СЧФДОП, ДОП
    QLineEdit* leFolder = nullptr;
    QPushButton* btnFolder = nullptr; // Папка…
    QPushButton* btnSave = nullptr;   // Сохранить
    QPushButton* btnCancel = nullptr; // Отмена

    void btnFolderClick();
    void btnSaveClick();

    // Asks for the values of the shipment's УПД and writes it: the organisations and the stored
    // values are read from `dm`, the values typed are stored there once the document has passed
    // its check, and the file goes into the folder chosen. Returns the path written, or an empty
    // text when the user cancelled; the box that follows names the file and any notes.
    static QString writeFor(TdmMain& dm, const Docs::WaybillInput& shipment,
                            const TContDataList& items, int recipient, QWidget* parent);
};
