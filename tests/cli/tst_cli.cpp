// The executable's commands, run as processes.
#include "runtarvik.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QtTest>
#include <csignal>

namespace {

using Run = TarvikRun;

// One wrapper so every test calls the program the same way; the tests read code, out and err from
// its result.
Run tarvik(const QStringList& args) {
    return runTarvik(args);
}

} // namespace

// Each slot starts the executable as a process of its own, through tarvik() or a QProcess pointed
// at TARVIK_BIN. The slot judges it by exit code, its streams, the files it leaves and, for the
// window, the files it holds open.
class TestCli : public QObject {
    Q_OBJECT
private slots:
    void createDbThenList();
    void errors_data();
    void errors();
    void usageErrorsInRussian_data();
    void usageErrorsInRussian();
    void windowTakesQtOptions_data();
    void windowTakesQtOptions();
    void helpAndVersion();
    void stderrCarriesOnlyOwnMessages();
    void windowEndsOnTerminate_data();
    void windowEndsOnTerminate();
};

void TestCli::createDbThenList() {
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("x.gdb"));
    Run r = tarvik({QStringLiteral("create-db"), db});
    QCOMPARE(r.code, 0);
    QVERIFY(QFileInfo::exists(db));
    r = tarvik({QStringLiteral("list"), QStringLiteral("--db"), db});
    QCOMPARE(r.code, 0);
    // A freshly created database lists nothing: stdout is empty.
    QCOMPARE(r.out, QString());
    // The file exists now: a second creation refuses and leaves it alone.
    const qint64 size = QFileInfo(db).size();
    r = tarvik({QStringLiteral("create-db"), db});
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains(QStringLiteral("уже существует")));
    QCOMPARE(QFileInfo(db).size(), size);
    // The refused creation left the file usable: list still succeeds on it.
    r = tarvik({QStringLiteral("list"), QStringLiteral("--db"), db});
    QCOMPARE(r.code, 0);
}

// "@dir" stands for a temporary folder made for each row in errors(), so the missing files and
// folders are paths inside it that are never created.
void TestCli::errors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("list of a missing database") << QStringList{
        QStringLiteral("list"), QStringLiteral("--db"), QStringLiteral("@dir/no.gdb")};
    QTest::newRow("create-db without a file") << QStringList{QStringLiteral("create-db")};
    QTest::newRow("create-db in a missing folder")
        << QStringList{QStringLiteral("create-db"), QStringLiteral("@dir/no/such/x.gdb")};
    QTest::newRow("unknown option") << QStringList{QStringLiteral("list"), QStringLiteral("--x")};
    // A lone option with no command before it.
    QTest::newRow("unknown command option") << QStringList{QStringLiteral("--bogus")};
}

void TestCli::errors() {
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    // Substitutes the row's own temporary folder before the run; QTemporaryDir removes it when the
    // row ends.
    for (QString& a : args)
        a.replace(QStringLiteral("@dir"), dir.path());
    const Run r = tarvik(args);
    QCOMPARE(r.code, 1);
    QVERIFY(!r.err.trimmed().isEmpty());
    // A failing command prints no tab-separated output on stdout.
    QCOMPARE(r.out.contains(QStringLiteral("\t")), false);
}

void TestCli::usageErrorsInRussian_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    // Each row pairs the arguments with the exact first line of stderr expected.
    QTest::newRow("value missing after --db")
        << QStringList{"list", "--db"} << "Не указано значение после --db";
    QTest::newRow("value missing after --contract")
        << QStringList{"items", "--recipient", "1", "--contract"}
        << "Не указано значение после --contract";
    QTest::newRow("unknown option of a command")
        << QStringList{"list", "--bogus"} << "Неизвестный параметр: --bogus";
    QTest::newRow("unknown option with a value")
        << QStringList{"import", "-bogus=1", "a.dat"} << "Неизвестный параметр: -bogus";
    QTest::newRow("value to an option that takes none")
        << QStringList{"import", "--again=yes", "a.dat"}
        << "Параметр --again не принимает значения";
    QTest::newRow("unknown option of the window")
        << QStringList{"--bogus"} << "Неизвестный параметр: --bogus";
    QTest::newRow("unknown option after the database")
        << QStringList{"a.gdb", "-bogus"} << "Неизвестный параметр: -bogus";
    QTest::newRow("Qt option without its value")
        << QStringList{"a.gdb", "-stylesheet"} << "Не указано значение после -stylesheet";
    // With two plain names the first is taken as a command, so the message names a.gdb as unknown.
    QTest::newRow("two databases") << QStringList{"a.gdb", "b.gdb"} << "Неизвестная команда: a.gdb";
}

