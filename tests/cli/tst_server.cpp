// Several workstations on one database: the program against a real Firebird 3 server that the
// test starts on a free loopback port (fbserver.h) and stops at the end. Commands run as
// processes with FIREBIRD at the server's root, so that "localhost:" reaches it.
#include "contractfixture.h"
#include "core/catalogue.h"
#include "core/dbconnection.h"
#include "fbserver.h"
#include "runtarvik.h"
#include "testdb.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

const QString kSample = QStringLiteral(TARVIK_SOURCE_DIR "/samples/contract-2026-0041.dat");

// Runs the tarvik executable with the server's environment.
struct Started {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QElapsedTimer clock;
};

Started startTarvik(const TestServer& server, const QStringList& args) {
    Started s;
    s.process->setProcessEnvironment(server.environment());
    s.clock.start();
    s.process->start(qEnvironmentVariable("TARVIK_BIN") + QStringLiteral("/tarvik"), args);
    return s;
}

TarvikRun finish(Started& s, qint64* ms = nullptr) {
    TarvikRun r;
    if (!s.process->waitForFinished(180000)) {
        s.process->kill();
        s.process->waitForFinished();
        return r;
    }
    if (ms)
        *ms = s.clock.elapsed();
    r.code = s.process->exitStatus() == QProcess::NormalExit ? s.process->exitCode() : -2;
    r.out = QString::fromUtf8(s.process->readAllStandardOutput());
    r.err = QString::fromUtf8(s.process->readAllStandardError());
    return r;
}

TarvikRun tarvik(const TestServer& server, const QStringList& args) {
    Started s = startTarvik(server, args);
    return finish(s);
}

} // namespace

