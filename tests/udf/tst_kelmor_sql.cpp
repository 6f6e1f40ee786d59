// The Kelmor functions called from SQL, on a database made the way "tarvik create-db" makes it.
#include "core/catalogue.h"
#include "core/fbdatabase.h"
#include "testdb.h"

#include <QProcess>
#include <QtTest/QtTest>

#include <atomic>
#include <thread>

namespace {

// Text parameters of these functions are described as CHAR(n), which the client pads with
// blanks: callers cast them to VARCHAR.
const QString kExtract =
    QStringLiteral("f_extract(CAST(:a AS VARCHAR(32765)), CAST(:b AS VARCHAR(1000)))");
const QString kSetParam = QStringLiteral("f_setparam(CAST(:a AS VARCHAR(32765)), "
                                         "CAST(:b AS VARCHAR(1000)), CAST(:c AS VARCHAR(4000)))");

} // namespace

// The private slots run in declaration order under Qt Test, with initTestCase before all of them
// and cleanupTestCase after. Most tests share the one connection, transaction and query made in
// initTestCase. Each *_data slot supplies the rows for the slot of the same name without the
// suffix.
class TestKelmorSql : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void declaredFunctions();
    void numbers_data();
    void numbers();
    void texts_data();
    void texts();
    void dateResult();
    void groupedItemQuery();
    void isqlOnFreshDatabase();
    void udfAccessIsRestricted();
    void manyConnectionsAtOnce();

private:
    // Leaves the single result row open in m_q, so the caller reads field R right after. A QVERIFY
    // failure here returns only from this helper, not from the calling test.
    void select(const QString& expr, const QStringList& params = {});

    // Members are destroyed in reverse order: query, then transaction, then database, then file.
    // Each one refers to the one declared before it.
    std::unique_ptr<TestDb> m_file;
    std::unique_ptr<FbDatabase> m_db;
    std::unique_ptr<FbTransaction> m_tr;
    std::unique_ptr<FbQuery> m_q;
};

// The transaction and query keep references to *m_db and *m_tr, so these objects must stay alive
// until m_q is gone.
void TestKelmorSql::initTestCase() {
    m_file = std::make_unique<TestDb>();
    m_db = std::make_unique<FbDatabase>();
    m_db->setDatabaseName(m_file->path());
    m_db->open();
    m_tr = std::make_unique<FbTransaction>(*m_db);
    m_q = std::make_unique<FbQuery>(*m_db, *m_tr);
}

// Resets in dependency order, query first and file last. The null check covers an initTestCase
// that stopped before m_db was made.
void TestKelmorSql::cleanupTestCase() {
    m_q.reset();
    m_tr.reset();
    if (m_db)
        m_db->close();
    m_db.reset();
    m_file.reset();
}

// Runs "SELECT expr r FROM rdb$database" with the texts params bound to :a, :b, :c.
void TestKelmorSql::select(const QString& expr, const QStringList& params) {
    // The previous test or call leaves the query open; it must be closed before new SQL is set.
    m_q->close();
    m_q->setSql({QStringLiteral("SELECT ") + expr + QStringLiteral(" r FROM rdb$database")});
    // Only :a, :b and :c exist. Entries of params past the third are ignored without error.
    static const char* const names[] = {"a", "b", "c"};
    for (int i = 0; i < params.size() && i < 3; ++i)
        m_q->paramByName(QLatin1String(names[i])).setString(params[i]);
    m_q->open();
    // rdb$database has exactly one row, so eof here means the expression produced no row at all.
    QVERIFY(!m_q->eof());
}

void TestKelmorSql::declaredFunctions() {
    m_q->close();
    // TRIM removes the blank padding of the CHAR system columns. ORDER BY 1 sorts by function
    // name, so the list below can be compared as a whole.
    m_q->setSql({QStringLiteral("SELECT TRIM(rdb$function_name) n, TRIM(rdb$entrypoint) e, "
                                "TRIM(rdb$module_name) m FROM rdb$functions "
                                "WHERE rdb$module_name = 'kelmor' ORDER BY 1")});
    m_q->open();
    QStringList got;
    for (; !m_q->eof(); m_q->next())
        got << m_q->fieldByName(QStringLiteral("N")).asString() + QLatin1Char('=') +
                   m_q->fieldByName(QStringLiteral("E")).asString();
    // Comparing the full list also catches an extra or a missing declaration in the kelmor module.
    QCOMPARE(got, QStringList({"F_ASMDATA=AsmData", "F_COMPARERANGE=CompareRange",
                               "F_DIV=ProtectDiv", "F_DOUBLETODATE=DoubleToDate",
                               "F_DOUBLETODATETIME=DoubleToDateTime", "F_EXTRACT=Extract",
                               "F_MROUND=mRound", "F_NEWLINE=NewLine", "F_SETPARAM=SetParam"}));
}

