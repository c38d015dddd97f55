#include "tests/support/testmain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

struct TestName {
    const char *name;
    const char *source; // below the source folder
};

// Made by the build for this program: each test's name and the file that holds its main.
const TestName testNames[] = {
#include "testnames.h"
};

std::map<std::string, ZuveloTestMain::Main> &entries()
{
    static std::map<std::string, ZuveloTestMain::Main> all;
    return all;
}

// The compiler spells a file's path as it was given, absolute or relative to the build folder.
bool sameSource(const std::string &seen, const std::string &source)
{
    return seen == source
        || (seen.size() > source.size() && seen[seen.size() - source.size() - 1] == '/'
            && seen.compare(seen.size() - source.size(), source.size(), source) == 0);
}

ZuveloTestMain::Main findMain(const char *name)
{
    for (const TestName &test : testNames) {
        if (std::strcmp(test.name, name) != 0)
            continue;
        for (const auto &entry : entries()) {
            if (sameSource(entry.first, test.source))
                return entry.second;
        }
    }
    return nullptr;
}

// Settings, data and cache folders of this run alone: what one run saves (a window's place, a setting,
// the cache's database, a fetched attachment) must not be what the next run, or the same test of
// another checkout running beside it, starts from. A test that makes a home of its own points these
// elsewhere again.
class OwnFolders
{
public:
    OwnFolders()
    {
        const char *temp = std::getenv("TMPDIR");
        std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/zuvelo-testrun-XXXXXX";
        if (!mkdtemp(&pattern[0])) {
            std::perror("mkdtemp");
            return;
        }
        m_path = pattern;
        setenv("XDG_CONFIG_HOME", (m_path + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_path + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (m_path + "/cache").c_str(), 1);
    }
    ~OwnFolders()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    OwnFolders(const OwnFolders &) = delete;
    OwnFolders &operator=(const OwnFolders &) = delete;

private:
    std::string m_path;
};

} // namespace

int ZuveloTestMain::add(const char *source, Main main)
{
    entries()[source] = main;
    return int(entries().size());
}

int main(int argc, char **argv)
{
    OwnFolders folders;
    if (argc > 1) {
        if (const ZuveloTestMain::Main found = findMain(argv[1])) {
            // The test runs as if it were a program of its own name: the application name (and with
            // it settings and data folders) stays the test's, so tests running at once stay apart.
            std::string program = argv[0];
            const auto slash = program.rfind('/');
            program = (slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) + argv[1];
            std::vector<char *> args;
            args.push_back(&program[0]);
            for (int i = 2; i < argc; ++i)
                args.push_back(argv[i]);
            args.push_back(nullptr);
            return found(argc - 1, args.data());
        }
    }
    if (entries().size() == 1)
        return entries().begin()->second(argc, argv);
    std::fprintf(stderr, "Usage: %s <test> [Qt Test options]\nTests:\n", argv[0]);
    for (const TestName &test : testNames)
        std::fprintf(stderr, "  %s\n", test.name);
    return 2;
}
