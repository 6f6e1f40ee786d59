// The window's command line: Qt's standard options before or after the database name, read by
// the program and taken by Qt itself.
#include "gui/tarvikapp.h"

#include <QTemporaryDir>
#include <QWidget>
#include <QtTest/QtTest>

#include <vector>

namespace {

// The command line the application object of this test was created with.
QString styleSheetFile;
// givenWords is set in main before the application object exists. It is passed to that object and
// parsed again by qtTakesItsOptions; styleSheetFile is the path of the stylesheet written there.
QStringList givenWords;

} // namespace

class TestStartArgs : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void qtTakesItsOptions();
};

// Each row gives the words after the program name. In rows with an error, the database and font
// columns are left empty and parse does not compare them.
void TestStartArgs::parse_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("error");
    const QString none;
    QTest::newRow("nothing") << QStringList{} << none << none << none;
    QTest::newRow("a database") << QStringList{"a.gdb"} << "a.gdb" << none << none;
    // An empty word is not taken as a database name.
    QTest::newRow("an empty name") << QStringList{""} << none << none << none;
    QTest::newRow("a server database")
        << QStringList{"srv/3050:/data/a.gdb"} << "srv/3050:/data/a.gdb" << none << none;
    // Qt's options that take a value consume the next word, so "f.qss" is not read as a second
    // database name.
    QTest::newRow("options before")
        << QStringList{"-stylesheet", "f.qss", "a.gdb"} << "a.gdb" << none << none;
    QTest::newRow("options after")
        << QStringList{"a.gdb", "-stylesheet", "f.qss", "-reverse"} << "a.gdb" << none << none;
    QTest::newRow("two dashes") << QStringList{"--style", "fusion", "a.gdb"} << "a.gdb" << none
                                << none;
    // A value joined with '=' is accepted with one dash or two.
    QTest::newRow("joined values")
        << QStringList{"-style=fusion", "a.gdb", "--stylesheet=f.qss"} << "a.gdb" << none << none;
    QTest::newRow("platform with its options")
        << QStringList{"-platform", "offscreen:fontengine=freetype", "a.gdb"} << "a.gdb" << none
        << none;
    QTest::newRow("geometry, title, session") << QStringList{"a.gdb",
                                                             "-qwindowgeometry",
                                                             "640x480+10+10",
                                                             "-qwindowtitle",
                                                             "Склад",
                                                             "-session",
                                                             "s1",
                                                             "-widgetcount"}
                                              << "a.gdb" << none << none;
    QTest::newRow("X11's own") << QStringList{"-display",  ":1",      "-name", "tarvik",
                                              "-geometry", "800x600", "a.gdb", "-nograb"}
                               << "a.gdb" << none << none;
    QTest::newRow("font") << QStringList{"-font", "DejaVu Sans,10", "a.gdb"} << "a.gdb"
                          << "DejaVu Sans,10" << none;
    // The word after an option that needs a value is taken as that value, even when it starts with
    // a dash.
    QTest::newRow("a value that looks like an option")
        << QStringList{"-stylesheet", "-x.qss", "a.gdb"} << "a.gdb" << none << none;
    // After "--" a word starting with a dash is read as the database name.
    QTest::newRow("a database after --")
        << QStringList{"-reverse", "--", "-odd.gdb"} << "-odd.gdb" << none << none;
    QTest::newRow("unknown option")
        << QStringList{"-bogus"} << none << none << "Неизвестный параметр: -bogus";
    QTest::newRow("unknown option after the database")
        << QStringList{"a.gdb", "--bogus"} << none << none << "Неизвестный параметр: --bogus";
    // Qt takes -platform's value only as the next word.
    QTest::newRow("joined value Qt does not take")
        << QStringList{"-platform=offscreen", "a.gdb"} << none << none
        << "Неизвестный параметр: -platform=offscreen";
    QTest::newRow("value missing")
        << QStringList{"a.gdb", "-style"} << none << none << "Не указано значение после -style";
    // A second name is an error, and the message names the first word, not the second.
    QTest::newRow("two names") << QStringList{"a.gdb", "b.gdb"} << none << none
                               << "Неизвестная команда: a.gdb";
}

void TestStartArgs::parse() {
    QFETCH(QStringList, words);
    QFETCH(QString, database);
    QFETCH(QString, font);
    QFETCH(QString, error);
    const WindowArguments a = parseWindowArguments(words);
    QCOMPARE(a.error, error);
    // When an error is expected, the database and the font are not compared.
    if (!error.isEmpty())
        return;
    QCOMPARE(a.database, database);
    QCOMPARE(a.font, font);
}

// The application object of this test was made from a command line with Qt's options around
// the database name: Qt applied them and took them out, the program read the name and the font.
void TestStartArgs::qtTakesItsOptions() {
    // Qt applied -stylesheet itself: the application's stylesheet refers to the file written in
    // main.
    QVERIFY2(qApp->styleSheet().contains(styleSheetFile), qPrintable(qApp->styleSheet()));
    // -reverse was applied by Qt as a right-to-left layout.
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    // Qt removed -stylesheet, -reverse and -qwindowgeometry with their values. -font and its value
    // stay in the arguments for the program to read.
    QCOMPARE(QCoreApplication::arguments().mid(1),
             (QStringList{"a.gdb", "-font", "DejaVu Serif,11"}));
    // The full word list is parsed, Qt's options included, so parseWindowArguments must step over
    // them by itself.
    const WindowArguments a = parseWindowArguments(givenWords);
    QCOMPARE(a.error, QString());
    QCOMPARE(a.database, QStringLiteral("a.gdb"));
    QCOMPARE(startupDatabaseName(a.database), QStringLiteral("a.gdb"));
    const QFont font = windowFont(a.font);
    QCOMPARE(font.family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(font.pointSize(), 11);
    // A font given without a size gets 8 points.
    QCOMPARE(windowFont(QStringLiteral("DejaVu Sans")).pointSize(), 8);
    // The first window shown takes the geometry.
    QWidget w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // -qwindowgeometry 320x200+7+9 sizes the first window shown to 320 by 200.
    QCOMPARE(w.size(), QSize(320, 200));
}

int main(int argc, char** argv) {
    // The directory and the stylesheet file in it must outlive the application object and the
    // test, so they are made first in main.
    QTemporaryDir dir;
    styleSheetFile = dir.filePath(QStringLiteral("look.qss"));
    QFile qss(styleSheetFile);
    if (!qss.open(QIODevice::WriteOnly))
        return 1;
    qss.write("QWidget { color: #203040; }\n");
    qss.close();
    givenWords = {"-stylesheet",      styleSheetFile, "a.gdb", "-reverse",
                  "-qwindowgeometry", "320x200+7+9",  "-font", "DejaVu Serif,11"};
    // `bytes` owns the text of each word and `words` points into it. Both live until main returns,
    // as long as the application object that was given those pointers.
    std::vector<QByteArray> bytes = {QByteArray(argv[0])};
    for (const QString& w : givenWords)
        bytes.push_back(w.toLocal8Bit());
    std::vector<char*> words;
    for (QByteArray& b : bytes)
        words.push_back(b.data());
    // As for a real argv, the pointer list ends with a null pointer.
    words.push_back(nullptr);
    // The count is passed by reference, and Qt lowers it as it takes its options out.
    int count = int(bytes.size());
    TarvikApplication app(count, words.data());
    TestStartArgs test;
    // The test runner gets the process's real argc and argv, not the built command line, so test
    // options still reach QTest.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startargs.moc"
