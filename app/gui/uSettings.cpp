/*
 * Builds the fixed-size settings dialog by hand and moves the four settings keys between its line
 * edits and the database held by TdmMain. Each time the program shows the dialog, FormShow fills
 * the fields from the stored settings. "ОК" checks the VAT rate, writes all four keys inside one
 * m_dm.write call and accepts, while "Отмена" only rejects. The Fields table ties each key to one
 * or two edits, so loading and saving walk the same pairs. Character filters sit on four of the
 * six edits as validators, and errors from loading or saving are shown by ErrorBox::guard instead
 * of escaping the slot.
 */
#include "gui/uSettings.h"

#include "core/settingsinput.h"
#include "gui/errorbox.h"
#include "gui/keyfilter.h"
#include "gui/uDmMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace {

QLineEdit* labelledEdit(QWidget* parent, const char* name, const QString& label, int left, int top,
                        int width) {
    // The edit sits at the given box, 21 pixels tall. Its caption is placed 16 pixels higher and
    // 60 pixels wider, so longer captions are not clipped.
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(left, top, width, 21);
    auto* caption = new QLabel(label, parent);
    caption->setGeometry(left, top - 16, width + 60, 14);
    // The buddy link lets a mnemonic in the caption, if it has one, move focus to the edit.
    caption->setBuddy(edit);
    return edit;
}

} // namespace

