// DosQueryAppType over hand-made executable headers of every kind the
// platform knows, and over files that are no programs.
#include "tests/os2/fs/TempDir.h"
#include "os2/doscalls.h"
#include "os2/errors.h"
#include <gtest/gtest.h>

namespace {

// Builds small executable images in memory, writes them to a temporary directory and checks how
// DosQueryAppType classifies them. Put16 and Put32 store numbers low byte first, WithNewHeader
// lays out the MZ stub with a second header behind it, and Ne and Lx fill in the fields of that
// header that decide the type. The images carry headers only and no code to run.
void Put16(std::string& s, size_t at, unsigned v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char((v >> 8) & 0xFF);
}
void Put32(std::string& s, size_t at, unsigned long v) {
    Put16(s, at, unsigned(v & 0xFFFF));
    Put16(s, at + 2, unsigned(v >> 16));
}

// "MZ", and at 0x80 a new header with its signature.
std::string WithNewHeader(const char* signature) {
    std::string s(0x100, '\0');
    s[0] = 'M';
    s[1] = 'Z';
    // The field at 0x3C of an MZ header gives the file offset of the new header, here 0x80. Stored
    // low byte first, it reads 80 00 00 00.
    Put32(s, 0x3C, 0x80);
    s[0x80] = signature[0];
    s[0x81] = signature[1];
    return s;
}

// Sets the module flags, the target system and the expected Windows version. The version has the
// major number in the high byte: 0x0300 is 3.0 and 0x030A is 3.10, which the test expects to be
// told apart.
std::string Ne(unsigned flags, unsigned char targetOs, unsigned windowsVersion = 0) {
    std::string s = WithNewHeader("NE");
    Put16(s, 0x80 + 0x0C, flags);
    s[0x80 + 0x36] = char(targetOs);
    Put16(s, 0x80 + 0x3E, windowsVersion);
    return s;
}

// The flags take 32 bits here, since values such as 0x18000 and 0x20000 do not fit into a word.
std::string Lx(unsigned long flags) {
    std::string s = WithNewHeader("LX");
    Put32(s, 0x80 + 0x10, flags);
    return s;
}

struct AppTypeCase {
    const char* name;
    std::string bytes;
    APIRET rc;
    ULONG flags;
};

TEST(AppType, EveryKnownHeaderAndFilesWithoutOne) {
    // 64 bytes are just enough to include the field at 0x3C. It is zero, so there is no new header
    // and the file counts as a plain DOS program.
    std::string dosOnly(64, '\0');
    dosOnly[0] = 'M';
    dosOnly[1] = 'Z';
    // Bits 0x0300 give the window kind: 0x0100 not compatible, 0x0200 compatible, 0x0300 the
    // window API. BOUND.EXE differs from WIN16.EXE only in lacking bit 0x0008.
    const AppTypeCase cases[] = {
        {"DOS.EXE", dosOnly, NO_ERROR, FAPPTYP_DOS},
        {"TINY.COM", "\xB4\x4C\xCD\x21", NO_ERROR, FAPPTYP_DOS},
        {"FULL.EXE", Ne(0x0108, 1), NO_ERROR, FAPPTYP_NOTWINDOWCOMPAT},
        {"WIN16.EXE", Ne(0x0208, 1), NO_ERROR, FAPPTYP_WINDOWCOMPAT},
        {"BOUND.EXE", Ne(0x0200, 1), NO_ERROR, FAPPTYP_WINDOWCOMPAT | FAPPTYP_BOUND},
        {"PM16.EXE", Ne(0x0308, 1), NO_ERROR, FAPPTYP_WINDOWAPI},
        {"LIB16.DLL", Ne(0x8008, 1), NO_ERROR, FAPPTYP_DLL},
        {"W30.EXE", Ne(0x0300, 2, 0x0300), NO_ERROR, FAPPTYP_WINDOWSPROT},
        {"W31.EXE", Ne(0x0300, 2, 0x030A), NO_ERROR, FAPPTYP_WINDOWSPROT31},
        {"WREAL.EXE", Ne(0x0300, 2, 0x0200), NO_ERROR, FAPPTYP_WINDOWSREAL},
        {"PM32.EXE", Lx(0x0300), NO_ERROR, FAPPTYP_32BIT | FAPPTYP_WINDOWAPI},
        {"VIO32.EXE", Lx(0x0200), NO_ERROR, FAPPTYP_32BIT | FAPPTYP_WINDOWCOMPAT},
        {"LIB32.DLL", Lx(0x8000), NO_ERROR, FAPPTYP_32BIT | FAPPTYP_DLL},
        {"PROT32.DLL", Lx(0x18000), NO_ERROR, FAPPTYP_32BIT | FAPPTYP_PROTDLL},
        {"DISK.SYS", Lx(0x20000), NO_ERROR, FAPPTYP_PHYSDRV},
        {"VIRT.SYS", Lx(0x28000), NO_ERROR, FAPPTYP_VIRTDRV},
        {"OLD.SYS", WithNewHeader("LE"), NO_ERROR, FAPPTYP_VIRTDRV},
        {"STRANGE.EXE", WithNewHeader("PE"), NO_ERROR, FAPPTYP_DOS},
        {"NOTES.TXT", "plain text", ERROR_INVALID_EXE_SIGNATURE, 0},
        {"RUN.CMD", "@echo off", ERROR_INVALID_EXE_SIGNATURE, 0},
        {"EMPTY.EXE", "", ERROR_INVALID_EXE_SIGNATURE, 0},
        {"ELF", "\x7F" "ELF\x02\x01\x01", ERROR_INVALID_EXE_SIGNATURE, 0},
    };
    TempDir dir;
    for (const AppTypeCase& c : cases) {
        dir.Write(c.name, c.bytes);
        // Starts with a value no case expects, so a failing call must visibly set the flags to 0.
        ULONG flags = 0xFFFF;
        EXPECT_EQ(DosQueryAppType((dir / c.name).c_str(), &flags), c.rc) << c.name;
        EXPECT_EQ(flags, c.flags) << c.name;
    }
}

TEST(AppType, ANameWithoutExtensionIsItsExeAndMissingFilesAreReported) {
    TempDir dir;
    dir.Write("PM32.EXE", Lx(0x0300));
    ULONG flags = 0;
    EXPECT_EQ(DosQueryAppType((dir / "PM32").c_str(), &flags), NO_ERROR);
    EXPECT_EQ(flags, ULONG(FAPPTYP_32BIT | FAPPTYP_WINDOWAPI));
    EXPECT_EQ(DosQueryAppType((dir / "pm32.exe").c_str(), &flags), NO_ERROR);  // any case
    EXPECT_EQ(DosQueryAppType((dir / "GONE.EXE").c_str(), &flags), ERROR_FILE_NOT_FOUND);
    // A directory exists but is no program, hence access denied and not file not found.
    EXPECT_EQ(DosQueryAppType(dir.Path().c_str(), &flags), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosQueryAppType(nullptr, &flags), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosQueryAppType((dir / "PM32.EXE").c_str(), nullptr), ERROR_INVALID_PARAMETER);
}

}  // namespace