// Mistakes on the command line are told in Russian on the first line of stderr, exit code 1.
void TestCli::usageErrorsInRussian() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const Run r = tarvik(args);
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QString());
    // Only the first stderr line is compared: section(..., 0, 0) keeps what comes before the first
    // newline, so any later lines may say anything.
    QCOMPARE(r.err.section(QLatin1Char('\n'), 0, 0), message);
}

void TestCli::windowTakesQtOptions_data() {
    QTest::addColumn<QStringList>("args");
    // "@db" and "@qss" are replaced in the test by a database and a style sheet made in a
    // temporary folder.
    QTest::newRow("before the database") << QStringList{"-stylesheet", "@qss", "@db"};
    QTest::newRow("after the database")
        << QStringList{"@db", "-stylesheet", "@qss", "-reverse", "-qwindowgeometry", "640x480+0+0"};
    QTest::newRow("around it, joined and with two dashes")
        << QStringList{"-style=fusion", "@db", "--stylesheet=@qss", "-font", "DejaVu Sans,9"};
    // After "--" the next word is the database even though it follows an option.
    QTest::newRow("a database named after --") << QStringList{"-reverse", "--", "@db"};
    // Without a display or QT_QPA_PLATFORM: only the option names the platform.
    QTest::newRow("platform") << QStringList{"@db", "-platform", "offscreen"};
}

// Qt's standard options before or after the database name: the window opens on that database.
void TestCli::windowTakesQtOptions() {
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("w.gdb"));
    // The window needs an existing database, so it is created first; a failure here ends the row.
    QCOMPARE(tarvik({QStringLiteral("create-db"), db}).code, 0);
    const QString qss = dir.filePath(QStringLiteral("look.qss"));
    QFile f(qss);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("QTableView { gridline-color: #4060a0; }\n");
    f.close();
    // replace() returns the string, so both placeholders are substituted in one chain.
    for (QString& a : args)
        a.replace(QStringLiteral("@db"), db).replace(QStringLiteral("@qss"), qss);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The platform row clears every variable that could pick a platform, so the window can start
    // only if -platform offscreen is honoured; the other rows force offscreen.
    if (args.contains(QStringLiteral("-platform"))) {
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("TARVIK_BIN") + QStringLiteral("/tarvik"), args);
    QVERIFY(p.waitForStarted());
    // The window is up on the database named: the program holds that file open.
    const QString fds = QStringLiteral("/proc/%1/fd").arg(p.processId());
    bool open = false;
    // Polls every 50 ms up to 300 times, about 15 seconds, and stops early once the file is seen
    // or the process has ended.
    for (int i = 0; i < 300 && !open && p.state() == QProcess::Running; ++i) {
        QTest::qWait(50);
        const QFileInfoList links =
            QDir(fds).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& link : links)
            open = open || link.symLinkTarget() == db;
    }
    // On failure the program's stderr becomes the message.
    QVERIFY2(open, qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
    // Still running after the file opened: none of the options ended it.
    QCOMPARE(p.state(), QProcess::Running);
    ::kill(pid_t(p.processId()), SIGTERM);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    // "Неизвест" is the stem of the unknown-option and unknown-command messages, so its absence
    // means no Qt option was rejected.
    QVERIFY2(!err.contains(QStringLiteral("Неизвест")), qPrintable(err));
}

// Both flags exit 0 and print to stdout; --help must name the create-db command.
void TestCli::helpAndVersion() {
    Run r = tarvik({QStringLiteral("--version")});
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.contains(QStringLiteral("1.4")));
    r = tarvik({QStringLiteral("--help")});
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.contains(QStringLiteral("create-db")));
}

