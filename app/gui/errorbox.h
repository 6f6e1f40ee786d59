// The application's message boxes: errors and the questions before a command.
#pragma once

#include <QMessageBox>
#include <QString>
#include <exception>
#include <functional>

class QWidget;

namespace ErrorBox {

// The title of every message box.
QString applicationTitle();

// The text an error box shows: a full stop is appended when the message's last character
// sorts after "." (so messages ending in "!" or "." stay as they are).
QString messageText(const QString& message);

// Shows the error box: stop icon, OK button, caption "Тарвик". `details` (the database
// engine's own text, say) is folded under the box's details button.
void show(const QString& message, QWidget* parent = nullptr, const QString& details = {});

// Shows the error of an exception caught at the top of an event.
void showException(std::exception_ptr error, QWidget* parent = nullptr);

// Runs an event handler; an error it raises ends in the error box.
void guard(const std::function<void()>& handler, QWidget* parent = nullptr);

// Asks with the buttons Yes and No, No the default: Enter and Escape decline. True only when
// the user answers Yes.
bool ask(const QString& caption, const QString& text, QMessageBox::Icon icon,
         QWidget* parent = nullptr);

// Widens a box so that the window manager can show its whole caption (with the application's
// name, which the title bar adds) beside the title bar's buttons.
void fitCaption(QMessageBox& box);

} // namespace ErrorBox