void TestKelmorSql::numbers_data() {
    QTest::addColumn<QString>("expr");
    QTest::addColumn<double>("expected");
    QTest::newRow("div") << "f_div(10, 4)" << 2.5;
    // Division by zero yields 0 rather than a server error, also for 0/0.
    QTest::newRow("div by zero") << "f_div(10, 0)" << 0.0;
    QTest::newRow("zero by zero") << "f_div(0, 0)" << 0.0;
    QTest::newRow("div columns") << "f_div(CAST(7 AS DOUBLE PRECISION), -2)" << -3.5;
    // Together with the -2.5 row, this shows halves rounded away from zero: 0.125 becomes 0.13 and
    // -2.5 becomes -3.
    QTest::newRow("round 0.125") << "f_mround(0.125, 2)" << 0.13;
    // The double nearest 1.005 lies just below it, so the expected result is 1.0, not 1.01.
    QTest::newRow("round 1.005") << "f_mround(1.005, 2)" << 1.0;
    QTest::newRow("round -2.5") << "f_mround(-2.5, 0)" << -3.0;
    QTest::newRow("round n<0") << "f_mround(7.5, -1)" << 8.0;
    // A huge count of places must leave the value unchanged rather than overflow into another
    // result.
    QTest::newRow("round big n") << "f_mround(1234.5678, 2147483647)" << 1234.5678;
    QTest::newRow("range within") << "f_comparerange('AB10', 'AB15', 10, 3)" << 2.0;
    QTest::newRow("range overlap") << "f_comparerange('X100', 'X105', 10, 10)" << 1.0;
    QTest::newRow("range disjoint") << "f_comparerange('X100', 'X110', 10, 5)" << 0.0;
    QTest::newRow("range no digits") << "f_comparerange('abc', 'def', 1, 1)" << 2.0;
    QTest::newRow("range 1 in 2") << "f_comparerange('S20', 'S10', 5, 20)" << 1.0;
    // 4294967296 is 2^32, so these digit runs are read without wrapping at 32 bits.
    QTest::newRow("range > 32 bits") << "f_comparerange('A4294967296', 'B4294967300', 5, 1)" << 2.0;
    QTest::newRow("newline length") << "char_length(f_newline())" << 1.0;
    // f_newline returns one character, code 13 (CR), with no LF.
    QTest::newRow("newline code") << "ascii_val(f_newline())" << 13.0;
    // Dates as days (with fraction) from the server's day 0, 17.11.1858 0:00.
    QTest::newRow("asm 1.1.1900") << "f_asmdata(1, 1, 1900) - TIMESTAMP '1858-11-17 00:00:00'"
                                  << 15020.0;
    // Days past 31 give the month's last day: 32 April is 30 April, and 99 February is the 29th in
    // 2004 and the 28th in 2005.
    QTest::newRow("asm day 32") << "f_asmdata(32, 4, 2005) - TIMESTAMP '2005-04-30 00:00:00'"
                                << 0.0;
    QTest::newRow("asm leap") << "f_asmdata(99, 2, 2004) - TIMESTAMP '2004-02-29 00:00:00'" << 0.0;
    QTest::newRow("asm common") << "f_asmdata(99, 2, 2005) - TIMESTAMP '2005-02-28 00:00:00'"
                                << 0.0;
    // EXTRACT results are passed in place of literals and must give the same date.
    QTest::newRow("asm from columns")
        << "f_asmdata(EXTRACT(DAY FROM DATE '2011-05-01'), EXTRACT(MONTH FROM DATE '2011-05-01'), "
           "EXTRACT(YEAR FROM DATE '2011-05-01')) - TIMESTAMP '2011-05-01 00:00:00'"
        << 0.0;
    // An invalid date leaves the record as the server passes it in: day 0, midnight.
    QTest::newRow("asm 31.4") << "f_asmdata(31, 4, 2005) - TIMESTAMP '1858-11-17 00:00:00'" << 0.0;
    // Like 31 April, month 13 leaves the record at day 0, so the difference is 0.
    QTest::newRow("asm month 13") << "f_asmdata(1, 13, 2005) - TIMESTAMP '1858-11-17 00:00:00'"
                                  << 0.0;
}

