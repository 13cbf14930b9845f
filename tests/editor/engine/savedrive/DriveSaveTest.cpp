// A save on a real FTP drive: pyftpdlib behind the daemon and its FUSE
// front end. The text, its backup and its autosave copy land on the server.
#include <gtest/gtest.h>
#include <cstring>
#include "editor/engine/save/Autosave.h"
#include "editor/engine/save/EditorLogs.h"
#include "tests/editor/engine/EngineFixture.h"
#include "editor/engine/load/FileLoad.h"
#include "tests/ftpfs/support/FtpTestServer.h"
#include "tests/ftpfs/mount/MountedDrive.h"
#include "editor/engine/save/SaveFile.h"
#include "tests/editor/engine/ScriptedQuestions.h"

namespace {

using namespace ftptest;

// The save goes through the mounted drive, while most checks read the files straight from the
// server, so text held back on the way would show as a mismatch. A missing FUSE or a server that
// does not start skips the test instead of failing it.
TEST(DriveSave, SavesWithBackupAndAutosaveOnAnFtpDrive) {
    if (std::string why = FuseMissing(); !why.empty()) GTEST_SKIP() << why;
    auto server = FtpTestServer::Start(ServerKind::PyFtpd);
    if (!server) GTEST_SKIP() << FtpTestServer::LastError();
    server->WriteFile("notes.txt", "first version\r\n");
    MountedDrive drive;
    std::string host = "127.0.0.1:" + std::to_string(server->Port()) + ";" + server->User() + ";" + server->Password();
    ASSERT_TRUE(drive.Attach({"-o", "PA", host})) << drive.Why();
    // Turns a file's name into its path below the mount point. The first character of the server's
    // path is dropped before the rest goes to the drive.
    auto on = [&](const std::string& name) { return drive.At(server->RemotePath(name).substr(1)); };

    EngineWorld w;
    ScriptedQuestions questions;
    Settings().SaveBak = 1;
    Settings().AutoSave = 1;
    ResetBufferText(w.buf());
    ASSERT_EQ(qp::LoadFile(w.buf(), on("notes.txt"), qp::LoadOptions{}), qp::LoadOk);
    AllocLineTags(w.buf());
    ASSERT_EQ(w.Text(), "first version\r\n");
    std::string second = "second version\r\nwith a line more\r\n";
    // The whole text is replaced in the buffer, so the file still holds the first version until
    // SaveFile runs. That older text is what notes.bak must contain afterwards.
    DeleteText(&w.cursor, 0, w.buf()->TextLen, 1, 0);
    InsertText(&w.cursor, 0, second.data(), static_cast<LONG>(second.size()), 1, 0);
    ASSERT_TRUE(qp::SaveFile(w.buf(), w.buf()->FileName, 0)) << (questions.Asked().empty() ? "" : questions.Asked()[0]);
    EXPECT_EQ(server->ReadFile("notes.txt"), second);
    EXPECT_EQ(server->ReadFile("notes.bak"), "first version\r\n");
    EXPECT_EQ(w.buf()->Modified, 0);

    // The draft is typed after the save, so buffer and file differ by these six bytes. The
    // autosave must carry them into notes.bka and leave notes.txt at the saved text.
    InsertText(&w.cursor, 0, "draft ", 6, 1, 0);
    ASSERT_TRUE(qp::MakeAutosaveName(w.buf(), 0, w.buf()->FileName));
    qp::HandleAutosaveMessage(&w.main, 0);
    EXPECT_EQ(server->ReadFile("notes.bka"), "draft " + second);
    EXPECT_EQ(server->ReadFile("notes.txt"), second);

    // Read back through the drive as well, and nothing else was left there.
    EXPECT_EQ(ReadFileText(on("notes.txt")), second);
    for (const char* name : {"notes.txt", "notes.bak", "notes.bka"}) EXPECT_TRUE(server->Exists(name)) << name;
    std::string listing;
    // The listing is of the drive's top folder and includes hidden names, so a leftover whose name
    // contains "~sv" is found wherever it stands in the name.
    ASSERT_EQ(RunTool({"ls", "-a", on("")}, &listing), 0);
    EXPECT_EQ(listing.find("~sv"), std::string::npos) << listing;
}

} // namespace
