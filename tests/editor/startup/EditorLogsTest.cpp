// The editor's logs: where they go and what an entry looks like.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "EditorState.h"
#include "os2/internal/DriveTable.h"
#include "QuillpadLogs.h"
#include "records/Main.h"

namespace {

std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class EditorLogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qp_logs_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        quillpad::Editor().IniDir = os2::DrivePathOf(dir_);
    }
    void TearDown() override {
        quillpad::Editor().IniDir.clear();
        SetMainObject(nullptr);
        std::filesystem::remove_all(dir_);
    }
    std::string dir_;
};

TEST_F(EditorLogsTest, FileNamesFollowTheLengthOfTheInitialisationDirectory) {
    quillpad::Editor().IniDir = "C:\\";
    EXPECT_EQ(quillpad::LogFileName("qp_error.log"), "C:\\qp_error.log");
    quillpad::Editor().IniDir = "C:\\work";
    EXPECT_EQ(quillpad::LogFileName("qp_debug.log"), "C:\\work\\qp_debug.log");
    quillpad::Editor().IniDir.clear();
    std::string root = quillpad::LogFileName("qp_dump.log");
    ASSERT_EQ(root.size(), std::string("C:\\qp_dump.log").size());
    EXPECT_EQ(root.substr(1), ":\\qp_dump.log") << "the boot drive's root";
}

TEST_F(EditorLogsTest, EntriesAreAppendedWithTheirTimeAndVersion) {
    quillpad::WriteErrorLog("first", false);
    quillpad::WriteErrorLog("second", false);
    quillpad::WriteErrorLog("", false);
    std::string log = Read(dir_ + "/qp_error.log");
    EXPECT_NE(log.find("\nLogged @ "), std::string::npos);
    EXPECT_NE(log.find("Version 1.02.00\nfirst\n"), std::string::npos);
    EXPECT_LT(log.find("first"), log.find("second"));
    EXPECT_EQ(log.find("Logged @", log.find("second")), std::string::npos) << "an empty text writes nothing";

    quillpad::WriteDebugLog(std::string(2000, 'd'));
    std::string debug = Read(dir_ + "/qp_debug.log");
    EXPECT_LE(debug.size(), 852u) << "an entry is cut to its buffer";
}

TEST_F(EditorLogsTest, OperationsLinesOnlyWhileTheEditorRuns) {
    quillpad::WriteOpsLog("InfoMsg: nothing");
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/tw_ops.log"));
    Main main;
    SetMainObject(&main);
    quillpad::WriteOpsLog("InfoMsg: Closed Quillpad.");
    std::string ops = Read(dir_ + "/tw_ops.log");
    EXPECT_EQ(ops.substr(0, 2), "\r\n");
    EXPECT_NE(ops.find(" - InfoMsg: Closed Quillpad."), std::string::npos);
}

TEST_F(EditorLogsTest, DumpLinesWithHeaderAndBlankLine) {
    quillpad::WriteDumpLog("Termination code: 0", true, true);
    quillpad::WriteDumpLog("Pointers:", false, false);
    std::string dump = Read(dir_ + "/qp_dump.log");
    EXPECT_EQ(dump.find("\n/" + std::string(39, '*') + "/\nLogged @ "), 0u);
    EXPECT_NE(dump.find("Termination code: 0\r\n\r\nPointers:\r\n"), std::string::npos);
}

TEST_F(EditorLogsTest, AnUnwritableLogLosesItsEntryQuietly) {
    quillpad::Editor().IniDir = os2::DrivePathOf(dir_) + "\\missing\\deeper";
    int boxes = 0;
    quillpad::Editor().logOpenFailed = [&](const std::string&) { ++boxes; };
    quillpad::WriteErrorLog("lost", false);
    quillpad::Editor().logOpenFailed = nullptr;
    EXPECT_EQ(boxes, 0) << "a missing path is no reason for a box";
}

}  // namespace
