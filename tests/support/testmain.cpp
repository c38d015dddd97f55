#include "tests/support/testmain.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::string, ZuveloTestMain::Main> &entries()
{
    static std::map<std::string, ZuveloTestMain::Main> all;
    return all;
}

} // namespace

int ZuveloTestMain::add(const char *name, Main main)
{
    entries()[name] = main;
    return int(entries().size());
}

int main(int argc, char **argv)
{
    const auto &all = entries();
    if (argc > 1) {
        const auto found = all.find(argv[1]);
        if (found != all.end()) {
            // The test runs as if it were a program of its own name: the application name (and with
            // it settings and data folders) stays the test's, so tests running at once stay apart.
            std::string program = argv[0];
            const auto slash = program.rfind('/');
            program = (slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) + found->first;
            std::vector<char *> args;
            args.push_back(&program[0]);
            for (int i = 2; i < argc; ++i)
                args.push_back(argv[i]);
            args.push_back(nullptr);
            return found->second(argc - 1, args.data());
        }
    }
    if (all.size() == 1)
        return all.begin()->second(argc, argv);
    std::fprintf(stderr, "Usage: %s <test> [Qt Test options]\nTests:\n", argv[0]);
    for (const auto &entry : all)
        std::fprintf(stderr, "  %s\n", entry.first.c_str());
    return 2;
}
