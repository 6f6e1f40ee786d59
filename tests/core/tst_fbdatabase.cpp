// The data layer against a real embedded database made like "tarvik create-db" makes it.
#include "core/catalogue.h"
#include "core/cp1251.h"
#include "core/dbconnection.h"
#include "core/fbdatabase.h"
#include "core/firebirdenv.h"
#include "testdb.h"

#include <QtTest/QtTest>

namespace {

// Conn bundles one connection, one transaction on it and one query bound to both; the members are
// declared in this order so db exists before tr and q take it, and are destroyed in reverse.
struct Conn {
    FbDatabase db;
    FbTransaction tr{db};
    FbQuery q{db, tr};
    // Opening in the constructor connects every Conn before use, while its transaction is left to
    // start on the first query that needs it.
    explicit Conn(const QString& path) {
        db.setDatabaseName(path);
        db.open();
    }
    // run closes the query first so a query left open by a select can be reused; execSql is for
    // statements that return no rows.
    void run(const QStringList& sql) {
        q.close();
        q.setSql(sql);
        q.execSql();
    }
};

// insertContract writes a contract header with fixed dates and fields that differ only in docno.
// It returns the number read back through the same query, and so through the same still
// uncommitted transaction.
int insertContract(FbQuery& q, const QString& docno) {
    TContTitle title;
    title.data = QDate(2011, 4, 18);
    title.dataend = QDate(2011, 12, 31);
    title.agent = 1;
    title.target = QStringLiteral("П-7");
    title.rem = QStringLiteral("примечание");
    title.docno = docno;
    title.agents = QStringLiteral("Поставщик");
    Catalogue::insertContract(q, title, QStringLiteral("/tmp/k.dat"));
    return Catalogue::lastContractNumber(q).value();
}

// insertLine adds one contract2 line under title with element 7 and a fixed date; a title that
// does not exist breaks the foreign key, as failedWriteStaysUncommittedUntilRolledBack relies on.
void insertLine(FbQuery& q, int title, int recip, const QString& recipS, double quant,
                double summa) {
    TContData line;
    line.elem = 7;
    line.recip = recip;
    line.recipS = recipS;
    line.quant = quant;
    line.summa = summa;
    line.data = QDate(2011, 5, 1);
    line.unit = QStringLiteral("шт");
    Catalogue::ContractLineInsert(q, title).insert(line);
}

// count needs the SQL to alias its result as n and reads only the first row; the lookup by "N"
// works because field names match without regard to case.
int count(FbQuery& q, const QString& sql) {
    q.close();
    q.setSql({sql});
    q.open();
    return q.fieldByName(QStringLiteral("N")).asInteger();
}

} // namespace

// Each slot builds its own TestDb, so no rows carry over between slots; each _data slot feeds rows
// to the slot of the same name.
class TestFbDatabase : public QObject {
    Q_OBJECT
private slots:
    void namedBindingAndStatementSteps();
    void unboundParametersAreNull();
    void win1251RoundTrip();
    void longTextInBlobAndTooLongString();
    void registerTransactionSeesOnlyCommitted();
    void failedWriteStaysUncommittedUntilRolledBack();
    void numbersGrowAndAreNeverReused();
    void deleteCascadesToLines();
    void groupedItemQueryWithFDiv();
    void connectionErrors_data();
    void connectionErrors();
    void conflictsNamedAndRecognised_data();
    void conflictsNamedAndRecognised();
    void maxNumberFromIndex();
};

