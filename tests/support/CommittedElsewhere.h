#pragma once

// What a second workstation writes at the moment a test meets a run
// half-way: the statements in one transaction of their own on another
// attachment, committed. False when one of them was refused, as a row the
// run holds refuses it (the engine does not wait for a lock).

#include "platform/db/Firebird.h"

#include <exception>
#include <initializer_list>
#include <string_view>

namespace qx::test {

inline bool CommittedElsewhere(db::Attachment& Other, std::initializer_list<std::string_view> Statements) {
    db::Transaction tx(Other);
    try {
        for (std::string_view sql : Statements) db::Statement(Other, sql).execute(tx);
        tx.commit();
        return true;
    } catch (const std::exception&) {
        try {
            tx.rollback();
        } catch (const std::exception&) {
        }
        return false;
    }
}

} // namespace qx::test
