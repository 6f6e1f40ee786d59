// The settings dialog: the VAT rate and the people who sign the documents.
#pragma once

#include "core/catalogue.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TdmMain;

class TfrmSettings : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSettings(TdmMain& dm, QWidget* parent = nullptr);

    QLineEdit* leOgrDl = nullptr;
    QLineEdit* leOgrFio = nullptr;
    QLineEdit* leOgpDl = nullptr;
    QLineEdit* leOgpFio = nullptr;
    QLineEdit* leNds = nullptr;
    QLineEdit* leGlBuh = nullptr;
    QPushButton* Button1 = nullptr; // ОК
    QPushButton* Button2 = nullptr; // Отмена
    // Why "ОК" did not save (a VAT rate that is not one); empty otherwise.
    QLabel* lblProblem = nullptr;

    void FormShow();
    void Button1Click();
    void Button2Click();

    // A filter returns the character to pass on, or the null character to discard it.
    QChar leNdsKeyPress(QChar key);
    QChar leOgrFioKeyPress(QChar key);
    QChar leOgpFioKeyPress(QChar key);
    QChar leGlBuhKeyPress(QChar key);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The fields of each settings key: value1 and, for a key of two values, value2.
    struct Fields {
        Catalogue::Setting key;
        QLineEdit* value1;
        QLineEdit* value2;
    };

    TdmMain& m_dm;
};
