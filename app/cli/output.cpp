/*
 * Writes command output whole or not at all. StagedOutput creates a hidden folder next to the
 * target and registers it with Unfinished, so a signal removes it. The files are written into that
 * folder, then commit() renames them into the target's folder under uninterrupted(), and the
 * destructor deletes whatever is left. reportOutput validates --out and --dpi before the long work
 * begins, and writeReport picks the format by suffix and writes through a StagedOutput.
 */
#include "cli/output.h"

#include "core/apperror.h"
#include "core/filewrite.h"
#include "forms/prepared.h"
#include "forms/renderer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>

namespace Cli {

StagedOutput::StagedOutput(const QString& target) : m_given(target) {
    // Checked before any folder is made, so the refusal names the target the user gave.
    checkWritable(target);
    const QString folder = QFileInfo(target).absolutePath();
    // The folder is made inside the lambda, so Unfinished lists it under the registry lock. An
    // AppError thrown here leaves nothing listed.
    m_unfinished = std::make_unique<Unfinished>([&] {
        QTemporaryDir dir(folder + QStringLiteral("/.tarvik-XXXXXX"));
        if (!dir.isValid())
            throw AppError(FileWrite::cannotWrite(target, FileWrite::folderProblem(folder)));
        // Without this, QTemporaryDir would delete the folder when `dir` leaves the lambda;
        // removal is left to the destructor and to a signal.
        dir.setAutoRemove(false);
        return dir.path();
    });
    m_folder = m_unfinished->path();
    // Example: target out/a.pdf gives a path of the form out/.tarvik-XXXXXX/a.pdf, with the random
    // part filled in.
    m_path = m_folder + QLatin1Char('/') + QFileInfo(target).fileName();
}

StagedOutput::~StagedOutput() {
    // What was not moved out goes with the folder; a signal meanwhile finds it listed.
    QDir(m_folder).removeRecursively();
}

QStringList StagedOutput::commit(const QStringList& written) {
    const QFileInfo given(m_given);
    const QString folder = given.absolutePath();
    QStringList final;
    // A signal waits until every file has its name.
    uninterrupted([&] {
        for (const QString& file : written) {
            const QString name = QFileInfo(file).fileName();
            const QString to = folder + QLatin1Char('/') + name;
            // rename() puts the file in the place of an earlier one of that name in one step.
            if (std::rename(QFile::encodeName(file).constData(),
                            QFile::encodeName(to).constData()) != 0)
                throw AppError(FileWrite::cannotWrite(to, FileWrite::errnoText(errno)));
            // Names keep the form the user typed: the target's own name returns m_given as given,
            // and other names (sheets of a PNG) are joined to given.path(), so they stay relative
            // if the target was.
            final << (name == given.fileName() ? m_given : given.path() + QLatin1Char('/') + name);
        }
    });
    return final;
}

void checkWritable(const QString& file) {
    if (const QString why = FileWrite::fileProblem(file); !why.isEmpty())
        throw AppError(FileWrite::cannotWrite(file, why));
}

void addReportOutput(Args& a, const QString& description, bool withDpi) {
    a.addOption(QStringLiteral("out"), description, QStringLiteral("FILE"));
    if (withDpi)
        a.addOption(QStringLiteral("dpi"), QStringLiteral("разрешение PNG, точек на дюйм (300)"),
                    QStringLiteral("N"));
}

ReportOutput reportOutput(const Args& a, const QStringList& suffixes, const QString& refusal) {
    ReportOutput output;
    output.file = a.value(QStringLiteral("out"));
    if (!suffixes.contains(QFileInfo(output.file).suffix().toLower()))
        throw AppError(refusal);
    if (a.offers(QStringLiteral("dpi")))
        output.dpi = a.intValue(QStringLiteral("dpi"), 30, 1200, output.dpi);
    checkWritable(output.file);
    return output;
}

QStringList writeReport(const Forms::PreparedReport& report, const ReportOutput& output) {
    const QString& file = output.file;
    StagedOutput staged(file);
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return staged.commit(Forms::writePng(report, staged.path(), output.dpi));
    if (suffix == QLatin1String("trp"))
        report.save(staged.path());
    else
        Forms::writePdf(report, staged.path());
    return staged.commit({staged.path()});
}

} // namespace Cli
