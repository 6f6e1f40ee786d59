// The commands on a large generated contract, run as processes: a waybill of thousands of items
// with serial numbers prints and its symbols read back, a "#" that a contract file put into a
// field of the barcode is refused with the field named, and Ctrl+C or SIGTERM ends a command
// at once, with no file written and nothing in the database.
#include "contractfixture.h"
#include "runtarvik.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <functional>

namespace {

// A contract of `count` goods, all for the one recipient 2101: 100 pieces each at 15,60. With
// `header` false the [CONTRACT] section is left out, and the remark becomes the file's text.
QByteArray contract(int count, bool header = true) {
    QStringList lines{QStringLiteral("Крупная поставка"), QStringLiteral("[REFERENCEBOOKS]"),
                      fixture::org(1501, QStringLiteral("Поставщик")),
                      fixture::org(2101, QStringLiteral("Больница")),
                      QStringLiteral("6#796#796#0#шт#")};
    for (int i = 1; i <= count; ++i)
        lines << fixture::element(5, 10000 + i, QString::number(9000000 + i),
                                  QStringLiteral("Бинт марлевый, позиция ") + QString::number(i));
    lines << QStringLiteral("[/REFERENCEBOOKS]");
    if (header)
        lines << QStringLiteral("[CONTRACT]")
              << QStringLiteral("0163-0041#12.01.2026#31.12.2026#2#1501##ПР-1#Поставка бинтов#0#"
                                "1501#")
              << QStringLiteral("[/CONTRACT]");
    lines << QStringLiteral("[CONTRACT2]");
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("%1#5#%2#6#796#1#ГОСТ 1172-93#0#0#").arg(i).arg(10000 + i);
    lines << QStringLiteral("[/CONTRACT2]") << QStringLiteral("[CONTRACT3]");
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("%1#2#2101#16.02.2026#100#1560.00#").arg(i);
    lines << QStringLiteral("[/CONTRACT3]");
    return fixture::contract(lines);
}

// A new, empty database.
QString newDatabase(const QTemporaryDir& dir, const QString& name) {
    const QString db = dir.filePath(name + QStringLiteral(".gdb"));
    return runTarvik({"create-db", db}).code == 0 ? db : QString();
}

// A new database with the contract imported as number 1.
QString databaseWith(const QTemporaryDir& dir, const QString& name, const QByteArray& file) {
    const QString db = newDatabase(dir, name);
    const QString dat = dir.filePath(name + QStringLiteral(".dat"));
    if (db.isEmpty() || !fixture::write(dat, file) ||
        runTarvik({"import", "--db", db, dat}).code != 0)
        return QString();
    return db;
}

// "tarvik waybill" of every row shipped 3 pieces, with three serial numbers of 11 characters
// each: 54 characters of payload a row.
QStringList waybill(const QString& db, int rows, const QString& type, const QString& out) {
    QStringList args{"waybill",     "--db",   db,           "--contract", "1",
                     "--recipient", "2101",   "--type",     type,         "--number",
                     "A-1",         "--date", "05.03.2026", "--out",      out};
    for (int r = 1; r <= rows; ++r) {
        args << QStringLiteral("--ship") << QStringLiteral("%1=3").arg(r);
        const QString sn = QStringLiteral("SN%1-").arg(r, 7, 10, QLatin1Char('0'));
        args << QStringLiteral("--serials")
             << QString::number(r) + QLatin1Char('=') + sn + QLatin1Char('1') + QLatin1Char(';') +
                    sn + QLatin1Char('2') + QLatin1Char(';') + sn + QLatin1Char('3');
    }
    return args;
}

// The files and folders `dir` holds, hidden ones included.
QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// True once the process has opened a database: the embedded engine is loaded then.
bool engineLoaded(qint64 pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libEngine");
}

// Starts tarvik and sends `signal` as soon as `ready` says so, while the command is still at
// work.
struct Interrupted {
    int code = -1;
    QString err;
    bool ready = false;
};
Interrupted interrupt(const QStringList& args, int signal,
                      const std::function<bool(qint64 pid)>& ready) {
    QProcess p;
    p.start(qEnvironmentVariable("TARVIK_BIN") + QStringLiteral("/tarvik"), args);
    Interrupted r;
    if (!p.waitForStarted())
        return r;
    for (int i = 0; i < 60000 && !r.ready && p.state() == QProcess::Running; ++i) {
        r.ready = ready(p.processId());
        if (!r.ready)
            QTest::qWait(1);
    }
    ::kill(pid_t(p.processId()), signal);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

class TestCliLarge : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_db;
    static constexpr int kItems = 10000;

private slots:
    void initTestCase() {
        m_db = databaseWith(m_dir, QStringLiteral("large"), contract(kItems));
        QVERIFY(!m_db.isEmpty());
    }

    // The shipment of 10,000 items with three serial numbers each: 540,051 characters in 1,351
    // symbols. The last symbol would have taken 1,401 characters, far more than a symbol holds,
    // and from 1,000 symbols on the frames read two ways. It prints, and the print reads every
    // symbol back.
    void largeWaybillPrints() {
        QTemporaryDir out;
        const TarvikRun r = runTarvik(
            waybill(m_db, kItems, QStringLiteral("torg12"), out.filePath(QStringLiteral("w.trp"))),
            1800000);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("символов PDF417: (\\d+)\nШтрих-коды проверены: "
                                              "(\\d+) из (\\d+)"))
                .match(r.out);
        QVERIFY2(m.hasMatch(), qPrintable(r.out));
        QCOMPARE(m.captured(1).toInt(), 1351);
        QCOMPARE(m.captured(2), m.captured(1));
        QCOMPARE(entries(out.path()), QStringList{QStringLiteral("w.trp")});
    }