// A command that draws runs under Qt's GUI application without XDG_RUNTIME_DIR (as under cron
// or su): stderr stays empty on success, and an error is the program's own words alone.
void TestCli::stderrCarriesOnlyOwnMessages() {
    // The temporary folder holds the symbol image and the damaged PDF; "no" inside it is never
    // made.
    QTemporaryDir dir;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing XDG_RUNTIME_DIR reproduces the cron or su case named above.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    p.setProcessEnvironment(env);
    const QString bin = qEnvironmentVariable("TARVIK_BIN") + QStringLiteral("/tarvik");
    const QString out = dir.filePath(QStringLiteral("s.png"));
    p.start(bin,
            {QStringLiteral("pdf417"), QStringLiteral("--out"), out, QStringLiteral("Тарвик")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(QFileInfo::exists(out));
    // Success leaves stderr empty.
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()), QString());
    // The same command writing into a missing folder must fail with exit code 1.
    p.start(bin, {QStringLiteral("pdf417"), QStringLiteral("--out"), dir.filePath("no/s.png"),
                  QStringLiteral("Тарвик")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY(!err.isEmpty());
    // No QStandardPaths line reaches stderr, although XDG_RUNTIME_DIR is unset.
    QVERIFY2(!err.contains(QStringLiteral("QStandardPaths")), qPrintable(err));
    // Qt's own line ("QPainter::begin(): Returned false") does not come: the message says what
    // failed.
    QCOMPARE(err, QStringLiteral("Не удалось записать файл ") + dir.filePath("no/s.png") +
                      QStringLiteral(": папка ") + dir.filePath("no") +
                      QStringLiteral(" не существует\n"));
    // Nor do Poppler's lines on a damaged PDF.
    QFile damaged(dir.filePath(QStringLiteral("damaged.pdf")));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    // A header and a catalog object followed by a broken trailer, with no cross-reference table.
    damaged.write("%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer garbage\n");
    damaged.close();
    p.start(bin, {QStringLiteral("decode"), damaged.fileName()});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    err = QString::fromUtf8(p.readAllStandardError());
    // Either outcome passes: the file is refused as a PDF, or it opens and no symbol is found;
    // both must be the program's own message.
    QVERIFY2(err.startsWith(QStringLiteral("Файл ") + damaged.fileName() +
                            QStringLiteral(" не открывается как PDF")) ||
                 err.contains(QStringLiteral("ни одного символа")),
             qPrintable(err));
    QVERIFY2(!err.contains(QStringLiteral("Error")), qPrintable(err));
    // Exactly one newline: all of stderr is a single line.
    QCOMPARE(err.count(QLatin1Char('\n')), 1);
}

// Two signals times two start states give four rows.
void TestCli::windowEndsOnTerminate_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("databaseExists");
    QTest::newRow("SIGTERM, main window") << int(SIGTERM) << true;
    QTest::newRow("SIGINT, main window") << int(SIGINT) << true;
    // The database cannot be opened: the error box is up, before the event loop runs.
    QTest::newRow("SIGTERM, start-up error box") << int(SIGTERM) << false;
    QTest::newRow("SIGINT, start-up error box") << int(SIGINT) << false;
}

// SIGTERM and SIGINT close the program as Выход does, at any moment: it ends normally, the
// database closed.
void TestCli::windowEndsOnTerminate() {
    QFETCH(int, signal);
    QFETCH(bool, databaseExists);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("w.gdb"));
    // Without creation the path never exists, so the program starts on a missing file and shows
    // its error box.
    if (databaseExists)
        QCOMPARE(tarvik({QStringLiteral("create-db"), db}).code, 0);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("TARVIK_BIN") + QStringLiteral("/tarvik"), {db});
    QVERIFY(p.waitForStarted());
    // The window (or the box) is up once the engine has tried the database.
    QTest::qWait(1500);
    QCOMPARE(p.state(), QProcess::Running);
    ::kill(pid_t(p.processId()), signal);
    QVERIFY2(p.waitForFinished(60000), "the program did not end on the signal");
    // A normal exit with code 0, not death by the signal.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    // With no database there is no file to reopen, so the row ends here.
    if (!databaseExists)
        return;
    // Nothing is left holding the file: the next command opens it.
    QCOMPARE(tarvik({QStringLiteral("list"), QStringLiteral("--db"), db}).code, 0);
}

// The test process itself runs without a GUI; only the launched program shows windows.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
