/*
 * Implements the report engine declared in report.h: case-insensitive variables, row sources whose
 * handlers may pass over records, and Preparation, which turns the design's pages into sheets.
 * Report::prepare builds a fresh Preparation that walks every form page in order. Each page starts
 * a sheet with the page objects, the report title on its first sheet, the column header and any
 * repeated master header. It then prints the master header, one master data band per record, the
 * column footer and the summary, or hands the page to onManualBuild instead. printBand is where a
 * band is laid out, breaks the sheet when it does not fit, feeds running sums and prints its child
 * bands.
 */
#include "forms/report.h"

#include "core/apperror.h"
#include "core/regional.h"
#include "forms/objectlayout.h"

#include <QRegularExpression>
#include <cmath>

namespace Forms {

// ---- Variables -------------------------------------------------------------------------------

void Variables::set(const QString& name, const QVariant& value) {
    // Keys are lower-cased, so "Total" and "TOTAL" are one entry, and a later set replaces the
    // earlier value.
    m_values.insert(name.toLower(), value);
}

QVariant Variables::value(const QString& name) const {
    return m_values.value(name.toLower());
}

bool Variables::contains(const QString& name) const {
    return m_values.contains(name.toLower());
}

Variables& Variables::global() {
    // A function-local static made on first call; every Report built with the default argument
    // shares it.
    static Variables vars;
    return vars;
}

// ---- UserDataset -----------------------------------------------------------------------------

void UserDataset::first() {
    m_recNo = 0;
    // The counter is reset even after an earlier pass; if onFirst steps, raise goes on with
    // onNext.
    raise(true);
}

void UserDataset::next() {
    ++m_recNo;
    // A step made inside a handler only counts the record; raise sees m_stepped and calls onNext
    // itself from its loop, so passed-over records never nest calls.
    if (m_inHandler) {
        m_stepped = true; // the running handler's own step: raised when it returns
        return;
    }
    raise(false);
}

void UserDataset::raise(bool first) {
    // Example: rangeCount 5 and onFirst calls next() at record 0, so the counter is 1 and the loop
    // runs onNext; if onNext returns without stepping, the engine prints record 1. Once the
    // counter reaches rangeCount no handler is called.
    while (!eof()) {
        const std::function<void()>& handler = first ? onFirst : onNext;
        if (!handler)
            return;
        m_inHandler = true;
        m_stepped = false;
        try {
            handler();
        } catch (...) {
            // Cleared before rethrowing so a later next() from outside is not taken for a
            // handler's own step.
            m_inHandler = false;
            throw;
        }
        m_inHandler = false;
        if (!m_stepped)
            return;
        first = false;
    }
}

// ---- Number forms ----------------------------------------------------------------------------

QString formatGeneral(double value) {
    return Regional::current().formatNumber(value);
}

QString formatGrouped2(double value) {
    // A value that is no number shows as such ("NAN", "INF") rather than as a plausible sum.
    if (!std::isfinite(value))
        return Regional::current().formatNumber(value);
    return Regional::current().formatGrouped2(value);
}

// ---- Report design ---------------------------------------------------------------------------

Report::Report(Template design, Variables* variables)
    : m_design(std::move(design)), m_templatePages(int(m_design.pages.size())),
      m_variables(variables) {}

void Report::setDataset(const QString& name, UserDataset* dataset) {
    m_datasets.insert(name.toLower(), dataset);
}

FormPage& Report::page(int index) {
    // Out-of-range indexes throw AppError before the vector is touched; deletePage calls this only
    // for the check.
    if (index < 0 || index >= pageCount())
        throw AppError(QStringLiteral("В отчёте нет страницы %1").arg(index));
    return m_design.pages[size_t(index)];
}

void Report::deletePage(int index) {
    page(index);
    m_design.pages.erase(m_design.pages.begin() + index);
    // Deleting a template page lowers the template count, so removeAddedPages keeps the remaining
    // template pages; deleting an added page leaves the count as it is.
    if (index < m_templatePages)
        --m_templatePages;
}

void Report::removeAddedPages() {
    // Deletes from the end until only the template pages remain.
    while (pageCount() > m_templatePages)
        deletePage(pageCount() - 1);
}

FormPage& Report::addPage() {
    m_design.pages.emplace_back();
    return m_design.pages.back();
}

FormObject& Report::addTextObject(int pageIndex, const QRect& rect, const QString& fontName,
                                  double fontSize, HAlign align, int lineSpacing,
                                  const QString& text) {
    FormPage& p = page(pageIndex);
    FormObject o;
    int n = int(p.objects.size()) + 1;
    // Starts at the page's object count + 1 and counts up past any name the whole design already
    // has: page 0 with two objects tries Memo0_3, then Memo0_4 if Memo0_3 is taken.
    while (m_design.findObject(QStringLiteral("Memo%1_%2").arg(pageIndex).arg(n)))
        ++n;
    o.name = QStringLiteral("Memo%1_%2").arg(pageIndex).arg(n);
    o.x = rect.x();
    o.y = rect.y();
    o.w = rect.width();
    o.h = rect.height();
    o.font.name = fontName;
    o.font.size = fontSize;
    o.hAlign = align;
    o.lineSpacing = lineSpacing;
    o.setText(text);
    finishObject(o, m_design.file);
    p.objects.push_back(std::move(o));
    // The reference points into the page's object vector, so adding more objects to that page can
    // move the object.
    return p.objects.back();
}

// ---- Preparation -----------------------------------------------------------------------------

namespace {

Margins pageMargins(const FormPage& page, const Margins& printer) {
    // Pages in printer mode take the report's printer margins; other pages have none.
    return page.margins == MarginsMode::Printer ? printer : Margins{0, 0, 0, 0};
}

bool isNumeric(const QVariant& v) {
    // Only these types get number formatting and hideZeros; a number held as text prints as that
    // text.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

Report::Place Report::placeOf(const QString& objectName) const {
    // Pages are searched in order and, within a page, band objects before page objects; the first
    // case-insensitive match wins.
    for (const FormPage& p : m_design.pages) {
        for (const Band& b : p.bands)
            for (const FormObject& o : b.objects)
                if (o.name.compare(objectName, Qt::CaseInsensitive) == 0)
                    return {&p, &b, &o};
        for (const FormObject& o : p.objects)
            if (o.name.compare(objectName, Qt::CaseInsensitive) == 0)
                return {&p, nullptr, &o};
    }
    throw AppError(QStringLiteral("В шаблоне %1 нет объекта %2").arg(m_design.file, objectName));
}

Symbols::Pdf417Room Report::symbolRoom(const QString& objectName) {
    const Place place = placeOf(objectName);
    const Margins m = pageMargins(*place.page, m_printerMargins);
    // A band object gets the height between both margins, the room layoutBand gives a band at the
    // top of a sheet; a page object is placed from the paper's top, so only the bottom margin
    // comes off, as in startSheet.
    const double height = place.page->sizeUnits().height();
    if (place.band)
        return symbolRoomAmong(*place.object, place.band->objects, height - m.bottom - m.top);
    return symbolRoomAmong(*place.object, place.page->objects, height - m.bottom);
}

const Band& Report::bandOf(const QString& objectName) const {
    const Place place = placeOf(objectName);
    if (!place.band)
        throw AppError(QStringLiteral("В шаблоне %1 объект %2 стоит вне бэндов")
                           .arg(m_design.file, place.object->name));
    return *place.band;
}

double Report::printableWidth(const QString& objectName) const {
    const Place place = placeOf(objectName);
    const Margins m = pageMargins(*place.page, m_printerMargins);
    return place.page->sizeUnits().width() - (m.left + m.right);
}

class Preparation : public ReportBuilder {
public:
    // m_t is the report's own design, not a copy; the layout gets expand as its text callback, so
    // script variables set during the run show in printed text.
    explicit Preparation(Report& report)
        : m_report(report), m_t(report.m_design),
          m_layout([this](const QString& line, const FormObject& o) { return expand(line, o); }) {}

    PreparedReport run() {
        m_out.title = m_t.title;
        // Sums are collected once for the whole run, so totals carry across form pages until their
        // holder band prints.
        collectSums();
        for (size_t i = 0; i < m_t.pages.size(); ++i)
            runPage(int(i));
        return std::move(m_out);
    }

    void showBand(const QString& name) override {
        // Only bands of the current form page are found; they print without reserving room for the
        // column footer.
        Band* b = m_page->band(name);
        if (!b)
            throw AppError(QStringLiteral("В шаблоне %1 нет бэнда %2").arg(m_t.file, name));
        printBand(*b, false);
    }
    void newPage() override { startSheet(false); }
    int pageIndex() const override { return m_pageIndex; }

private:
    struct Sum {
        // overBand is the band whose every print adds the expression's value; holderBand is the
        // band holding the statement, and its print resets the total.
        QString variable, expression, overBand, holderBand;
        double total = 0;
    };

    Report& m_report;
    Template& m_t;
    PreparedReport m_out;
    QHash<QString, QVariant> m_scriptVars; // lower-case names; live for the whole run
    std::vector<Sum> m_sums;
    FormPage* m_page = nullptr;
    int m_pageIndex = 0;
    // Vertical positions in form units on the current sheet: m_top and m_bottom are the form
    // page's printable limits, m_cursor is where the next band goes.
    double m_top = 0, m_bottom = 0, m_cursor = 0;
    // The master header that startSheet prints again on each new sheet while data rows print.
    const Band* m_repeatHeader = nullptr;
    Sheet* m_sheet = nullptr;
    ObjectLayout m_layout;

    // ---- variables and text ----

    QVariant lookup(const QString& name) const {
        // Script variables shadow report variables of the same name.
        auto it = m_scriptVars.constFind(name.toLower());
        if (it != m_scriptVars.constEnd())
            return *it;
        return m_report.m_variables->value(name);
    }

    static QString formatValue(const QVariant& v, const FormObject& o) {
        if (isNumeric(v)) {
            const double d = v.toDouble();
            // hideZeros blanks only a numeric zero; text "0" still prints.
            if (o.hideZeros && d == 0)
                return QString();
            return o.format == NumberFormat::Grouped2 ? formatGrouped2(d) : formatGeneral(d);
        }
        return v.toString();
    }

    QString expand(const QString& line, const FormObject& o) const {
        QString out;
        int i = 0;
        // Each "[name]" is replaced by the formatted value of the trimmed name, so "Sum [ Total ]"
        // looks up "Total"; a '[' with no later ']' and the text after it are kept as they are. An
        // unknown name gives an invalid QVariant, which prints as empty text.
        while (i < line.size()) {
            const int open = line.indexOf(QLatin1Char('['), i);
            const int close = open < 0 ? -1 : line.indexOf(QLatin1Char(']'), open + 1);
            if (open < 0 || close < 0) {
                out += line.mid(i);
                break;
            }
            out += line.mid(i, open - i);
            out += formatValue(lookup(line.mid(open + 1, close - open - 1).trimmed()), o);
            i = close + 1;
        }
        return out;
    }

    void collectSums() {
        // Only statements of objects in bands become sums; statements of page objects are not
        // collected.
        for (FormPage& p : m_t.pages)
            for (Band& b : p.bands)
                for (FormObject& o : b.objects)
                    for (const ScriptStatement& s : o.statements)
                        if (!s.sumBand.isEmpty())
                            m_sums.push_back({s.variable, s.expression, s.sumBand, b.name, 0});
    }

    void runScript(const FormObject& o) {
        for (const ScriptStatement& s : o.statements) {
            if (s.sumBand.isEmpty()) {
                // A plain statement copies the value of the name its expression gives; nothing is
                // computed.
                m_scriptVars.insert(s.variable.toLower(), lookup(s.expression));
                continue;
            }
            // A sum statement takes the current total of the sum with the same variable, band and
            // expression.
            for (const Sum& sum : m_sums)
                if (sum.variable == s.variable && sum.overBand == s.sumBand &&
                    sum.expression == s.expression)
                    m_scriptVars.insert(s.variable.toLower(), sum.total);
        }
    }

    // ---- sheets ----

    void startSheet(bool firstOfPage) {
        // Progress is reported only once a sheet exists, so it follows each finished sheet,
        // including the last of a form page when the next one starts; false throws AppError, and
        // prepare leaves its result empty.
        if (m_sheet && m_report.onProgress && !m_report.onProgress(int(m_out.sheets.size())))
            throw AppError(QStringLiteral("Подготовка отчёта прервана"));
        m_out.sheets.emplace_back();
        m_sheet = &m_out.sheets.back();
        m_sheet->sizeMm = m_page->sizeMm();
        m_sheet->paperSource = m_page->paperSource;
        m_sheet->sizeUnits = m_page->sizeUnits();
        m_cursor = m_top;
        if (m_report.onBeginPage)
            m_report.onBeginPage(int(m_out.sheets.size()) - 1);
        // Page objects print on every sheet of the form page, placed against the page's bottom
        // limit at offset 0, with their scripts run again each time.
        for (const FormObject& o : m_page->objects) {
            runScript(o);
            m_layout.emitObject(m_layout.place(o, m_page->objects, m_bottom), 0, m_sheet->items);
        }
        // Under manual build the handler prints bands itself, so no title or headers are added
        // here.
        if (m_report.onManualBuild)
            return;
        // The title prints on the first sheet of a form page only; the column header and the
        // repeated master header print on each sheet.
        if (firstOfPage)
            if (const Band* title = firstBand(BandType::ReportTitle))
                printBand(*title, false);
        if (const Band* header = firstBand(BandType::ColumnHeader))
            printBand(*header, false);
        if (m_repeatHeader)
            printBand(*m_repeatHeader, false);
    }

    const Band* firstBand(BandType type) const {
        for (const Band& b : m_page->bands)
            if (b.type == type)
                return &b;
        return nullptr;
    }

    void runPage(int index) {
        m_pageIndex = index;
        m_page = &m_t.pages[size_t(index)];
        const QSize size = m_page->sizeUnits();
        Margins m;
        if (m_page->margins == MarginsMode::Printer)
            m = m_report.m_printerMargins;
        else
            m = Margins{0, 0, 0, 0};
        m_layout.setLimits(m.left, size.width() - m.right);
        m_top = m.top;
        m_bottom = size.height() - m.bottom;
        // Cleared before the first sheet so a header from the previous form page is not repeated
        // here.
        m_repeatHeader = nullptr;
        startSheet(true);
        if (m_report.onManualBuild) {
            m_report.onManualBuild(*this);
            return;
        }
        const Band* header = firstBand(BandType::MasterHeader);
        const Band* data = firstBand(BandType::MasterData);
        const Band* footer = firstBand(BandType::ColumnFooter);
        const Band* summary = firstBand(BandType::ReportSummary);
        if (header) {
            // The header reserves footer room only when data rows follow it.
            printBand(*header, data != nullptr);
            // Set after the header prints, so the first sheet shows it once and startSheet repeats
            // it from the next sheet on.
            if (header->repeatOnEverySheet)
                m_repeatHeader = header;
        }
        if (data) {
            // With no data source named, the band prints once from a one-record dataset without
            // handlers.
            UserDataset single;
            single.rangeCount = 1;
            UserDataset* ds = &single;
            if (!data->dataSource.isEmpty()) {
                ds = m_report.m_datasets.value(data->dataSource.toLower());
                if (!ds)
                    throw AppError(QStringLiteral("Для бэнда %1 не задан набор данных %2")
                                       .arg(data->name, data->dataSource));
            }
            for (ds->first(); !ds->eof(); ds->next())
                printBand(*data, true);
        }
        // Cleared before the footer and summary, so a break while they print does not repeat the
        // master header.
        m_repeatHeader = nullptr;
        if (footer)
            printBand(*footer, false);
        if (summary)
            printBand(*summary, false);
    }

    double footerReserve() const {
        const Band* f = firstBand(BandType::ColumnFooter);
        return f ? f->height : 0;
    }

    // ---- bands ----

    void printBand(const Band& band, bool reserveFooter) {
        std::vector<PlacedObject> placed;
        int height = layoutBand(band, placed);
        // While rows print, room for the column footer stays free at the bottom.
        const double limit = m_bottom - (reserveFooter ? footerReserve() : 0);
        // The sheet breaks only when something already stands below the top: with top 18, bottom
        // 824 and a 40-unit band, cursor 800 breaks, cursor 18 prints anyway, so an oversized band
        // cannot open sheets without end.
        if (m_cursor + height > limit && m_cursor > m_top + 0.5) {
            // Close this sheet; while rows print, the column footer ends it.
            if (reserveFooter && !m_report.onManualBuild)
                if (const Band* footer = firstBand(BandType::ColumnFooter))
                    printBand(*footer, false);
            startSheet(false);
            placed.clear();
            // Laid out again so object scripts run after the new sheet's headers.
            height = layoutBand(band, placed);
        }
        for (const PlacedObject& p : placed)
            m_layout.emitObject(p, m_cursor, m_sheet->items);
        // Each band name is recorded once per sheet.
        if (!m_sheet->bands.contains(band.name))
            m_sheet->bands << band.name;
        m_cursor += height;
        // Added after this print's layout, so a total shown in the over-band itself does not yet
        // include its own row.
        for (Sum& s : m_sums)
            if (s.overBand.compare(band.name, Qt::CaseInsensitive) == 0)
                s.total += lookup(s.expression).toDouble();
        // Example: rows of a data band add to a sum held in a group footer; the footer shows the
        // total through its layout, then resets it to 0 for the next group. The holder name must
        // match exactly.
        for (Sum& s : m_sums)
            if (s.holderBand == band.name)
                s.total = 0;
        // Visible children print right after their parent, recursively and with the same footer
        // reservation, each free to break the sheet.
        for (const Band& child : m_page->bands)
            if (child.type == BandType::Child && child.visible &&
                child.parent.compare(band.name, Qt::CaseInsensitive) == 0)
                printBand(child, reserveFooter);
    }

    int layoutBand(const Band& band, std::vector<PlacedObject>& placed) {
        int bottom = band.height;
        for (const FormObject& o : band.objects) {
            runScript(o);
            // A band's symbol has the room it would have with the band at the top of a sheet;
            // a band that does not fit where it stands moves there.
            placed.push_back(m_layout.place(o, band.objects, m_bottom - m_top));
            bottom = qMax(bottom, o.y + placed.back().h);
        }
        // Example: band 20 tall with an object at y 5 placed 35 tall gives height 40 when
        // stretching; a non-stretching band stays 20 whatever its objects need.
        const int height = band.stretch ? bottom : band.height;
        // The cells of a row end on the band's bottom. A cell that stands on another one (a
        // heading above its sub-headings) keeps its height: stretched, it would cover the cell
        // beneath and centre its text in the pair.
        if (band.stretch)
            for (PlacedObject& p : placed)
                if (p.object->stretch && p.object->y + p.h < height &&
                    !standsOnAnother(*p.object, band.objects))
                    p.h = height - p.object->y;
        return height;
    }

    // Whether another object of the band begins where `o` ends, below it.
    static bool standsOnAnother(const FormObject& o, const std::vector<FormObject>& neighbours) {
        // Compares design heights: the neighbour's top must equal o's bottom exactly and the two
        // must overlap horizontally.
        for (const FormObject& n : neighbours)
            if (&n != &o && n.y == o.y + o.h && n.x < o.x + o.w && n.x + n.w > o.x)
                return true;
        return false;
    }
};

const PreparedReport& Report::prepare() {
    // Emptied first, so when run throws m_prepared stays empty.
    m_prepared = PreparedReport();
    Preparation prep(*this);
    m_prepared = prep.run();
    return m_prepared;
}

} // namespace Forms