void TestKelmorSql::numbers() {
    QFETCH(QString, expr);
    QFETCH(double, expected);
    select(expr);
    QCOMPARE(m_q->fieldByName(QStringLiteral("R")).asDouble(), expected);
}

// The ini text has CR LF lines and two sections with the same key "имя=". The Cyrillic text checks
// that multibyte characters pass through unchanged.
void TestKelmorSql::texts_data() {
    QTest::addColumn<QString>("expr");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("expected");
    const QString ini = QStringLiteral("[Получатель]\r\nимя=Иванов И.И.\r\nгород=Омск\r\n"
                                       "[Груз]\r\nимя=Трансформатор\r\n");
    // The key occurs in both sections; the value from the first occurrence is returned.
    QTest::newRow("extract name=") << kExtract << QStringList{ini, "имя="} << "Иванов И.И.";
    // A section header returns the lines up to the next header, without the final CR LF.
    QTest::newRow("extract section")
        << kExtract << QStringList{ini, "[Получатель]"} << "имя=Иванов И.И.\r\nгород=Омск";
    QTest::newRow("extract last section")
        << kExtract << QStringList{ini, "[Груз]"} << "имя=Трансформатор";
    QTest::newRow("extract absent") << kExtract << QStringList{ini, "вес="} << "";
    QTest::newRow("extract empty value") << kExtract << QStringList{"a=\r\nb=2", "a="} << "";
    // Built entirely in SQL, with no parameters. The lines end in a lone CR from f_newline, and
    // the value comes back as "2" without it.
    QTest::newRow("extract with newline()")
        << "f_extract('k=1' || f_newline() || 'm=2' || f_newline(), 'm=')" << QStringList{} << "2";
    // Lone LFs come back as CR LF, and the result always ends with CR LF. The whole value of each
    // matching line is replaced.
    QTest::newRow("setparam LF to CR LF")
        << kSetParam << QStringList{"a=1\nб=2\nc=3", "б=", "девять"}
        << "a=1\r\nб=девять\r\nc=3\r\n";
    // Every line starting with the key is replaced, not only the first one.
    QTest::newRow("setparam every line")
        << kSetParam << QStringList{"x=1\r\ny=2\r\nx=3", "x=", "0"} << "x=0\r\ny=2\r\nx=0\r\n";
    QTest::newRow("setparam no match")
        << kSetParam << QStringList{"x=1\ny=2\n", "z=", "0"} << "x=1\r\ny=2\r\n";
    // Long texts: a result longer than the declared 32765 bytes gives the input back.
    const QString shortLines = QStringLiteral("a\n").repeated(16000);
    // 16000 lines of "a\n" are 32000 characters. With CR LF they would become 48000, above 32765,
    // so the input comes back unchanged.
    QTest::newRow("setparam too long")
        << kSetParam << QStringList{shortLines, "b", "c"} << shortLines;
    // The input is 20000 + 1 + 12000 = 32001 characters. The result is 20000 + 2 + 1 + 4000 + 2 =
    // 24005, which fits, so the line of b's is replaced.
    QTest::newRow("setparam long")
        << kSetParam
        << QStringList{QString(20000, 'a') + "\n" + QString(12000, 'b'), "b", QString(4000, 'c')}
        << QString(20000, 'a') + "\r\nb" + QString(4000, 'c') + "\r\n";
    QTest::newRow("extract long") << kExtract
                                  << QStringList{"[S]\r\n" + QString(32000, 'x') + "\r\n[T]", "[S]"}
                                  << QString(32000, 'x');
    // Days here count from 30.12.1899, as the date-column row shows. The fraction .5 is 12:00:00.
    QTest::newRow("date") << "f_doubletodate(38449.5)" << QStringList{} << "07.04.2005";
    QTest::newRow("datetime") << "f_doubletodatetime(38449.5)" << QStringList{}
                              << "07.04.2005 12:00:00";
    // At midnight the time part is left out.
    QTest::newRow("datetime midnight") << "f_doubletodatetime(2)" << QStringList{} << "01.01.1900";
    QTest::newRow("date of a date column")
        << "f_doubletodate(DATE '2011-05-01' - DATE '1899-12-30')" << QStringList{} << "01.05.2011";
    // The hour has no leading zero ("9:05:07"), while minutes and seconds do.
    QTest::newRow("datetime of a timestamp")
        << "f_doubletodatetime(TIMESTAMP '2011-05-01 09:05:07' - TIMESTAMP '1899-12-30 00:00:00')"
        << QStringList{} << "01.05.2011 9:05:07";
    // Values outside the convertible range give empty text.
    QTest::newRow("date out of range") << "f_doubletodate(1e7)" << QStringList{} << "";
    QTest::newRow("datetime out of range") << "f_doubletodatetime(-1e7)" << QStringList{} << "";
}

