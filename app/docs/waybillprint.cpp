/*
 * Fills a waybill's report variables and row source and prepares the report for its type. print
 * stores the items, VAT rate, type and symbol chunks. A table report is prepared once to count the
 * sheets that carry the symbol band, leftover chunks get symbol objects on appended landscape
 * pages, and the report is prepared again; the barcode report instead builds one sheet per chunk
 * by hand. During preparation the dataset handler fills each row and the page handler sets each
 * sheet's symbol text from that stored state. Every symbol of the prepared report is then read
 * back.
 */
#include "docs/waybillprint.h"

#include "core/numberwords.h"
#include "core/regional.h"
#include "core/rounding.h"
#include "forms/barcodesheet.h"

namespace Docs {

// For TORG-12 the price is the row sum without VAT divided by the quantity; other types keep the
// stored price. Example: factSumma 118, factQuant 2 and nds 18 give a factor of 1.18, a price of
// 118 / 2 / 1.18 = 50.000, sumwnds 100.00 and sumnds 100 × 0.18 = 18.00.
RowValues rowValues(const TContData& d, int index, int nds, int type) {
    RowValues v;
    v.npp = QString::number(index + 1);
    const double factor = nds / 100.0 + 1;
    // Each quotient is formed from the unrounded operands.
    v.price = type == Torg12 ? roundTo(d.factSumma / d.factQuant / factor, 3) : d.price;
    v.sumwnds = roundTo(d.factSumma / factor, 2);
    v.sumnds = roundTo(d.factSumma / factor * (nds / 100.0), 2);
    return v;
}

// Four columns 272 units apart and four rows 185 apart fill a page. j is taken modulo the page
// count first, so j = 17 lands where j = 1 does, at x 292, y 20, and j = 5 lands at x 292, y 205.
QRect appendedSymbolRect(int j) {
    return QRect(20 + 272 * (j % 4), 20 + 185 * ((j % kSymbolsPerPage) / 4), 216, 165);
}

// The first record and each next one run the same handler, which reads the dataset's current
// record number itself.
WaybillPrinter::WaybillPrinter() {
    m_frUserDataset1.onFirst = [this] { frUserDataset1First(); };
    m_frUserDataset1.onNext = [this] { frUserDataset1First(); };
}

WaybillPrinter::~WaybillPrinter() = default;

// Loaded once and kept. The table reports share the one row source and the sheet handler that sets
// each sheet's symbol text.
Forms::Report& WaybillPrinter::frTorg12() {
    if (!m_frTorg12) {
        m_frTorg12 =
            std::make_unique<Forms::Report>(Forms::Report::load(QStringLiteral("frTorg12")));
        m_frTorg12->setDataset(QStringLiteral("frUserDataset1"), &m_frUserDataset1);
        m_frTorg12->onBeginPage = [this](int sheet) { frTorg12BeginPage(sheet); };
    }
    return *m_frTorg12;
}

// Wired like frTorg12 and with the same page handler, so both table reports place their symbols
// alike.
Forms::Report& WaybillPrinter::fr1T() {
    if (!m_fr1T) {
        m_fr1T = std::make_unique<Forms::Report>(Forms::Report::load(QStringLiteral("fr1T")));
        m_fr1T->setDataset(QStringLiteral("frUserDataset1"), &m_frUserDataset1);
        m_fr1T->onBeginPage = [this](int sheet) { frTorg12BeginPage(sheet); };
    }
    return *m_fr1T;
}

// This report has no dataset; its sheets come from the manual build, one per symbol chunk.
Forms::Report& WaybillPrinter::frBarCode() {
    if (!m_frBarCode) {
        m_frBarCode =
            std::make_unique<Forms::Report>(Forms::Report::load(QStringLiteral("frBarCode")));
        m_frBarCode->onManualBuild = [this](Forms::ReportBuilder& b) { frBarCodeManualBuild(b); };
    }
    return *m_frBarCode;
}

// Writes the header into the global variables before any preparation. The contract line and its
// date become empty strings when there is no contract number or the date is invalid, so those
// cells print blank rather than as a bare label.
void WaybillPrinter::setHeaderVariables(const WaybillInput& in) {
    Forms::Variables& v = Forms::Variables::global();
    const Regional& r = Regional::current();
    const Waybill::PrintValues& p = in.values;
    v.set(QStringLiteral("n"), in.number);
    v.set(QStringLiteral("k"), in.docno.isEmpty()
                                   ? QString()
                                   : QStringLiteral("Государственный контракт № ") + in.docno);
    v.set(QStringLiteral("prov"), p.prov);
    v.set(QStringLiteral("prov_okpo"), p.prov_okpo);
    v.set(QStringLiteral("payer"), p.payer);
    v.set(QStringLiteral("payer_okpo"), p.payer_okpo);
    v.set(QStringLiteral("recip"), p.recip);
    v.set(QStringLiteral("recip_okpo"), p.recip_okpo);
    v.set(QStringLiteral("datek"), in.contractDate.isValid()
                                       ? QStringLiteral("от ") + r.formatDate(in.contractDate)
                                       : QString());
    v.set(QStringLiteral("daten"), r.formatDate(in.date));
    v.set(QStringLiteral("dayn"), in.date.day());
    v.set(QStringLiteral("monthn"), in.date.month());
    v.set(QStringLiteral("yearn"), in.date.year());
    v.set(QStringLiteral("ogr_dl"), p.ogr_dl);
    v.set(QStringLiteral("ogr_fio"), p.ogr_fio);
    v.set(QStringLiteral("gl_buh"), p.gl_buh);
    v.set(QStringLiteral("ogp_dl"), p.ogp_dl);
    v.set(QStringLiteral("ogp_fio"), p.ogp_fio);
}

namespace {

// The closing lines in words; empty texts leave them blank, as the forms have them.
void setWordVariables(const NumberWords::WaybillWords& w) {
    Forms::Variables& v = Forms::Variables::global();
    v.set(QStringLiteral("strok_pr"), w.rows);
    v.set(QStringLiteral("mest_pr"), w.places);
    v.set(QStringLiteral("sum_pr"), w.roubles);
    v.set(QStringLiteral("sum_kop"), w.kopecks);
}

} // namespace

// Fills the row variables for the dataset's current record. Records whose quantity is not above
// zero, NaN included, are skipped. npp comes from the record's index in the list, so a skipped
// record leaves a gap: rows 1 and 3 print when the second record is skipped.
void WaybillPrinter::frUserDataset1First() {
    const int r = m_frUserDataset1.recNo();
    const TContData& d = m_items->at(r);
    if (!(d.factQuant > 0)) {
        // Passed over: the step raises this handler again for the next record.
        m_frUserDataset1.next();
        return;
    }
    const RowValues row = rowValues(d, r, m_nds, m_type);
    Forms::Variables& v = Forms::Variables::global();
    v.set(QStringLiteral("npp"), row.npp);
    v.set(QStringLiteral("ElemS"), d.elemS);
    v.set(QStringLiteral("kat"), d.kat);
    v.set(QStringLiteral("gost"), d.gost);
    v.set(QStringLiteral("Quant"), d.factQuant);
    v.set(QStringLiteral("price"), row.price);
    v.set(QStringLiteral("sumwnds"), row.sumwnds);
    v.set(QStringLiteral("nds"), m_nds);
    v.set(QStringLiteral("sumnds"), row.sumnds);
    v.set(QStringLiteral("summa"), d.factSumma);
    v.set(QStringLiteral("edizm"), d.unit);
    v.set(QStringLiteral("vidup"), d.vidup);
    v.set(QStringLiteral("klv1m"), d.klv1m);
    v.set(QStringLiteral("klvm"), d.klvm);
    v.set(QStringLiteral("brutto"), d.brutto);
}

// Every chunk is converted with the shared m_settings, so a change made by one caller, such as the
// barcode sheet build, holds for every later conversion until print resets it.
QString WaybillPrinter::convertChunk(int i, const Symbols::Pdf417Room& room) {
    // Widened, where it must be, for the room of the object that prints it.
    return Symbols::ConvertChunk(m_barcodes.BarcodeChunks, i, m_settings, room);
}

// Sheet k of a table report shows chunk k; sheets past the last chunk get an empty symbol text.
void WaybillPrinter::frTorg12BeginPage(int sheet) {
    const bool has = sheet < m_barcodes.BarcodeChunks.size();
    Forms::Variables::global().set(QStringLiteral("code"),
                                   has ? convertChunk(sheet, m_sheetRoom) : QString());
}

// Before each chunk the second converter setting is set to 7, whereas print sets 8 for the table
// reports; each chunk is converted for the room of the template's symbol object.
void WaybillPrinter::frBarCodeManualBuild(Forms::ReportBuilder& b) {
    Forms::buildBarcodeSheets(b, Forms::Variables::global(), int(m_barcodes.BarcodeChunks.size()),
                              [this](int i) {
                                  m_settings.second = 7;
                                  return convertChunk(i, m_sheetRoom);
                              });
}

// The guard clears the report's progress hook whether prepare returns or throws, so a cancelled or
// failed preparation leaves no progress function from this print behind.
void WaybillPrinter::prepare(Forms::Report& report) {
    // The report calls the progress of this preparation only.
    struct Installed {
        Forms::Report& report;
        ~Installed() { report.onProgress = nullptr; }
    } installed{report};
    report.onProgress = m_progress;
    report.prepare();
}

Forms::Report* WaybillPrinter::printTable(Forms::Report& report) {
    // The symbol pages of the last print go; the template's own pages stay.
    report.removeAddedPages();
    // The room of the template's own symbol object, which the page handler uses for every symbol
    // printed on the report's own sheets.
    m_sheetRoom = report.symbolRoom(QStringLiteral("mPdf"));
    prepare(report);
    // Only the sheets that print the symbol's band show their symbol; the others (the closing
    // sheets, or totals moved onto a sheet of their own) would lose it. Those sheets lead the
    // report, so the count of them is the index of the first symbol left over. A band's name is
    // its own in the template: the sheets of the closing pages never print it.
    const QString band = report.bandOf(QStringLiteral("mPdf")).name;
    // Example: three sheets carry the band and there are five chunks. Then q is 3, m_onSheets is
    // 3, and chunks 3 and 4 go to the first appended page at j = 0 and 1. When q is at least n the
    // loop does not run and no page is added.
    int q = 0;
    for (const Forms::Sheet& sheet : report.prepared().sheets)
        q += sheet.bands.contains(band) ? 1 : 0;
    m_onSheets = std::min<int>(q, int(m_barcodes.BarcodeChunks.size()));
    const int n = int(m_barcodes.BarcodeChunks.size());
    // page is −1 only before the first pass: j is 0 there, so a page is always added before any
    // object is placed.
    int page = -1;
    for (int k = q; k < n; ++k) {
        const int j = k - q;
        if (j % kSymbolsPerPage == 0) {
            report.addPage().landscape = true;
            page = report.pageCount() - 1;
        }
        Forms::FormObject& o =
            report.addTextObject(page, appendedSymbolRect(j), QStringLiteral("Code PDF417"), 8,
                                 Forms::HAlign::Center, -7, QString());
        // Each appended object has its own room, read from the object just added.
        o.setText(convertChunk(k, report.symbolRoom(o.name)));
    }
    // The second preparation lays out the appended pages too; the progress hook is installed again
    // for it.
    prepare(report);
    return &report;
}

Forms::Report* WaybillPrinter::print(const WaybillInput& input, const TContDataList& items,
                                     const Progress& progress) {
    // With no items nothing is set or prepared, and the state of the last print stays.
    if (items.isEmpty())
        return nullptr;
    // Clears m_progress on every way out of print, including the early returns and a rethrown
    // error, so the hook exists only while this print runs.
    struct Installed {
        Progress& progress;
        ~Installed() { progress = nullptr; }
    } installed{m_progress};
    m_progress = progress;
    setHeaderVariables(input);
    setWordVariables(input.inWords ? NumberWords::waybillWords(items)
                                   : NumberWords::WaybillWords());
    // The symbol chunks are built before any report is touched, from the remark, number, date and
    // items.
    m_barcodes = BuildBarcodeChunks({input.rem, input.number, input.date}, items);
    m_settings.first = -1;
    m_settings.second = 8;
    // The dataset runs over every item, skipped ones included; the pointer to the items is kept
    // for the handlers called during preparation.
    m_frUserDataset1.rangeCount = int(items.size());
    m_items = &items;
    m_type = input.type;
    m_nds = input.values.nds;
    m_onSheets = 0;
    m_checked = 0;
    try {
        Forms::Report* report = nullptr;
        switch (input.type) {
        case Torg12:
            report = printTable(frTorg12());
            break;
        case OneT:
            report = printTable(fr1T());
            break;
        case BarcodeOnly:
            // Each chunk gets its own sheet here, so all of them count as shown on sheets.
            m_sheetRoom = frBarCode().symbolRoom(QStringLiteral("Memo1"));
            prepare(frBarCode());
            m_onSheets = int(m_barcodes.BarcodeChunks.size());
            report = &frBarCode();
            break;
        // An unknown type returns before any report is loaded or prepared.
        default:
            return nullptr;
        }
        // Reads every symbol of the prepared sheets back; symbolHook, when set, sees each image
        // first.
        m_checked = checkWaybillSymbols(report->prepared(), m_barcodes, symbolHook);
        return report;
    } catch (...) {
        // Nothing half-built is shown: the symbol pages of a failed print go at once.
        for (Forms::Report* report : {m_frTorg12.get(), m_fr1T.get()})
            if (report)
                report->removeAddedPages();
        throw;
    }
}

} // namespace Docs
