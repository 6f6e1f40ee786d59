/*
 * Wraps the Firebird client so that the rest of the program works with QString and DbError and
 * never sees raw status objects. A lazily built client singleton supplies the master, util and
 * provider interfaces, and every client call goes through guarded(), which owns one status object
 * per call and turns client errors into DbError. FbDatabase keeps the attachment and a registry of
 * the transactions and queries built on it, so close() can free statements and end transactions
 * before it detaches. FbQuery rewrites ":name" parameters to "?", prepares with Windows-1251 text,
 * fills the input message from the bound values (blobs included) and reads every fetched row into
 * memory.
 */
#include "core/fbdatabase.h"

#include "core/cp1251.h"
#include "core/fberrors.h"
#include "core/fbhandle.h"
#include "core/firebirdenv.h"

#include <QFileInfo>

#include <firebird/Interface.h>

#include <algorithm>
#include <optional>

using namespace Firebird;

namespace {

// Function-local singleton of the client interfaces; the member initializers fetch master and util
// first, then the constructor body runs FirebirdEnv::setup() before the dispatcher is requested.
struct Client {
    IMaster* master = fb_get_master_interface();
    IUtil* util = master->getUtilInterface();
    IProvider* provider = nullptr;
    Client() {
        FirebirdEnv::setup();
        provider = master->getDispatcher();
    }
};

Client& client() {
    // Built on the first call and shared by every later call.
    static Client c;
    return c;
}

// A status object for one call; errors come out as FbException.
class Status {
public:
    Status() : m_status(client().master->getStatus()), m_wrapper(m_status) {}
    ~Status() { m_status->dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    // Overloading unary & lets call sites write f(&st) or statement->free(&st) and hand the client
    // the throwing wrapper rather than the Status object.
    ThrowStatusWrapper* operator&() { return &m_wrapper; }

private:
    IStatus* m_status;
    ThrowStatusWrapper m_wrapper;
};

// Runs f with a throwing status and turns client errors into DbError.
template <class F> auto guarded(F&& f) -> decltype(f(std::declval<ThrowStatusWrapper*>())) {
    // The status lives until guarded returns, so the catch below still converts it before the
    // destructor disposes it.
    Status st;
    try {
        return f(&st);
    } catch (const FbException& e) {
        throw FbErrors::toDbError(e.getStatus());
    }
}

// Only the path uses QFile::encodeName; connection parameters and SQL text go through Cp1251
// instead.
QByteArray toClientPath(const QString& name) {
    // File names travel in the local 8-bit encoding; the rest of the text in WIN1251.
    return QFile::encodeName(name);
}

} // namespace

// ---------------------------------------------------------------- FbDatabase

FbDatabase::FbDatabase() {
    m_params << QStringLiteral("user_name=SYSDBA") << QStringLiteral("password=vintorbel")
             << QStringLiteral("lc_ctype=WIN1251");
}

// close() can throw; the catch keeps destruction from escaping with an exception.
FbDatabase::~FbDatabase() {
    try {
        close();
    } catch (...) {
        // Nothing can be reported from a destructor; the server rolls back what was open.
    }
}

// Keys are trimmed and compared in lower case, so "  User_Name = X" sets isc_dpb_user_name to "X";
// a line without '=' gets an empty value, and unknown keys are skipped without error.
static FbXpbBuilder buildDpb(ThrowStatusWrapper* st, const QStringList& params) {
    FbXpbBuilder dpb(client().util->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0));
    for (const QString& line : params) {
        const int eq = line.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? line : line.left(eq)).trimmed().toLower();
        const QByteArray value = Cp1251::encode(eq < 0 ? QString() : line.mid(eq + 1).trimmed());
        if (key == QLatin1String("user_name"))
            dpb->insertString(st, isc_dpb_user_name, value.constData());
        else if (key == QLatin1String("password"))
            dpb->insertString(st, isc_dpb_password, value.constData());
        else if (key == QLatin1String("lc_ctype"))
            dpb->insertString(st, isc_dpb_lc_ctype, value.constData());
        else if (key == QLatin1String("sql_role_name"))
            dpb->insertString(st, isc_dpb_sql_role_name, value.constData());
    }
    return dpb;
}

