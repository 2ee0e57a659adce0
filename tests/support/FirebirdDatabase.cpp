#include "support/FirebirdDatabase.h"

namespace qx::test {

namespace {
db::ConnectParams paramsFor(const std::filesystem::path& file) {
    db::ConnectParams p;
    p.database = file.string();
    return p;
}
} // namespace

FirebirdDatabase::FirebirdDatabase(const std::string& name)
    : dir_("quaxel-fb"), params_(paramsFor(dir_.path() / name)),
      att_(db::Attachment::create(params_)) {}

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