void TestFbDatabase::namedBindingAndStatementSteps() {
    TestDb t;
    Conn c(t.path());
    const int n = insertContract(c.q, QStringLiteral("К-1"));
    // A name used twice binds both places; names match without regard to case.
    c.q.close();
    c.q.sqlClear();
    c.q.sqlAdd(QStringLiteral("SELECT docno, data FROM contract"));
    c.q.sqlAdd(QStringLiteral("WHERE number=:num AND :NUM > 0 AND docno <> ':not_a_param'"));
    c.q.prepare();
    // Distinct names are counted: :num and :NUM merge into one, and ':not_a_param' inside quotes
    // is literal text, so the count is 1, not 3.
    QCOMPARE(c.q.paramCount(), 1);
    c.q.paramByName(QStringLiteral("Num")).setInteger(n);
    c.q.open();
    QVERIFY(!c.q.eof());
    QCOMPARE(c.q.fieldByName(QStringLiteral("DOCNO")).asString(), QStringLiteral("К-1"));
    QCOMPARE(c.q.fieldByName(QStringLiteral("data")).asDate(), QDate(2011, 4, 18));
    // There is only one row, so next moves past it and eof turns true.
    c.q.next();
    QVERIFY(c.q.eof());
    // The query keeps its statement and its bound values until the text changes.
    c.q.close();
    // Reopening without setSql reuses the prepared statement with n still bound.
    c.q.open();
    QCOMPARE(c.q.recordCount(), 1);
    // Unknown parameter or field names throw DbError instead of handing back an empty object.
    QVERIFY_THROWS_EXCEPTION(DbError, c.q.paramByName(QStringLiteral("nothing")));
    QVERIFY_THROWS_EXCEPTION(DbError, c.q.fieldByName(QStringLiteral("nothing")));
    // A string bound to an integer parameter is converted, or refused with a message.
    c.q.paramByName(QStringLiteral("num")).setString(QString::number(n));
    c.q.open();
    QCOMPARE(c.q.recordCount(), 1);
    c.q.paramByName(QStringLiteral("num")).setString(QStringLiteral("abc"));
    // "abc" cannot become an integer, and the refusal surfaces at open, when the values are sent.
    QVERIFY_THROWS_EXCEPTION(DbError, c.q.open());
}

void TestFbDatabase::unboundParametersAreNull() {
    TestDb t;
    Conn c(t.path());
    insertContract(c.q, QStringLiteral("К-2"));
    // Columns that insertContract leaves out read back as NULL for protno and status, but as 0 for
    // regno.
    QCOMPARE(count(c.q, QStringLiteral("SELECT count(*) n FROM contract WHERE protno IS NULL AND "
                                       "status IS NULL AND regno = 0")),
             1);
    // A cleared parameter is NULL again.
    c.q.close();
    c.q.setSql({QStringLiteral("UPDATE contract SET target=:t")});
    c.q.paramByName(QStringLiteral("t")).setString(QStringLiteral("x"));
    // clear after setString drops the value again, so the update writes NULL into target of the
    // single contract row.
    c.q.paramByName(QStringLiteral("t")).clear();
    c.q.execSql();
    // The table holds only the one contract inserted above, hence 1.
    QCOMPARE(c.q.rowsAffected(), 1);
    QCOMPARE(count(c.q, QStringLiteral("SELECT count(*) n FROM contract WHERE target IS NULL")), 1);
}

void TestFbDatabase::win1251RoundTrip() {
    TestDb t;
    Conn c(t.path());
    const QString text = QStringLiteral("Получатель №1 ёЁ");
    const int n = insertContract(c.q, QStringLiteral("К-3"));
    insertLine(c.q, n, 5, text, 1, 1);
    c.q.close();
    // octet_length counts bytes: the text has 16 characters and stores as 16 bytes, one byte each.
    c.q.setSql({QStringLiteral("SELECT recipS, octet_length(recipS) len, "
                               "CAST(recipS AS VARCHAR(100) CHARACTER SET OCTETS) raw "
                               "FROM contract2")});
    c.q.open();
    QCOMPARE(c.q.fieldByName(QStringLiteral("recips")).asString(), text);
    QCOMPARE(c.q.fieldByName(QStringLiteral("len")).asInteger(), 16);
    const QByteArray raw = Cp1251::encode(c.q.fieldByName(QStringLiteral("raw")).asString());
    QCOMPARE(raw, QByteArray("\xCF\xEE\xEB\xF3\xF7\xE0\xF2\xE5\xEB\xFC \xB9"
                             "1 \xB8\xA8"));
    // The text of the statement itself travels in WIN1251 as well.
    QCOMPARE(count(c.q, QStringLiteral("SELECT count(*) n FROM contract2 WHERE recipS = "
                                       "'Получатель №1 ёЁ'")),
             1);
}

