// Why a file cannot be written, in Russian: the folder that is missing, the right that is
// lacking, the disk that is full. The system's own texts are English and say less.
#pragma once

#include <QString>

namespace FileWrite {

// Empty when `folder` exists and takes new files; otherwise why not ("папка /x не существует").
QString folderProblem(const QString& folder);

// Empty when nothing is known to stop `file` from being written; otherwise why: its folder's
// problem, or the file itself (a folder of that name, write-protected).
QString fileProblem(const QString& file);

// An operating system error number as a reason ("на диске нет места").
QString errnoText(int error);

// "Не удалось записать файл FILE: WHY" (without ": WHY" when `why` is empty).
QString cannotWrite(const QString& file, const QString& why);

} // namespace FileWrite
