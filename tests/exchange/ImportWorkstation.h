#pragma once

// A second workstation for the races of the exchange import: this test
// program started again as a process of its own on the test's database, its
// side being the test ImportWorkstationProcess.Runs (ImportRace_test.cpp).
// It imports a file, or appends documents to one as the document save's text
// copy does, and hands over to the test by files in its folder:
//
//   import: "paused" once it has come to the statement QX_IMPORT_PAUSE (its
//           documents before it written, not committed), then waits for "go";
//           "done" with its protocol, a first line "1" when the file went in
//           whole, "0" otherwise.
//   export: for every file "append-N" the test writes, appends the lines that
//           file holds as one block to QX_IMPORT_FILE and answers "appended-N";
//           for "hold-N" it takes the file's lock, writes the first half of
//           the lines, answers "holding-N", and writes the rest and lets the
//           lock go a moment later.

#include "platform/db/Firebird.h"
#include "support/SelfTestProcess.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace import_race {

struct Workstation {
    std::filesystem::path folder;
    std::unique_ptr<qx::test::SelfTestProcess> process;

    Workstation(const std::filesystem::path& Folder, const qx::db::ConnectParams& Database, const std::string& Mode,
                const std::string& File, int PauseAt = 0)
        : folder(Folder) {
        std::filesystem::create_directories(folder);
        process = std::make_unique<qx::test::SelfTestProcess>(
            folder, "ImportWorkstationProcess.*",
            std::vector<std::string>{"QX_IMPORT_DIR=" + folder.string(), "QX_IMPORT_DB=" + Database.database,
                                     "QX_IMPORT_USER=" + Database.user, "QX_IMPORT_PASSWORD=" + Database.password,
                                     "QX_IMPORT_MODE=" + Mode, "QX_IMPORT_FILE=" + File,
                                     "QX_IMPORT_PAUSE=" + std::to_string(PauseAt)});
    }
    bool waitFor(const std::string& Name) { return process->waitForFile(Name); }
    void signal(const std::string& Name, const std::string& Text = "") {
        const std::filesystem::path temp = folder / (Name + ".part");
        std::ofstream(temp, std::ios::binary) << Text;
        std::filesystem::rename(temp, folder / Name);
    }
    std::vector<std::string> lines(const std::string& Name) const {
        std::ifstream in(folder / Name);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    std::string output() const { return process->output(); }
    void kill() { process->kill(); }
};

} // namespace import_race
