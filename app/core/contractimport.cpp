/*
 * Writes a parsed contract to the database in one write transaction, in a fixed order:
 * organisations first, then the header, then its item lines. The header's number is read back
 * before any line is inserted, because every line is stored under it. ImportContract hands the
 * writing to runWrite with snapshot isolation. The short overload writes the lists held in
 * RefItemList, ContTitle and ContDataList, so ReadContractFile must have filled them first. A
 * database error is re-raised with the organisation, header or position it hit, and progress is
 * reported at the start, after the header, at the end and every 64 steps in between.
 */
#include "core/contractimport.h"

#include "core/apperror.h"
#include "core/catalogue.h"

#include <QFileInfo>

namespace {

// Runs one step and names what it was writing (what(), asked only then) in the message of a
// database error.
template <class What, class F> void withContext(What&& what, F&& step) {
    try {
        step();
    } catch (const DbError& e) {
        throw e.withMessage(what() + QStringLiteral(": ") + e.message());
    }
}

// Organisations, header, number and item lines: the statements of one attempt.
int writeContract(FbQuery& qTarvik, FbQuery& qOrgs, const TRefItemList& refItems,
                  const TContTitle& title, const TContDataList& items, const QString& fileName,
                  const ImportProgress& progress) {
    // Every directory element counts as a step, not only the organisations that are written. For
    // example, 10 elements and 5 lines give 10 + 1 + 5 = 16.
    const qsizetype total = refItems.size() + 1 + items.size();
    qsizetype done = 0;
    auto report = [&](bool force) {
        // Every 64 steps keeps the window responsive without slowing the writes.
        if (progress && (force || (done & 63) == 0))
            progress(done, total);
    };
    report(true);

    for (const TRefItem& r : refItems) {
        ++done;
        if (r.refBook != 2)
            continue;
        withContext([&] { return QStringLiteral("Организация %1").arg(r.id); },
                    [&] {
                        // The arguments are evaluated before the call, so existence is read on
                        // qOrgs before qTarvik's text is replaced by the prepared write.
                        Catalogue::setOrganisationWrite(qTarvik, r,
                                                        Catalogue::organisationExists(qOrgs, r.id));
                        qTarvik.execSql();
                    });
        report(false);
    }

    int number = 0;
    withContext([] { return QStringLiteral("Шапка контракта"); },
                [&] {
                    Catalogue::insertContract(qTarvik, title,
                                              QFileInfo(fileName).absoluteFilePath());
                    // The header's number is the highest number as this transaction sees it, read
                    // right after the insert.
                    const std::optional<int> last = Catalogue::lastContractNumber(qTarvik);
                    if (!last)
                        throw AppError(QStringLiteral("Не удалось получить номер шапки !"));
                    number = *last;
                });
    ++done;
    report(true);

    // The line insert is prepared only after the header, once its number is known.
    Catalogue::ContractLineInsert lines(qTarvik, number);
    for (const TContData& d : items) {
        withContext([&] { return QStringLiteral("Позиция %1 контракта").arg(d.posNo); },
                    [&] { lines.insert(d); });
        ++done;
        report(false);
    }
    report(true);
    return number;
}

} // namespace

TransactionParams importTransactionParams() {
    TransactionParams p = writeTransactionParams();
    // Snapshot isolation replaces the isolation of the usual write parameters; the other settings
    // stay as they are.
    p.isolation = TransactionParams::Isolation::Snapshot;
    return p;
}

int ImportContract(FbTransaction& trTarvik, FbQuery& qTarvik, FbQuery& qOrgs,
                   const TRefItemList& refItems, const TContTitle& title,
                   const TContDataList& items, const QString& fileName,
                   const ImportProgress& progress) {
    int number = 0;
    WriteOptions options;
    options.params = importTransactionParams();
    runWrite(
        trTarvik,
        [&] { number = writeContract(qTarvik, qOrgs, refItems, title, items, fileName, progress); },
        options);
    return number;
}

int ImportContract(DbConnection& c, const QString& fileName, const ImportProgress& progress) {
    return ImportContract(c.trTarvik, c.qTarvik, c.qOrgs, RefItemList, ContTitle, ContDataList,
                          fileName, progress);
}
