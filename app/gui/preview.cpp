/*
 * PreviewDialog shows the sheets of a PreparedReport in a scroll area through SheetView, which
 * paints them stacked one below another at a scale the dialog works out. The zoom list, setZoom
 * and Ctrl with the wheel set m_mode and m_percent. updateScale turns these into pixels per form
 * unit and lays the view out again. A search builds its list of hits once for each new text, and
 * each further request moves a wrapping index through that list; SheetView asks currentHit for the
 * place to highlight. Open, save and print go through PreparedReport, writePdf and printReport,
 * and their AppError is shown in an error box.
 */
#include "gui/preview.h"

#include "core/apperror.h"
#include "forms/renderer.h"
#include "gui/errorbox.h"
#include "gui/printing.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace Gui {

using namespace Forms;

namespace {
const int kGap = 12; // pixels between and around sheets
// Zoom percents in the order the list adds them after its two fit entries, so list index i stands
// for kZoomSteps[i - 2]; for example index 5 gives 100%.
const double kZoomSteps[] = {25, 50, 75, 100, 150, 200, 300, 400};
} // namespace

// Paints all sheets one below the other at the dialog's scale.
class SheetView : public QWidget {
public:
    explicit SheetView(PreviewDialog* dialog) : QWidget(dialog), m_dialog(dialog) {}

    // Screen pixels per form unit; updateScale sets it before each relayout.
    double scale = 1;

    // Rounding up keeps a fractional edge from losing its last pixel; 210.2 units at scale 1 gives
    // 211 pixels.
    QSize sheetPixels(const Sheet& s) const {
        return QSize(int(std::ceil(s.sizeUnits.width() * scale)),
                     int(std::ceil(s.sizeUnits.height() * scale)));
    }
    // Must add up sheets the same way relayout and paintEvent do, or showHit scrolls to the wrong
    // place; with sheets 100 and 200 pixels high, sheet 2 starts at 12 + 100 + 12 + 200 + 12 =
    // 336.
    int sheetTop(int index) const {
        int y = kGap;
        for (int i = 0; i < index; ++i)
            y += sheetPixels(m_dialog->report().sheets[size_t(i)]).height() + kGap;
        return y;
    }
    // Width is the widest sheet plus a gap on each side; height is all sheets with a gap above
    // each and one below the last. The fixed size is what gives the scroll area its scroll bars.
    void relayout() {
        int w = 0, h = kGap;
        for (const Sheet& s : m_dialog->report().sheets) {
            const QSize px = sheetPixels(s);
            w = qMax(w, px.width());
            h += px.height() + kGap;
        }
        setFixedSize(w + 2 * kGap, h);
        update();
    }

protected:
    // Only sheets that cross the exposed rectangle are painted. The shadow is drawn first, 3
    // pixels down and right, then the white page. The painter is moved to the sheet's corner and
    // scaled, so paintSheet and the hit rectangle both work in form units. save and restore keep
    // one sheet's clip and transform from carrying over to the next.
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.fillRect(event->rect(), palette().color(QPalette::Dark));
        const auto& sheets = m_dialog->report().sheets;
        int y = kGap;
        for (size_t i = 0; i < sheets.size(); ++i) {
            const QSize px = sheetPixels(sheets[i]);
            const QRect area(kGap, y, px.width(), px.height());
            if (area.intersects(event->rect())) {
                p.fillRect(area.translated(3, 3), Qt::darkGray);
                p.fillRect(area, Qt::white);
                p.save();
                p.setClipRect(area);
                p.translate(area.topLeft());
                p.scale(scale, scale);
                p.setRenderHint(QPainter::TextAntialiasing);
                paintSheet(p, sheets[i]);
                // The hit is drawn after the sheet, one unit wider on each side, with alpha 110 so
                // the sheet shows through it.
                if (const PreviewDialog::Hit* hit = m_dialog->currentHit())
                    if (hit->sheet == int(i))
                        p.fillRect(hit->rect.adjusted(-1, -1, 1, 1), QColor(255, 200, 0, 110));
                p.restore();
            }
            y += px.height() + kGap;
        }
    }