void TestFbDatabase::longTextInBlobAndTooLongString() {
    TestDb t;
    Conn c(t.path());
    const int n = insertContract(c.q, QStringLiteral("К-4"));
    QString rem;
    // 5000 lines of about 28 characters each make well over 100000 characters, which must come
    // back unchanged, line breaks included.
    for (int i = 0; i < 5000; ++i)
        rem += QStringLiteral("Строка %1 текста контракта\r\n").arg(i);
    c.q.close();
    c.q.setSql({QStringLiteral("UPDATE contract SET rem=:rem WHERE number=:n")});
    c.q.paramByName(QStringLiteral("rem")).setString(rem);
    c.q.paramByName(QStringLiteral("n")).setInteger(n);
    c.q.execSql();
    c.q.close();
    c.q.setSql({QStringLiteral("SELECT rem FROM contract")});
    c.q.open();
    QCOMPARE(c.q.fieldByName(QStringLiteral("rem")).asString(), rem);

    // A text longer than its column is refused with the parameter's name, and nothing is sent.
    c.q.close();
    c.q.setSql({QStringLiteral("UPDATE nsi SET value1=:val1 WHERE dt_key='gl_buh'")});
    // 501 copies of one Cyrillic letter; the error must name the parameter in upper case as VAL1
    // and give the length 501.
    c.q.paramByName(QStringLiteral("val1")).setString(QString(501, QChar(u'ж')));
    try {
        c.q.execSql();
        // Reached only if execSql returned without throwing.
        QFAIL("no error");
    } catch (const DbError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("VAL1")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("501")), qPrintable(e.message()));
    }
}

void TestFbDatabase::registerTransactionSeesOnlyCommitted() {
    TestDb t;
    FbDatabase db;
    db.setDatabaseName(t.path());
    FbTransaction trTarvik(db);
    FbQuery qTarvik(db, trTarvik);
    // Both transactions share one connection. trMain is built with DefaultAction::Commit, trTarvik
    // with the default action.
    FbTransaction trMain(db, FbTransaction::DefaultAction::Commit);
    FbQuery qMain(db, trMain);
    // A query opens a closed connection and starts its transaction implicitly.
    QVERIFY(!db.connected());
    insertContract(qTarvik, QStringLiteral("К-5"));
    QVERIFY(db.connected());
    QVERIFY(trTarvik.inTransaction());
    const QString reg = QStringLiteral("SELECT count(*) n FROM contract");
    // qMain's transaction starts here, after the insert but before trTarvik commits, so its
    // snapshot holds no contract.
    QCOMPARE(count(qMain, reg), 0);
    trTarvik.commit();
    // trMain still reads its old snapshot until it is restarted.
    QCOMPARE(count(qMain, reg), 0);
    trMain.commit();
    // Committing ends the old snapshot; the restart takes a new one that includes the committed
    // row, giving 1.
    trMain.startTransaction();
    QCOMPARE(count(qMain, reg), 1);
}

