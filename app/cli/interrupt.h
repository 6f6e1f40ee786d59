// Ctrl+C and SIGTERM in the commands of the executable.
//
// The database client installs handlers of its own for both signals when it attaches, and a
// long print would run on past them. So the signals are blocked in every thread from the start
// (the client's threads inherit that) and taken by a thread of their own, which removes what a
// command had begun to write and ends the process at once with 128 + the signal's number: 130
// for SIGINT, 143 for SIGTERM. A database transaction that was not committed is not: a command
// that writes to the database commits once, at its end.
#pragma once

#include <QString>

#include <functional>

namespace Cli {

// Blocks SIGINT and SIGTERM in the calling thread, and so in every thread started after it,
// and starts the thread that waits for them. Called once, before any other thread exists.
void endOnSignals();

// Runs `change` so that a signal finds it whole or not begun: the signal's removals wait for it.
void uninterrupted(const std::function<void()>& change);

// A file or a folder being written: a signal that ends the process while this object lives
// removes it (a folder with the files in it).
class Unfinished {
public:
    explicit Unfinished(const QString& path);
    // `create` makes the file or folder and returns its name: a signal finds it listed, or not
    // made. What `create` throws travels on, with nothing listed.
    explicit Unfinished(const std::function<QString()>& create);
    ~Unfinished();
    Unfinished(const Unfinished&) = delete;
    Unfinished& operator=(const Unfinished&) = delete;

    const QString& path() const { return m_path; }

private:
    QString m_path;
};

} // namespace Cli
