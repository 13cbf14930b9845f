// A fresh folder per test, removed with everything in it afterwards.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempDir {
public:
    TempDir() {
        // mkdtemp overwrites the six X's in place, so after a success pattern itself is the name
        // of the new folder.
        std::string pattern = (std::filesystem::temp_directory_path() / "os2fs-XXXXXX").string();
        // An empty path_ records that no folder could be made.
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        // The error code overloads keep this destructor from throwing, which would end the test
        // program.
        std::error_code ec;
        // Read-only files inside must not keep the folder alive.
        for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec))
            std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    void Write(const std::string& name, const std::string& text) const { std::ofstream(*this / name) << text; }
    std::string Read(const std::string& name) const {
        std::ifstream in(*this / name, std::ios::binary);
        // Stream buffer iterators take the bytes as they are, blanks and zero bytes included; a
        // file that cannot be opened reads as "".
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string path_;
};
