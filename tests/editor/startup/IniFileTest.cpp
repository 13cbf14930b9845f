/*
 * Checks that the editor's settings survive a trip through the profile file and that the reader
 * copes with missing, foreign and damaged data. A typical test fills one IniSettings with
 * InitIniSettings, writes it with WriteIniSettings and reads it into a second, freshly initialised
 * one, so that matching values can only have come from the file. Records the writer would not
 * produce are planted with Put, straight through the profile calls. The fixture's IniContext
 * supplies the directory and collects notices and error texts, which the tests compare along with
 * the values.
 */
#include "editor/startup/IniFile.h"

#include <os2.h>

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

using namespace quillpad;

namespace {

// Each test has its own directory. The two callbacks store into the fixture through this, so a
// test can tell a silent result from a reported one.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qpini.XXXXXX";
        dir_ = mkdtemp(tmpl);
        ctx_.iniDir = dir_;
        ctx_.notify = [this](const Notice& n) { notices_.push_back(n); };
        ctx_.logError = [this](const std::string& s) { errors_.push_back(s); };
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Writes one key straight through the profile calls.
    void Put(const char* key, const void* data, ULONG size) {
        // Opens the same file name the reader uses, so a planted record replaces whatever
        // WriteIniSettings stored under that key.
        HINI ini = PrfOpenProfile(0, IniFileName(dir_).c_str());
        ASSERT_NE(ini, NULLHANDLE);
        // A fatal failure here only leaves Put; the calling test carries on. The profile call
        // takes a non-const pointer, hence the cast.
        ASSERT_TRUE(PrfWriteProfileData(ini, "Quillpad", key, const_cast<void*>(data), size));
        PrfCloseProfile(ini);
    }

    std::string dir_;
    IniContext ctx_;
    std::vector<Notice> notices_;
    std::vector<std::string> errors_;
};

}  // namespace

// A root such as "C:\" already ends in a backslash; "C:\TW" needs one before the file name.
TEST(IniFileName, DriveRootsGetNoSecondBackslash) {
    EXPECT_EQ(IniFileName("C:\\"), "C:\\QUILLPAD.INI");
    EXPECT_EQ(IniFileName("C:\\TW"), "C:\\TW\\QUILLPAD.INI");
}

TEST_F(IniFileTest, EveryRecordRoundTripsAndTheRevisionIsNeverReadBack) {
    IniSettings out;
    // The two objects are initialised with different flags, and the values set below are written
    // from out only.
    InitIniSettings(out, true);
    EXPECT_EQ(out.settings.ColorControls, 1);
    EXPECT_EQ(std::string(out.extensionNames[1]), ".TXT");
    EXPECT_EQ(out.separators[24], '\t');
    out.settings.TabSize = 4;
    std::strcpy(out.settings.FontName, "Courier");
    std::strcpy(out.editOptions[3].FileName, "C:\\a b\\c.txt");
    out.editOptions[3].CursorState[0] = 1234;
    std::strcpy(out.lastList[0], "C:\\first.txt");
    std::strcpy(out.findList[19], "needle");
    std::strcpy(out.replaceList[0], "thread");
    out.lastDir = "C:\\docs";
    out.colors[7] = 9;
    // High indexes such as 639 here, 775 in prnData and 19 in the lists show that the records are
    // stored to that length and not just their beginning.
    out.presParams[639] = 0x5A;
    std::strcpy(out.revision, "1.0");
    out.mainPositions.Detached[11].cx = 640;
    out.editPositions.DetachedPos[19].y = -5;
    out.collectorPos = {1, 100, 200, 3, 4, 0, 0, 0, 0};
    out.prnData[775] = 7;
    out.prnData3[51] = 8;
    out.findSettings.AddToCollector = 1;
    out.findSettings.FindEntry = 19;
    out.findSettings.Scope = kScopeAllBuffers;
    ASSERT_TRUE(WriteIniSettings(ctx_, out));

    IniSettings in;
    InitIniSettings(in, false);
    ASSERT_TRUE(ReadIniSettings(ctx_, in));
    // A file that the editor wrote itself must read back without a notice.
    EXPECT_TRUE(notices_.empty());
    EXPECT_EQ(in.settings.TabSize, 4);
    EXPECT_STREQ(in.settings.FontName, "Courier");
    EXPECT_STREQ(in.editOptions[3].FileName, "C:\\a b\\c.txt");
    EXPECT_EQ(in.editOptions[3].CursorState[0], 1234);
    EXPECT_STREQ(in.lastList[0], "C:\\first.txt");
    EXPECT_STREQ(in.findList[19], "needle");
    EXPECT_STREQ(in.replaceList[0], "thread");
    EXPECT_EQ(in.lastDir, "C:\\docs");
    EXPECT_EQ(in.colors[7], 9);
    EXPECT_EQ(in.presParams[639], 0x5A);
    EXPECT_EQ(in.revision[0], '\0') << "written only, never read";
    EXPECT_EQ(in.mainPositions.Detached[11].cx, 640);
    EXPECT_EQ(in.editPositions.DetachedPos[19].y, -5);
    EXPECT_EQ(in.collectorPos.cx, 200);
    EXPECT_EQ(in.prnData[775], 7);
    EXPECT_EQ(in.prnData3[51], 8);
    EXPECT_EQ(in.findSettings.AddToCollector, 1);
    EXPECT_EQ(in.findSettings.FindEntry, 19);
    EXPECT_EQ(in.findSettings.Scope, kScopeAllBuffers);
}

