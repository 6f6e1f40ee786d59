// "tarvik import" run as a process: the number on stdout, errors on stderr with exit code 1
// and nothing committed.
#include "contractfixture.h"
#include "core/fbdatabase.h"
#include "runtarvik.h"
#include "testdb.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

using Run = TarvikRun;

// Forwards to runTarvik, which runs the built binary; the result's code, out and err fields carry
// the exit code, stdout and stderr that every check below reads.
Run tarvik(const QStringList& args) {
    return runTarvik(args);
}

// The path is joined at compile time from TARVIK_SOURCE_DIR, so every test here reads the one
// sample file in the source tree.
const QString kSample = QStringLiteral(TARVIK_SOURCE_DIR "/samples/contract-2026-0041.dat");

// Returns an empty array when the sample cannot be opened, so cut and the encoding rows then
// quietly build from nothing rather than failing at this point.
QByteArray sampleBytes() {
    QFile f(kSample);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The sample up to the end of line `line` (1-based), or into its middle.
QByteArray cut(int line, bool midLine) {
    const QByteArray bytes = sampleBytes();
    qsizetype end = 0;
    for (int n = 0; n < line; ++n)
        end = bytes.indexOf("\r\n", end) + 2;
    if (midLine) {
        const qsizetype start = bytes.lastIndexOf("\r\n", end - 3) + 2;
        end = start + (end - 2 - start) / 2;
    }
    return bytes.left(end);
}

// One count of a checking query.
int countRows(const QString& db, const QString& sql) {
    // toInt gives 0 for a null or non-numeric result, so a failed query reads as a count of zero.
    return sqlValue(db, sql).toInt();
}

// The caller owns the returned process. `--again` lets a file whose contract is already in the
// register be imported anyway, which the "present" and "held" rows of twoAtOnce need for file A.
QProcess* startImport(const QString& db, const QString& file) {
    auto* p = new QProcess;
    p->start(qEnvironmentVariable("TARVIK_BIN") + QStringLiteral("/tarvik"),
             {"import", "--again", "--db", db, file});
    return p;
}

} // namespace

