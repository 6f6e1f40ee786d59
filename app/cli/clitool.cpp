/*
 * Each command builds an Args, adds its options and positionals, and calls parse, which either
 * ends the command with an exit code (help or a usage error) or stores --verbose in a file-level
 * flag and lets it go on. The command's body then runs inside run, which flushes standard output
 * before printing an error and reads that flag to decide whether the error's details follow.
 * rowValues and checkTyped turn bad input into AppError with wording each command supplies, and
 * out and cell shape the UTF-8 tab-separated output.
 */
#include "cli/clitool.h"

#include "core/apperror.h"
#include "core/dbconnection.h"

#include <cstdio>

namespace Cli {

namespace {

// Set by a command's --verbose: errors are printed with their details.
bool verboseErrors = false;

// One name shared by the constructor, which registers the option, and parse, which reads it.
const QString kVerbose = QStringLiteral("verbose");

// The option words of `args` as typed (up to "=" and before a "--"), with the name each gives.
QList<std::pair<QString, QString>> optionWords(const QStringList& args) {
    // Example: {"--db=x.fdb", "-ecc", "5", "--", "-v"} gives ("--db", "db") and ("-ecc", "ecc");
    // "5" has no dash, and "-v" follows "--", so neither is an option word.
    QList<std::pair<QString, QString>> words;
    for (const QString& a : args) {
        if (a == QLatin1String("--"))
            break;
        if (a.size() < 2 || !a.startsWith(QLatin1Char('-')))
            continue;
        const QString typed = a.section(QLatin1Char('='), 0, 0);
        QString name = typed;
        // Every leading dash goes, so "-db" and "--db" both give "db", matching single-dash words
        // being parsed as long options.
        while (name.startsWith(QLatin1Char('-')))
            name.remove(0, 1);
        words.append({typed, name});
    }
    return words;
}

// The parser's refusal of `args` in Russian. It refuses an unknown option, a value missing after
// the last word, and a value given to an option that takes none.
QString usageError(const QCommandLineParser& parser, const QStringList& args) {
    const QList<std::pair<QString, QString>> words = optionWords(args);
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        // The parser reports names without dashes, so the typed word is looked up to show the user
        // what they wrote, e.g. "-bogus"; the bare name is used only when no word matches.
        for (const auto& [typed, name] : words) {
            if (name == unknown.first())
                return QStringLiteral("Неизвестный параметр: %1").arg(typed);
        }
        return QStringLiteral("Неизвестный параметр: %1").arg(unknown.first());
    }
    // Reached only when no option was unknown: a last word that is an option without "=", e.g.
    // args {"--db"}, is reported as missing its value.
    if (!args.isEmpty() && !words.isEmpty() && args.last().startsWith(QLatin1Char('-')) &&
        !args.last().contains(QLatin1Char('=')) && words.last().first == args.last())
        return QStringLiteral("Не указано значение после %1").arg(args.last());
    // Any "-name=value" before "--" that is left over is reported as a value given to an option
    // that takes none.
    for (const QString& a : args) {
        if (a == QLatin1String("--"))
            break;
        if (a.startsWith(QLatin1Char('-')) && a.contains(QLatin1Char('=')))
            return QStringLiteral("Параметр %1 не принимает значения")
                .arg(a.section(QLatin1Char('='), 0, 0));
    }
    // Neither case recognised: the parser's own message.
    return parser.errorText();
}

} // namespace

Args::Args(const char* command, const QString& description)
    : m_command(QString::fromLatin1(command)) {
    m_parser.setApplicationDescription(description);
    // "-db" is read as "--db" rather than as the letters d and b, which is why optionWords strips
    // every leading dash.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    m_parser.addHelpOption();
    m_parser.addOption({kVerbose, QStringLiteral("при ошибке вывести и подробности (сообщение "
                                                 "сервера базы данных)")});
}

void Args::addDatabaseOption() {
    addOption(QStringLiteral("db"), QStringLiteral("файл базы данных"), QStringLiteral("FILE"));
    m_hasDatabase = true;
}

void Args::addOption(const QString& name, const QString& description, const QString& valueName) {
    m_parser.addOption({name, description, valueName});
    m_offered << name;
}

void Args::addPositional(const QString& name, const QString& description) {
    m_parser.addPositionalArgument(name, description);
}

