// The users: accounts and groups with their rights, the logs of connections
// and actions, and the rights tree.

#include "core/data/Module.h"
#include "users/UserSchema.h"

void QuaxelRegisterModule_users() {
    using namespace qx::modules;
    Module m;
    m.Name = "users";
    m.Depends = {"core_data", "ui_grids"};
    m.Schema = {schema::userSchema};
    RegisterModule(std::move(m));
}
