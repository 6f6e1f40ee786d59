// A database of the test's own: a fresh Tarvik database in a temporary directory (made the way
// "tarvik create-db" makes it), statements and checking queries on a connection beside the
// program's, and contracts written into it through the program's own statements.
#pragma once

#include "core/contractreader.h"
#include "core/dbconnection.h"
#include "core/fbdatabase.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

class TestDb {
public:
    explicit TestDb(const QString& name = QStringLiteral("test.gdb"));
    const QString& path() const { return m_path; }
    QString dir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// A connection of the test's own to a database, beside the program's: statements run and
// committed one by one, checking queries read in transactions of their own.
class TestSql {
public:
    explicit TestSql(const QString& database);
    TestSql(const TestSql&) = delete;
    TestSql& operator=(const TestSql&) = delete;

    // Runs a statement with the parameters :p0, :p1, ... and commits it.
    void exec(const QString& sql, const QVariantList& params = {});
    // The first column of the first row, an invalid QVariant when there is no row.
    QVariant value(const QString& sql, const QVariantList& params = {});
    // Every row, each with its columns in order.
    QList<QVariantList> rows(const QString& sql, const QVariantList& params = {});

private:
    void run(const QString& sql, const QVariantList& params, bool select);

    FbDatabase m_db;
    FbTransaction m_tr{m_db};
    FbQuery m_q{m_db, m_tr};
};

// One value of a checking query, on a connection of its own that is closed again.
QVariant sqlValue(const QString& database, const QString& sql);

// Every row of the settings table as "key=value1|value2", by key.
QStringList nsiRows(const QString& database);

// An organisation of the directory with the requisites a document prints (index 170100).
TRefItem organisation(int id, const QString& name, const QString& inn, const QString& address);

// Three goods of 10 pieces for 125 each (12.50 a piece) for one recipient: elem 1 to 3, "Товар
// 1" to "Товар 3", codes 331 to 333.
TContDataList threeGoods(int recip, const QString& recipS);

// Writes the organisations (those not there yet), the contract and its lines in one write of
// the program's connection; returns the contract's number.
int seedContract(DbConnection& c, const TContTitle& title, const TContDataList& lines,
                 const QList<TRefItem>& organisations = {});
// The same on a connection of its own to `database`.
int seedContract(const QString& database, const TContTitle& title, const TContDataList& lines,
                 const QList<TRefItem>& organisations = {});
