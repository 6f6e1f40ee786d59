// The client's errors in the user's words: a Firebird status vector becomes DbError, whose
// message is a Russian sentence for the errors a user can meet (a general one for the others)
// and whose details are the client's own text.
#pragma once

#include "core/apperror.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace Firebird {
class IStatus;
} // namespace Firebird

namespace FbErrors {

// What a status vector says, besides its text: the gds codes in order, the names they refer to
// and the first operating system error.
struct StatusCodes {
    QList<long> codes;
    QStringList names;
    int osError = 0;
    // The message of a user-defined exception that a trigger or procedure raised.
    QString exceptionMessage;
};

// The codes of a status vector as the client fills it: pairs of an argument kind and its value
// (a string argument of kind isc_arg_cstring takes a length too), ended by isc_arg_end.
StatusCodes readCodes(const intptr_t* errors);

// The user's sentence for the errors a user can meet; empty for the others.
QString sentenceFor(const StatusCodes& codes);

// The client's text of an error, as it formats a status vector, for the details: decoded (UTF-8,
// else Windows-1251), one message a line without the "-" that leads the lines after the first.
QString detailsFor(const QByteArray& formatted);

// The error of status vector `errors` whose text the client formatted as `formatted`: the
// user's sentence (or "Ошибка базы данных: операция не выполнена.") as the message, the text as
// the details, and the vector's codes, names and operating system error.
DbError toDbError(const intptr_t* errors, const QByteArray& formatted);
// The same for a status object, its text formatted by the client library.
DbError toDbError(Firebird::IStatus* status);

} // namespace FbErrors