std::optional<int> Args::parse(const QStringList& args) {
    // The parser takes the first word as the program's name, so "tarvik NAME" stands in front of
    // the command's own words.
    if (!m_parser.parse(QStringList{QStringLiteral("tarvik ") + m_command} + args)) {
        printError(usageError(m_parser, args));
        printError(QStringLiteral("Справка: tarvik %1 --help").arg(m_command));
        return 1;
    }
    // Kept outside Args because run gets only the body, not the Args.
    verboseErrors = m_parser.isSet(kVerbose);
    if (m_parser.isSet(QStringLiteral("help"))) {
        out() << m_parser.helpText();
        out().flush();
        return 0;
    }
    return std::nullopt;
}

QString Args::database() const {
    // m_hasDatabase keeps a command that never added --db from asking the parser about an option
    // it does not know.
    if (m_hasDatabase && m_parser.isSet(QStringLiteral("db")))
        return m_parser.value(QStringLiteral("db"));
    return defaultDatabase();
}

void Args::refuseExtraArguments() const {
    if (!positional().isEmpty())
        throw AppError(
            QStringLiteral("Лишние аргументы: %1").arg(positional().join(QLatin1Char(' '))));
}

int Args::intValue(const QString& name, int low, int high) const {
    if (!m_parser.isSet(name))
        throw AppError(QStringLiteral("Не указан параметр --%1").arg(name));
    bool ok = false;
    const int v = m_parser.value(name).toInt(&ok);
    // Example: intValue("columns", 1, 30) with "--columns 40" converts fine but 40 > 30, giving
    // "Неверное значение --columns: 40 (допустимо от 1 до 30)"; "abc" fails the conversion with
    // the same message.
    if (!ok || v < low || v > high)
        throw AppError(
            QStringLiteral("Неверное значение --%1: %2 (допустимо от %3 до %4)")
                .arg(name, m_parser.value(name), QString::number(low), QString::number(high)));
    return v;
}

int Args::intValue(const QString& name, int low, int high, int def) const {
    // The default applies only when the option is absent; a given but bad value still throws.
    return m_parser.isSet(name) ? intValue(name, low, high) : def;
}

QMap<int, QString> rowValues(const QStringList& entries, int rows, const RowRefusals& refusals) {
    QMap<int, QString> out;
    for (const QString& entry : entries) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        bool ok = false;
        // "=" must come after at least one character: "5" and "=5" leave ok false and give
        // notRowValue. With rows 3, "2=10" gives row 2, " 2 =x" is trimmed to row 2, and "4=1"
        // gives noSuchRow(entry, 4).
        const int row = eq > 0 ? entry.left(eq).trimmed().toInt(&ok) : 0;
        if (!ok)
            throw AppError(refusals.notRowValue(entry));
        if (row < 1 || row > rows)
            throw AppError(refusals.noSuchRow(entry, row));
        // Everything after the first "=" is kept untrimmed, so "1=a=b" gives "a=b"; insert
        // replaces an earlier entry for the same row.
        out.insert(row, entry.mid(eq + 1));
    }
    return out;
}

void checkTyped(ItemGrid::Entry entry, const std::function<QString()>& notANumber,
                const std::function<QString()>& unshowable) {
    // The message callbacks are called only for a refused entry.
    if (entry == ItemGrid::Entry::NotANumber)
        throw AppError(notANumber());
    if (entry == ItemGrid::Entry::Unshowable)
        throw AppError(unshowable());
}

void printError(const QString& message) {
    // Written in the local 8-bit encoding, while out() always writes UTF-8.
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

QTextStream& out() {
    static QTextStream stream(stdout);
    // A static initialised once, so the encoding is set on the first call only.
    static const bool utf8 = [] {
        stream.setEncoding(QStringConverter::Utf8);
        return true;
    }();
    (void)utf8;
    return stream;
}

int run(const std::function<int()>& body) {
    try {
        const int rc = body();
        // The stream buffers, so what the body printed is flushed before run returns.
        out().flush();
        return rc;
    } catch (const AppError& e) {
        // Output is flushed before the error, so what the body printed comes before the message.
        out().flush();
        printError(e.message());
        // Details are printed only with --verbose and only when there are any.
        if (verboseErrors && !e.details().isEmpty())
            printError(e.details());
    } catch (const std::exception& e) {
        out().flush();
        printError(QString::fromLocal8Bit(e.what()));
    }
    // Both catch branches fall through to exit code 1.
    return 1;
}

// A copy is changed, and each tab, LF and CR becomes one blank, so "a\r\nb" becomes "a  b" with
// two blanks.
QString cell(QString text) {
    return text.replace(QLatin1Char('\t'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
}

} // namespace Cli