private:
    PreviewDialog* m_dialog;
};

// Every widget is built before setReport runs at the end, since setNote and updateScale use
// m_status, m_scroll and m_view.
PreviewDialog::PreviewDialog(PreparedReport report, QWidget* parent)
    : QDialog(parent), m_report(std::move(report)) {
    setWindowTitle(m_report.title.isEmpty() ? QStringLiteral("Предварительный просмотр")
                                            : m_report.title);
    setModal(true);
    resize(1000, 760);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    layout->addWidget(bar);

    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setObjectName(QStringLiteral("zoom"));
    m_zoomBox->addItem(QStringLiteral("По ширине"));
    m_zoomBox->addItem(QStringLiteral("Страница целиком"));
    for (double z : kZoomSteps)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(z));
    m_zoomBox->setToolTip(QStringLiteral("Масштаб"));
    bar->addWidget(m_zoomBox);
    // activated comes only from the user's picks, so the setCurrentIndex calls inside setZoom do
    // not lead back here.
    connect(m_zoomBox, qOverload<int>(&QComboBox::activated), this, &PreviewDialog::onZoomChosen);

    bar->addAction(QStringLiteral("Открыть"), this, &PreviewDialog::onLoad)
        ->setObjectName(QStringLiteral("load"));
    bar->addAction(QStringLiteral("Сохранить"), this, &PreviewDialog::onSave)
        ->setObjectName(QStringLiteral("save"));
    bar->addAction(QStringLiteral("Печать"), this, &PreviewDialog::onPrint)
        ->setObjectName(QStringLiteral("print"));
    bar->addSeparator();
    m_findEdit = new QLineEdit(bar);
    m_findEdit->setPlaceholderText(QStringLiteral("Текст для поиска"));
    m_findEdit->setMaximumWidth(200);
    bar->addWidget(m_findEdit);
    QAction* findAction = bar->addAction(QStringLiteral("Найти"), this, &PreviewDialog::onFind);
    findAction->setObjectName(QStringLiteral("find"));
    // FindNext moves to the next place found.
    findAction->setShortcut(QKeySequence::FindNext);
    connect(m_findEdit, &QLineEdit::returnPressed, this, &PreviewDialog::onFind);
    bar->addSeparator();
    bar->addAction(QStringLiteral("Справка"), this, &PreviewDialog::onHelp)
        ->setObjectName(QStringLiteral("help"));
    bar->addAction(QStringLiteral("Закрыть"), this, &QDialog::accept)
        ->setObjectName(QStringLiteral("exit"));

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_view = new SheetView(this);
    m_scroll->setWidget(m_view);
    // The filter on the viewport sees Ctrl with the wheel before the scroll area would scroll.
    m_scroll->viewport()->installEventFilter(this);
    layout->addWidget(m_scroll, 1);
    m_status = new QLabel(this);
    m_status->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(m_status);
    setReport(std::move(m_report));
}

PreviewDialog::~PreviewDialog() = default;

// The hits point at sheets of the old report, so the search starts again from nothing; setNote
// rebuilds the status with the new sheet count and keeps the note.
void PreviewDialog::setReport(PreparedReport report) {
    m_report = std::move(report);
    m_hits.clear();
    m_hitIndex = -1;
    m_findText.clear();
    setNote(m_note);
    updateScale();
}

// The note is kept so setReport can rebuild the line; with 3 sheets and a note it reads "Листов:
// 3.  " followed by the note.
void PreviewDialog::setNote(const QString& note) {
    m_note = note;
    QString text = QStringLiteral("Листов: %1").arg(m_report.sheets.size());
    if (!note.isEmpty())
        text += QStringLiteral(".  ") + note;
    m_status->setText(text);
}

QString PreviewDialog::statusText() const {
    return m_status->text();
}

double PreviewDialog::scale() const {
    return m_view->scale;
}

