// tarvik recipients and tarvik items: the recipient list and the item lines of the waybill
// window, loaded by the same code.
#include "cli/clitool.h"
#include "cli/commands.h"
#include "cli/contractargs.h"
#include "core/apperror.h"
#include "core/catalogue.h"
#include "core/regional.h"
#include "core/waybill.h"

#include <limits>

namespace Cli {

namespace {

// Upper bound for the contract number and recipient code; intValue refuses anything outside the
// range it is given, which starts at 1 for a contract and at 0 for a recipient here.
constexpr int kMaxValue = std::numeric_limits<int>::max();

// Each cell goes through cell() before the tab join, so one call prints one record on one line of
// tab-separated text.
void printLine(const QStringList& cells) {
    QStringList out;
    out.reserve(cells.size());
    for (const QString& c : cells)
        out << cell(c);
    Cli::out() << out.join(QLatin1Char('\t')) << '\n';
}

} // namespace

// Options are parsed first; a non-empty result from parse() is returned as the exit code before
// any work. Errors thrown inside the lambda are left to run().
int cmdRecipients(const QStringList& args) {
    Args a("recipients",
           QStringLiteral("Выводит получателей контракта, как их список в окне «Накладные»: "
                          "код получателя и его краткое наименование."));
    a.addDatabaseOption();
    a.addOption(QStringLiteral("contract"), QStringLiteral("номер контракта (первый столбец list)"),
                QStringLiteral("N"));
    if (auto rc = a.parse(args))
        return *rc;
    return run([&] {
        a.refuseExtraArguments();
        const int number = a.intValue(QStringLiteral("contract"), 1, kMaxValue);
        DbConnection c(a.database());
        c.dbTarvik.open();
        // The contract is selected before its recipients are read, with the same number passed to
        // both.
        selectContract(c, number);
        for (const Catalogue::Recipient& r : Catalogue::recipients(c.qTarvik, number))
            printLine({QString::number(r.recip), r.recipS});
        c.dbTarvik.close();
        return 0;
    });
}

// Prints a header line, then one line per item in the order loadItems returns them. Dates and
// numbers go through the current Regional settings, so their text follows the regional format.
int cmdItems(const QStringList& args) {
    Args a("items", QStringLiteral("Выводит строки накладной для получателя контракта, как их "
                                   "загружает окно «Накладные»."));
    a.addDatabaseOption();
    a.addOption(QStringLiteral("contract"), QStringLiteral("номер контракта (первый столбец list)"),
                QStringLiteral("N"));
    a.addOption(QStringLiteral("recipient"),
                QStringLiteral("код получателя (первый столбец recipients)"), QStringLiteral("ID"));
    if (auto rc = a.parse(args))
        return *rc;
    return run([&] {
        a.refuseExtraArguments();
        const int number = a.intValue(QStringLiteral("contract"), 1, kMaxValue);
        const int recip = a.intValue(QStringLiteral("recipient"), 0, kMaxValue);
        DbConnection c(a.database());
        c.dbTarvik.open();
        selectContract(c, number);
        checkRecipient(c, recip);
        TContDataList items;
        Waybill::PrintValues values;
        Waybill::loadItems(c.qTarvik, number, recip, items, values);
        // The connection is closed before printing: the items are already in memory. `values` is
        // filled by loadItems but not printed by this command.
        c.dbTarvik.close();
        const Regional& r = Regional::current();
        // Column names in the same order as the cells of each item line below.
        printLine({QStringLiteral("row"), QStringLiteral("recipC"), QStringLiteral("elem"),
                   QStringLiteral("elemC"), QStringLiteral("elemS"), QStringLiteral("kat"),
                   QStringLiteral("gost"), QStringLiteral("data"), QStringLiteral("quant"),
                   QStringLiteral("summa"), QStringLiteral("price"), QStringLiteral("unit"),
                   QStringLiteral("comment")});
        // Row numbers start at 1, which is the numbering the label and shipment commands take for
        // --row and ROW=, since they read items[row - 1].
        for (int i = 0; i < items.size(); ++i) {
            const TContData& d = items[i];
            printLine({QString::number(i + 1), d.recipC, QString::number(d.elem), d.elemC, d.elemS,
                       d.kat, d.gost, r.formatDate(d.data), r.formatNumber(d.quant),
                       r.formatNumber(d.summa), r.formatNumber(d.price), d.unit, d.comment});
        }
        return 0;
    });
}

} // namespace Cli