void TestKelmorSql::texts() {
    QFETCH(QString, expr);
    QFETCH(QStringList, params);
    QFETCH(QString, expected);
    select(expr, params);
    QCOMPARE(m_q->fieldByName(QStringLiteral("R")).asString(), expected);
}

// f_asmdata returns a timestamp: value() yields a QDateTime at midnight, and asDate drops the
// time.
void TestKelmorSql::dateResult() {
    select(QStringLiteral("f_asmdata(15, 6, 2026)"));
    const QVariant v = m_q->fieldByName(QStringLiteral("R")).value();
    QCOMPARE(v.toDateTime(), QDateTime(QDate(2026, 6, 15), QTime(0, 0)));
    QCOMPARE(m_q->fieldByName(QStringLiteral("R")).asDate(), QDate(2026, 6, 15));
}

// The item query of the waybill window: grouped by the f_div price at position 7.
void TestKelmorSql::groupedItemQuery() {
    // A separate transaction, rolled back at the end, so the inserted contract does not stay in
    // the shared database.
    FbTransaction tr(*m_db);
    FbQuery q(*m_db, tr);
    TContTitle header;
    header.docno = QStringLiteral("K-1");
    Catalogue::insertContract(q, header, QString());
    const int title = Catalogue::lastContractNumber(q).value();

    struct Line {
        int elem;
        double quant, summa;
    };
    // elem 1: two lines of price 2.5 (one group) and one of price 3; elem 2: quantity 0.
    const Line lines[] = {{1, 4, 10}, {1, 2, 5}, {1, 1, 3}, {2, 0, 5}};
    Catalogue::ContractLineInsert insert(q, title);
    for (const Line& l : lines) {
        TContData d;
        d.elem = l.elem;
        d.kat = QStringLiteral("ТМ-100");
        // The same number 5 is passed to waybillItems below.
        d.recip = 5;
        d.data = QDate(2011, 5, 1);
        d.quant = l.quant;
        d.summa = l.summa;
        d.elemS = QStringLiteral("Изделие %1").arg(l.elem);
        d.unit = QStringLiteral("шт");
        insert.insert(d);
    }

    QStringList rows;
    for (const TContData& d : Catalogue::waybillItems(q, title, 5))
        rows << QStringLiteral("%1 %2 %3 %4").arg(d.elem).arg(d.price).arg(d.quant).arg(d.summa);
    // Sorted so the comparison does not depend on the order of the groups.
    rows.sort();
    QCOMPARE(rows, QStringList({"1 2.5 6 15", "1 3 1 3", "2 0 0 5"}));
    tr.rollback();
}

// The interactive tool on a freshly created database.
void TestKelmorSql::isqlOnFreshDatabase() {
    TestDb fresh(QStringLiteral("fresh.gdb"));
    QProcess isql;
    // Runs the command-line tool with -q against a new file. The tool must find the declared
    // functions without anything this test adds.
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"),
                                           QStringLiteral("SYSDBA"), fresh.path()});
    QVERIFY(isql.waitForStarted());
    isql.write("select f_div(10, 4), f_div(10, 0) from rdb$database;\n");
    // Closing stdin ends the tool's input, so it exits after the one statement.
    isql.closeWriteChannel();
    QVERIFY(isql.waitForFinished(60000));
    // The two result values are the last two words, after the column headers and separator line.
    const QString out = QString::fromLatin1(isql.readAllStandardOutput());
    QCOMPARE(isql.exitCode(), 0);
    const QStringList words =
        out.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QVERIFY2(words.size() >= 2, qPrintable(out));
    QCOMPARE(words.at(words.size() - 2).toDouble(), 2.5);
    QCOMPARE(words.at(words.size() - 1).toDouble(), 0.0);
}

