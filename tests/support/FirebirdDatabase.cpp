#include "support/FirebirdDatabase.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <system_error>

namespace qx::test {

namespace fs = std::filesystem;

namespace {

db::ConnectParams paramsFor(const fs::path& file) {
    db::ConnectParams p;
    p.database = file.string();
    return p;
}

// Test databases are thrown away, so their commits need not wait for the
// disk (copies of a template inherit the setting).
db::CreateOptions scratchOptions() {
    db::CreateOptions o;
    o.forcedWrites = false;
    return o;
}

// The running test program and the moment it was built: a template made by
// an older build of the program may hold an older schema.
std::string programStamp(fs::path& program) {
    std::error_code ec;
    program = fs::read_symlink("/proc/self/exe", ec);
    struct stat st {};
    if (ec || ::stat(program.c_str(), &st) != 0) return {};
    std::ostringstream s;
    s << st.st_size << ':' << st.st_mtim.tv_sec << '.' << st.st_mtim.tv_nsec;
    return s.str();
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Holds an exclusive lock on a file while it lives, so that test programs
// started at once make a template only once.
class FileLock {
public:
    explicit FileLock(const fs::path& p) : fd_(::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0)
            throw std::system_error(errno, std::generic_category(), "lock " + p.string());
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_;
};

// The template of this test program and name, made when missing or stale.
fs::path templateFor(const std::string& name, const FirebirdDatabase::Builder& build) {
    fs::path program;
    const std::string stamp = programStamp(program);
    const fs::path folder = fs::temp_directory_path() / ("quaxel-test-templates-" + std::to_string(::getuid()));
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    const std::string key =
        std::to_string(std::hash<std::string>{}(program.string() + '\n' + name));
    const fs::path file = folder / (key + ".fdb");
    const fs::path stampFile = folder / (key + ".stamp");

    FileLock lock(folder / (key + ".lock"));
    if (!stamp.empty() && fs::exists(file) && fs::exists(stampFile) && readFile(stampFile) == stamp)
        return file;

    const fs::path making = folder / (key + ".making.fdb");
    fs::remove(making);
    {
        db::Attachment att = db::Attachment::create(paramsFor(making), scratchOptions());
        build(att);
        att.detach();
    }
    fs::rename(making, file);
    std::ofstream(stampFile, std::ios::binary | std::ios::trunc) << stamp;
    return file;
}

db::Attachment copyAndAttach(const fs::path& from, const db::ConnectParams& params) {
    fs::copy_file(from, params.database, fs::copy_options::overwrite_existing);
    return db::Attachment::attach(params);
}

} // namespace

FirebirdDatabase::FirebirdDatabase(const std::string& name)
    : dir_("quaxel-fb"), params_(paramsFor(dir_.path() / name)),
      att_(db::Attachment::create(params_, scratchOptions())) {}

FirebirdDatabase::FirebirdDatabase(const std::string& name, const Builder& build)
    : dir_("quaxel-fb"), params_(paramsFor(dir_.path() / name)),
      att_(copyAndAttach(templateFor(name, build), params_)) {}

FirebirdDatabase::FirebirdDatabase(const std::string& name, const CopyOf& source)
    : dir_("quaxel-fb"), params_(paramsFor(dir_.path() / name)), att_(copyAndAttach(source.file, params_)) {}

FirebirdDatabase::~FirebirdDatabase() {
    try {
        att_.detach();
    } catch (...) {
    }
}

void FirebirdDatabase::exec(std::initializer_list<std::string_view> statements) {
    for (auto sql : statements) {
        db::Transaction tx(att_);
        att_.executeImmediate(tx, sql);
        tx.commit();
    }
}

} // namespace qx::test