class TestServerMode : public QObject {
    Q_OBJECT
    TestServer m_server;
    QTemporaryDir m_dir;

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        qInfo("test server: pid %lld, 127.0.0.1:%u, root %s", m_server.pid(), m_server.port(),
              qPrintable(m_server.root()));
        // This process is a client of the same root: "localhost:" means the test's server, and
        // its embedded attachments share the server's lock directory.
        qputenv("FIREBIRD", QFile::encodeName(m_server.root()));
        qputenv("FIREBIRD_LOCK", QFile::encodeName(m_server.lockDir()));
    }

    void cleanupTestCase() {
        QVERIFY(m_server.stop());
        QVERIFY(!TestServer::listening(m_server.port()));
        qInfo("test server stopped; port %u closed", m_server.port());
    }

    // create-db, import, list and the settings, all through the server: with the port of the
    // client's configuration ("localhost:") and with the port in the name.
    void throughServer_data() {
        QTest::addColumn<bool>("portInName");
        QTest::newRow("localhost:/path") << false;
        QTest::newRow("localhost/port:/path") << true;
    }
    void throughServer() {
        QFETCH(bool, portInName);
        const QString path = m_dir.filePath(portInName ? "named.gdb" : "default.gdb");
        const QString db = portInName ? m_server.url(path) : QStringLiteral("localhost:") + path;
        TarvikRun r = tarvik(m_server, {"create-db", db});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(QFile::exists(path));
        r = tarvik(m_server, {"import", "--db", db, kSample});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out.trimmed(), QStringLiteral("1"));
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        r = tarvik(m_server, {"list", "--db", db});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.startsWith(QStringLiteral("1\t0163200000326004117-0041\tПР-0041/26\t")));

        // The attachment is a network one, and the settings go through it.
        QCOMPARE(sqlValue(db, "SELECT mon$remote_protocol FROM mon$attachments "
                              "WHERE mon$attachment_id = current_connection")
                     .toString()
                     .trimmed(),
                 QStringLiteral("TCPv4"));
        {
            DbConnection c(db);
            c.dbTarvik.open();
            c.write([&] {
                Catalogue::writeSetting(c.qTarvik, Catalogue::Setting::GlBuh,
                                        {QStringLiteral("Ложкина А. В."), QString()});
                Catalogue::writeSetting(c.qTarvik, Catalogue::Setting::Nds,
                                        {QStringLiteral("10"), QString()});
            });
            c.dbTarvik.close();
        }
        DbConnection c(db);
        c.dbTarvik.open();
        QCOMPARE(Catalogue::readSetting(c.qTarvik, Catalogue::Setting::GlBuh)->value1,
                 QStringLiteral("Ложкина А. В."));
        QCOMPARE(Catalogue::readSetting(c.qTarvik, Catalogue::Setting::Nds)->value1,
                 QStringLiteral("10"));
    }

    // Kelmor's f_div runs inside the server process: directly, and in the waybill's grouped
    // query.
    void fDivInServer() {
        const QString path = m_dir.filePath("udf.gdb");
        const QString db = m_server.url(path);
        QCOMPARE(tarvik(m_server, {"create-db", db}).code, 0);
        QCOMPARE(tarvik(m_server, {"import", "--db", db, kSample}).code, 0);
        QCOMPARE(sqlValue(db, "SELECT f_div(7, 2) FROM rdb$database").toDouble(), 3.5);
        QCOMPARE(sqlValue(db, "SELECT f_div(1, 0) FROM rdb$database").toDouble(), 0.0);
        DbConnection c(db);
        c.dbTarvik.open();
        const TContDataList items = Catalogue::waybillItems(c.qTarvik, 1, 2101);
        QVERIFY(!items.isEmpty());
        for (const TContData& d : items)
            QCOMPARE(d.price, std::round(d.summa / d.quant * 100) / 100);
    }

    // One import through the server and one embedded, at once, into the same file, sharing
    // organisations: new ones in the first round, present ones in the second. Both commit,
    // each with its own lines.
    void serverAndEmbeddedAtOnce() {
        const QString path = m_dir.filePath("shared.gdb");
        QCOMPARE(tarvik(m_server, {"create-db", path}).code, 0);
        const int organisations = 1500, positions = 1500;
        const QString a = m_dir.filePath("a.dat"), b = m_dir.filePath("b.dat");
        QVERIFY(fixture::write(a, fixture::sharedContract("A-1", organisations, positions, 5001)));
        QVERIFY(fixture::write(b, fixture::sharedContract("B-1", organisations, positions, 5001)));
        for (const char* round : {"new organisations", "organisations present"}) {
            Started viaServer =
                startTarvik(m_server, {"import", "--again", "--db", m_server.url(path), a});
            Started embedded = startTarvik(m_server, {"import", "--again", "--db", path, b});
            qint64 msServer = 0, msEmbedded = 0;
            const TarvikRun rs = finish(viaServer, &msServer);
            const TarvikRun re = finish(embedded, &msEmbedded);
            QVERIFY2(rs.code == 0, qPrintable(rs.err));
            QVERIFY2(re.code == 0, qPrintable(re.err));
            const int na = rs.out.trimmed().toInt(), nb = re.out.trimmed().toInt();
            QVERIFY(na != nb);
            for (const auto& [number, docno] : {std::pair{na, "A-1"}, std::pair{nb, "B-1"}}) {
                QCOMPARE(sqlValue(path, QStringLiteral("SELECT docno FROM contract WHERE number=%1")
                                            .arg(number))
                             .toString(),
                         QString::fromLatin1(docno));
                QCOMPARE(sqlValue(path, QStringLiteral("SELECT count(*) FROM contract2 WHERE "
                                                       "title=%1")
                                            .arg(number))
                             .toInt(),
                         2 * positions);
            }
            const int orgs = sqlValue(path, "SELECT count(*) FROM organisations").toInt();
            const int contracts = sqlValue(path, "SELECT count(*) FROM contract").toInt();
            const int lines = sqlValue(path, "SELECT count(*) FROM contract2").toInt();
            QCOMPARE(orgs, organisations);
            qInfo("%s: through the server %lld ms (contract %d), embedded %lld ms (contract %d); "
                  "rows now: %d contracts, %d item lines, %d organisations",
                  round, msServer, na, msEmbedded, nb, contracts, lines, orgs);
        }
        QCOMPARE(sqlValue(path, "SELECT count(*) FROM contract").toInt(), 4);
        QCOMPARE(sqlValue(path, "SELECT count(*) FROM contract2").toInt(), 4 * 2 * positions);
    }

    // A password the server does not know: said so, the client's words below it.
    void wrongPassword() {
        const QString path = m_dir.filePath("password.gdb");
        QCOMPARE(tarvik(m_server, {"create-db", m_server.url(path)}).code, 0);
        FbDatabase db;
        db.setDatabaseName(m_server.url(path));
        db.params() = QStringList{"user_name=SYSDBA", "password=wrong", "lc_ctype=WIN1251"};
        try {
            db.open();
            QFAIL("opened");
        } catch (const DbError& e) {
            const QStringList lines = e.message().split('\n');
            QCOMPARE(lines.size(), 2);
            QCOMPARE(lines[1], QStringLiteral("Сервер базы данных не принял имя пользователя или "
                                              "пароль."));
            QVERIFY2(e.details().contains("user name and password"), qPrintable(e.details()));
        }
    }

    // A server that does not run: a clear message; the client's words below it with --verbose.
    void serverNotRunning() {
        const quint16 port = TestServer::freePort();
        QVERIFY(!TestServer::listening(port));
        const QString db = QStringLiteral("localhost/%1:%2").arg(port).arg(m_dir.filePath("x.gdb"));
        for (const bool verbose : {false, true}) {
            QStringList args = {"list", "--db", db};
            if (verbose)
                args << "--verbose";
            const TarvikRun r = tarvik(m_server, args);
            QCOMPARE(r.code, 1);
            const QStringList lines = r.err.trimmed().split('\n');
            QVERIFY2(lines.size() == (verbose ? 3 : 2) || (verbose && lines.size() > 3),
                     qPrintable(r.err));
            QCOMPARE(lines[0], QStringLiteral("Не удалось открыть базу данных %1:").arg(db));
            QCOMPARE(lines[1], QStringLiteral("Сервер базы данных недоступен: он не запущен, или "
                                              "к нему нет доступа по сети."));
            QCOMPARE(r.err.contains("Unable to complete network request"), verbose);
        }
    }
};

QTEST_GUILESS_MAIN(TestServerMode)
#include "tst_server.moc"
