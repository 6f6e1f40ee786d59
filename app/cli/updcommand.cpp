// tarvik upd: the УПД of a shipment (XML of the tax service's format 5.03), from the same
// loading and typing as tarvik waybill and the same document function as the waybill window.
#include "cli/clitool.h"
#include "cli/commands.h"
#include "cli/shipmentargs.h"
#include "core/apperror.h"
#include "core/updvalues.h"
#include "docs/upd.h"

#include <QFileInfo>

namespace Cli {

// Every option is checked before the database is opened, so a wrong option fails without a
// connection. The shipment is then loaded as tarvik waybill loads it. The EDO identifiers and
// signer given as options are merged over those stored for the payer, the УПД is built, changed
// values are saved, and the file is written. Finally the path and totals go to standard output.
int cmdUpd(const QStringList& args) {
    Args a("upd", QStringLiteral("Записывает УПД (XML формата ФНС 5.03) по отгрузке, как её "
                                 "печатает накладная. Идентификаторы ЭДО и подписант, если не "
                                 "указаны, берутся из базы данных; указанные сохраняются в ней."));
    addShipmentOptions(a, false);
    a.addOption(QStringLiteral("function"),
                QStringLiteral("schfdop (счёт-фактура и передаточный документ) или dop (только "
                               "передаточный документ); по умолчанию schfdop при ставке НДС "
                               "больше 0, иначе dop"),
                QStringLiteral("FUNCTION"));
    a.addOption(QStringLiteral("edo-sender"),
                QStringLiteral("идентификатор участника ЭДО продавца"), QStringLiteral("ID"));
    a.addOption(QStringLiteral("edo-recipient"),
                QStringLiteral("идентификатор участника ЭДО покупателя (плательщика)"),
                QStringLiteral("ID"));
    a.addOption(QStringLiteral("signer"), QStringLiteral("фамилия, имя и отчество подписанта"),
                QStringLiteral("\"Фамилия Имя Отчество\""));
    a.addOption(QStringLiteral("signer-position"), QStringLiteral("должность подписанта"),
                QStringLiteral("TEXT"));
    a.addOption(QStringLiteral("out"),
                QStringLiteral("папка, где файл получит своё имя, или файл .xml, чьё имя — "
                               "идентификатор файла (ON_NSCHFDOPPR_...)"),
                QStringLiteral("DIR|FILE.xml"));
    if (auto rc = a.parse(args))
        return *rc;
    return run([&] {
        a.refuseExtraArguments();
        Shipment shipment = shipmentHeader(a);
        shipment.input.type = Docs::Torg12; // the figures are the TORG-12's
        std::optional<Docs::UpdFunction> function;
        if (a.isSet(QStringLiteral("function"))) {
            const QString f = a.value(QStringLiteral("function"));
            if (f == QLatin1String("schfdop"))
                function = Docs::UpdFunction::SchfDop;
            else if (f == QLatin1String("dop"))
                function = Docs::UpdFunction::Dop;
            else
                throw AppError(QStringLiteral("--function: ожидается schfdop или dop"));
        }
        const QString out = a.value(QStringLiteral("out"));
        if (out.isEmpty())
            throw AppError(QStringLiteral("--out: ожидается папка или файл .xml"));
        Docs::UpdExtra extra;
        // An existing directory, or any path ending in '/', even one that does not exist yet, is
        // taken as a folder, and writeUpd names the file. Any other path must end in .xml, in any
        // case, and its name must parse as a УПД file identifier. The GUID parsed from that name
        // goes into extra.guid, so the document matches the name given.
        if (!QFileInfo(out).isDir() && !out.endsWith(QLatin1Char('/'))) {
            const auto guid = Docs::updGuidFromFileName(out);
            if (!out.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) || !guid)
                throw AppError(QStringLiteral("--out %1: ожидается папка или файл, чьё имя — "
                                              "идентификатор файла УПД "
                                              "(ON_NSCHFDOPPR_..._0_0_0_0_0_00.xml)")
                                   .arg(out));
            extra.guid = *guid;
        }

        DbConnection c(a.database());
        c.dbTarvik.open();
        loadShipment(c, a, shipment, false);
        const UpdValues::Parties parties =
            UpdValues::loadParties(c.qTarvik, shipment.contract, shipment.recipient);
        const UpdValues::Stored stored = UpdValues::load(c.qTarvik, parties.payerId);
        // given starts as a copy of stored, so every option left out keeps its stored value. A
        // given option is trimmed, so --signer "" sets the value to empty, and that change is
        // saved.
        UpdValues::Stored given = stored;
        const std::pair<const char*, QString*> options[] = {
            {"edo-sender", &given.edoSender},
            {"edo-recipient", &given.edoRecipient},
            {"signer", &given.signerName},
            {"signer-position", &given.signerPosition}};
        for (const auto& [name, value] : options)
            if (a.isSet(QString::fromLatin1(name)))
                *value = a.value(QString::fromLatin1(name)).trimmed();

        extra.supplier = parties.supplier;
        extra.payer = parties.payer;
        extra.recipient = parties.recipient;
        extra.edoSender = given.edoSender;
        extra.edoRecipient = given.edoRecipient;
        extra.signerPosition = given.signerPosition;
        extra.signerName = given.signerName;
        // The stored VAT rate is read by loadShipment into shipment.input.values.nds. An explicit
        // --function always overrides the default chosen from it.
        extra.function = function.value_or(Docs::defaultUpdFunction(shipment.input.values.nds));
        const Docs::UpdFile file = Docs::Upd(shipment.input, shipment.items, extra);
        // What a document accepted is there for the next time, here and in the window.
        if (given.edoSender != stored.edoSender || given.edoRecipient != stored.edoRecipient ||
            given.signerName != stored.signerName || given.signerPosition != stored.signerPosition)
            UpdValues::save(c, parties.payerId, given);
        // The changed values are saved once Upd has built the document and before the file is
        // written.
        const QString path = Docs::writeUpd(file, out);
        // Each note from building the document goes to error output. The path and the totals go to
        // standard output.
        for (const QString& note : file.notes)
            printError(note);
        Cli::out() << path << QLatin1Char('\n')
                   << QStringLiteral("%1, строк: %2, без НДС: %3, НДС: %4, с НДС: %5\n")
                          .arg(Docs::updFunctionCode(extra.function))
                          .arg(file.rows)
                          .arg(Docs::updMoney(file.totalWithoutVat), Docs::updMoney(file.totalVat),
                               Docs::updMoney(file.totalWithVat));
        c.dbTarvik.close();
        return 0;
    });
}

} // namespace Cli
