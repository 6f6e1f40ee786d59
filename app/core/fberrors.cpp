/*
 * Turns a Firebird status vector into a DbError. readCodes walks the vector once and collects the
 * gds codes in order, the string arguments as names, the first Unix error number and the text of a
 * raised exception. sentenceFor then picks the user's sentence from that result through a fixed
 * order of checks, and the first group that matches wins. detailsFor tidies the client's formatted
 * text. toDbError chains the three and falls back to a general sentence when no group matches; its
 * IStatus overload first has the client library format the status into a local buffer.
 */
#include "core/fberrors.h"

#include "core/fbvalues.h"

#include <firebird/Interface.h>

#include <cerrno>
#include <initializer_list>

using namespace Firebird;

namespace FbErrors {

namespace {

// True when any of `codes` occurs anywhere in the vector, not only as its first code; an empty
// list gives false.
bool anyOf(const StatusCodes& s, std::initializer_list<long> codes) {
    for (long c : codes) {
        if (s.codes.contains(c))
            return true;
    }
    return false;
}

} // namespace

StatusCodes readCodes(const intptr_t* errors) {
    StatusCodes out;
    // An exception's texts follow its code, each under isc_random; the last is its message,
    // and the place it was raised follows under isc_stack_trace.
    bool inException = false;
    // Each entry is a kind word followed by its value, and the pointer moves past both
    // (isc_arg_cstring takes three words); the vector must end with isc_arg_end.
    for (const intptr_t* p = errors; *p != isc_arg_end;) {
        const intptr_t kind = *p++;
        switch (kind) {
        case isc_arg_gds:
            out.codes << long(*p++);
            // An exception code opens the stretch where strings under isc_random are the
            // exception's texts; isc_stack_trace closes it, so the strings that name the raising
            // trigger or procedure never become the message.
            if (out.codes.last() == isc_except || out.codes.last() == isc_except2)
                inException = true;
            else if (out.codes.last() == isc_stack_trace)
                inException = false;
            break;
        case isc_arg_string:
        case isc_arg_interpreted:
        case isc_arg_sql_state: {
            const char* text = reinterpret_cast<const char*>(*p++);
            if (kind == isc_arg_string && text) {
                out.names << FbValues::clientText(QByteArray(text));
                // Each later match overwrites exceptionMessage, which is how the last such text
                // ends up as the message; a string outside the stretch only joins names.
                if (inException && !out.codes.isEmpty() && out.codes.last() == isc_random)
                    out.exceptionMessage = out.names.last();
            }
            break;
        }
        // A counted string need not end with a zero byte, hence the explicit length; it joins
        // names but is never taken as the exception message.
        case isc_arg_cstring: {
            const auto length = qsizetype(*p++);
            const char* text = reinterpret_cast<const char*>(*p++);
            if (text)
                out.names << FbValues::clientText(QByteArray(text, length));
            break;
        }
        // Only the first OS error number is kept; sentenceFor reads it to tell the I/O failures
        // apart.
        case isc_arg_unix:
            if (out.osError == 0)
                out.osError = int(*p);
            ++p;
            break;
        // Every other kind has a single value word, which is skipped.
        default: // numbers and the error codes of other systems
            ++p;
        }
    }
    return out;
}

// The order of the checks is the priority: a vector holding both isc_login and isc_network_error
// gets the login sentence, and a non-blank exception message comes before every code.
QString sentenceFor(const StatusCodes& s) {
    // The database's own rule, in its own words.
    if (!s.exceptionMessage.trimmed().isEmpty())
        return s.exceptionMessage.trimmed();
    if (anyOf(s, {isc_login}))
        return QStringLiteral("Сервер базы данных не принял имя пользователя или пароль.");
    if (anyOf(s, {isc_network_error, isc_net_connect_err, isc_net_connect_listen_err}))
        return QStringLiteral("Сервер базы данных недоступен: он не запущен, или к нему нет "
                              "доступа по сети.");
    if (anyOf(s, {isc_conn_lost, isc_lost_db_connection, isc_net_read_err, isc_net_write_err,
                  isc_att_shutdown, isc_shutdown}))
        return QStringLiteral("Связь с базой данных прервана.");
    if (anyOf(s, {isc_lock_timeout}))
        return QStringLiteral("Данные заняты другим пользователем: время ожидания истекло.");
    if (anyOf(s, {isc_update_conflict}))
        // Also what the engine reports for a row whose lock wait timed out.
        return QStringLiteral("Эти же данные одновременно изменяет другой пользователь.");
    if (anyOf(s, {isc_deadlock, isc_lock_conflict}))
        return QStringLiteral("Данные заняты другим пользователем.");
    if (anyOf(s, {isc_unique_key_violation, isc_no_dup}))
        return QStringLiteral("Такая запись уже есть в базе данных.");
    if (anyOf(s, {isc_read_only_database, isc_no_priv}))
        return QStringLiteral("Нет прав на запись в базу данных.");
    if (anyOf(s, {isc_already_opened}))
        return QStringLiteral("Файл базы данных занят: его держит открытым сервер Firebird в "
                              "режиме, несовместимом с этой программой.");
    if (anyOf(s, {isc_lock_dir_access}))
        return QStringLiteral("Нет доступа к каталогу блокировок базы данных.");
    // For the I/O codes the sentence depends on the first OS error read from the vector; an
    // osError of 0, or a number not listed, gives the general read/write sentence, while ENOSPC,
    // for example, gives the disk-full one.
    if (anyOf(s, {isc_io_error, isc_io_open_err, isc_io_create_err, isc_io_read_err,
                  isc_io_write_err, isc_io_access_err})) {
        switch (s.osError) {
        case ENOENT:
        case ENOTDIR:
            return QStringLiteral("Файл базы данных не найден.");
        case EACCES:
        case EPERM:
        case EROFS:
            return QStringLiteral("Нет прав на доступ к файлу базы данных.");
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return QStringLiteral("На диске не хватает места для базы данных.");
        case EAGAIN:
        case EBUSY:
        case ETXTBSY:
            return QStringLiteral("Файл базы данных занят другой программой.");
        case EISDIR:
            return QStringLiteral("Указан каталог, а не файл базы данных.");
        default:
            return QStringLiteral("Ошибка чтения или записи файла базы данных.");
        }
    }
    if (anyOf(s, {isc_bad_db_format, isc_wrong_ods}))
        return QStringLiteral("Файл не является базой данных этой версии Firebird.");
    if (anyOf(s, {isc_foreign_key}))
        return QStringLiteral("Запись связана с другими данными базы данных.");
    if (anyOf(s, {isc_string_truncation, isc_trunc_limits}))
        return QStringLiteral("Текст не помещается в поле базы данных.");
    if (anyOf(s, {isc_numeric_out_of_range, isc_arith_except}))
        return QStringLiteral("Число не помещается в поле базы данных.");
    if (anyOf(s, {isc_convert_error, isc_date_range_exceeded}))
        return QStringLiteral("Значение не подходит для поля базы данных.");
    if (anyOf(s, {isc_not_valid, isc_not_valid_for_var, isc_not_valid_for, isc_check_constraint}))
        return QStringLiteral("Значение не допускается правилами базы данных.");
    if (anyOf(s, {isc_conf_access_denied}))
        return QStringLiteral("Сервер базы данных не разрешает загрузить библиотеку функций из "
                              "этого каталога.");
    if (anyOf(s, {isc_dsql_relation_err, isc_dsql_field_err, isc_dsql_procedure_err}))
        return QStringLiteral("В базе данных нет таблицы, поля или функции, которые нужны "
                              "программе: база данных не той версии.");
    // Empty means no group matched; toDbError then supplies the general sentence.
    return QString();
}

// The client starts each message after the first with "-" on a new line; replacing "\n-" drops
// that dash, so "a\n-b" becomes "a\nb". clientText has already trimmed the blanks around the whole
// text.
QString detailsFor(const QByteArray& formatted) {
    QString text = FbValues::clientText(formatted);
    text.replace(QStringLiteral("\n-"), QStringLiteral("\n"));
    return text;
}

// The sentence becomes the message, and the codes, names and OS error go with it alongside the
// details text.
DbError toDbError(const intptr_t* errors, const QByteArray& formatted) {
    const StatusCodes codes = readCodes(errors);
    QString sentence = sentenceFor(codes);
    if (sentence.isEmpty())
        sentence = QStringLiteral("Ошибка базы данных: операция не выполнена.");
    return DbError(sentence, codes.codes, codes.names, codes.osError, detailsFor(formatted));
}

DbError toDbError(IStatus* status) {
    // formatStatus is given the buffer's size as its limit; QByteArray(buf) then takes the text up
    // to its first zero byte.
    char buf[4096];
    fb_get_master_interface()->getUtilInterface()->formatStatus(buf, sizeof buf, status);
    // The same status supplies both the raw vector for the codes and the formatted text for the
    // details.
    return toDbError(status->getErrors(), QByteArray(buf));
}

} // namespace FbErrors
