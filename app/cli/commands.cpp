/*
 * A single static table pairs each command's name with its one-line summary, its entry function
 * and whether it needs a GUI application. findCommand looks a name up in that table, and usage
 * prints the summaries in table order after the window's own forms. Adding a command means
 * declaring its function in the header and adding one row here; the usage text then follows
 * without further change.
 */
#include "cli/commands.h"

namespace Cli {

const QList<Command>& commands() {
    // Built once on first call, so the pointers findCommand returns stay valid for the rest of the
    // program. Of the rows, pdf417, waybill, decode and label are marked as needing the GUI.
    static const QList<Command> list = {
        {"create-db", "create-db FILE: создать новую базу данных", cmdCreateDb, false},
        {"list", "list [--db FILE]: вывести реестр контрактов", cmdList, false},
        {"import", "import [--db FILE] [--again] CONTRACT.dat: загрузить файл контракта", cmdImport,
         false},
        {"recipients", "recipients [--db FILE] --contract N: вывести получателей контракта",
         cmdRecipients, false},
        {"items",
         "items [--db FILE] --contract N --recipient ID: вывести строки накладной для "
         "получателя",
         cmdItems, false},
        {"pdf417",
         "pdf417 [--ecc L] [--columns N] [--rows R] --out FILE.pdf|FILE.png TEXT...: "
         "напечатать символы PDF417 на листах штрих-кода",
         cmdPdf417, true},
        {"waybill",
         "waybill [--db FILE] --contract N --recipient ID --type torg12|1t|barcode --number TEXT "
         "[--date dd.MM.yyyy] [--ship ROW=QTY]... [--pack ROW=TEXT]... [--per-place ROW=QTY]... "
         "[--gross ROW=MASS]... [--serials \"ROW=S1;S2;...\"]... [--no-words] "
         "--out FILE.pdf|FILE.png|FILE.trp: "
         "напечатать накладную",
         cmdWaybill, true},
        {"upd",
         "upd [--db FILE] --contract N --recipient ID --number TEXT [--date dd.MM.yyyy] "
         "[--ship ROW=QTY]... [--pack ROW=TEXT]... [--per-place ROW=QTY]... [--gross ROW=MASS]... "
         "[--function schfdop|dop] [--edo-sender ID] [--edo-recipient ID] "
         "[--signer \"Фамилия Имя Отчество\"] [--signer-position TEXT] --out DIR|FILE.xml: "
         "записать УПД (XML формата ФНС 5.03) по отгрузке",
         cmdUpd, false},
        {"decode", "decode [--raw|--json] FILE...: прочитать штрих-коды накладной или этикетки",
         cmdDecode, true},
        {"label",
         "label [--db FILE] --contract N --recipient ID --row R|all --per-package QTY|ROW=QTY "
         "--kind transport|consumer --out FILE.pdf|FILE.png: напечатать этикетку строки "
         "контракта",
         cmdLabel, true},
    };
    return list;
}

const Command* findCommand(const QString& name) {
    // A linear scan with exact, case-sensitive comparison; the first row with the name wins.
    for (const Command& c : commands())
        if (name == QLatin1String(c.name))
            return &c;
    // An unknown name gives nullptr, which the caller has to check.
    return nullptr;
}

QString usage() {
    QString text = QStringLiteral(
        "Использование: tarvik [ПАРАМЕТРЫ_QT] [БАЗА_ДАННЫХ] [ПАРАМЕТРЫ_QT]\n"
        "               tarvik КОМАНДА [ПАРАМЕТРЫ]\n\n"
        "Параметры Qt окна: -style S, -stylesheet FILE, -platform P, -reverse,\n"
        "  -qwindowgeometry WxH+X+Y, -font F и другие стандартные параметры Qt\n\nКоманды:\n");
    // Each summary is decoded from its UTF-8 literal and indented by two blanks.
    for (const Command& c : commands())
        text += QStringLiteral("  %1\n").arg(QString::fromUtf8(c.summary));
    text += QStringLiteral("\n  --help     эта справка\n  --version  версия программы\n"
                           "  --verbose  после команды: при ошибке вывести и подробности\n");
    return text;
}

} // namespace Cli
