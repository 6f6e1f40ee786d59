/*
 * Looks up whether a contract with the title's number and date is already in the register, reading
 * through trTarvik and rolling it back both before and after the lookup.
 */
#include "core/importcheck.h"

#include "core/catalogue.h"
#include "core/regional.h"

std::optional<int> previousImport(DbConnection& c, const TContTitle& title) {
    if (c.trTarvik.inTransaction())
        c.trTarvik.rollback();
    const std::optional<int> number = Catalogue::findContract(c.qTarvik, title.docno, title.data);
    // A look, not a snapshot to hold while the user answers.
    c.trTarvik.rollback();
    return number;
}

QString previousImportText(const TContTitle& title, int number) {
    return QStringLiteral("Контракт № %1 от %2 уже загружен (номер %3 в реестре).")
        .arg(title.docno, Regional::current().formatDate(title.data), QString::number(number));
}
