/*
 * Both lookups work on the current row of the connection's main query: selectContract leaves it on
 * the named contract, and checkRecipient, called after it, reads the contract number from that
 * row.
 */
#include "cli/contractargs.h"

#include "core/apperror.h"
#include "core/catalogue.h"

namespace Cli {

void selectContract(DbConnection& c, int number) {
    Catalogue::openRegister(c);
    // The cursor stays on the first row whose number matches.
    for (c.qMain.first(); !c.qMain.eof(); c.qMain.next())
        if (c.qMain.fieldByName(QStringLiteral("number")).asInteger() == number)
            return;
    throw AppError(QStringLiteral("Контракт %1 не найден").arg(number));
}

Catalogue::Recipient checkRecipient(DbConnection& c, int recip) {
    const int number = c.qMain.fieldByName(QStringLiteral("number")).asInteger();
    for (const Catalogue::Recipient& r : Catalogue::recipients(c.qTarvik, number))
        if (r.recip == recip)
            return r;
    throw AppError(QStringLiteral("У контракта %1 нет получателя %2").arg(number).arg(recip));
}

} // namespace Cli
