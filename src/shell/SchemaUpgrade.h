#pragma once

// The schema upgrade that follows the opening of an enterprise database:
// every subsystem's objects are looked up in the catalogue and what is
// missing is made, each step in its own transaction, so an up-to-date
// database only sees the look-ups and a killed upgrade is finished by the
// next start. Older databases get here the status of the report list, the
// state and batch of bank payment orders, the text domain, the log of bonus
// certificates and the stored grid layouts.

#include "core/data/Schema.h"
#include "platform/db/Firebird.h"

// Runs the upgrade (the main window's `UpgradeSchema`). A failed step is
// shown in the statement error window "Ошибка!" with its message and
// statement (an unattended run writes it to its protocol) and the next step
// runs; the report tells what was made and what failed, for a caller that
// must end with a failure. A unique index that rows already in the table
// refuse (a key held twice) is no failure: the keys and their rows are
// written to the error log and shown as a warning (in an unattended run,
// to its protocol), and the start goes on without that index.
// `beforeChange` is called right before the first statement that changes the
// database.
schema::Report UpgradeSchema(qx::db::Attachment& att, const std::function<void()>& beforeChange = {});

// Whether the attachment's login may change the schema: the database's
// owner, the server's administrator, or a login in the administrator's role.
// An ordinary login (the users' login on a server) may only check it.
bool LoginMayChangeSchema(qx::db::Attachment& att);
