// The database commands: create-db and list.
#include "cli/clitool.h"
#include "cli/commands.h"
#include "cli/interrupt.h"
#include "core/apperror.h"
#include "core/catalogue.h"
#include "core/dbcreate.h"
#include "core/regional.h"

#include <QFileInfo>

#include <optional>

namespace Cli {

int cmdCreateDb(const QStringList& args) {
    Args a("create-db", QStringLiteral("Создаёт новую базу данных Тарвик."));
    a.addPositional(QStringLiteral("FILE"), QStringLiteral("файл базы данных"));
    // Help and usage errors end here, before the body, so they never reach run.
    if (auto rc = a.parse(args))
        return *rc;
    return run([&] {
        // Exactly one file is accepted; none or several are refused the same way.
        if (a.positional().size() != 1)
            throw AppError(QStringLiteral("Укажите один файл базы данных: tarvik create-db FILE"));
        const QString file = a.positional().first();
        // A database a signal catches half-made goes; one that was there is refused untouched.
        std::optional<Unfinished> unfinished;
        if (!QFileInfo::exists(file))
            unfinished.emplace(file);
        DbCreate::createDatabase(file);
        return 0;
    });
}

int cmdList(const QStringList& args) {
    Args a("list", QStringLiteral("Выводит реестр контрактов."));
    a.addDatabaseOption();
    if (auto rc = a.parse(args))
        return *rc;
    return run([&] {
        // Extra words are refused before the database is opened.
        a.refuseExtraArguments();
        DbConnection c(a.database());
        c.dbTarvik.open();
        // The loop below starts from wherever openRegister leaves the query, without calling
        // first().
        Catalogue::openRegister(c);
        const Regional& r = Regional::current();
        FbQuery& q = c.qMain;
        // The columns are looked up once, not by name in every row.
        const int number = q.fieldIndex(QStringLiteral("number"));
        const int docno = q.fieldIndex(QStringLiteral("docno"));
        const int target = q.fieldIndex(QStringLiteral("target"));
        const int data = q.fieldIndex(QStringLiteral("data"));
        const int dataend = q.fieldIndex(QStringLiteral("dataend"));
        const int agents = q.fieldIndex(QStringLiteral("agents"));
        const int filename = q.fieldIndex(QStringLiteral("filename"));
        for (; !q.eof(); q.next()) {
            // Each value is read by the current record number and a column index and wrapped in
            // FbField for conversion.
            const auto field = [&](int column) { return FbField(q.value(q.recordNo(), column)); };
            // One line per contract with seven tab-separated columns. Text goes through cell so
            // that an embedded tab or line break cannot split the line, and the dates follow the
            // current regional format.
            const QStringList cells = {QString::number(field(number).asInteger()),
                                       cell(field(docno).asString()),
                                       cell(field(target).asString()),
                                       r.formatDate(field(data).asDate()),
                                       r.formatDate(field(dataend).asDate()),
                                       cell(field(agents).asString()),
                                       cell(field(filename).asString())};
            out() << cells.join(QLatin1Char('\t')) << '\n';
        }
        // The query is closed before the database it reads from.
        q.close();
        c.dbTarvik.close();
        return 0;
    });
}

} // namespace Cli