void TestFbDatabase::failedWriteStaysUncommittedUntilRolledBack() {
    TestDb t;
    FbDatabase db;
    db.setDatabaseName(t.path());
    db.open();
    FbTransaction tr(db);
    FbQuery q(db, tr);
    // Here the transaction is started explicitly, before the first write.
    tr.startTransaction();
    const int n = insertContract(q, QStringLiteral("К-6"));
    insertLine(q, n, 1, QStringLiteral("А"), 1, 1);
    // A line for a contract that does not exist breaks the foreign key.
    QVERIFY_THROWS_EXCEPTION(DbError, insertLine(q, n + 100, 1, QStringLiteral("Б"), 1, 1));
    // The failed statement leaves the transaction open, with the contract and its first line still
    // pending in it.
    QVERIFY(tr.inTransaction());
    {
        // A separate connection sees 0 contracts because tr has not committed; the block closes it
        // before tr goes on.
        Conn other(t.path());
        QCOMPARE(count(other.q, QStringLiteral("SELECT count(*) n FROM contract")), 0);
    }
    // The next write begins by rolling back: the failed work never becomes committed.
    tr.rollback();
    tr.startTransaction();
    // After the rollback neither the contract nor its line remains, so the count of lines is 0.
    QCOMPARE(count(q, QStringLiteral("SELECT count(*) n FROM contract2")), 0);
    tr.commit();
    // Closing the connection rolls back an open transaction of the default action.
    tr.startTransaction();
    insertContract(q, QStringLiteral("К-7"));
    db.close();
    // Closing the connection also ends tr's transaction.
    QVERIFY(!tr.inTransaction());
    Conn other(t.path());
    // A fresh connection sees no contract, so К-7 was rolled back and not committed.
    QCOMPARE(count(other.q, QStringLiteral("SELECT count(*) n FROM contract")), 0);
}

void TestFbDatabase::numbersGrowAndAreNeverReused() {
    TestDb t;
    Conn c(t.path());
    const int first = insertContract(c.q, QStringLiteral("К-8"));
    QVERIFY(first >= 1);
    c.tr.commit();
    // Deleting every contract and committing leaves the table empty, yet second must still exceed
    // first, so the next number does not come from the remaining rows alone.
    c.run({QStringLiteral("DELETE FROM contract")});
    c.tr.commit();
    // max(number) inside the writing transaction sees the row it just inserted.
    const int second = insertContract(c.q, QStringLiteral("К-9"));
    QVERIFY(second > first);
    // The rollback discards К-9, and third still exceeds second: a number handed out in a
    // rolled-back transaction is not given again.
    c.tr.rollback();
    const int third = insertContract(c.q, QStringLiteral("К-10"));
    QVERIFY(third > second);
}

void TestFbDatabase::deleteCascadesToLines() {
    TestDb t;
    Conn c(t.path());
    const int a = insertContract(c.q, QStringLiteral("К-11"));
    insertLine(c.q, a, 1, QStringLiteral("А"), 1, 1);
    insertLine(c.q, a, 2, QStringLiteral("Б"), 1, 1);
    const int b = insertContract(c.q, QStringLiteral("К-12"));
    insertLine(c.q, b, 1, QStringLiteral("А"), 1, 1);
    // kDeleteContract takes its key as :number; deleting contract a also removes a's two lines,
    // leaving only b's single line.
    c.q.setSql(Catalogue::kDeleteContract);
    c.q.paramByName(QStringLiteral("number")).setInteger(a);
    c.q.execSql();
    QCOMPARE(count(c.q, QStringLiteral("SELECT count(*) n FROM contract2")), 1);
    QCOMPARE(count(c.q, QStringLiteral("SELECT count(*) n FROM contract2 WHERE title=%1").arg(b)),
             1);
}

