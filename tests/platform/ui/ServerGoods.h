#pragma once

// Goods on a fresh embedded database for the grid tests that read in
// packets: Goods (Id, Name "Товар <Id>", Summa <Id> * 1.0101) with Id 1..rows.

#include "support/FirebirdDatabase.h"

#include <memory>
#include <string>

namespace qx::test {

inline std::unique_ptr<FirebirdDatabase> serverGoods(const char* file, int rows) {
    auto fb = std::make_unique<FirebirdDatabase>(file);
    const std::string fill = "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= " + std::to_string(rows) +
                             ") DO BEGIN INSERT INTO Goods VALUES (:i, 'Товар ' || :i, :i * 1.0101); i = i + 1; END END";
    fb->exec({"CREATE TABLE Goods (Id INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(40), Summa NUMERIC(15,4))", fill});
    return fb;
}

} // namespace qx::test
