/*
 * TestDb sets up the Firebird environment and creates a fresh database in its temporary directory.
 * TestSql keeps one connection, one transaction and one query. Each of its calls commits before it
 * returns, so every checking query reads in a new transaction. The seedContract pair writes
 * organisations, a contract and its lines through the program's own Catalogue statements and
 * commits them together.
 */
#include "testdb.h"

#include "core/catalogue.h"
#include "core/dbcreate.h"
#include "core/firebirdenv.h"

TestDb::TestDb(const QString& name) {
    // This runs before the database is created.
    FirebirdEnv::setup(QStringLiteral(TARVIK_BINARY_DIR "/bin"));
    m_path = m_dir.filePath(name);
    DbCreate::createDatabase(m_path);
}

TestSql::TestSql(const QString& database) {
    m_db.setDatabaseName(database);
    m_db.open();
}

void TestSql::run(const QString& sql, const QVariantList& params, bool select) {
    // Commits a transaction left open by an earlier call, so the statement starts in a transaction
    // of its own.
    if (m_tr.inTransaction())
        m_tr.commit();
    m_q.close();
    m_q.setSql({sql});
    for (int i = 0; i < params.size(); ++i)
        m_q.paramByName(QStringLiteral("p%1").arg(i)).setValue(params[i]);
    if (select)
        m_q.open();
    else
        m_q.execSql();
}

void TestSql::exec(const QString& sql, const QVariantList& params) {
    run(sql, params, false);
    m_tr.commit();
}

QVariant TestSql::value(const QString& sql, const QVariantList& params) {
    run(sql, params, true);
    // A query with no row gives an invalid QVariant rather than a failure.
    const QVariant v = m_q.eof() ? QVariant() : m_q.value(0, 0);
    m_q.close();
    m_tr.commit();
    return v;
}

QList<QVariantList> TestSql::rows(const QString& sql, const QVariantList& params) {
    run(sql, params, true);
    QList<QVariantList> out;
    // Each row keeps its columns in the order fieldNames gives them.
    for (; !m_q.eof(); m_q.next()) {
        QVariantList row;
        for (const QString& f : m_q.fieldNames())
            row << m_q.fieldByName(f).value();
        out << row;
    }
    m_q.close();
    m_tr.commit();
    return out;
}

QVariant sqlValue(const QString& database, const QString& sql) {
    TestSql s(database);
    return s.value(sql);
}

TRefItem organisation(int id, const QString& name, const QString& inn, const QString& address) {
    TRefItem o;
    o.id = id;
    o.full_naim = name;
    o.inn = inn;
    o.ind = QStringLiteral("170100");
    o.adress = address;
    return o;
}

TContDataList threeGoods(int recip, const QString& recipS) {
    TContDataList lines;
    for (int elem = 1; elem <= 3; ++elem) {
        TContData d;
        d.elem = elem;
        d.recip = recip;
        d.recipS = recipS;
        d.elemS = QStringLiteral("Товар %1").arg(elem);
        d.elemC = QStringLiteral("33%1").arg(elem);
        d.unit = QStringLiteral("шт");
        d.quant = 10;
        d.summa = 125;
        lines << d;
    }
    return lines;
}

QStringList nsiRows(const QString& database) {
    QStringList out;
    for (const QVariantList& row :
         TestSql(database).rows(QStringLiteral("SELECT dt_key, value1, value2 FROM NSI ORDER BY "
                                               "dt_key")))
        out << QStringLiteral("%1=%2|%3")
                   .arg(row.value(0).toString(), row.value(1).toString(), row.value(2).toString());
    return out;
}

int seedContract(DbConnection& c, const TContTitle& title, const TContDataList& lines,
                 const QList<TRefItem>& organisations) {
    c.beginWrite();
    for (const TRefItem& o : organisations) {
        // Organisations already in the directory are skipped, so two contracts can be seeded with
        // the same organisation.
        if (Catalogue::organisationExists(c.qOrgs, o.id))
            continue;
        Catalogue::setOrganisationWrite(c.qTarvik, o, false);
        c.qTarvik.execSql();
    }
    Catalogue::insertContract(c.qTarvik, title, QStringLiteral("/k.dat"));
    // The number the insert just gave the contract is read back inside the same write, before any
    // line refers to it.
    const int number = Catalogue::lastContractNumber(c.qTarvik).value();
    Catalogue::ContractLineInsert insert(c.qTarvik, number);
    for (const TContData& d : lines)
        insert.insert(d);
    // Nothing is committed before this point, so the organisations, the contract and its lines
    // appear together.
    c.trTarvik.commit();
    return number;
}

int seedContract(const QString& database, const TContTitle& title, const TContDataList& lines,
                 const QList<TRefItem>& organisations) {
    DbConnection c(database);
    c.dbTarvik.open();
    // The connection is opened only for this write and closed right after it.
    const int number = seedContract(c, title, lines, organisations);
    c.dbTarvik.close();
    return number;
}