void TestFbDatabase::groupedItemQueryWithFDiv() {
    TestDb t;
    Conn c(t.path());
    const int n = insertContract(c.q, QStringLiteral("К-13"));
    // Same recip 4 twice: quantity 4 with sum 10 gives price 10/4 = 2.5, and quantity 0 with sum 5
    // gives 0.0, so a zero quantity yields 0 instead of a division error.
    insertLine(c.q, n, 4, QStringLiteral("А"), 4, 10);
    insertLine(c.q, n, 4, QStringLiteral("А"), 0, 5);
    const TContDataList items = Catalogue::waybillItems(c.q, n, 4);
    QCOMPARE(items.size(), 2);
    QList<double> prices;
    for (const TContData& d : items)
        prices << d.price;
    // The order of the items is not fixed, so the prices are sorted before comparing.
    std::sort(prices.begin(), prices.end());
    QCOMPARE(prices, (QList<double>{0.0, 2.5}));

    // A function's fixed-length text arguments are bound without trailing blanks.
    c.q.close();
    c.q.setSql({QStringLiteral("SELECT f_setparam(:text, :prefix, :value) r FROM rdb$database")});
    c.q.paramByName(QStringLiteral("text")).setString(QStringLiteral("a=1\r\nб=2"));
    c.q.paramByName(QStringLiteral("prefix")).setString(QStringLiteral("б="));
    c.q.paramByName(QStringLiteral("value")).setString(QStringLiteral("три"));
    c.q.open();
    // The expected result has only the value after "б=" replaced and ends with CRLF; blanks
    // padding the fixed-length arguments would have shown up inside it.
    QCOMPARE(c.q.fieldByName(QStringLiteral("r")).asString(), QStringLiteral("a=1\r\nб=три\r\n"));
}

void TestFbDatabase::connectionErrors_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("sentence");
    // kind picks how the bad name is built; sentence is the expected second line of the message,
    // and for an empty name it is empty, so the line checks below are skipped.
    QTest::newRow("missing file") << "missing"
                                  << "Файл базы данных не найден.";
    QTest::newRow("directory") << "directory"
                               << "Указан каталог, а не файл базы данных.";
    QTest::newRow("not a database") << "garbage"
                                    << "Файл не является базой данных этой версии Firebird.";
    QTest::newRow("empty name") << "empty"
                                << "";
}

void TestFbDatabase::connectionErrors() {
    QFETCH(QString, kind);
    QFETCH(QString, sentence);
    // The client library is set up from the build's bin directory before any connection is tried.
    FirebirdEnv::setup(QStringLiteral(TARVIK_BINARY_DIR "/bin"));
    QTemporaryDir dir;
    QString name;
    // For "empty" no branch matches, so name stays an empty QString.
    if (kind == QLatin1String("missing")) {
        name = dir.filePath(QStringLiteral("nothing.gdb"));
    } else if (kind == QLatin1String("directory")) {
        name = dir.path();
    } else if (kind == QLatin1String("garbage")) {
        name = dir.filePath(QStringLiteral("garbage.gdb"));
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 20000 bytes of 'x' make a file that exists but is no database.
        f.write(QByteArray(20000, 'x'));
    }
    FbDatabase db;
    db.setDatabaseName(name);
    try {
        db.open();
        QFAIL("opened");
    } catch (const DbError& e) {
        // Our own words first, then the client's message.
        QVERIFY2(e.message().startsWith(QStringLiteral("Не удалось открыть базу данных")) ||
                     kind == QLatin1String("empty"),
                 qPrintable(e.message()));
        // For the empty name this holds for any message, since every string contains the empty
        // string.
        QVERIFY(e.message().contains(name));
        QVERIFY(e.message().count(QLatin1Char('\n')) >= 1 || kind == QLatin1String("empty"));
        // Then the user's sentence; the client's own words are the details, and the codes
        // travel along.
        if (!sentence.isEmpty()) {
            const QStringList lines = e.message().split(QLatin1Char('\n'));
            // Exactly two lines: the opening phrase with the path, then the user's sentence.
            QCOMPARE(lines.size(), 2);
            QCOMPARE(lines[1], sentence);
            QVERIFY(!e.codes().isEmpty());
            QVERIFY(!e.details().isEmpty());
            QVERIFY2(!e.details().contains(sentence), qPrintable(e.details()));
        }
    }
    // A failed open leaves the connection closed.
    QVERIFY(!db.connected());
    // Starting a transaction does not open a closed connection.
    FbTransaction tr(db);
    // Unlike a query, which opens the connection itself, startTransaction throws on a closed one.
    QVERIFY_THROWS_EXCEPTION(DbError, tr.startTransaction());
}