TfrmSettings::TfrmSettings(TdmMain& dm, QWidget* parent) : QDialog(parent), m_dm(dm) {
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Настройки"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Every child below uses absolute geometry inside this 496 × 288 area: the field panel takes
    // the top 221 pixels and the button panel the remaining 67.
    setFixedSize(496, 288);

    auto* top = new QWidget(this);
    top->setGeometry(0, 0, 496, 221);
    auto* l1 = new QLabel(QStringLiteral("Отпуск груза разрешил"), top);
    l1->setGeometry(16, 42, 140, 16);
    auto* l2 = new QLabel(QStringLiteral("Отпуск груза произвёл"), top);
    l2->setGeometry(17, 100, 140, 16);
    // Created in Tab order: row by row, left to right.
    leOgrDl = labelledEdit(top, "leOgrDl", QStringLiteral("Должность"), 160, 40, 145);
    leOgrFio = labelledEdit(top, "leOgrFio", QStringLiteral("ФИО"), 344, 40, 121);
    leOgpDl = labelledEdit(top, "leOgpDl", QStringLiteral("Должность"), 160, 96, 145);
    leOgpFio = labelledEdit(top, "leOgpFio", QStringLiteral("ФИО"), 344, 96, 121);
    leGlBuh =
        labelledEdit(top, "leGlBuh", QStringLiteral("Главный (старший) бухгалтер"), 16, 168, 289);
    leNds = labelledEdit(top, "leNds", QStringLiteral("Ставка НДС, %"), 344, 168, 121);
    lblProblem = new QLabel(top);
    lblProblem->setObjectName(QStringLiteral("lblProblem"));
    lblProblem->setGeometry(16, 195, 464, 18);
    QPalette warning = lblProblem->palette();
    warning.setColor(QPalette::WindowText, QColor(0xb0, 0, 0));
    lblProblem->setPalette(warning);
    // A correction takes the complaint away.
    connect(leNds, &QLineEdit::textEdited, lblProblem, &QLabel::clear);
    // The filters judge the characters that are typed, pasted or dropped; Backspace, Delete and
    // every other editing key work in every field. The VAT field holds at most 2 characters:
    // its filter keeps the limit, so that the characters it drops do not count against it.
    const int noLimit = leOgrFio->maxLength();
    const std::pair<QLineEdit*, QChar (TfrmSettings::*)(QChar)> filters[] = {
        {leOgrFio, &TfrmSettings::leOgrFioKeyPress},
        {leOgpFio, &TfrmSettings::leOgpFioKeyPress},
        {leNds, &TfrmSettings::leNdsKeyPress},
        {leGlBuh, &TfrmSettings::leGlBuhKeyPress},
    };
    for (const auto& [edit, filter] : filters) {
        edit->setValidator(new KeyFilterValidator(
            edit, [this, filter = filter](QChar ch) { return (this->*filter)(ch); },
            edit == leNds ? VatRate::kMaxLength : noLimit));
    }

    auto* bottom = new QWidget(this);
    bottom->setGeometry(0, 221, 496, 67);
    Button1 = new QPushButton(QStringLiteral("ОК"), bottom);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(104, 24, 75, 25);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Отмена"), bottom);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(314, 24, 75, 25);
    setTabOrder(leOgrDl, leOgrFio);
    setTabOrder(leOgrFio, leOgpDl);
    setTabOrder(leOgpDl, leOgpFio);
    setTabOrder(leOgpFio, leGlBuh);
    setTabOrder(leGlBuh, leNds);
    setTabOrder(leNds, Button1);
    setTabOrder(Button1, Button2);
    // Wrapping Button1Click in ErrorBox::guard means an exception from the write shows a message
    // and skips accept(), leaving the dialog open with the typed values.
    connect(Button1, &QPushButton::clicked, this,
            [this] { ErrorBox::guard([this] { Button1Click(); }, this); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

QChar TfrmSettings::leNdsKeyPress(QChar key) {
    return KeyFilters::digitAllowed(key) ? key : QChar();
}
QChar TfrmSettings::leOgrFioKeyPress(QChar key) {
    return KeyFilters::nameAllowed(key) ? key : QChar();
}
QChar TfrmSettings::leOgpFioKeyPress(QChar key) {
    return KeyFilters::nameAllowed(key) ? key : QChar();
}
QChar TfrmSettings::leGlBuhKeyPress(QChar key) {
    return KeyFilters::nameAllowed(key) ? key : QChar();
}

void TfrmSettings::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window;
    // skipping them keeps unsaved edits instead of reloading over them.
    if (!event->spontaneous())
        ErrorBox::guard([this] { FormShow(); }, this);
}

void TfrmSettings::FormShow() {
    using Catalogue::Setting;
    lblProblem->clear();
    const Fields loads[] = {
        {Setting::Nds, leNds, nullptr},
        {Setting::OtpGrRaz, leOgrDl, leOgrFio},
        {Setting::OtpGrPr, leOgpDl, leOgpFio},
        {Setting::GlBuh, leGlBuh, nullptr},
    };
    for (const Fields& l : loads) {
        // A key with no stored value is skipped, so its fields keep whatever text they had.
        const auto values = Catalogue::readSetting(m_dm.qTarvik, l.key);
        if (!values)
            continue;
        setStoredText(l.value1, values->value1);
        // Only keys with two values fill the second edit; value2 is null for the rest.
        if (l.value2)
            setStoredText(l.value2, values->value2);
    }
}

void TfrmSettings::Button1Click() {
    using Catalogue::Setting;
    // A VAT rate the waybills cannot print is not saved: the dialog stays open on the field.
    const QString problem = VatRate::problem(leNds->text());
    lblProblem->setText(problem);
    if (!problem.isEmpty()) {
        leNds->setFocus(Qt::OtherFocusReason);
        leNds->selectAll();
        return;
    }
    const Fields saves[] = {
        {Setting::OtpGrRaz, leOgrDl, leOgrFio},
        {Setting::OtpGrPr, leOgpDl, leOgpFio},
        {Setting::GlBuh, leGlBuh, nullptr},
        {Setting::Nds, leNds, nullptr},
    };
    // One write operation: run again when another workstation gets in the way.
    m_dm.write([&] {
        // A key with only one field is written with an empty second value.
        for (const Fields& s : saves)
            Catalogue::writeSetting(m_dm.qTarvik, s.key,
                                    {s.value1->text(), s.value2 ? s.value2->text() : QString()});
    });
    accept();
}

void TfrmSettings::Button2Click() {
    reject();
}
