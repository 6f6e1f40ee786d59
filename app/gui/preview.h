// The preview window of prepared reports: zoom, load, save, print, find, help and exit. It shows
// the sheets it is handed, as they are; "Печать" prints them (printing.h).
#pragma once

#include "forms/prepared.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace Gui {

class SheetView;

class PreviewDialog : public QDialog {
    Q_OBJECT

public:
    enum class ZoomMode { FitWidth, FitPage, Percent };
    struct Hit {
        int sheet;
        QRectF rect; // form units
    };

    explicit PreviewDialog(Forms::PreparedReport report, QWidget* parent = nullptr);
    ~PreviewDialog() override;

    const Forms::PreparedReport& report() const { return m_report; }
    void setReport(Forms::PreparedReport report);
    // A note the status line shows after the sheet count ("Штрих-коды проверены: 3 из 3").
    void setNote(const QString& note);
    QString statusText() const;

    void setZoom(ZoomMode mode, double percent = 100);
    ZoomMode zoomMode() const { return m_mode; }
    double scale() const; // screen pixels per form unit
    // Zooms in (steps > 0) or out, as the mouse wheel with Ctrl does.
    void zoomBy(int steps);

    // Every place the text occurs, in sheet order; find() shows the next one.
    QList<Hit> findAll(const QString& text) const;
    bool find(const QString& text);
    const Hit* currentHit() const { return m_hitIndex >= 0 ? &m_hits[m_hitIndex] : nullptr; }

    // Saves as PDF (".pdf") or as our prepared-report file (anything else); loads the latter.
    // Both throw AppError.
    void saveTo(const QString& file) const;
    void loadFrom(const QString& file);

private slots:
    void onZoomChosen(int index);
    void onLoad();
    void onSave();
    void onPrint();
    void onFind();
    void onHelp();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateScale();
    void showHit();

    Forms::PreparedReport m_report;
    ZoomMode m_mode = ZoomMode::FitWidth;
    double m_percent = 100;
    QComboBox* m_zoomBox = nullptr;
    QLineEdit* m_findEdit = nullptr;
    QLabel* m_status = nullptr;
    QScrollArea* m_scroll = nullptr;
    SheetView* m_view = nullptr;
    QString m_findText;
    QList<Hit> m_hits;
    int m_hitIndex = -1;
    QString m_note;
};

// Shows sheets already prepared in the modal preview, as they are: nothing is prepared again,
// so what the preview shows, saves and prints is what the caller prepared (and checked).
// `note` goes into the preview's status line.
void showPrepared(const Forms::PreparedReport& report, QWidget* parent = nullptr,
                  const QString& note = QString());

} // namespace Gui
