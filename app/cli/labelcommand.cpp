// tarvik label [--db FILE] --contract N --recipient ID --row R|all --per-package QTY|ROW=QTY
//              --kind transport|consumer --out FILE.pdf|FILE.png: the labels the label window
// prints, written to a file.
#include "cli/clitool.h"
#include "cli/commands.h"
#include "cli/contractargs.h"
#include "cli/output.h"
#include "core/apperror.h"
#include "core/catalogue.h"
#include "core/labels.h"
#include "docs/labelprint.h"
#include "docs/symbolcheck.h"

#include <QMap>
#include <climits>

namespace Cli {

namespace {

// Thrown when --out is empty, --row is not given or --kind is neither transport nor consumer.
const QString kUsage = QStringLiteral(
    "Использование: tarvik label [--db FILE] --contract N --recipient ID --row R|all "
    "--per-package КОЛ|СТРОКА=КОЛ --kind transport|consumer --out ФАЙЛ.pdf|ФАЙЛ.png");

// The per-package quantity as typed in the window's column 5 (a decimal comma or a dot). Text
// that is not a number, or a number the label cannot show, is an error here, not passed over.
void applyPerPackage(TContData& record, const QString& text, int row) {
    // checkTyped receives the result of setPerPackage and two message builders, so a message is
    // built only when it is needed: the first is for text that is not a number, the second for a
    // number outside ItemGrid::showableRange().
    checkTyped(
        Labels::setPerPackage(record, text),
        [&] {
            return QStringLiteral("Количество в упаковке для строки %1 не является числом: %2")
                .arg(row)
                .arg(text);
        },
        [&] {
            return QStringLiteral("Количество в упаковке для строки %1 не принято: %2; числа "
                                  "пишутся без порядка, не более чем 15 значащими цифрами: %3 "
                                  "(это относится и к сумме)")
                .arg(row)
                .arg(text, ItemGrid::showableRange());
        });
}

// "ROW=QTY" entries, several to an option or the option repeated.
QMap<int, QString> perRow(const QStringList& values, int rows) {
    // Splitting on ';' and skipping empty parts makes "1=2;3=4" in one option, the option given
    // twice, and a trailing ';' all yield the same entries.
    QStringList entries;
    for (const QString& value : values)
        entries << value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Maps each grid row, from 1, to its text. The first lambda words the error for an entry that
    // is not ROW=QTY, the second the error for a row outside 1..rows.
    return rowValues(
        entries, rows,
        {[](const QString& entry) {
             return QStringLiteral("С --row all количество в упаковке задаётся по "
                                   "строкам: --per-package СТРОКА=КОЛ; получено %1")
                 .arg(entry);
         },
         [rows](const QString&, int row) {
             return QStringLiteral("Нет строки %1: у получателя строк %2").arg(row).arg(rows);
         }});
}

} // namespace

// Validates the options, reads the contract header and the recipient's items, closes the database,
// applies the per-package quantities, prepares one label per chosen row and merges their sheets
// into one report. It then prints each file written and the checked note.
int cmdLabel(const QStringList& args) {
    Args a("label", QStringLiteral("Печатает транспортную или потребительскую этикетку строки "
                                   "контракта в файл PDF или PNG, как окно «Печать этикеток»."));
    a.addDatabaseOption();
    a.addOption(QStringLiteral("contract"), QStringLiteral("номер контракта в базе (number)"),
                QStringLiteral("N"));
    a.addOption(QStringLiteral("recipient"), QStringLiteral("код получателя (recip)"),
                QStringLiteral("ID"));
    a.addOption(QStringLiteral("row"),
                QStringLiteral("строка таблицы получателя, от 1, или all: каждая строка с "
                               "количеством в упаковке, отличным от 0"),
                QStringLiteral("R"));
    a.addOption(QStringLiteral("per-package"),
                QStringLiteral("количество в единице упаковки; с --row all: СТРОКА=КОЛ, "
                               "через ; или повторяя параметр"),
                QStringLiteral("QTY"));
    a.addOption(QStringLiteral("kind"), QStringLiteral("transport или consumer"),
                QStringLiteral("KIND"));
    addReportOutput(a, QStringLiteral("файл PDF или PNG"), true);
    if (auto rc = a.parse(args))
        return *rc;
    return run([&] {
        a.refuseExtraArguments();
        const QString kindText = a.value(QStringLiteral("kind"));
        if (a.value(QStringLiteral("out")).isEmpty() || !a.isSet(QStringLiteral("row")) ||
            (kindText != QLatin1String("transport") && kindText != QLatin1String("consumer")))
            throw AppError(kUsage);
        // kindText has already been checked to be one of the two words, so anything but transport
        // is Consumer.
        const Docs::LabelKind kind = kindText == QLatin1String("transport")
                                         ? Docs::LabelKind::Transport
                                         : Docs::LabelKind::Consumer;
        // Also checks that the file can be written, so a bad --out is refused before the database
        // is opened.
        const ReportOutput out =
            reportOutput(a, {"pdf", "png"},
                         QStringLiteral("Файл %1: ожидается расширение .pdf или .png")
                             .arg(a.value(QStringLiteral("out"))));
        const int number = a.intValue(QStringLiteral("contract"), 1, INT_MAX);
        // Any int is accepted here; checkRecipient refuses a code that is not one of the
        // contract's recipients.
        const int recip = a.intValue(QStringLiteral("recipient"), INT_MIN, INT_MAX);

        DbConnection c(a.database());
        c.dbTarvik.open();
        // The contract as the register shows it: its row of qMain.
        selectContract(c, number);
        // The contract fields are shared by every label; only data.record changes from row to row
        // below.
        Docs::LabelData data;
        const Catalogue::ContractRow contract = Catalogue::currentContract(c.qMain);
        data.docno = contract.docno;
        data.agents = contract.agents;
        data.rem = contract.rem;
        // The recipient's short name shown on the label is the one checkRecipient returns.
        data.recipient = checkRecipient(c, recip).recipS;
        TContDataList items = Labels::loadItems(c.qTarvik, number, recip);
        // Closed before labels are prepared: everything the labels need is now in `items` and
        // `data`.
        c.dbTarvik.close();

        QList<int> rows; // from 1, in grid order
        const QStringList perPackage = a.parser().values(QStringLiteral("per-package"));
        if (a.value(QStringLiteral("row")) == QLatin1String("all")) {
            // Entries are applied before rows are chosen, and a row no entry names keeps its
            // loaded quantity. The rows printed are therefore those whose quantity, loaded or
            // given, is not 0. Example: three rows all loaded with 0 and --per-package 2=5 print
            // row 2 only.
            const QMap<int, QString> given = perRow(perPackage, int(items.size()));
            for (auto it = given.cbegin(); it != given.cend(); ++it)
                applyPerPackage(items[it.key() - 1], it.value(), it.key());
            for (int r = 1; r <= items.size(); ++r)
                if (items[r - 1].factQuant != 0)
                    rows << r;
            if (rows.isEmpty())
                throw AppError(QStringLiteral("Нет строк с количеством в упаковке, отличным "
                                              "от 0: задайте --per-package СТРОКА=КОЛ"));
        } else {
            // Checked before intValue, whose range 1..size would be empty for a recipient without
            // rows; this gives a clearer message.
            if (items.isEmpty())
                throw AppError(QStringLiteral("У получателя %1 нет строк контракта").arg(recip));
            const int row = a.intValue(QStringLiteral("row"), 1, int(items.size()));
            // At most one value is allowed for a single row; with none, the row keeps the quantity
            // loaded for it.
            if (perPackage.size() > 1)
                throw AppError(QStringLiteral("Для одной строки задайте одно --per-package"));
            if (!perPackage.isEmpty())
                applyPerPackage(items[row - 1], perPackage.first(), row);
            rows << row;
        }

        // The template is loaded once and reused for every row.
        const Forms::Report design = Forms::Report::load(Docs::labelTemplate(kind));
        Forms::PreparedReport all;
        int checked = 0;
        for (const int r : rows) {
            data.record = items[r - 1];
            Docs::PreparedLabel label = Docs::prepareLabel(design, kind, data);
            // Summed over all labels for the single note printed at the end.
            checked += label.checked;
            for (const QString& w : label.warnings)
                printError(rows.size() > 1 ? QStringLiteral("Строка %1: %2").arg(r).arg(w) : w);
            // Sheets are appended in row order; the title is taken from each label, so the last
            // one stays.
            all.title = label.report.prepared().title;
            for (const Forms::Sheet& s : label.report.prepared().sheets)
                all.sheets.push_back(s);
        }
        // A PNG of several sheets gives several names, each printed on its own line.
        for (const QString& f : writeReport(all, out))
            Cli::out() << f << '\n';
        Cli::out() << Docs::checkedNote(checked) << '\n';
        return 0;
    });
}

} // namespace Cli
