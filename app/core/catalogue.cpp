/*
 * Wraps each SQL statement the application runs on its tables: the contract register, contract
 * lines and their recipients, organisations and their requisites, and the settings and УПД values
 * kept in NSI. Each function sets its statement on the FbQuery it is given, prepares it, binds the
 * named parameters and then either executes it or opens it, reads it and closes it again, so the
 * query is left closed for the next caller. Text parameters go through text(), so an unset QString
 * is bound as an empty string and not as NULL. ContractLineInsert prepares its statement once and
 * then binds and executes it once per line.
 */
#include "core/catalogue.h"

#include "core/apperror.h"

namespace Catalogue {

namespace {

// QString() would bind NULL; text columns get empty strings instead.
const QString& text(const QString& s) {
    static const QString empty = QStringLiteral("");
    return s.isNull() ? empty : s;
}

FbParam& param(FbQuery& q, const char* name) {
    return q.paramByName(QLatin1String(name));
}

QString str(const FbQuery& q, const char* name) {
    return q.fieldByName(QLatin1String(name)).asString();
}

// Opens the prepared query and reads its one "numb" column: none for no row or NULL.
std::optional<int> openedNumber(FbQuery& q) {
    // The caller has already set and prepared the statement and bound its parameters. For an
    // aggregate such as min or max the result is a single row, and that row holds NULL when
    // nothing matched, so both the empty case and the NULL case end up as no value.
    q.open();
    std::optional<int> number;
    if (!q.isEmpty() && !q.fieldByName(QStringLiteral("numb")).isNull())
        number = q.fieldByName(QStringLiteral("numb")).asInteger();
    q.close();
    return number;
}

} // namespace

// ---- the register -----------------------------------------------------------------------

const QStringList kRegister = {
    QStringLiteral("SELECT number, docno, protno, data, dataend, target, filename, agents, rem "
                   "FROM contract"),
    QStringLiteral("ORDER BY number")};

void openRegister(DbConnection& c) {
    // Any transaction still open on trMain is committed before a new one starts, so earlier work
    // in it is kept and qMain reads the register inside a fresh transaction.
    if (c.trMain.inTransaction())
        c.trMain.commit();
    c.trMain.startTransaction();
    c.qMain.setSql(kRegister);
    c.qMain.open();
}

ContractRow currentContract(const FbQuery& q) {
    ContractRow r;
    r.number = q.fieldByName(QStringLiteral("number")).asInteger();
    r.docno = str(q, "docno");
    r.data = q.fieldByName(QStringLiteral("data")).asDate();
    r.agents = str(q, "agents");
    r.rem = str(q, "rem");
    return r;
}

const QStringList kDeleteContract = {QStringLiteral("DELETE FROM contract WHERE number=:number")};

void deleteContract(DbConnection& c, int number) {
    // The delete runs inside c.write, on qTarvik rather than on qMain, so the register query held
    // open on qMain is not replaced.
    c.write([&] {
        FbQuery& q = c.qTarvik;
        q.setSql(kDeleteContract);
        q.prepare();
        param(q, "number").setInteger(number);
        q.execSql();
    });
}

const QStringList kFindContract = {
    QStringLiteral("SELECT min(number) numb FROM contract WHERE docno=:docno AND data=:data")};

std::optional<int> findContract(FbQuery& q, const QString& docno, const QDate& data) {
    // min(number) picks the lowest number when several contracts share a docno and a date. When no
    // contract matches, the row holds NULL and the result is no value.
    q.setSql(kFindContract);
    q.prepare();
    param(q, "docno").setString(text(docno));
    param(q, "data").setDate(data);
    return openedNumber(q);
}

// ---- recipients of a contract -----------------------------------------------------------

const QStringList kRecipients = {
    QStringLiteral("SELECT DISTINCT recip, recipS FROM contract2 WHERE title=:title ORDER BY "
                   "recipS")};

QList<Recipient> recipients(FbQuery& q, int title) {
    // DISTINCT gives each recipient only once, however many lines it has on the contract, and the
    // list is sorted by the recipient's name, recipS.
    q.setSql(kRecipients);
    q.prepare();
    param(q, "title").setInteger(title);
    q.open();
    QList<Recipient> out;
    for (; !q.eof(); q.next())
        out.append({q.fieldByName(QStringLiteral("recip")).asInteger(), str(q, "recipS")});
    q.close();
    return out;
}

// ---- the import -------------------------------------------------------------------------

const QStringList kOrganisationExists = {
    QStringLiteral("SELECT * FROM ORGANISATIONS where ID=:ID")};

bool organisationExists(FbQuery& qOrgs, int id) {
    // Only whether any row exists is checked; the columns that SELECT * returns are never read.
    qOrgs.setSql(kOrganisationExists);
    qOrgs.prepare();
    param(qOrgs, "ID").setInteger(id);
    qOrgs.open();
    const bool exists = !qOrgs.isEmpty();
    qOrgs.close();
    return exists;
}

const QStringList kInsertOrganisation = {
    QStringLiteral("INSERT INTO ORGANISATIONS(ID,CLF_CODE,DT_TYPE,SPR_NAIM,FULL_NAIM,INN,IND,"
                   "ADRESS,PHONE,CUR_ACC,BANK,BR_BANK,BIK,COR_ACC,OKPO,STATION,STATION_CODE,"
                   "RLW_NAME,RECV_CODE)"),
    QStringLiteral("VALUES (:ID,:CLF_CODE,:DT_TYPE,:SPR_NAIM,:FULL_NAIM,:INN,:IND,:ADRESS,:PHONE,"
                   ":CUR_ACC,:BANK,:BR_BANK,:BIK,:COR_ACC,:OKPO,:STATION,:STATION_CODE,:RLW_NAME,"
                   ":RECV_CODE)")};

const QStringList kUpdateOrganisation = {
    QStringLiteral("UPDATE ORGANISATIONS set CLF_CODE=:CLF_CODE,DT_TYPE=:DT_TYPE,"
                   "SPR_NAIM=:SPR_NAIM,FULL_NAIM=:FULL_NAIM,INN=:INN,IND=:IND,ADRESS=:ADRESS,"
                   "PHONE=:PHONE,CUR_ACC=:CUR_ACC,"),
    QStringLiteral("BANK=:BANK,BR_BANK=:BR_BANK,BIK=:BIK,COR_ACC=:COR_ACC,OKPO=:OKPO,"
                   "STATION=:STATION,STATION_CODE=:STATION_CODE,RLW_NAME=:RLW_NAME,"
                   "RECV_CODE=:RECV_CODE WHERE ID=:ID")};

const QStringList kUpdateOrganisationNames = {
    QStringLiteral("UPDATE ORGANISATIONS set CLF_CODE=:CLF_CODE,DT_TYPE=:DT_TYPE,"
                   "SPR_NAIM=:SPR_NAIM WHERE ID=:ID")};

// Sets and binds one of three statements and leaves execution to the caller. A new id gets the
// full INSERT. A known id with requisites gets the full UPDATE. A known id without requisites gets
// an update of CLF_CODE, DT_TYPE and SPR_NAIM only. For example, r.id=5 already stored with
// hasRequisites false updates just those three columns and keeps the stored INN and bank details.
void setOrganisationWrite(FbQuery& q, const TRefItem& r, bool exists) {
    // A line without requisites says nothing about them: the stored ones stay.
    const bool names = exists && !r.hasRequisites;
    q.setSql(names ? kUpdateOrganisationNames : exists ? kUpdateOrganisation : kInsertOrganisation);
    q.prepare();
    param(q, "ID").setInteger(r.id);
    param(q, "CLF_CODE").setString(text(r.clf_code));
    param(q, "DT_TYPE").setInteger(r.dt_type);
    if (names) {
        param(q, "SPR_NAIM").setString(text(r.spr_naim));
        // The names-only statement has no other parameters, so the binding stops here.
        return;
    }
    const std::pair<const char*, const QString*> strings[] = {
        {"SPR_NAIM", &r.spr_naim}, {"FULL_NAIM", &r.full_naim},
        {"INN", &r.inn},           {"IND", &r.ind},
        {"ADRESS", &r.adress},     {"PHONE", &r.phone},
        {"CUR_ACC", &r.cur_acc},   {"BANK", &r.bank},
        {"BR_BANK", &r.br_bank},   {"BIK", &r.bik},
        {"COR_ACC", &r.cor_acc},   {"OKPO", &r.okpo},
        {"STATION", &r.station},   {"STATION_CODE", &r.station_code},
        {"RLW_NAME", &r.rlw_name}, {"RECV_CODE", &r.recv_code}};
    for (const auto& [name, value] : strings)
        param(q, name).setString(text(*value));
}

const QStringList kInsertContract = {
    QStringLiteral("INSERT INTO CONTRACT(PROTNO, REGNO, DATA, AGENT, TARGET, STATUS, REM, "
                   "FILENAME, DOCNO, agents, DATAEND,PAYER)"),
    QStringLiteral("VALUES (:PROTNO, :REGNO, :DATA, :AGENT, :TARGET, :STATUS, :REM, :FILENAME, "
                   ":DOCNO, :agents, :DATAEND,:PAYER)")};

void insertContract(FbQuery& q, const TContTitle& title, const QString& fileName) {
    q.setSql(kInsertContract);
    q.prepare();
    // PROTNO and STATUS stay unbound: NULL.
    param(q, "REGNO").setInteger(0);
    param(q, "DATA").setDate(title.data);
    param(q, "AGENT").setInteger(title.agent);
    param(q, "TARGET").setString(text(title.target));
    param(q, "REM").setString(text(title.rem));
    param(q, "FILENAME").setString(text(fileName));
    param(q, "DOCNO").setString(text(title.docno));
    param(q, "agents").setString(text(title.agents));
    param(q, "DATAEND").setDate(title.dataend);
    param(q, "PAYER").setInteger(title.payer);
    q.execSql();
}

const QStringList kLastContractNumber = {QStringLiteral("SELECT max(number) numb FROM contract")};

// max over an empty table returns a NULL row, so the first contract ever inserted gives no value
// here.
std::optional<int> lastContractNumber(FbQuery& q) {
    q.setSql(kLastContractNumber);
    return openedNumber(q);
}

const QStringList kInsertContractLine = {
    QStringLiteral("INSERT INTO CONTRACT2(TITLE, ELEM, KAT, GOST, RECIP, DATA, QUANT, SUMMA, "
                   "elemS, recipS, elemC, recipC,unit,comment)"),
    QStringLiteral("VALUES (:TITLE, :ELEM, :KAT, :GOST, :RECIP, :DATA, :QUANT, :SUMMA, :elemS, "
                   ":recipS, :elemC, :recipC,:unit,:comment)")};

// The statement is prepared once and TITLE is bound once. The parameter handles are kept so that
// insert() only rebinds the per-line values, which relies on q still holding this statement
// whenever insert() runs.
ContractLineInsert::ContractLineInsert(FbQuery& q, int title) : m_q(q) {
    q.setSql(kInsertContractLine);
    q.prepare();
    param(q, "TITLE").setInteger(title);
    m_elem = &param(q, "ELEM");
    m_kat = &param(q, "KAT");
    m_gost = &param(q, "GOST");
    m_recip = &param(q, "RECIP");
    m_data = &param(q, "DATA");
    m_quant = &param(q, "QUANT");
    m_summa = &param(q, "SUMMA");
    m_elemS = &param(q, "elemS");
    m_recipS = &param(q, "recipS");
    m_elemC = &param(q, "elemC");
    m_recipC = &param(q, "recipC");
    m_unit = &param(q, "unit");
    m_comment = &param(q, "comment");
}

// Every column of the line is rebound on each call, so nothing left from the previous line can
// carry over into this one.
void ContractLineInsert::insert(const TContData& d) {
    m_elem->setInteger(d.elem);
    m_kat->setString(text(d.kat));
    m_gost->setString(text(d.gost));
    m_recip->setInteger(d.recip);
    m_data->setDate(d.data);
    m_quant->setDouble(d.quant);
    m_summa->setDouble(d.summa);
    m_elemS->setString(text(d.elemS));
    m_recipS->setString(text(d.recipS));
    m_elemC->setString(text(d.elemC));
    m_recipC->setString(text(d.recipC));
    m_unit->setString(text(d.unit));
    m_comment->setString(text(d.comment));
    m_q.execSql();
}

// ---- item lines for waybills and labels -------------------------------------------------

const QStringList kWaybillItems = {
    QStringLiteral("SELECT elem, kat, gost, data, elems, elemc, f_div(summa, quant) price, "),
    QStringLiteral(" SUM(quant) quant, SUM(summa) summa ,unit,recipC,comment"),
    QStringLiteral("FROM CONTRACT2 "), QStringLiteral("WHERE title=:title and recip=:recip "),
    QStringLiteral("GROUP BY elem, unit,recipC,kat, gost, data, elems, elemc, 7,comment ")};

const QStringList kLabelItems = {
    QStringLiteral("SELECT elem, kat, gost, data, elems, elemc, f_div(summa, quant) price, "),
    QStringLiteral(" SUM(quant) quant, SUM(summa) summa ,unit"), QStringLiteral("FROM CONTRACT2 "),
    QStringLiteral("WHERE title=:title and recip=:recip "),
    QStringLiteral("GROUP BY elem,unit, kat, gost, data, elems, elemc, 7 ")};

namespace {

// waybill must be true only for kWaybillItems, because kLabelItems selects neither recipC nor
// comment. An empty result gives an empty list.
TContDataList readItems(FbQuery& q, const QStringList& statement, int title, int recip,
                        bool waybill) {
    q.setSql(statement);
    q.prepare();
    param(q, "title").setInteger(title);
    param(q, "recip").setInteger(recip);
    q.open();
    TContDataList out;
    for (; !q.eof(); q.next()) {
        TContData d;
        d.elem = q.fieldByName(QStringLiteral("elem")).asInteger();
        d.kat = str(q, "kat");
        d.gost = str(q, "gost");
        d.data = q.fieldByName(QStringLiteral("data")).asDate();
        d.elemS = str(q, "elems");
        d.elemC = str(q, "elemc");
        d.price = q.fieldByName(QStringLiteral("price")).asDouble();
        d.quant = q.fieldByName(QStringLiteral("quant")).asDouble();
        d.summa = q.fieldByName(QStringLiteral("summa")).asDouble();
        d.unit = str(q, "unit");
        if (waybill) {
            d.recipC = str(q, "recipC");
            d.comment = str(q, "comment");
        }
        out.append(std::move(d));
    }
    q.close();
    return out;
}

} // namespace

TContDataList waybillItems(FbQuery& q, int title, int recip) {
    return readItems(q, kWaybillItems, title, recip, true);
}

TContDataList labelItems(FbQuery& q, int title, int recip) {
    return readItems(q, kLabelItems, title, recip, false);
}

// ---- requisites of organisations --------------------------------------------------------

const QStringList kRecipientRequisites = {
    QStringLiteral("SELECT full_naim, station, rlw_name, station_code, recv_code, inn, ind, "
                   "adress, phone, cur_acc, bank, br_bank, bik, cor_acc, okpo "),
    QStringLiteral("FROM ORGANISATIONS "), QStringLiteral("WHERE id=:recip ")};

const QStringList kSupplierRequisites = {
    QStringLiteral("SELECT full_naim, station, rlw_name, station_code, recv_code, inn, ind, "
                   "adress, phone, cur_acc, bank, br_bank, bik, cor_acc, okpo "),
    QStringLiteral("FROM ORGANISATIONS, CONTRACT "),
    QStringLiteral("WHERE id=agent and number=:NUMB ")};

const QStringList kPayerRequisites = {
    QStringLiteral("SELECT full_naim, inn, ind, adress, phone, cur_acc, bank, br_bank, bik, "
                   "cor_acc, okpo "),
    QStringLiteral("FROM ORGANISATIONS, CONTRACT "),
    QStringLiteral("WHERE id=payer and number=:NUMB ")};

namespace {

// An id or a contract with no matching row gives no value. hasRequisites is set on every item read
// here. railway must be false for kPayerRequisites, because that statement selects no station
// columns.
std::optional<TRefItem> readRequisites(FbQuery& q, const QStringList& statement,
                                       const char* paramName, int value, bool railway) {
    q.setSql(statement);
    q.prepare();
    param(q, paramName).setInteger(value);
    q.open();
    std::optional<TRefItem> out;
    if (!q.isEmpty()) {
        TRefItem r;
        r.hasRequisites = true;
        r.full_naim = str(q, "full_naim");
        if (railway) {
            r.station = str(q, "station");
            r.rlw_name = str(q, "rlw_name");
            r.station_code = str(q, "station_code");
            r.recv_code = str(q, "recv_code");
        }
        r.inn = str(q, "inn");
        r.ind = str(q, "ind");
        r.adress = str(q, "adress");
        r.phone = str(q, "phone");
        r.cur_acc = str(q, "cur_acc");
        r.bank = str(q, "bank");
        r.br_bank = str(q, "br_bank");
        r.bik = str(q, "bik");
        r.cor_acc = str(q, "cor_acc");
        r.okpo = str(q, "okpo");
        out = std::move(r);
    }
    q.close();
    return out;
}

} // namespace

std::optional<TRefItem> recipientRequisites(FbQuery& q, int recip) {
    return readRequisites(q, kRecipientRequisites, "recip", recip, true);
}

std::optional<TRefItem> supplierRequisites(FbQuery& q, int number) {
    return readRequisites(q, kSupplierRequisites, "NUMB", number, true);
}

std::optional<TRefItem> payerRequisites(FbQuery& q, int number) {
    return readRequisites(q, kPayerRequisites, "NUMB", number, false);
}

// ---- settings ---------------------------------------------------------------------------

QString settingKey(Setting s) {
    // GlBuh breaks out of the switch to the final return, so any value outside the four named
    // cases also gives "gl_buh".
    switch (s) {
    case Setting::Nds:
        return QStringLiteral("nds");
    case Setting::OtpGrRaz:
        return QStringLiteral("otp_gr_raz");
    case Setting::OtpGrPr:
        return QStringLiteral("otp_gr_pr");
    case Setting::GlBuh:
        break;
    }
    return QStringLiteral("gl_buh");
}

// Only these two settings have a value2 column in their read and write statements.
bool hasSecondValue(Setting s) {
    return s == Setting::OtpGrRaz || s == Setting::OtpGrPr;
}

const QStringList kReadNds = {QStringLiteral("SELECT value1 "), QStringLiteral("FROM NSI "),
                              QStringLiteral("WHERE dt_key='nds' ")};
const QStringList kReadOtpGrRaz = {QStringLiteral("SELECT value1,value2 "),
                                   QStringLiteral("FROM NSI "),
                                   QStringLiteral("WHERE dt_key='otp_gr_raz' ")};
const QStringList kReadOtpGrPr = {QStringLiteral("SELECT value1,value2 "),
                                  QStringLiteral("FROM NSI "),
                                  QStringLiteral("WHERE dt_key='otp_gr_pr' ")};
const QStringList kReadGlBuh = {QStringLiteral("SELECT value1 "), QStringLiteral("FROM NSI "),
                                QStringLiteral("WHERE dt_key='gl_buh' ")};

std::optional<SettingValues> readSetting(FbQuery& q, Setting s) {
    // The arrays are indexed by the integer value of s, so their order must follow the order of
    // Setting's values: Nds, OtpGrRaz, OtpGrPr, GlBuh. No row for the key gives no value.
    const QStringList* texts[] = {&kReadNds, &kReadOtpGrRaz, &kReadOtpGrPr, &kReadGlBuh};
    q.setSql(*texts[int(s)]);
    q.open();
    std::optional<SettingValues> out;
    if (!q.eof()) {
        SettingValues v;
        v.value1 = str(q, "value1");
        if (hasSecondValue(s))
            v.value2 = str(q, "value2");
        out = v;
    }
    q.close();
    return out;
}

const QStringList kWriteNds = {QStringLiteral("UPDATE NSI set value1=:val1"),
                               QStringLiteral("WHERE DT_KEY='nds' ")};
const QStringList kWriteOtpGrRaz = {QStringLiteral("UPDATE NSI set value1=:val1, value2=:val2"),
                                    QStringLiteral("WHERE DT_KEY='otp_gr_raz' ")};
const QStringList kWriteOtpGrPr = {QStringLiteral("UPDATE NSI set value1=:val1, value2=:val2"),
                                   QStringLiteral("WHERE DT_KEY='otp_gr_pr' ")};
const QStringList kWriteGlBuh = {QStringLiteral("UPDATE NSI set value1=:val1"),
                                 QStringLiteral("WHERE DT_KEY='gl_buh' ")};

void writeSetting(FbQuery& q, Setting s, const SettingValues& values) {
    // Indexed like the read arrays in readSetting. value2 is bound only for the two settings whose
    // UPDATE has :val2. When no NSI row exists for the key, the UPDATE changes nothing.
    const QStringList* texts[] = {&kWriteNds, &kWriteOtpGrRaz, &kWriteOtpGrPr, &kWriteGlBuh};
    q.setSql(*texts[int(s)]);
    q.prepare();
    param(q, "val1").setString(values.value1);
    if (hasSecondValue(s))
        param(q, "val2").setString(values.value2);
    q.execSql();
}

// ---- the values of the УПД -------------------------------------------------------------

QString updSenderKey() {
    return QStringLiteral("upd_edo");
}

// For example, "upd_edo_" is 8 characters and an int prints as at most 11 characters
// (-2147483648), which gives 19.
QString updPayerKey(int payer) {
    // At most 19 characters: the key column holds 20.
    return QStringLiteral("upd_edo_%1").arg(payer);
}

QString updSignerKey() {
    return QStringLiteral("upd_signer");
}

const QStringList kReadNsiRow = {QStringLiteral("SELECT value1,value2 "),
                                 QStringLiteral("FROM NSI "),
                                 QStringLiteral("WHERE dt_key=:dt_key ")};

// Both values are read whatever the key, unlike readSetting. A key with no row gives no value.
std::optional<SettingValues> readNsiRow(FbQuery& q, const QString& key) {
    q.setSql(kReadNsiRow);
    q.prepare();
    param(q, "dt_key").setString(key);
    q.open();
    std::optional<SettingValues> out;
    if (!q.eof())
        out = SettingValues{str(q, "value1"), str(q, "value2")};
    q.close();
    return out;
}

const QStringList kWriteNsiRow = {
    QStringLiteral("UPDATE OR INSERT INTO NSI (DT_KEY, VALUE1, VALUE2)"),
    QStringLiteral("VALUES (:dt_key, :val1, :val2) MATCHING (DT_KEY)")};

// UPDATE OR INSERT with MATCHING (DT_KEY) creates the row on its first save and overwrites it
// after that. The four settings keys are refused in any letter case, so "NDS" throws just as "nds"
// does. Empty values are stored as empty strings.
void writeNsiRow(FbQuery& q, const QString& key, const SettingValues& values) {
    for (Setting s : {Setting::Nds, Setting::OtpGrRaz, Setting::OtpGrPr, Setting::GlBuh})
        if (key.compare(settingKey(s), Qt::CaseInsensitive) == 0)
            throw AppError(
                QStringLiteral("Настройка «%1» меняется только в окне «Настройки»").arg(key));
    q.setSql(kWriteNsiRow);
    q.prepare();
    param(q, "dt_key").setString(key);
    param(q, "val1").setString(text(values.value1));
    param(q, "val2").setString(text(values.value2));
    q.execSql();
}

const QStringList kContractPayer = {QStringLiteral("SELECT payer FROM CONTRACT "),
                                    QStringLiteral("WHERE number=:NUMB ")};

// A contract that does not exist gives no value. A contract whose payer is NULL gives 0, which
// keeps "no contract" apart from "no payer".
std::optional<int> contractPayer(FbQuery& q, int number) {
    q.setSql(kContractPayer);
    q.prepare();
    param(q, "NUMB").setInteger(number);
    q.open();
    std::optional<int> payer;
    if (!q.eof()) {
        const FbField f = q.fieldByName(QStringLiteral("payer"));
        payer = f.isNull() ? 0 : f.asInteger();
    }
    q.close();
    return payer;
}

} // namespace Catalogue
