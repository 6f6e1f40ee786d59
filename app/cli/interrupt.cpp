#include "cli/interrupt.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <pthread.h>
#include <unistd.h>

namespace Cli {

namespace {

// What a signal removes. The thread that takes the signal holds the lock to the end, so a
// change made under it is either whole or not begun when the process ends.
std::mutex registryLock;

// Never destroyed: a signal may come while the process ends.
std::vector<QByteArray>& registry() {
    static auto* paths = new std::vector<QByteArray>;
    return *paths;
}

// A file, or a folder with the files in it. Tried again while a command still writing adds
// files to the folder.
void removeNow(const QByteArray& path) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (::unlink(path.constData()) == 0 || errno == ENOENT)
            return;
        if (DIR* dir = ::opendir(path.constData())) {
            while (const dirent* e = ::readdir(dir)) {
                const QByteArray name(e->d_name);
                if (name != "." && name != "..")
                    ::unlink((path + '/' + name).constData());
            }
            ::closedir(dir);
        }
        if (::rmdir(path.constData()) == 0 || errno == ENOENT)
            return;
    }
}

void say(const char* text) {
    const ssize_t written = ::write(STDERR_FILENO, text, std::char_traits<char>::length(text));
    (void)written;
}

[[noreturn]] void waitForSignal(sigset_t set) {
    int signal = 0;
    while (::sigwait(&set, &signal) != 0) {
    }
    registryLock.lock(); // kept: nothing changes the list any more
    for (const QByteArray& path : registry())
        removeNow(path);
    say(signal == SIGINT ? "Прервано (SIGINT)\n" : "Прервано (SIGTERM)\n");
    ::_exit(128 + signal);
}

} // namespace

void endOnSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(waitForSignal, set).detach();
}

void uninterrupted(const std::function<void()>& change) {
    const std::lock_guard<std::mutex> lock(registryLock);
    change();
}

Unfinished::Unfinished(const QString& path) : m_path(QFileInfo(path).absoluteFilePath()) {
    const std::lock_guard<std::mutex> lock(registryLock);
    registry().push_back(QFile::encodeName(m_path));
}

Unfinished::Unfinished(const std::function<QString()>& create) {
    const std::lock_guard<std::mutex> lock(registryLock);
    m_path = QFileInfo(create()).absoluteFilePath();
    registry().push_back(QFile::encodeName(m_path));
}

Unfinished::~Unfinished() {
    const std::lock_guard<std::mutex> lock(registryLock);
    std::vector<QByteArray>& paths = registry();
    const QByteArray path = QFile::encodeName(m_path);
    for (auto it = paths.begin(); it != paths.end(); ++it)
        if (*it == path) {
            paths.erase(it);
            return;
        }
}

} // namespace Cli
