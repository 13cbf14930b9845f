// Locales made for the tests with localedef in a private folder (LOCPATH),
// so that tests of national settings do not depend on what the machine has
// installed. Made once per test program.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace twtest {

// The folder holding name (for example "de_DE") as name.UTF-8, or "" when
// localedef is missing or fails.
inline std::string LocaleDir(const std::string& name) {
    // The folder goes with the test program.
    struct Folder {
        std::string path;
        Folder() {
            std::string templ = (std::filesystem::temp_directory_path() / "tw-locales-XXXXXX").string();
            if (mkdtemp(templ.data())) path = templ;
        }
        ~Folder() {
            std::error_code ignored;
            if (!path.empty()) std::filesystem::remove_all(path, ignored);
        }
    };
    static Folder folder;
    const std::string& dir = folder.path;
    if (dir.empty()) return {};
    std::string target = dir + "/" + name + ".UTF-8";
    if (std::filesystem::exists(target + "/LC_CTYPE")) return dir;
    std::vector<std::string> args = {"localedef", "-i", name, "-f", "UTF-8", target};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "localedef", nullptr, nullptr, argv.data(), environ) != 0) return {};
    int status = 0;
    waitpid(pid, &status, 0);
    return std::filesystem::exists(target + "/LC_CTYPE") ? dir : std::string();
}

// Makes the process see only this locale for its national settings.
inline bool UseLocale(const std::string& name) {
    std::string dir = LocaleDir(name);
    if (dir.empty()) return false;
    setenv("LOCPATH", dir.c_str(), 1);
    setenv("LANG", (name + ".UTF-8").c_str(), 1);
    unsetenv("LC_ALL");
    unsetenv("LC_TIME");
    return true;
}

}  // namespace twtest
