// The client's errors in the user's words: status vectors as the client fills them, their text
// formatted by the real client library; no database, no server.
#include "core/cp1251.h"
#include "core/fberrors.h"
#include "core/fbhandle.h"
#include "core/firebirdenv.h"

#include <QtTest>

#include <firebird/Interface.h>

#include <cerrno>
#include <vector>

namespace {

// A status vector as the client fills it: codes and their arguments, in order.
class StatusVector {
public:
    // Each appender adds one kind and value pair and returns the same object, so a row can chain
    // its codes and arguments in the order the client writes them; code() adds an isc_arg_gds
    // entry, number() an isc_arg_number entry and osError() an isc_arg_unix entry.
    StatusVector& code(long gds) { return add(isc_arg_gds, gds); }
    StatusVector& number(long n) { return add(isc_arg_number, n); }
    StatusVector& osError(int error) { return add(isc_arg_unix, error); }
    // A text argument as the client hands it over: bytes, here UTF-8 ...
    StatusVector& text(const char* utf8) { return text(QByteArray(utf8)); }
    // ... or of the connection's character set.
    StatusVector& text(const QByteArray& bytes) {
        // The value slot stays 0 because a text's pointer is taken only in raw(), from the bytes
        // this object keeps.
        m_args.push_back({isc_arg_string, 0, bytes});
        return *this;
    }

    // The vector, its texts pointing into this object.
    std::vector<intptr_t> raw() const {
        // Each argument becomes two entries, kind then value, and isc_arg_end closes the vector;
        // status().code(isc_login) gives three entries: isc_arg_gds, isc_login, isc_arg_end.
        std::vector<intptr_t> out;
        for (const Arg& a : m_args) {
            out.push_back(a.kind);
            // A text entry holds the address of the stored QByteArray's data, which Qt keeps
            // null-terminated, so the array is usable only while this StatusVector lives
            // unchanged.
            out.push_back(a.kind == isc_arg_string ? reinterpret_cast<intptr_t>(a.text.constData())
                                                   : a.value);
        }
        out.push_back(isc_arg_end);
        return out;
    }
    // Only the isc_arg_gds codes are listed, in order; numbers, texts and OS errors are skipped,
    // so the update conflict row yields three codes. DbError::codes() is compared against this
    // list.
    QList<long> codes() const {
        QList<long> out;
        for (const Arg& a : m_args)
            if (a.kind == isc_arg_gds)
                out << long(a.value);
        return out;
    }

private:
    // Kind and value are intptr_t to match the slots of the raw vector; text is filled only for
    // isc_arg_string entries.
    struct Arg {
        intptr_t kind;
        intptr_t value;
        QByteArray text;
    };
    StatusVector& add(intptr_t kind, intptr_t value) {
        m_args.push_back({kind, value, {}});
        return *this;
    }
    std::vector<Arg> m_args;
};

// Each row starts its chain from this empty vector.
StatusVector status() {
    return StatusVector();
}

// The vector's error as the data layer raises it: a status object of the client, its text
// formatted by the client.
DbError raised(const StatusVector& vector) {
    // FbHandle holds the status object taken from the client's master interface.
    FbHandle<Firebird::IStatus> st(Firebird::fb_get_master_interface()->getStatus());
    // The raw array is kept in a local so it still exists while setErrors reads it; its text
    // pointers lead into the caller's vector.
    const std::vector<intptr_t> raw = vector.raw();
    st->setErrors(raw.data());
    // The conversion reads the errors back from the client's status object, the same path the data
    // layer takes when it raises an error.
    return FbErrors::toDbError(st.get());
}

// The file path is passed as a text argument in the file rows and is expected back unchanged in
// both the details and the names.
const QByteArray kFile = "/srv/tarvik/Tarvik.gdb";

} // namespace

// Registering the type lets QTest data columns hold a StatusVector.
Q_DECLARE_METATYPE(StatusVector)

class TestFbErrors : public QObject {
    Q_OBJECT
private slots:
    // The client environment is set up once, before the first test function, since raised() needs
    // the client library to format its text.
    void initTestCase() { FirebirdEnv::setup(); }
    void translated_data();
    void translated();
    void details_data();
    void details();
};