// The return values differ: a missing file gives false and leaves the defaults such as TabSize 8,
// while an empty directory name gives true on reading and false on writing. The three calls
// together raise a single notice.
TEST_F(IniFileTest, AMissingFileIsAFirstRunAndAnEmptyDirectoryReadsNothing) {
    IniSettings ini;
    InitIniSettings(ini, false);
    EXPECT_FALSE(ReadIniSettings(ctx_, ini));
    EXPECT_EQ(ini.settings.TabSize, 8);
    ctx_.iniDir.clear();
    EXPECT_TRUE(ReadIniSettings(ctx_, ini));
    EXPECT_FALSE(WriteIniSettings(ctx_, ini));
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_EQ(notices_[0].text, "Cannot find initialization directory:  .");
    EXPECT_EQ(notices_[0].title, "Initialization file error");
    EXPECT_EQ(notices_[0].helpId, 4000);
}

TEST_F(IniFileTest, AForeignSettingsRecordIsIgnoredButTheOtherKeysAreTaken) {
    // A record of 2900 bytes, zero but for the 2800 in its first four, is one the reader does not
    // accept as its own.
    std::vector<uint8_t> foreign(2900, 0);
    int32_t size = 2800;
    std::memcpy(foreign.data(), &size, 4);
    Put("Settings", foreign.data(), ULONG(foreign.size()));
    char last[20][260] = {};
    std::strcpy(last[0], "C:\\kept.txt");
    // The whole list is one record of 20 rows with 260 bytes each, 5200 bytes under a single key.
    Put("LastList", last, sizeof last);
    int32_t shortColors[4] = {1, 2, 3, 4};
    Put("Colors", shortColors, sizeof shortColors);  // wrong size: keeps the defaults

    IniSettings ini;
    InitIniSettings(ini, false);
    // Set to something other than 2 beforehand, so the 2 checked below must come from the read,
    // even though the settings record is rejected.
    ini.settings.PageOverlap = 9;
    ASSERT_TRUE(ReadIniSettings(ctx_, ini));
    // Only the settings record is reported; the colour record of 16 bytes is skipped without a
    // notice, and colors[0] stays 7 instead of becoming 1.
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_EQ(notices_[0].text, "Mis-match in saved parameters in\n " + IniFileName(dir_) + ".\nUsing default setup.");
    EXPECT_EQ(notices_[0].title, "INI settings");
    EXPECT_EQ(ini.settings.TabSize, 8);
    EXPECT_EQ(ini.settings.PageOverlap, 2) << "always 2 after a read";
    EXPECT_STREQ(ini.lastList[0], "C:\\kept.txt");
    EXPECT_EQ(ini.colors[0], 7);
}

