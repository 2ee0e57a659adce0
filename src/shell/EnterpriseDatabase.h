#pragma once

#include "core/data/Schema.h"
#include "platform/db/Firebird.h"

#include <string>

// The enterprise database as the program opens it at start: a local file
// that does not exist yet is created (first start), and the schema is brought
// up to date before anything else touches the data.
struct OpenedDatabase {
    qx::db::Attachment attachment;
    bool created = false;
    schema::Report schema;
};

// True for a database given as a plain file path (opened by the embedded
// engine); false for "host:path" and "host/port:path".
bool isLocalDatabase(const std::string& database);

OpenedDatabase openEnterpriseDatabase(const qx::db::ConnectParams& params);