// The columns are the vector, the user's sentence, the client's text with its line dashes removed,
// the text arguments in order, and the OS error number, which is 0 where the vector has none.
void TestFbErrors::translated_data() {
    QTest::addColumn<StatusVector>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("details");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("osError");

    // The open failures differ only in the OS error number, so these rows show that the user's
    // sentence is chosen from the errno alone.
    const auto openFailed = [](int error) {
        return status()
            .code(isc_io_error)
            .text("open")
            .text(kFile)
            .code(isc_io_open_err)
            .osError(error);
    };
    // The shared details end in a line break so each row can append the OS error text as the last
    // line.
    const QString openDetails =
        QStringLiteral("I/O error during \"open\" operation for file \"/srv/tarvik/Tarvik.gdb\"\n"
                       "Error while trying to open file\n");
    // These are the two text arguments of an open failure, in their order; kFile is converted
    // because it is held as bytes.
    const QStringList fileNames{QStringLiteral("open"), QString::fromLatin1(kFile)};

    // A vector with no text arguments gives an empty names list.
    QTest::newRow("login") << status().code(isc_login)
                           << "Сервер базы данных не принял имя пользователя или пароль."
                           << "Your user name and password are not defined. Ask your database "
                              "administrator to set up a Firebird login."
                           << QStringList() << 0;
    // The ECONNREFUSED argument after isc_net_connect_err is both the OS error number and the last
    // line of the details.
    QTest::newRow("server refuses the connection")
        << status()
               .code(isc_network_error)
               .text("db.example")
               .code(isc_net_connect_err)
               .osError(ECONNREFUSED)
        << "Сервер базы данных недоступен: он не запущен, или к нему нет доступа по сети."
        << "Unable to complete network request to host \"db.example\".\n"
           "Failed to establish a connection.\nConnection refused"
        << QStringList{"db.example"} << int(ECONNREFUSED);
    QTest::newRow("connection lost")
        << status().code(isc_net_read_err) << "Связь с базой данных прервана."
        << "Error reading data from the connection." << QStringList() << 0;
    QTest::newRow("lock wait timed out")
        << status().code(isc_lock_timeout)
        << "Данные заняты другим пользователем: время ожидания истекло."
        << "lock time-out on wait transaction" << QStringList() << 0;
    // A row another transaction changed: "deadlock" comes first, the conflict names it.
    QTest::newRow("update conflict")
        << status()
               .code(isc_deadlock)
               .code(isc_update_conflict)
               .code(isc_concurrent_transaction)
               .number(1234)
        << "Эти же данные одновременно изменяет другой пользователь."
        << "deadlock\nupdate conflicts with concurrent update\nconcurrent transaction number is "
           "1234"
        << QStringList() << 0;
    QTest::newRow("lock conflict")
        << status().code(isc_lock_conflict) << "Данные заняты другим пользователем."
        << "lock conflict on no wait transaction" << QStringList() << 0;
    // Both texts of the constraint error, constraint then table, are expected as names in the
    // order they were added.
    QTest::newRow("duplicate key")
        << status().code(isc_unique_key_violation).text("PK_CONTRACT").text("CONTRACT")
        << "Такая запись уже есть в базе данных."
        << "violation of PRIMARY or UNIQUE KEY constraint \"PK_CONTRACT\" on table \"CONTRACT\""
        << QStringList{"PK_CONTRACT", "CONTRACT"} << 0;
    QTest::newRow("read-only database")
        << status().code(isc_read_only_database) << "Нет прав на запись в базу данных."
        << "attempted update on read-only database" << QStringList() << 0;
    // All three texts count as names, even the access kind and the object type.
    QTest::newRow("no privilege")
        << status().code(isc_no_priv).text("INSERT").text("TABLE").text("CONTRACT")
        << "Нет прав на запись в базу данных."
        << "no permission for INSERT access to TABLE CONTRACT"
        << QStringList{"INSERT", "TABLE", "CONTRACT"} << 0;
    QTest::newRow("file held by a server")
        << status().code(isc_already_opened).text(kFile)
        << "Файл базы данных занят: его держит открытым сервер Firebird в режиме, "
           "несовместимом с этой программой."
        << "Database already opened with engine instance, incompatible with current"
        << QStringList{kFile} << 0;
    QTest::newRow("lock directory")
        << status().code(isc_lock_dir_access).text("/tmp/firebird")
        << "Нет доступа к каталогу блокировок базы данных."
        << "Can not access lock files directory /tmp/firebird" << QStringList{"/tmp/firebird"} << 0;
    // In the six open-failure rows the same codes and file give six sentences: ENOENT, EACCES,
    // ENOSPC, EBUSY, EISDIR and EIO each map to their own text.
    QTest::newRow("no such file") << openFailed(ENOENT) << "Файл базы данных не найден."
                                  << openDetails + "No such file or directory" << fileNames
                                  << int(ENOENT);
    QTest::newRow("no access") << openFailed(EACCES) << "Нет прав на доступ к файлу базы данных."
                               << openDetails + "Permission denied" << fileNames << int(EACCES);
    QTest::newRow("disk full") << openFailed(ENOSPC) << "На диске не хватает места для базы данных."
                               << openDetails + "No space left on device" << fileNames
                               << int(ENOSPC);
    QTest::newRow("file busy") << openFailed(EBUSY) << "Файл базы данных занят другой программой."
                               << openDetails + "Device or resource busy" << fileNames
                               << int(EBUSY);
    QTest::newRow("a folder") << openFailed(EISDIR) << "Указан каталог, а не файл базы данных."
                              << openDetails + "Is a directory" << fileNames << int(EISDIR);
    QTest::newRow("other input or output error")
        << openFailed(EIO) << "Ошибка чтения или записи файла базы данных."
        << openDetails + "Input/output error" << fileNames << int(EIO);
    QTest::newRow("not a database")
        << status().code(isc_bad_db_format).text(kFile)
        << "Файл не является базой данных этой версии Firebird."
        << "file /srv/tarvik/Tarvik.gdb is not a valid database" << QStringList{kFile} << 0;
    QTest::newRow("foreign key")
        << status().code(isc_foreign_key).text("FK_CONTRACT2_TITLE").text("CONTRACT2")
        << "Запись связана с другими данными базы данных."
        << "violation of FOREIGN KEY constraint \"FK_CONTRACT2_TITLE\" on table \"CONTRACT2\""
        << QStringList{"FK_CONTRACT2_TITLE", "CONTRACT2"} << 0;
    // A text too long is an arithmetic exception too: the text's sentence is the one shown.
    QTest::newRow("text too long")
        << status()
               .code(isc_arith_except)
               .code(isc_string_truncation)
               .code(isc_trunc_limits)
               .number(10)
               .number(12)
        << "Текст не помещается в поле базы данных."
        << "arithmetic exception, numeric overflow, or string truncation\nstring right "
           "truncation\nexpected length 10, actual 12"
        << QStringList() << 0;
    QTest::newRow("number too large")
        << status().code(isc_arith_except).code(isc_numeric_out_of_range)
        << "Число не помещается в поле базы данных."
        << "arithmetic exception, numeric overflow, or string truncation\nnumeric value is out "
           "of range"
        << QStringList() << 0;
    // The value that failed to convert is passed back as a name, as given.
    QTest::newRow("value does not convert")
        << status().code(isc_convert_error).text("31.02.2026")
        << "Значение не подходит для поля базы данных."
        << "conversion error from string \"31.02.2026\"" << QStringList{"31.02.2026"} << 0;
    QTest::newRow("check constraint")
        << status().code(isc_check_constraint).text("CHK_NSI_VALUE").text("NSI")
        << "Значение не допускается правилами базы данных."
        << "Operation violates CHECK constraint CHK_NSI_VALUE on view or table NSI"
        << QStringList{"CHK_NSI_VALUE", "NSI"} << 0;
    // The texts are the kind of library and its path, and both are expected as names.
    QTest::newRow("function library refused")
        << status().code(isc_conf_access_denied).text("UDF/UDR").text("/opt/kelmor/libkelmor.so")
        << "Сервер базы данных не разрешает загрузить библиотеку функций из этого каталога."
        << "Use of UDF/UDR at location /opt/kelmor/libkelmor.so is not allowed by server "
           "configuration"
        << QStringList{"UDF/UDR", "/opt/kelmor/libkelmor.so"} << 0;
    // A text under isc_random outside an exception is a name, not a message for the user.
    QTest::newRow("table missing")
        << status()
               .code(isc_dsql_error)
               .code(isc_sqlerr)
               .number(-204)
               .code(isc_dsql_relation_err)
               .code(isc_random)
               .text("CONTRACT3")
        << "В базе данных нет таблицы, поля или функции, которые нужны программе: база данных "
           "не той версии."
        << "Dynamic SQL Error\nSQL error code = -204\nTable unknown\nCONTRACT3"
        << QStringList{"CONTRACT3"} << 0;
    // The message of the database's own exception, in the connection's character set, is the
    // sentence; where it was raised is not.
    QTest::newRow("exception of a trigger")
        << status()
               .code(isc_except)
               .number(7)
               .code(isc_random)
               .text("E_CONTRACT_CLOSED")
               .code(isc_random)
               .text(Cp1251::encode(QStringLiteral("Договор закрыт")))
               .code(isc_stack_trace)
               .text("At trigger 'CONTRACT2_BI' line: 3, col: 5")
        << "Договор закрыт"
        << "exception 7\nE_CONTRACT_CLOSED\nДоговор закрыт\nAt trigger 'CONTRACT2_BI' line: 3, "
           "col: 5"
        << QStringList{"E_CONTRACT_CLOSED", "Договор закрыт",
                       "At trigger 'CONTRACT2_BI' line: 3, col: 5"}
        << 0;
    // A message of one blank yields the generic sentence, and its name is expected as an empty
    // string.
    QTest::newRow("exception without a message")
        << status().code(isc_except).number(7).code(isc_random).text(" ")
        << "Ошибка базы данных: операция не выполнена."
        << "exception 7\n"
        << QStringList{""} << 0;
    // The numbers 1 and 8 fill the line and column in the details, yet only FROMM is expected as a
    // name, and the codes lead to the generic sentence.
    QTest::newRow("other error")
        << status()
               .code(isc_dsql_error)
               .code(isc_sqlerr)
               .number(-104)
               .code(isc_dsql_token_unk_err)
               .number(1)
               .number(8)
               .code(isc_random)
               .text("FROMM")
        << "Ошибка базы данных: операция не выполнена."
        << "Dynamic SQL Error\nSQL error code = -104\nToken unknown - line 1, column 8\nFROMM"
        << QStringList{"FROMM"} << 0;
}