// The percent is clamped to 10–800 in every mode. In percent mode the list selects the matching
// entry, or shows none when there is no such entry: 110 finds no "110%", so the index stays -1.
void PreviewDialog::setZoom(ZoomMode mode, double percent) {
    m_mode = mode;
    m_percent = qBound(10.0, percent, 800.0);
    m_zoomBox->setCurrentIndex(mode == ZoomMode::FitWidth ? 0 : mode == ZoomMode::FitPage ? 1 : -1);
    if (mode == ZoomMode::Percent) {
        const QString text = QStringLiteral("%1%").arg(std::lround(m_percent));
        if (m_zoomBox->findText(text) >= 0)
            m_zoomBox->setCurrentIndex(m_zoomBox->findText(text));
    }
    updateScale();
}

// The current percent comes from the scale in use, so zooming from a fit mode starts at what is
// shown. Each step multiplies by 1.1: 100% and two steps give 121%.
void PreviewDialog::zoomBy(int steps) {
    const double current = scale() / (logicalDpiX() / kUnitsPerInch) * 100;
    setZoom(ZoomMode::Percent, current * std::pow(1.1, steps));
}

// largest starts at 1×1 so an empty report never divides by zero. In percent mode, 100% uses the
// screen's logical DPI over kUnitsPerInch. Fit width divides the usable width by the widest sheet;
// fit page takes the smaller of the width and height ratios. qMax(1, …) and the 0.05 floor keep a
// tiny window from giving a zero or negative scale.
void PreviewDialog::updateScale() {
    QSizeF largest(1, 1);
    for (const Sheet& s : m_report.sheets)
        largest = largest.expandedTo(QSizeF(s.sizeUnits));
    // Leave room for the vertical scroll bar, which a fitted width may still need.
    const QSize avail =
        m_scroll->contentsRect().size() -
        QSize(m_scroll->verticalScrollBar()->sizeHint().width() + 2 * kGap + 4, 2 * kGap + 4);
    double k = logicalDpiX() / kUnitsPerInch * m_percent / 100;
    if (m_mode == ZoomMode::FitWidth)
        k = qMax(1, avail.width()) / largest.width();
    else if (m_mode == ZoomMode::FitPage)
        k = qMin(qMax(1, avail.width()) / largest.width(),
                 qMax(1, avail.height()) / largest.height());
    m_view->scale = qMax(0.05, k);
    m_view->relayout();
}

// Only the fit modes depend on the window's size.
void PreviewDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (m_mode != ZoomMode::Percent)
        updateScale();
}