void FbDatabase::open() {
    // A second open on a live connection does nothing.
    if (m_attachment)
        return;
    if (m_name.isEmpty())
        throw DbError(QStringLiteral("Не указано имя базы данных"));
    try {
        m_attachment = attach(false);
    } catch (const DbError& e) {
        throw e.withMessage(
            QStringLiteral("Не удалось открыть базу данных %1:\n%2").arg(m_name, e.message()));
    }
}

void FbDatabase::createDatabase() {
    if (m_attachment)
        throw DbError(QStringLiteral("Соединение с базой данных уже открыто"));
    // A name counts as local when it has no ':' or is an absolute path, so "C:\data\x.fdb" is
    // checked for existence while "host:/data/x.fdb" is left to the server.
    const bool local = !m_name.contains(QLatin1Char(':')) || QFileInfo(m_name).isAbsolute();
    if (local && QFileInfo::exists(m_name))
        throw DbError(QStringLiteral("Файл %1 уже существует").arg(m_name));
    try {
        m_attachment = attach(true);
    } catch (const DbError& e) {
        throw e.withMessage(
            QStringLiteral("Не удалось создать базу данных %1:\n%2").arg(m_name, e.message()));
    }
}

// Both branches use the same parameter buffer; creating a database only adds dialect 3, WIN1251 as
// the default character set and 8192-byte pages.
Firebird::IAttachment* FbDatabase::attach(bool create) {
    const QByteArray path = toClientPath(m_name);
    return guarded([&](ThrowStatusWrapper* st) {
        FbXpbBuilder dpb = buildDpb(st, m_params);
        if (create) {
            dpb->insertInt(st, isc_dpb_sql_dialect, 3);
            dpb->insertString(st, isc_dpb_set_db_charset, "WIN1251");
            dpb->insertInt(st, isc_dpb_page_size, 8192);
            return client().provider->createDatabase(st, path.constData(), dpb->getBufferLength(st),
                                                     dpb->getBuffer(st));
        }
        return client().provider->attachDatabase(st, path.constData(), dpb->getBufferLength(st),
                                                 dpb->getBuffer(st));
    });
}

void FbDatabase::close() {
    if (!m_attachment)
        return;
    // Statements are freed first, while the attachment they belong to still exists.
    for (FbQuery* q : m_queries)
        q->unprepare();
    // Every transaction is ended even if an earlier one fails; only the first error is raised,
    // after the detach.
    std::optional<DbError> firstError;
    for (FbTransaction* t : m_transactions) {
        try {
            t->end();
        } catch (const DbError& e) {
            if (!firstError)
                firstError = e;
        }
    }
    IAttachment* att = m_attachment;
    // Cleared before detaching, so connected() reports false even when the detach fails.
    m_attachment = nullptr;
    try {
        guarded([&](ThrowStatusWrapper* st) { att->detach(st); });
    } catch (const DbError& e) {
        // A failed detach leaves the interface unreleased, so it is released here.
        att->release();
        if (!firstError)
            firstError = e;
    }
    if (firstError)
        throw *firstError;
}

// ---------------------------------------------------------------- FbTransaction

FbTransaction::FbTransaction(FbDatabase& db, DefaultAction action) : m_db(db), m_action(action) {
    // Registers with the connection so FbDatabase::close() can end this transaction.
    m_db.m_transactions.push_back(this);
}

