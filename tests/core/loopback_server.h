// A test server process on 127.0.0.1: a Python script that binds a free
// port, prints it on its first line and serves until it is stopped. The
// process is stopped by its own id.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

class LoopbackServer {
public:
    // script: path of the Python script; args: its arguments.
    LoopbackServer(const std::string& script, const std::vector<std::string>& args) {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        // Its messages must not keep the test runner's output open.
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // Debian's interpreter: the one whose packages the setup installs.
        std::vector<std::string> argv = {"/usr/bin/python3", "-u", script};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> raw;
        for (std::string& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        // The sanitizer runtime must not be preloaded into the interpreter.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v(*e);
            if (v.rfind("LD_PRELOAD=", 0) == 0 || v.rfind("PYTHONPATH=", 0) == 0) continue;
            env.push_back(v);
        }
        std::vector<char*> rawEnv;
        for (std::string& v : env) rawEnv.push_back(v.data());
        rawEnv.push_back(nullptr);
        if (posix_spawn(&pid_, raw[0], &actions, nullptr, raw.data(), rawEnv.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (pid_ > 0) port_ = readPort(fds[0]);
        close(fds[0]);
    }
    ~LoopbackServer() { stop(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    bool running() const { return pid_ > 0 && port_ > 0; }

    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    // The first line of the server's output; a server that says nothing
    // within the limit (it failed to start) gives 0.
    static int readPort(int fd) {
        std::string line;
        char c;
        pollfd p{fd, POLLIN, 0};
        while (poll(&p, 1, 30000) > 0) {
            const ssize_t n = read(fd, &c, 1);
            if (n != 1) break;
            if (c == '\n') return std::atoi(line.c_str());
            line += c;
        }
        return 0;
    }

    pid_t pid_ = -1;
    int port_ = 0;
};
