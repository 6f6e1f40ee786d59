/*
 * Builds the application's message boxes on QMessageBox. show() opens a modal critical box titled
 * with applicationTitle() and showing the message after messageText(). showException() rethrows a
 * captured exception to choose the text, and guard() sends any exception a handler throws into
 * showException(). ask() opens a Yes/No box that fitCaption() widens before exec(), because the
 * box takes its size from its layout only when it is shown.
 */
#include "gui/errorbox.h"

#include "core/apperror.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QWidget>

namespace ErrorBox {

QString applicationTitle() {
    return QStringLiteral("Тарвик");
}

// The test compares code points. A message ending in a letter or digit, such as "код 5", becomes
// "код 5.". One ending in ")", "!" or "." sorts at or below "." and is returned unchanged, and an
// empty message stays empty.
QString messageText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void fitCaption(QMessageBox& box) {
    // The title bar's text: the caption and the application's name after a dash, in a face
    // that is often larger and bold; its buttons and margins take about 130 pixels more.
    QString caption = box.windowTitle();
    const QString name = QGuiApplication::applicationDisplayName();
    // The name is added only when it is set and not already in the caption, so it is never
    // measured twice.
    if (!name.isEmpty() && !caption.contains(name))
        caption += QStringLiteral(" — ") + name;
    QFont font = box.font();
    font.setBold(true);
    // A 10-point box font is measured as 12.5-point bold.
    font.setPointSizeF(font.pointSizeF() * 1.25);
    const int width = QFontMetrics(font).horizontalAdvance(caption) + 130;
    // The box sets its own size from its layout when shown: a spacer holds the width.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

void show(const QString& message, QWidget* parent, const QString& details) {
    // With no parent given, the active window is used so the box is modal to it; when no window is
    // active the box stays without a parent.
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, applicationTitle(), messageText(message),
                    QMessageBox::Ok, parent);
    if (!details.isEmpty())
        box.setDetailedText(details);
    box.exec();
}

void showException(std::exception_ptr error, QWidget* parent) {
    try {
        std::rethrow_exception(error);
    } catch (const AppError& e) {
        show(e.message(), parent, e.details());
    } catch (const std::bad_alloc&) {
        show(QStringLiteral("Недостаточно памяти"), parent);
    } catch (const std::exception& e) {
        // what() is decoded in the locale's 8-bit encoding.
        show(QString::fromLocal8Bit(e.what()), parent);
    } catch (...) {
        show(QStringLiteral("Внутренняя ошибка программы"), parent);
    }
}

void guard(const std::function<void()>& handler, QWidget* parent) {
    try {
        handler();
    } catch (...) {
        showException(std::current_exception(), parent);
    }
}

bool ask(const QString& caption, const QString& text, QMessageBox::Icon icon, QWidget* parent) {
    QMessageBox box(icon, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    // Escape and closing the box both answer No, so only an explicit Yes returns true.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    fitCaption(box);
    return box.exec() == QMessageBox::Yes;
}

} // namespace ErrorBox
