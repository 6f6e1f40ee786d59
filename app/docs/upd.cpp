/*
 * Builds an electronic universal transfer document as XML with libxml2, and writes it to disk. Upd
 * first checks the EDO ids, the signer, the three organisations, the document number and the
 * dates, so an error is raised before any tree exists. It then adds a participant block for each
 * party, one row per shipped record with sums kept in kopecks, the transfer basis and the signer.
 * The tree is serialised in windows-1251 and passed through checkUpd. writeUpd resolves the target
 * path and runs checkUpd again before QSaveFile writes the bytes. The file name is made from both
 * EDO ids, the date and a GUID, and updGuidFromFileName reads the GUID back from such a name.
 */
#include "docs/upd.h"

#include "core/apperror.h"
#include "core/okei.h"
#include "docs/updcheck.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include <cmath>
#include <libxml/tree.h>
#include <memory>

namespace Docs {

namespace {

// libxml2 takes UTF-8 bytes as xmlChar. The cast changes only the pointer type.
const xmlChar* x(const char* s) {
    return reinterpret_cast<const xmlChar*>(s);
}

// The names of the document in the format's words.
const char kTransferName[] = "Документ об отгрузке товаров (выполнении работ), передаче "
                             "имущественных прав (документ об оказании услуг)";
// Written as НаимДокОпр only for the СЧФДОП function. kTransferName is written for ДОП and always
// as ПоФактХЖ.
const char kInvoiceAndTransferName[] = "Счет-фактура и документ об отгрузке товаров "
                                       "(выполнении работ), передаче имущественных прав "
                                       "(документ об оказании услуг)";

// A value as the document writes it: on one line, without characters that XML cannot carry.
QString clean(const QString& value) {
    QString out = value;
    for (QChar& ch : out) {
        const char16_t u = ch.unicode();
        // C0 and C1 control characters and U+FFFE and U+FFFF become spaces. simplified() then
        // collapses runs of spaces and trims the ends, so "A\tB  " becomes "A B".
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0xFFFE || u == 0xFFFF)
            ch = QLatin1Char(' ');
    }
    return out.simplified();
}

// ---- numbers -----------------------------------------------------------------------------

qint64 kopecks(double value) {
    // llround rounds halves away from zero, so 10.5 roubles gives 1050.
    return std::llround(value * 100);
}

// A quantity or a price: a decimal point, at most 11 decimals, no trailing zeros.
QString decimal(double value) {
    // Example: 2.5 gives "2.50000000000", which trims to "2.5". 3 gives "3.", which trims to "3".
    // A tiny negative value printed as "-0.00000000000" trims to "-0" and is then written as "0".
    QString s = QString::number(value, 'f', 11);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

QString rate(int nds) {
    // Example: 0 gives "без НДС", and 20 gives "20%".
    return nds == 0 ? QStringLiteral("без НДС") : QStringLiteral("%1%").arg(nds);
}

// ---- people and organisations --------------------------------------------------------------

struct PersonName {
    QString surname, name, patronymic;
};

// "Фамилия Имя Отчество": the first word, the second, and the rest (a patronymic of several
// words, "Оглы" and the like, stays whole). Fewer than two words: nullopt.
std::optional<PersonName> personName(const QString& text) {
    // The text is cleaned before splitting, so tabs and line breaks also count as word breaks.
    // Example: "Фамилия Имя" gives an empty patronymic, which callers then leave out.
    const QStringList words = clean(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2)
        return std::nullopt;
    return PersonName{words[0], words[1], words.mid(2).join(QLatin1Char(' '))};
}

// The name of an individual entrepreneur from the organisation's full name, with the form
// ("ИП", "Индивидуальный предприниматель") and quotes taken off.
std::optional<PersonName> entrepreneurName(const QString& fullName) {
    QString t = clean(fullName);
    // The quotes are removed first, so "ИП «Фамилия Имя»" still begins with the form.
    t.remove(QLatin1Char('"'));
    t.remove(QStringLiteral("«"));
    t.remove(QStringLiteral("»"));
    t = t.trimmed();
    for (const QString& form :
         {QStringLiteral("индивидуальный предприниматель"), QStringLiteral("ип")}) {
        if (t.startsWith(form, Qt::CaseInsensitive) &&
            (t.size() == form.size() || t.at(form.size()).isSpace())) {
            t = t.mid(form.size());
            break;
        }
    }
    return personName(t);
}

struct TaxIds {
    QString inn;
    QString kpp;
};

// "6661004328/667101001": the INN and the KPP (empty when the organisation has none).
TaxIds taxIds(const QString& inn) {
    const QString t = clean(inn);
    const qsizetype slash = t.indexOf(QLatin1Char('/'));
    // Without a slash the whole text is the INN and the KPP is empty, so setIfAny then leaves the
    // КПП attribute out.
    if (slash < 0)
        return {t.trimmed(), QString()};
    return {t.left(slash).trimmed(), t.mid(slash + 1).trimmed()};
}

// The address as the requisites line joins the index and the address.
QString addressText(const TRefItem& o) {
    QStringList parts;
    // Empty parts are skipped, so there is never a leading or dangling ", ".
    for (const QString& p : {clean(o.ind), clean(o.adress)})
        if (!p.isEmpty())
            parts << p;
    return parts.join(QStringLiteral(", "));
}

void checkEdoId(const QString& id, const QString& whose) {
    if (id.isEmpty())
        throw AppError(
            QStringLiteral("Не указан идентификатор участника ЭДО %1: без него УПД не составить")
                .arg(whose));
    // Length 4 to 46, using only ASCII digits, letters and "-". Because "_" is never allowed, the
    // "_"-separated file name splits back unambiguously.
    bool ok = id.size() >= 4 && id.size() <= 46;
    for (QChar ch : id)
        ok = ok && ((ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) ||
                    (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) ||
                    (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) || ch == QLatin1Char('-'));
    if (!ok)
        throw AppError(QStringLiteral("Идентификатор участника ЭДО %1 «%2» недопустим: нужны "
                                      "латинские буквы, цифры и дефисы, от 4 до 46 знаков")
                           .arg(whose, id));
}

// ---- the tree -----------------------------------------------------------------------------

struct DocFree {
    // Lets unique_ptr free the whole tree on every exit from Upd, including each throw after the
    // document is created.
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

xmlNodePtr element(xmlNodePtr parent, const char* name) {
    // No content, so this makes an empty element to hang children and attributes on.
    return xmlNewChild(parent, nullptr, x(name), nullptr);
}

// An element whose content is text (escaped as text, unlike xmlNewChild's content).
void textElement(xmlNodePtr parent, const char* name, const QString& value) {
    const QByteArray v = value.toUtf8();
    xmlNewTextChild(parent, nullptr, x(name), x(v.constData()));
}

void set(xmlNodePtr node, const char* name, const QString& value) {
    const QByteArray v = value.toUtf8();
    xmlNewProp(node, x(name), x(v.constData()));
}

void setIfAny(xmlNodePtr node, const char* name, const QString& value) {
    // An empty value leaves the attribute out instead of writing it empty.
    if (!value.isEmpty())
        set(node, name, value);
}

// A participant (УчастникТип): an organisation, or an individual entrepreneur for a 12-digit
// INN, with the address as free text.
void participant(xmlNodePtr parent, const char* name, const TRefItem& o, const QString& role) {
    xmlNodePtr p = element(parent, name);
    xmlNodePtr ids = element(p, "ИдСв");
    const TaxIds tax = taxIds(o.inn);
    // A 12-digit INN is treated as an individual entrepreneur, and the surname and name come from
    // the organisation's full name. Any other length is written as an organisation with its KPP
    // when one is given.
    if (tax.inn.size() == 12) {
        const auto person = entrepreneurName(o.full_naim);
        if (!person)
            throw AppError(QStringLiteral("%1 с ИНН %2 — индивидуальный предприниматель, и УПД "
                                          "требует его фамилию и имя, а в наименовании «%3» их "
                                          "нет. Нужно наименование вида «ИП Фамилия Имя "
                                          "Отчество»")
                               .arg(role, tax.inn, clean(o.full_naim)));
        xmlNodePtr ip = element(ids, "СвИП");
        set(ip, "ИННФЛ", tax.inn);
        xmlNodePtr fio = element(ip, "ФИО");
        set(fio, "Фамилия", person->surname);
        set(fio, "Имя", person->name);
        setIfAny(fio, "Отчество", person->patronymic);
    } else {
        xmlNodePtr org = element(ids, "СвЮЛУч");
        set(org, "НаимОрг", clean(o.full_naim));
        set(org, "ИННЮЛ", tax.inn);
        setIfAny(org, "КПП", tax.kpp);
    }
    const QString address = addressText(o);
    // The address block is written only when the index or the address is filled. The country is
    // always 643 Russia.
    if (!address.isEmpty()) {
        xmlNodePtr info = element(element(p, "Адрес"), "АдрИнф");
        set(info, "КодСтр", QStringLiteral("643"));
        set(info, "НаимСтран", QStringLiteral("Россия"));
        set(info, "АдрТекст", address);
    }
}

// СумНал and СумНалВсего: the sum, or "без НДС" at the rate 0.
void vatSum(xmlNodePtr parent, const char* name, int nds, qint64 sum) {
    xmlNodePtr s = element(parent, name);
    // At rate 0 the sum is not written at all. Only the "без НДС" mark is.
    if (nds == 0)
        textElement(s, "БезНДС", QStringLiteral("без НДС"));
    else
        textElement(s, "СумНал", updMoney(sum));
}

const TRefItem& required(const std::optional<TRefItem>& o, const char* missing) {
    // Turns a missing organisation into an AppError with the caller's message.
    if (!o)
        throw AppError(QString::fromUtf8(missing));
    return *o;
}

} // namespace

QString updFunctionCode(UpdFunction f) {
    // UpdFunction::Dop gives "ДОП", and every other value gives "СЧФДОП".
    return f == UpdFunction::Dop ? QStringLiteral("ДОП") : QStringLiteral("СЧФДОП");
}

UpdFunction defaultUpdFunction(int nds) {
    // Only a positive rate chooses the invoice variant. A rate of 0 or below gives ДОП.
    return nds > 0 ? UpdFunction::SchfDop : UpdFunction::Dop;
}

QString updMoney(qint64 kopecks) {
    // The sign is written separately, so -12345 gives "-123.45" and 5 gives "0.05" with the zero
    // padding.
    const qint64 a = kopecks < 0 ? -kopecks : kopecks;
    return QStringLiteral("%1%2.%3")
        .arg(kopecks < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString updFileId(const QString& edoRecipient, const QString& edoSender, const QDate& date,
                  const QString& guid) {
    // The recipient's id comes before the sender's. The date is taken as yyyyMMdd.
    return QStringLiteral("ON_NSCHFDOPPR_%1_%2_%3_%4_0_0_0_0_0_00")
        .arg(edoRecipient, edoSender, date.toString(QStringLiteral("yyyyMMdd")), guid);
}

std::optional<QString> updGuidFromFileName(const QString& fileName) {
    QString name = QFileInfo(fileName).fileName();
    if (name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
        name.chop(4);
    // It needs exactly the 12 parts updFileId writes: ON, NSCHFDOPPR, two ids, an 8-character
    // date, the GUID and six fixed fields.
    const QStringList parts = name.split(QLatin1Char('_'));
    if (parts.size() != 12 || parts[0] != QLatin1String("ON") ||
        parts[1] != QLatin1String("NSCHFDOPPR") || parts[4].size() != 8)
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(parts[5]);
    // The length 36 accepts only the form without braces, the same form updFileId writes.
    if (uuid.isNull() || parts[5].size() != 36)
        return std::nullopt;
    return uuid.toString(QUuid::WithoutBraces);
}

UpdFile Upd(const WaybillInput& in, const TContDataList& items, const UpdExtra& extra) {
    // What the document cannot do without, in the order of the dialog's fields.
    checkEdoId(extra.edoSender, QStringLiteral("продавца (отправителя файла)"));
    checkEdoId(extra.edoRecipient, QStringLiteral("покупателя (получателя файла)"));
    if (clean(extra.signerPosition).isEmpty())
        throw AppError(QStringLiteral("Не указана должность подписанта УПД"));
    if (clean(extra.signerName).isEmpty())
        throw AppError(QStringLiteral("Не указаны фамилия, имя и отчество подписанта УПД"));
    // Needs at least two words after cleaning, which the empty check above does not guarantee.
    const auto signer = personName(extra.signerName);
    if (!signer)
        throw AppError(QStringLiteral("У подписанта УПД «%1» нужны фамилия и имя (и отчество, "
                                      "если оно есть)")
                           .arg(clean(extra.signerName)));
    const TRefItem& supplier = required(
        extra.supplier, "Поставщик контракта не найден среди организаций: продавца в УПД не "
                        "указать");
    const TRefItem& payer = required(
        extra.payer, "У контракта нет плательщика среди организаций: покупателя в УПД не указать");
    const TRefItem& recipient = required(
        extra.recipient, "Получатель не найден среди организаций: грузополучателя в УПД не "
                         "указать");
    if (clean(in.number).isEmpty())
        throw AppError(QStringLiteral("Не указан номер документа"));
    if (!in.date.isValid())
        throw AppError(QStringLiteral("Не указана дата документа"));
    const QString docno = clean(in.docno);
    // A contract date is required only when a contract number is given, because it is written only
    // with the basis.
    if (!docno.isEmpty() && !in.contractDate.isValid())
        throw AppError(QStringLiteral("У контракта № %1 нет даты, а основание передачи в УПД "
                                      "записывается с датой")
                           .arg(docno));

    // An empty guid gets a new one. A given guid is parsed and rewritten without braces, so "{…}"
    // and the bare form give the same file id.
    QString guid = extra.guid;
    if (guid.isEmpty()) {
        guid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    } else {
        const QUuid uuid = QUuid::fromString(guid);
        if (uuid.isNull())
            throw AppError(QStringLiteral("«%1» не является GUID").arg(guid));
        guid = uuid.toString(QUuid::WithoutBraces);
    }
    // The moment sets the file id's date and the information date and time. The document's own
    // date comes from in.date.
    const QDateTime moment = extra.moment.isValid() ? extra.moment : QDateTime::currentDateTime();
    const int nds = in.values.nds;
    const QString function = updFunctionCode(extra.function);

    UpdFile out;
    out.fileId = updFileId(extra.edoRecipient, extra.edoSender, moment.date(), guid);
    out.fileName = out.fileId + QStringLiteral(".xml");

    // Child nodes belong to the document once the root is set, so freeing the document frees them
    // all.
    std::unique_ptr<xmlDoc, DocFree> doc(xmlNewDoc(x("1.0")));
    xmlNodePtr file = xmlNewNode(nullptr, x("Файл"));
    xmlDocSetRootElement(doc.get(), file);
    set(file, "ИдФайл", out.fileId);
    set(file, "ВерсФорм", QStringLiteral("5.03"));
    set(file, "ВерсПрог", QStringLiteral("Тарвик " TARVIK_VERSION));

    xmlNodePtr document = element(file, "Документ");
    set(document, "КНД", QStringLiteral("1115131"));
    set(document, "Функция", function);
    set(document, "ПоФактХЖ", QString::fromUtf8(kTransferName));
    set(document, "НаимДокОпр",
        QString::fromUtf8(extra.function == UpdFunction::Dop ? kTransferName
                                                             : kInvoiceAndTransferName));
    set(document, "ДатаИнфПр", moment.date().toString(QStringLiteral("dd.MM.yyyy")));
    set(document, "ВремИнфПр", moment.time().toString(QStringLiteral("HH.mm.ss")));
    setIfAny(document, "НаимЭконСубСост", clean(supplier.full_naim));

    xmlNodePtr invoice = element(document, "СвСчФакт");
    set(invoice, "НомерДок", clean(in.number));
    set(invoice, "ДатаДок", in.date.toString(QStringLiteral("dd.MM.yyyy")));
    participant(invoice, "СвПрод", supplier, QStringLiteral("Продавец"));
    textElement(element(invoice, "ГрузОт"), "ОнЖе", QStringLiteral("он же"));
    participant(invoice, "ГрузПолуч", recipient, QStringLiteral("Грузополучатель"));
    participant(invoice, "СвПокуп", payer, QStringLiteral("Покупатель"));
    xmlNodePtr currency = element(invoice, "ДенИзм");
    set(currency, "КодОКВ", QStringLiteral("643"));
    set(currency, "НаимОКВ", QStringLiteral("Российский рубль"));

    // The rows as the TORG-12 prints them: the shipped records, with the print's own figures.
    xmlNodePtr table = element(document, "ТаблСчФакт");
    for (int i = 0; i < items.size(); ++i) {
        const TContData& d = items[i];
        // Skips records with a shipped quantity of 0, below 0 or NaN, so only shipped lines become
        // rows.
        if (!(d.factQuant > 0))
            continue;
        const RowValues v = rowValues(d, i, nds, Torg12);
        // Each row is rounded to kopecks first and the totals are sums of these integers, so the
        // totals always equal the sum of the rows written. The amount with VAT comes from
        // factSumma, not from adding the other two amounts.
        const qint64 withoutVat = kopecks(v.sumwnds);
        const qint64 vat = kopecks(v.sumnds);
        const qint64 withVat = kopecks(d.factSumma);
        out.totalWithoutVat += withoutVat;
        out.totalVat += vat;
        out.totalWithVat += withVat;
        ++out.rows;

        xmlNodePtr row = element(table, "СведТов");
        set(row, "НомСтр", v.npp);
        setIfAny(row, "НаимТов", clean(d.elemS));
        const QString unit = clean(d.unit);
        // A unit without an OKEI code is still written by name. Only the code is left out, and a
        // note tells the caller.
        const auto code = Okei::code(unit);
        if (code)
            set(row, "ОКЕИ_Тов", *code);
        else if (unit.isEmpty())
            out.notes << QStringLiteral("Строка %1: единица измерения не указана, в УПД её нет")
                             .arg(v.npp);
        else
            out.notes << QStringLiteral("Строка %1: единицы «%2» нет в таблице кодов ОКЕИ, она "
                                        "записана без кода")
                             .arg(v.npp, unit);
        setIfAny(row, "НаимЕдИзм", unit);
        set(row, "КолТов", decimal(d.factQuant));
        set(row, "ЦенаТов", decimal(v.price));
        set(row, "СтТовБезНДС", updMoney(withoutVat));
        set(row, "НалСт", rate(nds));
        set(row, "СтТовУчНал", updMoney(withVat));
        xmlNodePtr more = element(row, "ДопСведТов");
        set(more, "ПрТовРаб", QStringLiteral("1"));
        setIfAny(more, "КодТов", clean(d.elemC));
        textElement(element(row, "Акциз"), "БезАкциз", QStringLiteral("без акциза"));
        vatSum(row, "СумНал", nds, vat);
    }
    // Checked after the loop, because skipped records leave no rows to count.
    if (out.rows == 0)
        throw AppError(QStringLiteral("Ни одна строка не отгружена: в УПД нечего записать"));
    xmlNodePtr totals = element(table, "ВсегоОпл");
    set(totals, "СтТовБезНДСВсего", updMoney(out.totalWithoutVat));
    set(totals, "СтТовУчНалВсего", updMoney(out.totalWithVat));
    vatSum(totals, "СумНалВсего", nds, out.totalVat);

    xmlNodePtr transfer = element(element(document, "СвПродПер"), "СвПер");
    set(transfer, "СодОпер", QStringLiteral("Товары переданы"));
    set(transfer, "ДатаПер", in.date.toString(QStringLiteral("dd.MM.yyyy")));
    // With no contract number, the document marks the transfer as having no basis document.
    if (docno.isEmpty()) {
        textElement(transfer, "БезДокОснПер", QStringLiteral("1"));
    } else {
        xmlNodePtr basis = element(transfer, "ОснПер");
        set(basis, "РеквНаимДок", QStringLiteral("Государственный контракт"));
        set(basis, "РеквНомерДок", docno);
        set(basis, "РеквДатаДок", in.contractDate.toString(QStringLiteral("dd.MM.yyyy")));
    }

    xmlNodePtr signs = element(document, "Подписант");
    set(signs, "Должн", clean(extra.signerPosition));
    set(signs, "СпосПодтПолном", QStringLiteral("1"));
    xmlNodePtr fio = element(signs, "ФИО");
    set(fio, "Фамилия", signer->surname);
    set(fio, "Имя", signer->name);
    setIfAny(fio, "Отчество", signer->patronymic);

    xmlChar* bytes = nullptr;
    int size = 0;
    // Serialised indented in windows-1251. A null buffer means serialisation failed. The bytes are
    // copied into out.xml before xmlFree releases libxml2's buffer.
    xmlDocDumpFormatMemoryEnc(doc.get(), &bytes, &size, "windows-1251", 1);
    if (!bytes)
        throw AppError(QStringLiteral("УПД не удалось записать в кодировке windows-1251"));
    out.xml = QByteArray(reinterpret_cast<const char*>(bytes), size);
    xmlFree(bytes);

    // Run on the finished bytes and file name before they are returned to the caller.
    checkUpd(out.xml, out.fileName);
    return out;
}

QString writeUpd(const UpdFile& file, const QString& target) {
    if (target.isEmpty())
        throw AppError(QStringLiteral("Не указано, куда записать УПД"));
    const QFileInfo t(target);
    QString path;
    // A target that is a folder, or ends in "/", gets the document's own file name. Any other
    // target must already carry exactly that name, and its folder must exist.
    if (t.isDir() || target.endsWith(QLatin1Char('/'))) {
        if (!t.isDir())
            throw AppError(QStringLiteral("Папка «%1» не существует").arg(target));
        path = QDir(target).filePath(file.fileName);
    } else {
        if (t.fileName() != file.fileName)
            throw AppError(QStringLiteral("Имя файла УПД должно совпадать с его идентификатором: "
                                          "«%1», а не «%2». Укажите папку, и файл получит своё "
                                          "имя сам")
                               .arg(file.fileName, t.fileName()));
        if (!t.absoluteDir().exists())
            throw AppError(QStringLiteral("Папка «%1» не существует").arg(t.absolutePath()));
        path = target;
    }
    // The same check as when it was made: nothing unchecked reaches a file.
    checkUpd(file.xml, path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file as it was. A short write also counts as a failure.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(file.xml) != file.xml.size() || !f.commit())
        throw AppError(
            QStringLiteral("Не удалось записать файл «%1»: %2").arg(path, f.errorString()));
    return path;
}

} // namespace Docs
