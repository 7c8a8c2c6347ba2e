// Every test process gets a data folder of its own before anything reads XDG_DATA_HOME: the
// backups, Settings.ini and car list that the flows write never reach the user's folder, and
// test processes running side by side never see each other's files.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct PrivateDataFolder {
    std::string path;
    PrivateDataFolder()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/rz4m-test-data-XXXXXX";
        if (mkdtemp(pattern.data())) {
            path = pattern;
            setenv("XDG_DATA_HOME", path.c_str(), 1);
        }
    }
    ~PrivateDataFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
} privateDataFolder;

} // namespace
