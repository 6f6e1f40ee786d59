// A command's output written whole or not at all.
#pragma once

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

// A prepared report written to `file` as its suffix says: .pdf, .png (one file a sheet when
// there are several, at `dpi`) or .trp, the prepared report itself. Returns the names written.
QStringList writeReport(const Forms::PreparedReport& report, const QString& file, double dpi = 300);

} // namespace Cli