// m_dir lives as long as the test object, so each database and data file made in it is shared by
// later rows of the same slot.
class TestCliImport : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // create-db, import, list: the sample contract appears in the register.
    void importSample() {
        const QString db = m_dir.filePath("a.gdb");
        // Every import below depends on this empty database being created first.
        QCOMPARE(tarvik({"create-db", db}).code, 0);
        Run r = tarvik({"import", "--db", db, kSample});
        QCOMPARE(r.code, 0);
        // The register number of the first contract loaded is 1.
        QCOMPARE(r.out.trimmed(), QStringLiteral("1"));
        QVERIFY(r.err.isEmpty());
        // The same contract again is refused, and imported again only when asked for.
        r = tarvik({"import", "--db", db, kSample});
        // A refused duplicate writes nothing to stdout; the message gives the contract's number,
        // date and register number.
        QCOMPARE(r.code, 1);
        QCOMPARE(r.out, QString());
        QCOMPARE(r.err.trimmed(),
                 QStringLiteral("Контракт № 0163200000326004117-0041 от 12.01.2026 уже загружен "
                                "(номер 1 в реестре). Чтобы загрузить его ещё раз, укажите "
                                "--again."));
        // With --again the copy is accepted and gets the next register number, 2.
        r = tarvik({"import", "--again", "--db", db, kSample});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out.trimmed(), QStringLiteral("2"));
        r = tarvik({"import", "--db", db, kSample});
        QCOMPARE(r.code, 1);
        // With two copies loaded, the refusal still names register number 1, the first copy.
        QVERIFY2(r.err.contains(QStringLiteral("(номер 1 в реестре)")), qPrintable(r.err));
        r = tarvik({"list", "--db", db});
        QCOMPARE(r.code, 0);
        const QStringList rows = r.out.trimmed().split('\n');
        QCOMPARE(rows.size(), 2);
        // The contract's number first: what the waybill commands take.
        QVERIFY(rows[0].startsWith(QStringLiteral("1\t0163200000326004117-0041\tПР-0041/26\t")));
        QVERIFY(rows[1].startsWith(QStringLiteral("2\t")));
        // Each register row ends with the path of the file it was imported from.
        QVERIFY(rows[0].endsWith(kSample));
    }

    // Only the paths are chosen here; failures() writes bad.dat and long.dat on its first row.
    void failures_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QString db = m_dir.filePath("f.gdb");
        const QString bad = m_dir.filePath("bad.dat");
        const QString longLine = m_dir.filePath("long.dat");
        QTest::newRow("bad file") << QStringList{"import", "--db", db, bad}
                                  << "Файл содержит не корректные данные или поврежден!";
        QTest::newRow("missing file")
            << QStringList{"import", "--db", db, m_dir.filePath("none.dat")}
            << "Файл содержит не корректные данные или поврежден!";
        // long.dat is the sample with "16427-93" widened to 800 letters, so the refusal is
        // expected to mention GOST.
        QTest::newRow("value too long") << QStringList{"import", "--db", db, longLine} << "GOST";
        // Without a file argument, stderr is only expected to mention the command name.
        QTest::newRow("no contract file") << QStringList{"import", "--db", db} << "import";
        QTest::newRow("missing database")
            << QStringList{"import", "--db", m_dir.filePath("none.gdb"), kSample} << "";
    }
    void failures() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const QString db = m_dir.filePath("f.gdb");
        // Creating the database and files only when f.gdb is absent runs the setup once, on the
        // first row, and shares it with all later rows.
        if (!QFile::exists(db)) {
            QCOMPARE(tarvik({"create-db", db}).code, 0);
            QVERIFY(fixture::write(m_dir.filePath("bad.dat"), "not a contract\n"));
            QFile sample(kSample);
            QVERIFY(sample.open(QIODevice::ReadOnly));
            QByteArray bytes = sample.readAll();
            // Every occurrence of "16427-93" in the sample is replaced by 800 'G' characters.
            bytes.replace("16427-93", QByteArray(800, 'G'));
            QVERIFY(fixture::write(m_dir.filePath("long.dat"), bytes));
        }
        const Run r = tarvik(args);
        QCOMPARE(r.code, 1);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(!r.err.trimmed().isEmpty());
        // The register is listed from f.gdb even for the "missing database" row, confirming that
        // no refused import has committed anything to it.
        const Run list = tarvik({"list", "--db", db});
        QCOMPARE(list.code, 0);
        QCOMPARE(list.out, QString());
    }

    // Damaged and wrong files: the read error, then the file and the cause on the next line,
    // and the register unchanged.
    void damagedFiles_data() {
        // "file" rows carry the bytes to write; the other kinds create a missing path, a
        // directory, a FIFO or a 40 MB file in damagedFiles().
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("cause");
        QTest::newRow("cut between directory lines")
            << "file" << cut(10, false) << "раздел [REFERENCEBOOKS] не закрыт.";
        // Half an organisation line still has its required fields: only the open section
        // tells that the file was cut.
        QTest::newRow("cut inside an organisation line")
            << "file" << cut(6, true) << "раздел [REFERENCEBOOKS] не закрыт.";
        // Cutting mid-line here leaves too few '#'-separated fields, so the cause names the line
        // and the missing field.
        QTest::newRow("cut inside a unit line")
            << "file" << cut(17, true) << "строка 17, поле 2: поля нет.";
        QTest::newRow("cut after the header line")
            << "file" << cut(25, false) << "раздел [CONTRACT] не закрыт.";
        QTest::newRow("cut inside the header line") << "file" << cut(25, true) << "строка 25, поле";
        QTest::newRow("cut between positions")
            << "file" << cut(31, false) << "раздел [CONTRACT2] не закрыт.";
        QTest::newRow("cut between distribution lines")
            << "file" << cut(45, false) << "раздел [CONTRACT3] не закрыт.";
        QTest::newRow("cut inside a distribution line")
            << "file" << cut(40, true) << "строка 40, поле 3: поля нет.";
        QTest::newRow("saved again in UTF-8")
            << "file" << fixture::iconvert(sampleBytes(), "UTF-8", "KOI8-R")
            << "файл в кодировке UTF-8, ожидается KOI8-R.";
        QTest::newRow("saved again in Windows-1251")
            << "file" << fixture::iconvert(sampleBytes(), "CP1251", "KOI8-R")
            << "файл, по-видимому, в кодировке Windows-1251, ожидается KOI8-R.";
        QTest::newRow("cut after the identifier")
            << "file" << cut(1, false)
            << "нечего загружать: нет ни шапки [CONTRACT], ни одной позиции [CONTRACT2].";
        QTest::newRow("cut after the directory")
            << "file" << cut(22, false)
            << "нечего загружать: нет ни шапки [CONTRACT], ни одной позиции [CONTRACT2].";
        QTest::newRow("empty") << "file" << QByteArray() << "пустой файл.";
        QByteArray noise(4096, '\0');
        // A fixed seed of 14 gives the same 4096 bytes on every run, so the expected cause stays
        // stable.
        QRandomGenerator random(14);
        for (char& c : noise)
            c = char(random.bounded(256));
        QTest::newRow("random bytes") << "file" << noise << "не в кодировке KOI8-R.";
        QTest::newRow("missing") << "missing" << QByteArray() << "не существует.";
        QTest::newRow("directory") << "directory" << QByteArray() << "это каталог, а не файл.";
        QTest::newRow("FIFO") << "fifo" << QByteArray() << "не является обычным файлом.";
        QTest::newRow("40 MB") << "huge" << QByteArray() << "слишком большой";
    }
    void damagedFiles() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, cause);
        // The database is shared by all rows; each row gets its own QTemporaryDir, so contract.dat
        // never exists left over from an earlier row.
        const QString db = m_dir.filePath("damaged.gdb");
        if (!QFile::exists(db))
            QCOMPARE(tarvik({"create-db", db}).code, 0);
        QTemporaryDir dir;
        const QString file = dir.filePath("contract.dat");
        if (kind == "file")
            QVERIFY(fixture::write(file, bytes));
        else if (kind == "directory")
            QVERIFY(QDir(dir.path()).mkdir("contract.dat"));
        else if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        else if (kind == "huge") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // resize extends the empty file to 40 × 1024 × 1024 = 41,943,040 bytes.
            QVERIFY(f.resize(40LL * 1024 * 1024));
        }
        const Run r = tarvik({"import", "--db", db, file});
        QCOMPARE(r.code, 1);
        // stderr must be exactly two lines: the generic read error, then "path: cause.".
        const QStringList lines = r.err.trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("Файл содержит не корректные данные или поврежден!"));
        QVERIFY2(lines[1].startsWith(file + ": "), qPrintable(lines[1]));
        QVERIFY2(lines[1].contains(cause), qPrintable(lines[1]));
        QVERIFY(lines[1].endsWith('.'));
        // The empty listing shows that no damaged file left a contract in the register.
        QCOMPARE(tarvik({"list", "--db", db}).out, QString());
    }

    // Two imports at once into one database, whose contracts share organisations: new ones,
    // present ones, and present ones of which one is held by a third workstation that commits
    // its change a moment later. Both imports commit, each with its own lines.
    void twoAtOnce_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("new organisations") << "new";
        QTest::newRow("organisations present") << "present";
        QTest::newRow("one held by another workstation") << "held";
    }
    void twoAtOnce() {
        QFETCH(QString, kind);
        // Each shared file holds 1500 organisations and 1500 positions; organisation 7001, the id
        // passed to both fixtures, is the row held in the "held" case.
        const int organisations = 1500, positions = 1500;
        const QString db = m_dir.filePath(QStringLiteral("two-%1.gdb").arg(kind));
        QCOMPARE(tarvik({"create-db", db}).code, 0);
        const QString a = m_dir.filePath("shared-a.dat"), b = m_dir.filePath("shared-b.dat");
        // m_dir persists, so the two files are written on the first row only and reused by the
        // others.
        if (!QFile::exists(a)) {
            QVERIFY(
                fixture::write(a, fixture::sharedContract("A-1", organisations, positions, 7001)));
            QVERIFY(
                fixture::write(b, fixture::sharedContract("B-1", organisations, positions, 7001)));
        }
        // In "present" and "held", file A is imported first so that the organisations exist;
        // `before` then counts that contract.
        if (kind != "new")
            QCOMPARE(tarvik({"import", "--db", db, a}).code, 0);
        const int before = countRows(db, "SELECT count(*) FROM contract");

        FbDatabase holderDb;
        holderDb.setDatabaseName(db);
        // The transaction is created for all kinds, but the database is opened and the row changed
        // only for "held".
        FbTransaction holder(holderDb);
        FbQuery hq(holderDb, holder);
        if (kind == "held") {
            holderDb.open();
            hq.setSql({"UPDATE organisations SET spr_naim='Чужое' WHERE id=7001"});
            // The update stays uncommitted, so organisation 7001 is locked while both imports
            // start.
            hq.execSql();
        }
        QElapsedTimer clock;
        clock.start();
        // The processes start back to back without waiting, so the two imports run against the
        // database at the same time.
        std::unique_ptr<QProcess> pa(startImport(db, a)), pb(startImport(db, b));
        if (kind == "held") {
            // After 1.5 s the holder commits, and the imports must still both succeed.
            QTest::qWait(1500);
            holder.commit();
        }
        // Each import gets up to 180 s; the elapsed times are only logged.
        QVERIFY(pa->waitForFinished(180000));
        const qint64 msA = clock.elapsed();
        QVERIFY(pb->waitForFinished(180000));
        const qint64 msB = clock.elapsed();
        const QString errA = QString::fromUtf8(pa->readAllStandardError());
        const QString errB = QString::fromUtf8(pb->readAllStandardError());
        QVERIFY2(pa->exitCode() == 0, qPrintable(errA));
        QVERIFY2(pb->exitCode() == 0, qPrintable(errB));
        const int na = QString::fromUtf8(pa->readAllStandardOutput()).trimmed().toInt();
        const int nb = QString::fromUtf8(pb->readAllStandardOutput()).trimmed().toInt();
        // Each import prints its own register number, and the two must differ.
        QVERIFY(na > 0 && nb > 0 && na != nb);
        // Each contract's lines are counted through the title column, where the test expects twice
        // the position count.
        for (int n : {na, nb})
            QCOMPARE(
                countRows(db,
                          QStringLiteral("SELECT count(*) FROM contract2 WHERE title=%1").arg(n)),
                2 * positions);
        QCOMPARE(countRows(db, "SELECT count(*) FROM contract"), before + 2);
        // The shared organisations are not duplicated: exactly 1500 rows remain.
        QCOMPARE(countRows(db, "SELECT count(*) FROM organisations"), organisations);
        // The file's values stand over the third workstation's.
        QCOMPARE(countRows(db, "SELECT count(*) FROM organisations WHERE spr_naim='Чужое'"), 0);
        qInfo("%s: A %lld ms (contract %d), B %lld ms (contract %d); rows: %d contracts, %d item "
              "lines, %d organisations",
              qPrintable(kind), msA, na, msB, nb, countRows(db, "SELECT count(*) FROM contract"),
              countRows(db, "SELECT count(*) FROM contract2"),
              countRows(db, "SELECT count(*) FROM organisations"));
        // Only the "held" case opened this connection.
        if (holderDb.connected())
            holderDb.close();
    }
};

QTEST_GUILESS_MAIN(TestCliImport)
#include "tst_cliimport.moc"
