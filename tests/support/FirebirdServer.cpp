#include "support/FirebirdServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace qx::test {

namespace fs = std::filesystem;

namespace {

// The installed engine's programs, by absolute path.
constexpr const char* kServerProgram = "/usr/sbin/firebird";
constexpr const char* kIsqlProgram = "/usr/bin/isql-fb";

// The program's engine root (the installed engine's files with the
// program's configuration and its server-side module): the one the embedded
// engine of this test program runs from.
fs::path programEngineRoot() {
    if (const char* set = std::getenv("FIREBIRD"); set && *set && fs::exists(fs::path(set) / "plugins.conf"))
        return set;
    fs::path folder = fs::read_symlink("/proc/self/exe").parent_path();
    for (;;) {
        if (fs::exists(folder / "firebird" / "plugins.conf")) return folder / "firebird";
        if (folder == folder.parent_path()) break;
        folder = folder.parent_path();
    }
    throw std::runtime_error("no engine root \"firebird\" above the test program");
}

std::string randomPassword() {
    unsigned char bytes[8] = {};
    std::ifstream random("/dev/urandom", std::ios::binary);
    random.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    if (!random) throw std::runtime_error("no random bytes for a password");
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t length = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
        ::close(fd);
        throw std::runtime_error(std::string("no free port: ") + std::strerror(errno));
    }
    ::close(fd);
    return ntohs(a.sin_port);
}

bool listening(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// This process's environment with the engine's variables of the server's
// root: its configuration, its lock files, no login taken from outside.
std::vector<std::string> engineEnvironment(const fs::path& root, const fs::path& lock) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view v = *e;
        if (v.starts_with("FIREBIRD=") || v.starts_with("FIREBIRD_LOCK=") || v.starts_with("ISC_USER=") ||
            v.starts_with("ISC_PASSWORD="))
            continue;
        env.emplace_back(v);
    }
    env.push_back("FIREBIRD=" + root.string());
    env.push_back("FIREBIRD_LOCK=" + lock.string());
    return env;
}

// Starts a program by absolute path with an argument vector, its standard
// output and error into `output`, its standard input from `input` (or
// nothing). It gets SIGKILL when this process ends, so that a test killed by
// its time limit leaves no server behind. The input is written before the
// call returns.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& output,
            const std::string* input) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    if (input && ::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (out < 0) throw std::runtime_error(output.string() + ": " + std::strerror(errno));
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only calls that are safe between fork and exec.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        const int in = input ? pipeFds[0] : ::open("/dev/null", O_RDONLY);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out);
    if (pid < 0) {
        if (input) {
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
        }
        throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
    }
    if (input) {
        ::close(pipeFds[0]);
        const char* p = input->data();
        size_t left = input->size();
        while (left > 0) {
            const ssize_t n = ::write(pipeFds[1], p, left);
            if (n <= 0) break;
            p += n;
            left -= size_t(n);
        }
        ::close(pipeFds[1]);
    }
    return pid;
}

std::string readText(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void linkOrCopy(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_hard_link(fs::canonical(from), to, ec);
    if (ec) fs::copy_file(fs::canonical(from), to, fs::copy_options::overwrite_existing);
}

} // namespace

FirebirdServer::FirebirdServer()
    : root_(dir_.path() / "root"), lock_(dir_.path() / "lock"), data_(dir_.path() / "data") {
    if (::access(kServerProgram, X_OK) != 0)
        throw std::runtime_error(std::string("no Firebird server program ") + kServerProgram +
                                 " (scripts/setup.sh installs firebird3.0-server)");
    for (const fs::path& p : {root_, lock_, data_, dir_.path() / "tmp"}) fs::create_directories(p);
    adminPassword_ = randomPassword();
    ownerPassword_ = randomPassword();
    port_ = freePort();
    makeRoot(programEngineRoot());
    makeLogins();
    start();
}

FirebirdServer::~FirebirdServer() {
    try {
        stop();
    } catch (...) {
        // The destructor of a test's server: a server that would not stop
        // was killed, and there is no one to tell.
    }
}

