// The application object and start-up.
#pragma once

#include <QApplication>
#include <QFont>
#include <QString>

class TMain;
class TDoc;
class TOutBar;
class TfrmSerialNum;
class TdlgInpFin;
class TfrmAbout;
class TfrmSettings;

// An error that escapes an event handler ends in the error box instead of ending the program.
class TarvikApplication : public QApplication {
public:
    TarvikApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The windows of the application, created once at start-up in this order.
struct AppForms {
    TMain* Main = nullptr;
    TDoc* Doc = nullptr;
    TOutBar* OutBar = nullptr;
    TfrmSerialNum* frmSerialNum = nullptr;
    TdlgInpFin* dlgInpFin = nullptr;
    TfrmAbout* frmAbout = nullptr;
    TfrmSettings* frmSettings = nullptr;
};
AppForms& forms();

// What the window's command line says (the words after the program's name): Qt's standard
// options, before or after the database name, and at most one database name.
//   -style S, -stylesheet F (also -style=S, -stylesheet=F), -platform P, -platformtheme T,
//   -platformpluginpath D, -plugin P, -qwindowgeometry G, -qwindowtitle T, -qwindowicon I,
//   -session S, -reverse, -widgetcount, and those of X11 (-display, -geometry, -title, -icon,
//   -name, -visual, -nograb, -dograb): left to Qt, which takes them out when the application
//   object is created;
//   -font F: the windows' font, a family ("DejaVu Sans") or a full description
//   ("DejaVu Sans,10"), in place of the font the windows are laid out for;
//   "--" ends the options: the word after it is the database name even when it starts with "-".
// An option may be written with one dash or two.
struct WindowArguments {
    QString database; // as given (empty: the default database)
    QString font;
    // Why the words cannot start the window ("Неизвестный параметр: -x"); empty when they can.
    QString error;
};
WindowArguments parseWindowArguments(const QStringList& words);

// The database a start with this name opens: the name unchanged when it is not empty,
// otherwise the default database (defaultDatabasePath in core/dbconnection.h).
QString startupDatabaseName(const QString& name);

// Loads Qt's own Russian texts (standard buttons, file and print dialogs, context menus) from
// Qt's translations folder; before any window is created.
void installQtTranslations();

// The windows' font: the face they are laid out for (a sans-serif at 8 points), or the one
// `description` names (-font): a family, or a full description as QFont::toString writes it.
QFont windowFont(const QString& description = {});

// Creates the seven windows for the database `databaseName` in `font` (errors are shown and
// start-up goes on) and shows the main window.
void createForms(const QString& databaseName, const QFont& font = windowFont());
// Destroys them again (the main window last, which closes the connection).
void destroyForms();

// Start-up with the arguments parsed from argv: title, windows, event loop. Returns the exit
// code.
int runTarvik(int argc, char** argv, const WindowArguments& arguments);
