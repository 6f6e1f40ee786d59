// A program run by a benchmark as a process of its own: exit status, wall time, CPU time and
// peak memory, its output thrown away.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace Bench {

struct Run {
    int status = -1;   // exit code; -1 when it did not start or did not exit
    double ms = 0;     // wall time
    double cpuMs = 0;  // user and system time, all threads
    double peakMb = 0; // peak resident memory
};

inline double cpuMs(const rusage& u) {
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

inline double selfCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return cpuMs(u);
}

// `program args...` with standard output sent to /dev/null.
inline Run runProcess(const QByteArray& program, const QList<QByteArray>& args) {
    std::vector<char*> argv{const_cast<char*>(program.constData())};
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    Run r;
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    const int started =
        posix_spawnp(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return r;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) < 0)
        return r;
    r.ms = double(t.nsecsElapsed()) / 1e6;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.cpuMs = cpuMs(usage);
    r.peakMb = double(usage.ru_maxrss) / 1024.0;
    return r;
}

} // namespace Bench