// Two transactions on one row: the error of the second is recognised by its codes as a
// conflict that may succeed when run again, and named in Russian, the client's words beside.
void TestFbDatabase::conflictsNamedAndRecognised_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("sentence");
    // The engine reports a row whose lock wait timed out as an update conflict.
    QTest::newRow("row held past the lock timeout")
        << "timeout"
        << "Эти же данные одновременно изменяет другой пользователь.";
    QTest::newRow("update conflict") << "update"
                                     << "Эти же данные одновременно изменяет другой пользователь.";
    QTest::newRow("organisation inserted meanwhile") << "insert"
                                                     << "Такая запись уже есть в базе данных.";
    QTest::newRow("other primary key, not a conflict") << "nsi"
                                                       << "Такая запись уже есть в базе данных.";
}

void TestFbDatabase::conflictsNamedAndRecognised() {
    QFETCH(QString, kind);
    QFETCH(QString, sentence);
    TestDb t;
    {
        Conn setup(t.path());
        // Organisation 1 is committed through a connection closed at the end of the block, so both
        // later connections see it.
        setup.run({QStringLiteral("INSERT INTO organisations(id, spr_naim) VALUES (1, 'А')")});
        setup.tr.commit();
    }
    Conn first(t.path()), second(t.path());
    TransactionParams params;
    params.isolation = TransactionParams::Isolation::Snapshot;
    // The one-second lock timeout bounds the wait in the "timeout" row, where first never commits.
    params.lockTimeoutSeconds = 1;
    // Starting explicitly with snapshot isolation fixes second's view before first changes
    // anything.
    second.tr.startTransaction(params);
    // The second's snapshot begins before the first changes anything.
    QCOMPARE(count(second.q, QStringLiteral("SELECT count(*) n FROM organisations")), 1);
    QString firstSql, secondSql;
    if (kind == QLatin1String("insert")) {
        firstSql = secondSql = QStringLiteral("INSERT INTO organisations(id) VALUES (2)");
    } else if (kind == QLatin1String("nsi")) {
        // For "nsi" first only reads, so second's insert fails on a key already present in nsi and
        // not on another transaction's work.
        firstSql = QStringLiteral("SELECT 1 FROM rdb$database");
        secondSql = QStringLiteral("INSERT INTO nsi(dt_key) VALUES ('nds')");
    } else {
        firstSql = secondSql = QStringLiteral("UPDATE organisations SET spr_naim='Б' WHERE id=1");
    }
    first.run({firstSql});
    // In the "timeout" row first keeps its update uncommitted, so second waits on the row lock
    // until the timeout; in the other rows first commits, and second meets a row or key changed
    // after its snapshot began.
    if (kind != QLatin1String("timeout"))
        first.tr.commit();
    try {
        second.run({secondSql});
        QFAIL("no conflict");
    } catch (const DbError& e) {
        // The message is exactly the sentence, with no prefix; the client's own text goes to
        // details.
        QCOMPARE(e.message(), sentence);
        QVERIFY(!e.details().isEmpty());
        // Every row except "nsi" must be recognised as a write conflict.
        QCOMPARE(isWriteConflict(e), kind != QLatin1String("nsi"));
    }
}

// The import's "max(number)" is answered from the descending index, not by a scan.
void TestFbDatabase::maxNumberFromIndex() {
    TestDb t;
    Conn c(t.path());
    // plan returns the engine's plan without running the statement; simplified collapses
    // whitespace so line breaks in it do not matter.
    c.q.setSql(Catalogue::kLastContractNumber);
    QCOMPARE(c.q.plan().simplified(),
             QStringLiteral("PLAN (CONTRACT ORDER IX_CONTRACT_NUMBER_DESC)"));
}

// QTEST_GUILESS_MAIN runs the slots without a GUI application, and the .moc include is needed
// because Q_OBJECT is declared in this .cpp.
QTEST_GUILESS_MAIN(TestFbDatabase)
#include "tst_fbdatabase.moc"
