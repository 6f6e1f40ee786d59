// What every command of the executable shares: parsing with one --help and --verbose and
// Russian usage errors, the database option with its one default, UTF-8 output, and one place
// where errors end.
#pragma once

#include "core/itemgrid.h"

#include <QCommandLineParser>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <optional>

namespace Cli {

// The arguments of one command ("tarvik NAME ...").
class Args {
public:
    Args(const char* command, const QString& description);

    QCommandLineParser& parser() { return m_parser; }
    // --db FILE; without it the database next to the program.
    void addDatabaseOption();
    void addOption(const QString& name, const QString& description, const QString& valueName);
    void addPositional(const QString& name, const QString& description);

    // Parses `args` (the words after the command's name). Returns the exit code when the
    // command ends here: 0 after --help (printed to stdout), 1 after a usage error (printed to
    // stderr in Russian: "Неизвестный параметр: --bogus", "Не указано значение после --db");
    // nullopt when the command goes on. --verbose makes run() print the details of an error.
    std::optional<int> parse(const QStringList& args);

    // AppError "Лишние аргументы: ..." when words follow that are no option of the command.
    void refuseExtraArguments() const;

    bool isSet(const QString& name) const { return m_parser.isSet(name); }
    // Whether the command offers the option (addOption), given or not.
    bool offers(const QString& name) const { return m_offered.contains(name); }
    QString value(const QString& name) const { return m_parser.value(name); }
    QStringList values(const QString& name) const { return m_parser.values(name); }
    QStringList positional() const { return m_parser.positionalArguments(); }
    // The --db value, or the default database (created empty when it is the user's own and
    // missing). Raises DbError.
    QString database() const;

    // The value of an integer option; AppError naming the option when it is missing or not a
    // whole number from low to high.
    int intValue(const QString& name, int low, int high) const;
    int intValue(const QString& name, int low, int high, int def) const;

private:
    QString m_command;
    QCommandLineParser m_parser;
    QStringList m_offered;
    bool m_hasDatabase = false;
};

// "ROW=VALUE" entries by grid row, from 1 to `rows`; the last entry given for a row counts. An
// entry of another form is refused with notRowValue(entry), one of a row the grid does not have
// with noSuchRow(entry, row): each command words them for its own options.
struct RowRefusals {
    std::function<QString(const QString& entry)> notRowValue;
    std::function<QString(const QString& entry, int row)> noSuchRow;
};
QMap<int, QString> rowValues(const QStringList& entries, int rows, const RowRefusals& refusals);

// What became of a value typed into a number cell (ItemGrid::Entry): nothing when it was taken,
// otherwise AppError with the text of notANumber() for text that is no number, of unshowable()
// for a number the forms cannot show.
void checkTyped(ItemGrid::Entry entry, const std::function<QString()>& notANumber,
                const std::function<QString()>& unshowable);

void printError(const QString& message);
// Standard output, UTF-8.
QTextStream& out();

// Runs a command's body: an AppError or any other exception is printed to stderr and gives
// exit code 1. The error's details (the database engine's own lines) follow its message only
// when the command was given --verbose.
int run(const std::function<int()>& body);

// A table cell for tab-separated output: tabs and line breaks become blanks.
QString cell(QString text);

} // namespace Cli
