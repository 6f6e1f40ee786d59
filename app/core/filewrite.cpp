/*
 * Builds Russian reasons why a file cannot be written. fileProblem checks the folder first through
 * folderProblem, then the file itself, and returns the first problem it finds, or an empty text.
 * errnoText turns an errno value into a reason, and cannotWrite joins a file name and a reason
 * into the message.
 */
#include "core/filewrite.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace FileWrite {

QString folderProblem(const QString& folder) {
    // An empty folder name stands for the current directory, which the message names by its
    // absolute native path.
    const QFileInfo f(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QString name = QDir::toNativeSeparators(f.absoluteFilePath());
    if (!f.exists())
        return QStringLiteral("папка ") + name + QStringLiteral(" не существует");
    if (!f.isDir())
        return name + QStringLiteral(" не является папкой");
    if (!f.isWritable())
        return QStringLiteral("нет права записи в папку ") + name;
    // Empty means only that these three checks passed.
    return QString();
}

QString fileProblem(const QString& file) {
    const QFileInfo f(file);
    // absolutePath is the file's folder, so a relative name is checked against the current
    // directory.
    if (const QString why = folderProblem(f.absolutePath()); !why.isEmpty())
        return why;
    if (f.isDir())
        return QStringLiteral("это имя папки");
    // A file that does not exist yet is no problem; only an existing file must be writable.
    if (f.exists() && !f.isWritable())
        return QStringLiteral("файл защищён от записи");
    return QString();
}

QString errnoText(int error) {
    switch (error) {
    case ENOSPC:
        return QStringLiteral("на диске нет места");
    case EDQUOT:
        return QStringLiteral("исчерпана дисковая квота");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет права записи");
    case EROFS:
        return QStringLiteral("диск доступен только для чтения");
    case ENOENT:
        return QStringLiteral("папка не существует");
    case EISDIR:
        return QStringLiteral("это имя папки");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода");
    default:
        // An unlisted number is given as the number itself.
        return QStringLiteral("системная ошибка ") + QString::number(error);
    }
}

QString cannotWrite(const QString& file, const QString& why) {
    QString text = QStringLiteral("Не удалось записать файл ") + QDir::toNativeSeparators(file);
    if (!why.isEmpty())
        text += QStringLiteral(": ") + why;
    return text;
}

} // namespace FileWrite
