// A buffer loaded from a real file in a folder of its own, with the
// questions answered from a script and the save's settings reset.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include "tests/os2/fs/TempDir.h"
#include "editor/engine/save/EditorLogs.h"
#include "tests/editor/engine/EngineFixture.h"
#include "editor/engine/load/FileLoad.h"
#include "editor/engine/save/SaveFile.h"
#include "tests/editor/engine/ScriptedQuestions.h"
#include "editor/engine/save/WorkerThread.h"
#include "os2.h"

struct FileWorld : EngineWorld {
    TempDir dir;
    ScriptedQuestions questions;
    std::vector<std::string> errorLog, opsLog;

    FileWorld() {
        setenv("TW_DISPLAY", "headless", 1);
        qp::SaveThreadNotices() = qp::SaveNotices{};
        qp::Logs() = qp::LogWriters{};
        qp::Logs().errorLog = [this](const std::string& text, bool) { errorLog.push_back(text); };
        qp::Logs().opsLog = [this](const std::string& text) { opsLog.push_back(text); };
        questions.SetStanding(kAnswerOk);
    }
    ~FileWorld() {
        if (buffer->hFile) DosClose(buffer->hFile);
        buffer->hFile = 0;
        qp::Logs() = qp::LogWriters{};
        qp::SaveThreadNotices() = qp::SaveNotices{};
    }

    std::string Path(const std::string& name) const { return dir / name; }
    void WriteFile(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::string ReadFile(const std::string& name) const { return ReadPath(Path(name)); }
    static std::string ReadPath(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
    // The names in the folder, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(dir.Path())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Loads the file (written first when bytes are given) as the load does.
    void Open(const std::string& path, bool lock = false) {
        ResetBufferText(buffer.get());
        ResetEditCursor(&cursor);
        qp::LoadOptions options;
        options.autoLock = lock;
        ASSERT_EQ(qp::LoadFile(buffer.get(), path, options), qp::LoadOk) << path;
        AllocLineTags(buffer.get());
        buffer->Modified = 0;
    }
    void OpenNew(const std::string& name, const std::string& bytes, bool lock = false) {
        WriteFile(name, bytes);
        Open(Path(name), lock);
    }
    // Replaces the whole text as an edit would.
    void SetText(const std::string& text) {
        DeleteText(&cursor, 0, buffer->TextLen, 1, 0);
        InsertText(&cursor, 0, text.data(), static_cast<LONG>(text.size()), 1, 0);
        ASSERT_EQ(Text(), text);
    }
    BOOL Save() { return qp::SaveFile(buffer.get(), buffer->FileName, 0); }
};

// True when run as root (mounts, and permissions that do not hold for root).
inline bool IsRoot() { return geteuid() == 0; }
