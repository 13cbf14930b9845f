// One large file on a loopback FTP server (vsftpd when it can run, else
// pyftpdlib) for the download benchmarks, made once per run.
//   SKIFFD_BENCH_MB   file size in MiB (each benchmark names its default)
#pragma once
#include "tests/ftpfs/support/FtpTestServer.h"
#include "ftpfs/trace/Trace.h"

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

struct BenchFileServer {
    std::unique_ptr<ftptest::FtpTestServer> server;
    int64_t size = 0;
    std::string name = "bench.bin";

    explicit BenchFileServer(int64_t defaultMb) {
        skiffd::SetTraceToStdout(false);
        server = ftptest::FtpTestServer::Start(ftptest::ServerKind::Vsftpd);
        if (!server) server = ftptest::FtpTestServer::Start(ftptest::ServerKind::PyFtpd);
        if (!server) return;
        const char* mb = std::getenv("SKIFFD_BENCH_MB");
        size = int64_t(mb ? std::atoll(mb) : defaultMb) << 20;
        server->WriteFile(name, "");
        // A file of real bytes (not a sparse hole), written in 1 MiB blocks.
        int fd = open(server->LocalPath(name).c_str(), O_WRONLY | O_TRUNC);
        std::vector<char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i) block[i] = char(i * 131 + 7);
        for (int64_t done = 0; done < size; done += int64_t(block.size()))
            if (write(fd, block.data(), block.size()) < 0) break;
        close(fd);
    }
};