void FirebirdServer::makeRoot(const fs::path& engineRoot) {
    // The engine's files as they are, except what the server reads as its
    // own: the configuration, and the modules it loads, which must be files
    // inside its root (a linked folder is refused).
    for (const fs::directory_entry& e : fs::directory_iterator(engineRoot)) {
        const std::string name = e.path().filename().string();
        if (name == "firebird.conf" || name == "plugins.conf" || name == "databases.conf" || name == "intl" ||
            name == "udr" || name.starts_with("security"))
            continue;
        fs::create_symlink(fs::canonical(e.path()), root_ / name);
    }
    for (const char* folder : {"intl", "udr"}) {
        fs::create_directories(root_ / folder);
        for (const fs::directory_entry& e : fs::directory_iterator(engineRoot / folder))
            linkOrCopy(e.path(), root_ / folder / e.path().filename());
    }
    fs::copy_file(engineRoot / "plugins.conf", root_ / "plugins.conf");
    std::ofstream(root_ / "databases.conf") << "# the server's databases are named by their paths\n";
    std::ofstream conf(root_ / "firebird.conf");
    conf << "# A server of one test run: its own port of 127.0.0.1, logins and lock files.\n"
         << "ServerMode = Super\n"
         << "RemoteServicePort = " << port_ << "\n"
         << "RemoteBindAddress = 127.0.0.1\n"
         << "IpcName = quaxel-test-" << port_ << "\n"
         << "SecurityDatabase = " << (root_ / "security3.fdb").string() << "\n"
         << "AuthServer = Srp\n"
         << "UserManager = Srp\n"
         << "WireCrypt = Enabled\n"
         << "UdfAccess = None\n"
         << "TempDirectories = " << (dir_.path() / "tmp").string() << "\n";
    if (!conf.flush()) throw std::runtime_error("cannot write " + (root_ / "firebird.conf").string());
}

void FirebirdServer::makeLogins() {
    // The security database and the logins, made by the engine's own tool
    // in-process over the new root before the server runs; the passwords go
    // through its standard input.
    const std::string script = "CREATE DATABASE '" + (root_ / "security3.fdb").string() + "';\n" +
                               "CREATE USER SYSDBA PASSWORD '" + adminPassword_ + "' USING PLUGIN Srp;\n" +
                               "CREATE USER " + ownerLogin_ + " PASSWORD '" + ownerPassword_ + "' USING PLUGIN Srp;\n" +
                               "GRANT CREATE DATABASE TO USER " + ownerLogin_ + ";\n" + "COMMIT;\n";
    const fs::path log = dir_.path() / "logins.txt";
    const pid_t pid = spawn({kIsqlProgram, "-q", "-b", "-user", "SYSDBA"}, engineEnvironment(root_, lock_), log, &script);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the test server's logins were not made: " + readText(log));
}

void FirebirdServer::start() {
    if (pid_ > 0) return;
    pid_ = spawn({kServerProgram}, engineEnvironment(root_, lock_), dir_.path() / "server.txt", nullptr);
    waitUntilListening();
}

void FirebirdServer::waitUntilListening() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        if (listening(port_)) return;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("the test server ended at its start: " + output());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop();
    throw std::runtime_error("the test server does not listen on port " + std::to_string(port_) + ": " + output());
}

void FirebirdServer::stop() {
    if (pid_ <= 0) return;
    // Killed, as a crash or a pulled plug would end it: what its clients
    // committed is on the disk, the rest is gone. (The server's own shutdown
    // on SIGTERM does not finish while it is bound to die with its parent.)
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

std::string FirebirdServer::output() const { return readText(dir_.path() / "server.txt"); }

std::string FirebirdServer::address() const { return "127.0.0.1/" + std::to_string(port_); }

std::string FirebirdServer::database(const std::string& name) const { return address() + ":" + (data_ / name).string(); }

db::ConnectParams FirebirdServer::admin(const std::string& database) const {
    db::ConnectParams p;
    p.database = database;
    p.user = "SYSDBA";
    p.password = adminPassword_;
    return p;
}

db::ConnectParams FirebirdServer::owner(const std::string& database) const {
    db::ConnectParams p;
    p.database = database;
    p.user = ownerLogin_;
    p.password = ownerPassword_;
    return p;
}

std::string FirebirdServer::copyOfDatabase(const std::string& name, const fs::path& file) const {
    fs::copy_file(file, data_ / name, fs::copy_options::overwrite_existing);
    return database(name);
}

} // namespace qx::test