// Ctrl with the wheel is consumed even when the vertical delta is zero, so the area never scrolls
// then. Each event is one step, whatever the size of its delta.
bool PreviewDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            const int delta = wheel->angleDelta().y();
            if (delta != 0)
                zoomBy(delta > 0 ? 1 : -1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PreviewDialog::onZoomChosen(int index) {
    if (index == 0)
        setZoom(ZoomMode::FitWidth);
    else if (index == 1)
        setZoom(ZoomMode::FitPage);
    else if (index >= 2)
        setZoom(ZoomMode::Percent, kZoomSteps[index - 2]);
}

// Case-insensitive substring match in text primitives only, in sheet order and then item order;
// the rectangles are in form units.
QList<PreviewDialog::Hit> PreviewDialog::findAll(const QString& text) const {
    QList<Hit> hits;
    if (text.isEmpty())
        return hits;
    for (size_t i = 0; i < m_report.sheets.size(); ++i)
        for (const Primitive& p : m_report.sheets[i].items)
            if (p.type == Primitive::Type::Text && p.text.contains(text, Qt::CaseInsensitive))
                hits << Hit{int(i), p.rect};
    return hits;
}

// A new text rebuilds the hits and starts before the first, so the first call shows hit 1. The
// same text moves on and wraps: with 3 hits, index 2 goes to 0. When nothing is found the view is
// repainted as well as the status.
bool PreviewDialog::find(const QString& text) {
    if (text != m_findText) {
        m_findText = text;
        m_hits = findAll(text);
        m_hitIndex = -1;
    }
    if (m_hits.isEmpty()) {
        m_status->setText(QStringLiteral("Текст \"%1\" не найден").arg(text));
        m_view->update();
        return false;
    }
    m_hitIndex = (m_hitIndex + 1) % int(m_hits.size());
    m_status->setText(QStringLiteral("Найдено: %1 из %2, лист %3")
                          .arg(m_hitIndex + 1)
                          .arg(m_hits.size())
                          .arg(m_hits[m_hitIndex].sheet + 1));
    showHit();
    return true;
}

// The hit's centre is placed as paintEvent places it. The margins of a third of the viewport keep
// it away from the edges.
void PreviewDialog::showHit() {
    const Hit& hit = m_hits[m_hitIndex];
    const double k = scale();
    const int x = kGap + int(hit.rect.center().x() * k);
    const int y = m_view->sheetTop(hit.sheet) + int(hit.rect.center().y() * k);
    m_scroll->ensureVisible(x, y, m_scroll->viewport()->width() / 3,
                            m_scroll->viewport()->height() / 3);
    m_view->update();
}

// The extension is matched without regard to case; any other name is written as a prepared-report
// file.
void PreviewDialog::saveTo(const QString& file) const {
    if (file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        writePdf(m_report, file);
    else
        m_report.save(file);
}

// When load throws, setReport is not reached and the report shown stays.
void PreviewDialog::loadFrom(const QString& file) {
    setReport(PreparedReport::load(file));
}

void PreviewDialog::onLoad() {
    const QString file =
        QFileDialog::getOpenFileName(this, QStringLiteral("Открыть отчёт"), QString(),
                                     QStringLiteral("Подготовленный отчёт (*.trp);;Все файлы (*)"));
    if (file.isEmpty())
        return;
    try {
        loadFrom(file);
    } catch (const AppError& e) {
        ErrorBox::show(e.message(), this);
    }
}

// The suffix comes from the filter the user chose, and is added only when the name has no dot at
// all: "отчёт" under the PDF filter becomes "отчёт.pdf".
void PreviewDialog::onSave() {
    QString filter;
    QString file = QFileDialog::getSaveFileName(
        this, QStringLiteral("Сохранить отчёт"), QString(),
        QStringLiteral("PDF (*.pdf);;Подготовленный отчёт (*.trp)"), &filter);
    if (file.isEmpty())
        return;
    const QString suffix =
        filter.startsWith(QLatin1String("PDF")) ? QStringLiteral(".pdf") : QStringLiteral(".trp");
    if (!file.contains(QLatin1Char('.')))
        file += suffix;
    try {
        saveTo(file);
    } catch (const AppError& e) {
        ErrorBox::show(e.message(), this);
    }
}

// Cancelling the print dialog prints nothing.
void PreviewDialog::onPrint() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        printReport(m_report, printer);
    } catch (const AppError& e) {
        ErrorBox::show(e.message(), this);
    }
}

// With an empty field, F3 or Enter puts the cursor in the field instead of searching.
void PreviewDialog::onFind() {
    const QString text = m_findEdit->text();
    if (text.isEmpty()) {
        m_findEdit->setFocus();
        return;
    }
    find(text);
}

void PreviewDialog::onHelp() {
    QMessageBox::information(
        this, QStringLiteral("Справка"),
        QStringLiteral("Масштаб: по ширине, страница целиком или в процентах; Ctrl и колесо "
                       "мыши меняют масштаб.\n"
                       "Открыть: загрузить сохранённый подготовленный отчёт (*.trp).\n"
                       "Сохранить: в PDF или в файл подготовленного отчёта.\n"
                       "Печать: напечатать отчёт на выбранном принтере.\n"
                       "Найти: введите текст и нажимайте «Найти» (F3) для следующего места.\n"
                       "Закрыть: закрыть окно просмотра."));
}

// The note is set after construction, because the constructor's setReport shows the status without
// one.
void showPrepared(const PreparedReport& report, QWidget* parent, const QString& note) {
    PreviewDialog dialog(report, parent);
    dialog.setNote(note);
    dialog.exec();
}

} // namespace Gui