FbTransaction::~FbTransaction() {
    try {
        end();
    } catch (...) {
    }
    auto& v = m_db.m_transactions;
    // Unregisters after end(), whatever end() threw.
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void FbTransaction::startTransaction() {
    startTransaction(m_params);
}

void FbTransaction::startTransaction(const TransactionParams& params) {
    if (m_transaction)
        throw DbError(QStringLiteral("Транзакция уже активна"));
    if (!m_db.connected())
        throw DbError(QStringLiteral("Нет соединения с базой данных"));
    // Example: ServerDefault isolation with lockTimeoutSeconds 10 is not default, so it builds
    // concurrency, write, wait and lock_timeout 10; with both defaults an empty buffer is passed.
    m_transaction = guarded([&](ThrowStatusWrapper* st) {
        if (params.isDefault())
            return m_db.attachment()->startTransaction(st, 0, nullptr);
        FbXpbBuilder tpb(client().util->getXpbBuilder(st, IXpbBuilder::TPB, nullptr, 0));
        switch (params.isolation) {
        case TransactionParams::Isolation::ServerDefault:
        case TransactionParams::Isolation::Snapshot:
            tpb->insertTag(st, isc_tpb_concurrency);
            break;
        case TransactionParams::Isolation::ReadCommitted:
            tpb->insertTag(st, isc_tpb_read_committed);
            tpb->insertTag(st, isc_tpb_rec_version);
            break;
        }
        tpb->insertTag(st, isc_tpb_write);
        tpb->insertTag(st, isc_tpb_wait);
        if (params.lockTimeoutSeconds >= 0)
            tpb->insertInt(st, isc_tpb_lock_timeout, params.lockTimeoutSeconds);
        return m_db.attachment()->startTransaction(st, tpb->getBufferLength(st),
                                                   tpb->getBuffer(st));
    });
}

void FbTransaction::commit() {
    if (!m_transaction)
        throw DbError(QStringLiteral("Транзакция не активна"));
    guarded([&](ThrowStatusWrapper* st) { m_transaction->commit(st); });
    // Cleared only after a successful commit; a failed commit leaves the transaction active.
    m_transaction = nullptr;
}

void FbTransaction::rollback() {
    if (!m_transaction)
        throw DbError(QStringLiteral("Транзакция не активна"));
    ITransaction* t = m_transaction;
    try {
        guarded([&](ThrowStatusWrapper* st) { t->rollback(st); });
    } catch (...) {
        // A transaction the server could not roll back is gone for us either way (a lost
        // connection); the server undoes its work.
        t->release();
        // On failure the handle is released and forgotten before rethrowing, so inTransaction()
        // becomes false either way.
        m_transaction = nullptr;
        throw;
    }
    m_transaction = nullptr;
}

void FbTransaction::end() {
    if (!m_transaction)
        return;
    // Used by the destructor and by FbDatabase::close(); does nothing when no transaction is
    // active.
    if (m_action == DefaultAction::Commit)
        commit();
    else
        rollback();
}

// ---------------------------------------------------------------- FbQuery

FbQuery::FbQuery(FbDatabase& db, FbTransaction& transaction) : m_db(db), m_tr(transaction) {
    // Registers with the connection so its statement is freed before a detach.
    m_db.m_queries.push_back(this);
}

FbQuery::~FbQuery() {
    unprepare();
    auto& v = m_db.m_queries;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void FbQuery::sqlClear() {
    m_sql.clear();
    // Marking the text dirty makes the next parseParams rebuild parameters and the rewritten text.
    m_sqlDirty = true;
}

void FbQuery::sqlAdd(const QString& line) {
    m_sql << line;
    m_sqlDirty = true;
}

void FbQuery::setSql(const QStringList& lines) {
    // Closing drops rows of the previous statement; the prepared statement is kept until a prepare
    // sees different text.
    close();
    sqlClear();
    for (const QString& line : lines)
        sqlAdd(line);
}

void FbQuery::close() {
    // Only the fetched rows go; the prepared statement and its metadata stay.
    m_open = false;
    m_rows.clear();
    m_row = 0;
}

void FbQuery::unprepare() {
    // The affected-row count is read from the statement, so it must be taken before the statement
    // is freed.
    settleRowsAffected();
    m_inMeta.reset();
    m_outMeta.reset();
    // Taking ownership out of m_statement keeps its holder from releasing an interface that free()
    // has already released.
    if (IStatement* statement = m_statement.release()) {
        // free() releases the statement too; only a failed free leaves that to us.
        Status st;
        try {
            statement->free(&st);
        } catch (const FbException&) {
            statement->release();
        }
    }
    m_preparedText.clear();
}

void FbQuery::parseParams() {
    if (!m_sqlDirty)
        return;
    const QString text = m_sql.join(QLatin1Char('\n'));
    std::vector<FbParam> old;
    old.swap(m_params);
    m_paramSlots.clear();
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    auto isIdentStart = [](QChar c) { return c.isLetter() || c == QLatin1Char('_'); };
    auto isIdent = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n) {
                if (text[j] == c) {
                    // A doubled quote is an escaped quote, so 'it''s' is copied as one string.
                    if (j + 1 < n && text[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // An unterminated quote or comment runs to the end of the text.
            j = std::min(j + 1, n);
            out += QStringView(text).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < n && text[i + 1] == QLatin1Char('-')) {
            qsizetype j = text.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = n;
            out += QStringView(text).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            qsizetype j = text.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out += QStringView(text).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && isIdentStart(text[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isIdent(text[j]))
                ++j;
            // Names are upper-cased: "a = :x OR b = :X" gives one parameter X, slots [0, 0] and
            // the text "a = ? OR b = ?".
            const QString name = text.mid(i + 1, j - i - 1).toUpper();
            int index = -1;
            for (std::size_t k = 0; k < m_params.size(); ++k) {
                if (m_params[k].m_name == name)
                    index = int(k);
            }
            if (index < 0) {
                FbParam p;
                p.m_name = name;
                m_params.push_back(p);
                index = int(m_params.size() - 1);
            }
            m_paramSlots.push_back(index);
            out += QLatin1Char('?');
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    // Values bound before the text was completed stay bound to their names.
    for (FbParam& p : m_params) {
        for (const FbParam& o : old) {
            if (o.m_name == p.m_name)
                p.m_value = o.m_value;
        }
    }
    m_rewritten = out;
    m_sqlDirty = false;
}

void FbQuery::prepare() {
    parseParams();
    // Same rewritten text with a live statement means nothing to do.
    if (m_statement && m_preparedText == m_rewritten)
        return;
    unprepare();
    if (!m_db.connected())
        m_db.open();
    // Preparing needs a transaction handle, so one is started if none is active.
    if (!m_tr.inTransaction())
        m_tr.startTransaction();
    const QByteArray text = Cp1251::encode(m_rewritten);
    guarded([&](ThrowStatusWrapper* st) {
        m_statement.reset(m_db.attachment()->prepare(st, m_tr.handle(), unsigned(text.size()),
                                                     text.constData(), SQL_DIALECT_V6,
                                                     IStatement::PREPARE_PREFETCH_METADATA));
        m_inMeta.reset(m_statement->getInputMetadata(st));
        // Fixed-length text parameters travel as VARCHAR: the server pads or converts them
        // as the target needs, and a CSTRING argument of a function gets no trailing blanks.
        const unsigned inCount = m_inMeta->getCount(st);
        FbMetadataBuilder builder;
        for (unsigned i = 0; i < inCount; ++i) {
            // The low bit of a type is the nullable flag, so masking it matches both SQL_TEXT and
            // nullable SQL_TEXT; setType keeps the flag by or-ing 1 into SQL_VARYING.
            if ((m_inMeta->getType(st, i) & ~1u) != SQL_TEXT)
                continue;
            if (!builder)
                builder.reset(m_inMeta->getBuilder(st));
            builder->setType(st, i, SQL_VARYING | 1);
        }
        if (builder)
            m_inMeta.reset(builder->getMetadata(st));
        m_outMeta.reset(m_statement->getOutputMetadata(st));
        // Every "?" found by parseParams must match one server parameter, since buildInput walks
        // m_paramSlots by server index.
        if (m_inMeta->getCount(st) != m_paramSlots.size())
            throw DbError(QStringLiteral("Число параметров запроса не совпадает с его текстом"));
        m_fieldNames.clear();
        const unsigned count = m_outMeta->getCount(st);
        for (unsigned i = 0; i < count; ++i)
            m_fieldNames << FbValues::clientText(QByteArray(m_outMeta->getAlias(st, i)));
        auto describe = [st](IMessageMetadata* meta, std::vector<FbValues::Slot>& described,
                             std::vector<std::max_align_t>& buffer) {
            const unsigned n = meta->getCount(st);
            described.resize(n);
            for (unsigned i = 0; i < n; ++i) {
                FbValues::Slot& d = described[i];
                d.type = meta->getType(st, i) & ~1u;
                d.subType = meta->getSubType(st, i);
                d.scale = meta->getScale(st, i);
                d.length = meta->getLength(st, i);
                d.offset = meta->getOffset(st, i);
                d.nullOffset = meta->getNullOffset(st, i);
            }
            // Rounds the message length up to whole max_align_t units; with 16-byte units, 20
            // bytes give 20/16+1 = 2 units, 32 bytes.
            buffer.assign(meta->getMessageLength(st) / sizeof(std::max_align_t) + 1,
                          std::max_align_t());
        };
        describe(m_inMeta.get(), m_inSlots, m_inBuffer);
        describe(m_outMeta.get(), m_outSlots, m_outBuffer);
    });
    m_preparedText = m_rewritten;
}

FbParam& FbQuery::paramByName(const QString& name) {
    // Parsing first lets a parameter be found before the query is ever prepared.
    parseParams();
    const QString upper = name.toUpper();
    for (FbParam& p : m_params) {
        if (p.m_name == upper)
            return p;
    }
    throw DbError(QStringLiteral("Параметр %1 не найден").arg(name));
}

int FbQuery::paramCount() {
    parseParams();
    return int(m_params.size());
}

// prepare() only connects and starts a transaction when it re-prepares; this covers a statement
// that stays prepared after its transaction ended.
void FbQuery::ensureReady() {
    if (!m_db.connected())
        m_db.open();
    if (!m_tr.inTransaction())
        m_tr.startTransaction();
    prepare();
}

unsigned char* FbQuery::buildInput() {
    unsigned char* base = reinterpret_cast<unsigned char*>(m_inBuffer.data());
    for (std::size_t slot = 0; slot < m_paramSlots.size(); ++slot) {
        const FbValues::Slot& d = m_inSlots[slot];
        const FbParam& p = m_params[std::size_t(m_paramSlots[slot])];
        const QVariant& v = p.m_value;
        // Non-blob values and null blobs are written by FbValues directly; only non-null blobs
        // need a blob created on the server.
        if (d.type != SQL_BLOB || v.isNull() || !v.isValid()) {
            FbValues::writeParam(base, d, v, p.m_name);
            continue;
        }
        // Marks the parameter as not null before its blob id is stored.
        FbValues::store<short>(base + d.nullOffset, 0);
        const QByteArray bytes = FbValues::blobBytes(v);
        ISC_QUAD id;
        guarded([&](ThrowStatusWrapper* st) {
            FbBlob blob(m_db.attachment()->createBlob(st, m_tr.handle(), &id, 0, nullptr));
            // Written in segments of at most 32768 bytes: 70000 bytes go as 32768, 32768 and 4464.
            for (qsizetype off = 0; off < bytes.size(); off += 32768) {
                const auto chunk = std::min<qsizetype>(32768, bytes.size() - off);
                blob->putSegment(st, unsigned(chunk), bytes.constData() + off);
            }
            blob->close(st); // releases the blob
            (void)blob.release();
        });
        // The blob id is valid only within this transaction, which is the one the statement runs
        // in.
        FbValues::store<ISC_QUAD>(base + d.offset, id);
    }
    return base;
}

// Turns one fetched output message into QVariants, reading blob columns fully through the same
// attachment and transaction.
void FbQuery::readRow(const unsigned char* base, QVector<QVariant>& row) {
    guarded([&](ThrowStatusWrapper* st) {
        const unsigned count = unsigned(m_outSlots.size());
        row.resize(int(count));
        for (unsigned i = 0; i < count; ++i) {
            const FbValues::Slot& d = m_outSlots[i];
            if (FbValues::isNull(base, d)) {
                row[int(i)] = QVariant();
                continue;
            }
            if (d.type != SQL_BLOB) {
                row[int(i)] = FbValues::readColumn(base, d);
                continue;
            }
            ISC_QUAD id = FbValues::load<ISC_QUAD>(base + d.offset);
            FbBlob blob(m_db.attachment()->openBlob(st, m_tr.handle(), &id, 0, nullptr));
            QByteArray bytes;
            char chunk[32768];
            for (;;) {
                unsigned got = 0;
                const int rc = blob->getSegment(st, sizeof chunk, chunk, &got);
                // RESULT_SEGMENT means the chunk holds part of a longer segment, so reading
                // continues; any other code ends the blob.
                if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT)
                    bytes.append(chunk, got);
                else
                    break;
            }
            blob->close(st); // releases the blob
            (void)blob.release();
            row[int(i)] = FbValues::blobValue(bytes, d.subType);
        }
    });
}

void FbQuery::open() {
    // Clears any earlier rows so a failure leaves the query closed and empty.
    close();
    ensureReady();
    // A count pending from an earlier execSql is read before the statement runs again and
    // overwrites it.
    settleRowsAffected();
    unsigned char* input = buildInput();
    guarded([&](ThrowStatusWrapper* st) {
        auto* buf = reinterpret_cast<unsigned char*>(m_outBuffer.data());
        FbResultSet rs(
            m_statement->openCursor(st, m_tr.handle(), m_inMeta.get(), input, m_outMeta.get(), 0));
        try {
            // All rows are fetched into memory at once; navigation afterwards never touches the
            // server.
            while (rs->fetchNext(st, buf) == IStatus::RESULT_OK) {
                QVector<QVariant> row;
                readRow(buf, row);
                m_rows.append(std::move(row));
            }
        } catch (...) {
            // A failure part way through leaves no partial rows behind.
            m_rows.clear();
            throw;
        }
        rs->close(st); // releases the cursor
        (void)rs.release();
    });
    // Set only after a complete fetch, so eof() and isEmpty() report true after any failure.
    m_open = true;
    m_row = 0;
}

void FbQuery::execSql() {
    close();
    ensureReady();
    unsigned char* input = buildInput();
    // Reset before running, so a failed execution reports 0 rows and asks nothing of the server.
    m_rowsAffectedPending = false;
    m_rowsAffected = 0;
    guarded([&](ThrowStatusWrapper* st) {
        m_statement->execute(st, m_tr.handle(), m_inMeta.get(), input, m_outMeta.get(),
                             m_outBuffer.data());
    });
    // The count stays on the server until rowsAffected() or the next run or unprepare asks for it.
    m_rowsAffectedPending = true;
}

qint64 FbQuery::rowsAffected() const {
    settleRowsAffected();
    return m_rowsAffected;
}

// Const because it only caches a value held by the statement; the members it changes are mutable.
void FbQuery::settleRowsAffected() const {
    if (!m_rowsAffectedPending)
        return;
    m_rowsAffectedPending = false;
    try {
        m_rowsAffected = guarded(
            [&](ThrowStatusWrapper* st) { return qint64(m_statement->getAffectedRecords(st)); });
    } catch (const DbError&) {
        // Clearing the pending flag first means a failed query for the count is not repeated.
        m_rowsAffected = 0; // a count the server cannot tell is no count
    }
}

QString FbQuery::plan() {
    // Preparing connects and starts a transaction when needed, so asking for a plan can open the
    // connection.
    ensureReady();
    return guarded([&](ThrowStatusWrapper* st) {
        const char* text = m_statement->getPlan(st, false);
        return text ? FbValues::clientText(QByteArray(text)) : QString();
    });
}

int FbQuery::fieldIndex(const QString& name) const {
    for (int i = 0; i < m_fieldNames.size(); ++i) {
        // Column names are compared without regard to case; the first match wins.
        if (m_fieldNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

FbField FbQuery::fieldByName(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("Поле %1 не найдено").arg(name));
    // Also raised when the query is not open, since eof() is true then.
    if (eof())
        throw DbError(QStringLiteral("Нет текущей записи"));
    return FbField(m_rows[m_row][i]);
}

QVariant FbQuery::value(int row, int column) const {
    // Out-of-range row or column yields an invalid QVariant rather than an error.
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fieldNames.size())
        return QVariant();
    return m_rows[row][column];
}