// Each row is checked twice: once through a client status object with formatted text, and once
// from the bare vector with no text.
void TestFbErrors::translated() {
    QFETCH(StatusVector, status);
    QFETCH(QString, message);
    QFETCH(QString, details);
    QFETCH(QStringList, names);
    QFETCH(int, osError);

    const DbError e = raised(status);
    QCOMPARE(e.message(), message);
    QCOMPARE(e.details(), details);
    // The codes must match the vector's own isc_arg_gds codes in count and order.
    QCOMPARE(e.codes(), status.codes());
    QCOMPARE(e.names(), names);
    QCOMPARE(e.osError(), osError);

    // The sentence is the vector's alone, whatever the client's text.
    const std::vector<intptr_t> raw = status.raw();
    // Passing empty formatted text shows that the message and names come from the vector, while
    // details come only from the client's text.
    const DbError bare = FbErrors::toDbError(raw.data(), QByteArray());
    QCOMPARE(bare.message(), message);
    QCOMPARE(bare.details(), QString());
    QCOMPARE(bare.names(), names);
}

// Each row pairs the bytes the client formats with the details expected for the user.
void TestFbErrors::details_data() {
    QTest::addColumn<QByteArray>("formatted");
    QTest::addColumn<QString>("details");

    QTest::newRow("one line") << QByteArray("lock conflict on no wait transaction")
                              << "lock conflict on no wait transaction";
    // A dash is removed only at the start of a line after the first one.
    QTest::newRow("lines after the first lose their dash")
        << QByteArray("deadlock\n-update conflicts with concurrent update\n-concurrent "
                      "transaction number is 7")
        << "deadlock\nupdate conflicts with concurrent update\nconcurrent transaction number is 7";
    // The dash within the first line is kept because it is not at a line's start.
    QTest::newRow("a dash inside a line stays")
        << QByteArray("Token unknown - line 1, column 8\n-FROMM")
        << "Token unknown - line 1, column 8\nFROMM";
    // Blank text before and after is trimmed away, together with the empty lines it forms.
    QTest::newRow("blanks around") << QByteArray("  \nexception 7\n-E\n  ") << "exception 7\nE";
    // The same sentence given as UTF-8 bytes and, in the next row, as Windows-1251 bytes must read
    // back as the same text.
    QTest::newRow("UTF-8") << QStringLiteral("exception 1\n-Договор закрыт").toUtf8()
                           << "exception 1\nДоговор закрыт";
    QTest::newRow("Windows-1251") << Cp1251::encode(QStringLiteral("exception 1\n-Договор закрыт"))
                                  << "exception 1\nДоговор закрыт";
    // Empty bytes give an empty string rather than a failure.
    QTest::newRow("empty") << QByteArray() << "";
}

void TestFbErrors::details() {
    QFETCH(QByteArray, formatted);
    QFETCH(QString, details);
    QCOMPARE(FbErrors::detailsFor(formatted), details);
}

// The test runs with a core application object and no GUI.
QTEST_GUILESS_MAIN(TestFbErrors)
#include "tst_fberrors.moc"