    // A file without its [CONTRACT] section gives the contract its whole text as the remark,
    // "#" included: the waybill is refused with the field named, and nothing is written.
    void hashInTheRemarkRefused() {
        QTemporaryDir dir;
        const QString db = databaseWith(dir, QStringLiteral("noheader"), contract(3, false));
        QVERIFY(!db.isEmpty());
        const QString out = dir.filePath(QStringLiteral("w.pdf"));
        const TarvikRun r = runTarvik(waybill(db, 3, QStringLiteral("barcode"), out));
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Накладная не напечатана: в поле «примечание "
                                               "контракта» (rem) есть знак «#»")),
                 qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(out));
    }

    void signalEndsTheCommand_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("signal");
        QTest::newRow("waybill, SIGTERM") << "waybill" << int(SIGTERM);
        QTest::newRow("waybill, SIGTERM while the file is written") << "writing" << int(SIGTERM);
        QTest::newRow("waybill, SIGINT") << "waybill" << int(SIGINT);
        QTest::newRow("label, SIGTERM") << "label" << int(SIGTERM);
        QTest::newRow("label, SIGINT") << "label" << int(SIGINT);
        QTest::newRow("import, SIGTERM") << "import" << int(SIGTERM);
    }

    // Sent while the command works with the database open, or while it writes its file: it ends
    // with 128 + the signal's number, leaves no file (and no folder of its own) behind, and the
    // database is as it was and opens for the next command.
    void signalEndsTheCommand() {
        QFETCH(QString, command);
        QFETCH(int, signal);
        QTemporaryDir dir;
        QString db = m_db;
        QStringList args;
        if (command == QLatin1String("writing")) {
            // 2,000 rows shipped: some 70 sheets to write.
            args = waybill(m_db, 2000, QStringLiteral("torg12"),
                           dir.filePath(QStringLiteral("w.pdf")));
        } else if (command == QLatin1String("waybill")) {
            // Every row shipped, and a packing text of 20,000 letters without a blank.
            args = waybill(m_db, kItems, QStringLiteral("torg12"),
                           dir.filePath(QStringLiteral("w.pdf")));
            args << QStringLiteral("--pack") << QStringLiteral("1=") + QString(20000, u'У');
        } else if (command == QLatin1String("label")) {
            args = QStringList{
                "label", "--db", m_db,     "--contract", "1",     "--recipient",        "2101",
                "--row", "all",  "--kind", "transport",  "--out", dir.filePath("l.png")};
            for (int r = 1; r <= 2000; ++r)
                args << QStringLiteral("--per-package") << QStringLiteral("%1=1").arg(r);
        } else {
            db = newDatabase(dir, QStringLiteral("empty"));
            QVERIFY(!db.isEmpty());
            const QString dat = dir.filePath(QStringLiteral("big.dat"));
            QVERIFY(fixture::write(dat, contract(30000)));
            args = QStringList{"import", "--db", db, dat};
        }
        const QStringList before = entries(dir.path());
        const QString folder = dir.path();
        const Interrupted r = interrupt(args, signal, [&](qint64 pid) {
            return command == QLatin1String("writing") ? entries(folder) != before
                                                       : engineLoaded(pid);
        });
        QVERIFY2(r.ready, "the command ended before the moment to interrupt it");
        QCOMPARE(r.code, 128 + signal);
        QVERIFY2(r.err.contains(QStringLiteral("Прервано")), qPrintable(r.err));
        QCOMPARE(entries(dir.path()), before);
        const TarvikRun list = runTarvik({"list", "--db", db});
        QCOMPARE(list.code, 0);
        QCOMPARE(list.out.count(QLatin1Char('\n')), command == QLatin1String("import") ? 0 : 1);
    }
};

QTEST_GUILESS_MAIN(TestCliLarge)
#include "tst_clilarge.moc"