TEST_F(IniFileTest, ADamagedFileCannotMakeTheEditorReadOutOfBounds) {
    // Written by the regular writer, so the records have the right sizes and only their contents
    // are bad. The reader has to correct the values: DefExtension 5000 becomes 1, TabSize 0
    // becomes 2 and the count 999 becomes kExtensionNames.
    IniSettings bad;
    InitIniSettings(bad, false);
    bad.settings.DefExtension = 5000;
    bad.settings.TabSize = 0;
    std::memset(bad.settings.FontName, 'x', sizeof bad.settings.FontName);
    // Fills the row to its last byte with no terminator. The reader must end it there, which
    // leaves 259 characters; otherwise strlen would run on into the next row.
    std::memset(bad.lastList[2], 'y', 260);
    std::memset(bad.editOptions[0].FileName, 'z', 260);
    bad.extensionCount = 999;
    ASSERT_TRUE(WriteIniSettings(ctx_, bad));

    IniSettings ini;
    InitIniSettings(ini, false);
    ASSERT_TRUE(ReadIniSettings(ctx_, ini));
    EXPECT_EQ(ini.extensionCount, kExtensionNames);
    EXPECT_EQ(ini.settings.DefExtension, 1);
    EXPECT_EQ(ini.settings.TabSize, 2);
    EXPECT_EQ(std::strlen(ini.settings.FontName), sizeof ini.settings.FontName - 1);
    EXPECT_EQ(std::strlen(ini.lastList[2]), 259u);
    EXPECT_EQ(std::strlen(ini.editOptions[0].FileName), 259u);
}

TEST_F(IniFileTest, WriteFailuresAreReportedNotSwallowed) {
    // A directory where the profile file should be: it cannot be written.
    std::filesystem::create_directory(dir_ + "/QUILLPAD.INI");
    IniSettings ini;
    InitIniSettings(ini, false);
    EXPECT_FALSE(WriteIniSettings(ctx_, ini));
    // Either channel will do: the test requires that the failure is told, not whether as a notice
    // or as an error text.
    EXPECT_FALSE(notices_.empty() && errors_.empty());
}

TEST_F(IniFileTest, TheFindSettingsAndHistoriesOfADamagedFileReadAsDefaultsAndCutRows) {
    IniSettings good;
    InitIniSettings(good, false);
    // A complete file comes first, so the three planted records are the only odd ones in it.
    ASSERT_TRUE(WriteIniSettings(ctx_, good));
    uint8_t junk[kFindSettingsSize];
    std::memset(junk, 0xEE, sizeof junk);
    Put("FindSettings", junk, sizeof junk);
    char rows[20][128];
    std::memset(rows, 'f', sizeof rows);
    Put("FindList", rows, sizeof rows);
    // The full list takes 20 * 128 = 2560 bytes; a record of 100 must be left alone as a whole,
    // not copied in part.
    Put("ReplaceList", rows, 100);   // of another size: not read

    IniSettings ini;
    InitIniSettings(ini, false);
    // Set after the initialisation, so it survives only if the reader does not touch the list.
    std::strcpy(ini.replaceList[0], "kept");
    ASSERT_TRUE(ReadIniSettings(ctx_, ini));
    EXPECT_EQ(ini.findSettings.Direction, kSearchForward);
    EXPECT_EQ(ini.findSettings.Scope, kScopeFile);
    EXPECT_EQ(ini.findSettings.FindEntry, 0);
    EXPECT_EQ(ini.findSettings.CaseSensitive, 1);
    EXPECT_EQ(std::strlen(ini.findList[19]), 127u);
    EXPECT_STREQ(ini.replaceList[0], "kept");
}
