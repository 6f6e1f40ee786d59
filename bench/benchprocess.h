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
#include <unistd.h>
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

// A process made ready early and run later. The peak memory the kernel reports for a child
// includes what the process it was started from held at that moment, so a benchmark that means
// to report a command's own peak starts it while it is still small itself: the child is forked
// at once and waits; run() lets it go on to `program`.
class LaterProcess {
public:
    LaterProcess(const QByteArray& program, const QList<QByteArray>& args)
        : m_program(program), m_args(args) {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_argv.push_back(m_program.data());
        for (QByteArray& a : m_args)
            m_argv.push_back(a.data());
        m_argv.push_back(nullptr);
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[1]);
            char go = 0;
            if (read(fds[0], &go, 1) != 1)
                _exit(127);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            execvp(m_argv[0], m_argv.data());
            _exit(127);
        }
        close(fds[0]);
        m_go = fds[1];
    }
    ~LaterProcess() {
        if (m_go >= 0)
            close(m_go); // a child never let go ends without running
        if (m_pid > 0 && !m_waited)
            waitpid(m_pid, nullptr, 0);
    }
    LaterProcess(const LaterProcess&) = delete;
    LaterProcess& operator=(const LaterProcess&) = delete;

    Run run() {
        Run r;
        if (m_pid <= 0 || m_go < 0)
            return r;
        QElapsedTimer t;
        t.start();
        const char go = 1;
        if (write(m_go, &go, 1) != 1)
            return r;
        close(m_go);
        m_go = -1;
        int status = 0;
        rusage usage{};
        if (wait4(m_pid, &status, 0, &usage) < 0)
            return r;
        m_waited = true;
        r.ms = double(t.nsecsElapsed()) / 1e6;
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.cpuMs = cpuMs(usage);
        r.peakMb = double(usage.ru_maxrss) / 1024.0;
        return r;
    }

private:
    QByteArray m_program;
    QList<QByteArray> m_args;
    std::vector<char*> m_argv;
    pid_t m_pid = -1;
    int m_go = -1;
    bool m_waited = false;
};

} // namespace Bench
