/*
 * Builds the fixed-size About dialog: a raised panel with the program's picture beside its name
 * and build line in bold, and a default OK button that accepts the dialog. Only the widgets are
 * built here; the dialog is opened elsewhere with exec.
 */
#include "gui/uAbout.h"

#include "gui/icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("О программе"));
    setFixedSize(298, 190);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    auto* picture = new QLabel(panel);
    picture->setFixedSize(65, 57);
    picture->setScaledContents(true);
    // Image 2 of the toolbar image list is taken at 32 by 32 pixels and, with scaled contents,
    // stretched to fill the 65 by 57 label; value gives an empty icon when the list has fewer than
    // three images.
    picture->setPixmap(makeImageList().value(2).pixmap(32, 32));
    auto* product = new QLabel(QStringLiteral("Тарвик 1.4"), panel);
    QFont bold = product->font();
    bold.setBold(true);
    bold.setPointSize(10);
    product->setFont(bold);
    auto* build = new QLabel(QStringLiteral("сборка 18 апреля 2011 года"), panel);
    auto* text = new QVBoxLayout;
    text->addWidget(product);
    text->addWidget(build);
    text->addStretch();
    auto* row = new QHBoxLayout(panel);
    row->addWidget(picture, 0, Qt::AlignTop);
    row->addLayout(text);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
}
