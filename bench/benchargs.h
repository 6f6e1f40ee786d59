// The arguments of a benchmark: its numbers and words in their places, checked before anything
// runs. --help prints the usage and ends with 0; a word that is not what its place takes, or one
// word too many, prints the usage to stderr and ends with 2.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Bench {

class Args {
public:
    // `usage` is the line after "usage: "; `most` is how many words the benchmark takes.
    Args(int argc, char** argv, const char* usage, int most)
        : m_argc(argc), m_argv(argv), m_usage(usage) {
        for (int i = 1; i < argc; ++i)
            if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
                std::printf("usage: %s\n", usage);
                std::exit(0);
            }
        if (argc - 1 > most)
            fail("too many arguments");
    }

    // Word `index` (from 1) as a whole number from `low` to `high`; `def` when it is not given.
    long number(int index, const char* name, long def, long low, long high) const {
        if (index >= m_argc)
            return def;
        const char* text = m_argv[index];
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(text, &end, 10);
        if (end == text || *end != '\0' || errno == ERANGE || value < low || value > high) {
            std::fprintf(stderr, "%s: \"%s\" is not a whole number from %ld to %ld\n", name, text,
                         low, high);
            fail(nullptr);
        }
        return value;
    }

    // Word `index` as it is; `def` when it is not given.
    const char* word(int index, const char* def) const {
        return index < m_argc ? m_argv[index] : def;
    }

private:
    [[noreturn]] void fail(const char* why) const {
        if (why)
            std::fprintf(stderr, "%s\n", why);
        std::fprintf(stderr, "usage: %s\n", m_usage);
        std::exit(2);
    }

    int m_argc;
    char** m_argv;
    const char* m_usage;
};

} // namespace Bench
