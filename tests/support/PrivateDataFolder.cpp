// Every test process gets data, config and runtime folders of its own before anything reads the
// XDG variables: the backups, Settings.ini, PhrasePad.ini, car list and lock files that the
// programs write never reach the user's folders, no test reads the user's own settings, and
// test processes running side by side never see each other's files.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <sys/stat.h>

namespace {

struct PrivateFolders {
    std::string path;
    PrivateFolders()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/rz4m-test-data-XXXXXX";
        if (!mkdtemp(pattern.data()))
            return;
        path = pattern;
        // The data folder is the temporary folder itself: tests build paths below XDG_DATA_HOME.
        setenv("XDG_DATA_HOME", path.c_str(), 1);
        const std::string config = path + "/.config", runtime = path + "/.runtime";
        if (mkdir(config.c_str(), 0700) == 0)
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        if (mkdir(runtime.c_str(), 0700) == 0)
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    ~PrivateFolders()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
} privateFolders;

} // namespace
