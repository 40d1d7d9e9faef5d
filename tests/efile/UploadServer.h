#pragma once
// Real upload servers on 127.0.0.1 for the transmission tests (upload_server.py beside this
// file), and the certificates they present, made afresh by openssl for each test program.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/TestSupport.h"

extern char** environ;

namespace tolvar::test {

// Debian's python, which has pyftpdlib; another python on PATH may not.
inline std::string Python() {
    std::error_code ec;
    return std::filesystem::exists("/usr/bin/python3", ec) ? "/usr/bin/python3" : "python3";
}

struct Certificate {
    std::string cert;
    std::string key;
};

// A self-signed certificate for 127.0.0.1 in dir; name tells two apart.
inline Certificate MakeCertificate(const std::filesystem::path& dir, const std::string& name) {
    Certificate made{(dir / (name + "-cert.pem")).string(), (dir / (name + "-key.pem")).string()};
    RunProgram("/usr/bin/env", {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                           "-keyout", made.key, "-out", made.cert, "-days", "2", "-subj", "/CN=127.0.0.1",
                           "-addext", "subjectAltName=IP:127.0.0.1"});
    return made;
}

class UploadServer {
public:
    // kind "http" or "ftps"; root is where uploads land; extra arguments as upload_server.py takes.
    UploadServer(const std::string& kind, const std::filesystem::path& root, std::vector<std::string> extra)
        : UploadServer(SourceDir() / "tests/efile/upload_server.py",
                       Prepend({kind, root.string()}, std::move(extra))) {}
    // Another server script of the same kind: it prints "PORT <n>" once it listens.
    UploadServer(const std::filesystem::path& script, std::vector<std::string> arguments) {
        std::vector<std::string> argv{Python(), "-u", script.string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const int rc = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (rc != 0) {
            pid_ = 0;
            close(out[0]);
            return;
        }
        // "PORT <n>" once it listens.
        FILE* in = fdopen(out[0], "r");
        char line[64] = {};
        if (in && std::fgets(line, sizeof line, in)) std::sscanf(line, "PORT %d", &port_);
        if (in) std::fclose(in);
    }
    ~UploadServer() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    UploadServer(const UploadServer&) = delete;
    UploadServer& operator=(const UploadServer&) = delete;

    int Port() const { return port_; }

private:
    static std::vector<std::string> Prepend(std::vector<std::string> first, std::vector<std::string> rest) {
        first.insert(first.end(), rest.begin(), rest.end());
        return first;
    }
    pid_t pid_ = 0;
    int port_ = 0;
};

// A port on 127.0.0.1 with nobody listening.
inline int ClosedPort() { return 9; }

}  // namespace tolvar::test
