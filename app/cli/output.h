// A command's output written whole or not at all.
#pragma once

#include "cli/clitool.h"
#include "cli/interrupt.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace Forms {
struct PreparedReport;
}

namespace Cli {

// The files are written into a hidden folder next to the target, under the target's name (a
// PNG of several sheets adds the sheet numbers), and moved to the target's folder when they
// are complete. Until then an error or a signal removes the folder with whatever is in it, and
// an earlier file of the same name stays as it was.
class StagedOutput {
public:
    // AppError, saying why, when the target's folder cannot take a file.
    explicit StagedOutput(const QString& target);
    ~StagedOutput();
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    // The name to write to.
    QString path() const { return m_path; }
    // Moves the files written (under path()'s folder) to the target's folder; returns their
    // final names in the same order, written as the target was. AppError when one cannot be
    // moved.
    QStringList commit(const QStringList& written);

private:
    QString m_given; // the target as the user named it
    QString m_folder;
    QString m_path;
    std::unique_ptr<Unfinished> m_unfinished;
};

// AppError, saying why, when `file` cannot be written: checked before the long work begins.
void checkWritable(const QString& file);

// Where a command writes its prepared report: the --out file, whose suffix says the format, and
// the resolution of PNG sheets.
struct ReportOutput {
    QString file;
    int dpi = 300;
};

// --out FILE, and --dpi N (30 to 1200, 300 when left out) where the command offers PNG sheets
// at a resolution of the user's.
void addReportOutput(Args& a, const QString& description, bool withDpi);

// The --out file (not empty: the caller's usage says so) when its suffix is one of `suffixes`
// (lower case, without the dot), else AppError `refusal`; then the --dpi value where the command
// offers it, and whether the file can be written (checkWritable).
ReportOutput reportOutput(const Args& a, const QStringList& suffixes, const QString& refusal);

// A prepared report written as the output's suffix says: .pdf, .png (one file a sheet when
// there are several, at the output's dpi) or .trp, the prepared report itself. Returns the
// names written.
QStringList writeReport(const Forms::PreparedReport& report, const ReportOutput& output);

} // namespace Cli