// firebird.conf lets the server load function libraries from Kelmor's build directory only:
// a declaration of the same library copied elsewhere is refused.
void TestKelmorSql::udfAccessIsRestricted() {
    const QString copy = m_file->dir() + QStringLiteral("/libkelmor.so");
    QVERIFY(QFile::copy(QStringLiteral(TARVIK_BINARY_DIR "/udf-lib/libkelmor.so"), copy));
    FbTransaction tr(*m_db);
    FbQuery q(*m_db, tr);
    // The server may accept the DECLARE and refuse only when the function is first called. A
    // DbError from any of these steps ends up in the catch.
    try {
        q.setSql({QStringLiteral("DECLARE EXTERNAL FUNCTION X_DIV DOUBLE PRECISION, "
                                 "DOUBLE PRECISION RETURNS DOUBLE PRECISION BY VALUE "
                                 "ENTRY_POINT 'ProtectDiv' MODULE_NAME '%1'")
                      .arg(copy)});
        q.execSql();
        tr.commit();
        q.close();
        q.setSql({QStringLiteral("SELECT x_div(10, 4) r FROM rdb$database")});
        q.open();
        QFAIL("a library outside the allowed directory was loaded");
    } catch (const DbError& e) {
        // The message is the application's own Russian text. The server's wording is kept in
        // details().
        QCOMPARE(e.message(), QStringLiteral("Сервер базы данных не разрешает загрузить "
                                             "библиотеку функций из этого каталога."));
        QVERIFY2(e.details().contains(QStringLiteral("not allowed by server configuration")),
                 qPrintable(e.details()));
    }
    // The commit inside the try may already have ended the transaction.
    if (tr.inTransaction())
        tr.rollback();
}

// Every function through the server from several connections, each in its own thread: every
// row equals the one a single connection read before.
void TestKelmorSql::manyConnectionsAtOnce() {
    constexpr int kThreads = 4;
    constexpr int kQueries = 40;
    // Every function used in one row, all determined by n. %2 is n + 2, the second range start.
    const auto sqlFor = [](int n) {
        return QStringLiteral(
                   "SELECT f_div(%1, 4) || '|' || f_mround(%1 / 3e0, 2) || '|' || "
                   "(f_asmdata(1 + MOD(%1, 28), 1 + MOD(%1, 12), 1990 + %1) - TIMESTAMP "
                   "'1858-11-17 00:00:00') || '|' || f_comparerange('S%1', 'S%2', 5, 1) || '|' || "
                   "f_extract('[A]' || f_newline() || ascii_char(10) || 'k=%1' || f_newline() || "
                   "'[B]', '[A]') || '|' || f_setparam('a=1' || ascii_char(10) || 'k=0', 'k=', "
                   "'%1') || '|' || f_doubletodate(40000 + %1) || '|' || "
                   "f_doubletodatetime(40000.25 + %1) || '|' || ascii_val(f_newline()) r "
                   "FROM rdb$database")
            .arg(n)
            .arg(n + 2);
    };
    QStringList expected;
    // Reference values are read serially through the shared connection before any thread starts.
    for (int n = 0; n < kQueries; ++n) {
        m_q->close();
        m_q->setSql({sqlFor(n)});
        m_q->open();
        expected << m_q->fieldByName(QStringLiteral("R")).asString();
    }
    // For n = 7: 7/4 = 1.75; 7/3 rounds to 2.33; 8.8.1997 is 50668 days after 17.11.1858; 40007 is
    // 13.07.2009, and .25 of a day is 6:00. Doubles are concatenated with fixed decimals.
    QCOMPARE(expected.at(7), QStringLiteral("1.750000000000000|2.330000000000000|50668.000000000|"
                                            "2|k=7\r|a=1\r\nk=7\r\n|13.07.2009|"
                                            "13.07.2009 6:00:00|13"));

    // Atomic because all threads increment these counters concurrently.
    std::atomic<int> done{0}, wrong{0}, failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread opens its own connection, transaction and query. They share only the
        // read-only expected list and the file path.
        threads.emplace_back([&, t] {
            try {
                FbDatabase db;
                db.setDatabaseName(m_file->path());
                db.open();
                FbTransaction tr(db);
                FbQuery q(db, tr);
                for (int i = 0; i < kQueries; ++i) {
                    // Thread t starts at query 11·t (0, 11, 22, 33), so different queries run at
                    // the same moment while each thread still covers all 40.
                    const int n = (i + t * 11) % kQueries;
                    q.close();
                    q.setSql({sqlFor(n)});
                    q.open();
                    if (q.fieldByName(QStringLiteral("R")).asString() != expected.at(n))
                        ++wrong;
                    ++done;
                }
                tr.commit();
                db.close();
            } catch (const AppError&) {
                ++failed;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    QCOMPARE(failed.load(), 0);
    QCOMPARE(done.load(), kThreads * kQueries);
    QCOMPARE(wrong.load(), 0);
}

// Runs the tests under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestKelmorSql)
#include "tst_kelmor_sql.moc"
