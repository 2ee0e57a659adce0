#pragma once

#include "core/data/Schema.h"

namespace schema {

// The server side of the smart cards: the card keys of the database, the
// procedures sys_login and sys_admin_login and the functions udf_XGetIC,
// udf_XGetCheckStringDES, udf_XGetTermKey and udf_XGetCardKey. Their cipher
// is QX_DES3 of our server module (quaxel_udr); the schema is made without
// the module and declares the function once the server has it. sys_login,
// whose presence switches the card step of the login on, is made only once
// SmartCardKeys holds the keys.
Unit smartCardSchema();

// The objects of the smart cards that no login but the owner's is given:
// the keys, the login challenges, the ciphers and the card administration's
// functions (upper-cased, as the catalogue names them). The login procedures
// reach them with their own rights.
const std::vector<std::string>& smartCardOwnerObjects();

} // namespace schema
