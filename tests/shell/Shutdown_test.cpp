/*
 * Checks the closing steps of the program: the optional log of what was destroyed, the order in
 * which cached windows are released, and the removal of a private temporary folder. The log tests
 * point a TDestroyLog into a temporary folder, run the code and compare the lines, stripped of
 * their stamps by texts(), with an exact list. Cached windows, error log settings and the
 * application object outlive a single test, so the tests that touch them put them back at their
 * end. The folder tests work first on path strings alone, then on real folders and a link.
 */
#include "shell/Shutdown.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "platform/ui/Application.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> readLines(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The texts of the log's lines, behind their time stamps.
std::vector<std::string> texts(const fs::path& p) {
    std::vector<std::string> out;
    // A line such as "05.03.2024 10:07:09:123 User.LogOut" gives "User.LogOut". A line without a
    // stamp fails the check and still adds an empty text, so the lists compared later keep their
    // positions.
    const std::regex stamp(R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d:\d{3} (.*)$)");
    for (const auto& line : readLines(p)) {
        std::smatch m;
        EXPECT_TRUE(std::regex_match(line, m, stamp)) << line;
        out.push_back(m[1]);
    }
    return out;
}

TEST(Shutdown, TheLogWritesStampedLinesOnlyWhenSwitchedOn) {
    qx::test::TempDir dir;
    TDestroyLog log;
    log.FileName = (dir / "DESTROY_PROTOCOLS_x.txt").string();
    // On is still false here, and Write must not even create an empty file.
    log.Write("not written");
    EXPECT_FALSE(fs::exists(log.FileName));
    log.On = true;
    log.Write("TfrmMain.FormClose");
    log.Write("User.LogOut");
    EXPECT_EQ(texts(log.FileName), (std::vector<std::string>{"TfrmMain.FormClose", "User.LogOut"}));
    log.Reset();
    EXPECT_FALSE(fs::exists(log.FileName));
}

TEST(Shutdown, CachedWindowsAreReleasedInTheirOrderAndAFailureStopsNoOther) {
    qx::test::TempDir dir;
    // The release that fails below is reported to Err.Prt, so the error log has to point into this
    // folder before DestroyAllForms runs.
    InitErrorLogs(dir.path().string(), "", "WS");
    TDestroyLog log;
    log.On = true;
    log.FileName = (dir / "log.txt").string();
    std::vector<std::string> released;
    // Makes the two callbacks of an entry: whether the window exists, and how to free it. A
    // failing one throws before it notes its name, so it is missing from released.
    auto cached = [&](const char* name, bool present, bool fails) {
        return TCachedForm{[present] { return present; },
                           [&released, name, fails] {
                               if (fails) throw std::runtime_error("cannot free");
                               released.push_back(name);
                           }};
    };
    // Handed over in another order than they are released.
    SetCachedForm("frmPrintQueue", cached("frmPrintQueue", true, false));
    SetCachedForm("frmLabelKart", cached("frmLabelKart", true, false));
    SetCachedForm("frmDocPrice", cached("frmDocPrice", true, true));
    SetCachedForm("frmDoc", cached("frmDoc", false, false));
    SetCachedForm("frmDocRowKart", cached("frmDocRowKart", true, false));
    // This name has no place in the fixed order: it is released after the others and leaves no
    // line in the log.
    SetCachedForm("frmOfAPlugIn", cached("frmOfAPlugIn", true, false));
    DestroyAllForms(log);
    // The entries outlive this test but refer to its local vector, so they are emptied before the
    // vector goes.
    for (const char* g : {"frmPrintQueue", "frmLabelKart", "frmDocPrice", "frmDoc", "frmDocRowKart", "frmOfAPlugIn"})
        SetCachedForm(g, {});
    EXPECT_EQ(released, (std::vector<std::string>{"frmDocRowKart", "frmLabelKart", "frmPrintQueue", "frmOfAPlugIn"}));
    // frmDocPrice is logged although it threw, because its line is written before the release.
    // frmDoc was not present and has neither line nor release.
    EXPECT_EQ(texts(log.FileName),
              (std::vector<std::string>{"FreeAndNil(frmDocRowKart);", "FreeAndNil(frmDocPrice)",
                                        "FreeAndNil(frmLabelKart)", "frmPrintQueue.isDisabled := True",
                                        "frmPrintQueue.PrintThread.Terminate",
                                        "frmPrintQueue.PrintThread.OnThreadTerminate(frmPrintQueue.PrintThread)",
                                        "FreeAndNil(frmPrintQueue)"}));
    // The failure is in the error log under the global's name.
    std::stringstream err;
    err << std::ifstream(dir / "Err.Prt").rdbuf();
    EXPECT_NE(err.str().find("frmDocPrice"), std::string::npos);
    EXPECT_NE(err.str().find("FreeAndNil"), std::string::npos);
    SetErrorLogNames("", "");
    SetErrorLogWriter({});
}

TEST(Shutdown, OpenCubeWindowsAreFreedFirst) {
    struct TfrmCube : qx::ui::Form {
        using qx::ui::Form::Form;
        std::string className() const override { return "TfrmCube"; }
    };
    auto& app = qx::ui::app();
    app.reset();
    // The Watch tests false once its form is freed, so the forms can be checked afterwards without
    // touching a dangling pointer.
    qx::ui::Watch<qx::ui::Form> a(app.createForm<TfrmCube>("Cube1"));
    qx::ui::Watch<qx::ui::Form> other(app.createForm<qx::ui::Form>("frmOther"));
    qx::test::TempDir dir;
    TDestroyLog log;
    log.On = true;
    log.FileName = (dir / "log.txt").string();
    DestroyAllForms(log);
    EXPECT_FALSE(a);
    EXPECT_TRUE(other);
    EXPECT_EQ(texts(log.FileName), (std::vector<std::string>{"TfrmCube(sl.Objects[ii]).Free;"}));
    app.reset();
}

TEST(Shutdown, PrivateFolderNamesAndWhereTheyMayBeRemoved) {
    // The name ends in day, month, minute and second: 5 March, 10:07:09 gives 05 03 07 09, without
    // the hour. A missing slash after the temporary folder is added.
    EXPECT_EQ(PrivateDirName("/tmp/q/", 12, TDateTime::fromDateTime(2024, 3, 5, 10, 7, 9)), "/tmp/q/PD_12_05030709/");
    EXPECT_EQ(PrivateDirName("/tmp/q", 1, TDateTime::fromDateTime(2024, 3, 5, 10, 7, 9)), "/tmp/q/PD_1_05030709/");
    const struct {
        const char* priv;
        const char* program;
        bool may;
    } cases[] = {
        {"/var/tmp/q/PD_1_05030709/", "/opt/quaxel/bin/quaxel", true},
        {"/var/tmp/q/PD_1_05030709", "", true},
        {"/var/tmp/q/", "/opt/quaxel/bin/quaxel", false},               // the temporary folder itself
        {"/var/tmp/q/../PD_1_05030709/", "/opt/quaxel/bin/quaxel", false},  // outside it
        {"/var/tmp/qq/PD_1_05030709/", "/opt/quaxel/bin/quaxel", false},    // a sibling with a longer name
        {"/var/tmp/q/PD_1_05030709/", "/var/tmp/q/PD_1_05030709/quaxel", false},  // holds the program
        {"/var/tmp/q/PD_1/bin/", "/var/tmp/q/PD_1/bin", false},           // is the program's folder
        {"", "", false},
    };
    // An empty program path merely drops the check against the program's folder, so the second
    // case may still be removed; an empty private folder is refused.
    for (const auto& c : cases)
        EXPECT_EQ(MayRemovePrivateDir(c.priv, "/var/tmp/q/", c.program), c.may) << c.priv << " " << c.program;
}

TEST(Shutdown, RemovingAPrivateFolderNeverReachesOutsideTheTemporaryFolder) {
    qx::test::TempDir dir;
    const fs::path temp = dir / "temp";
    const fs::path outside = dir / "outside";
    fs::create_directories(temp / "PD_1_01020304");
    fs::create_directories(outside);
    std::ofstream(temp / "PD_1_01020304" / "DOCROWS.db") << "x";
    std::ofstream(outside / "keep.txt") << "x";
    // A private folder that is a link to a folder outside goes as a link only.
    fs::create_directory_symlink(outside, temp / "PD_2_01020304");

    EXPECT_TRUE(RemovePrivateDir((temp / "PD_1_01020304").string(), temp.string(), ""));
    EXPECT_FALSE(fs::exists(temp / "PD_1_01020304"));
    EXPECT_FALSE(RemovePrivateDir((temp / "PD_2_01020304").string(), temp.string(), ""));
    EXPECT_FALSE(RemovePrivateDir(temp.string(), temp.string(), ""));
    EXPECT_FALSE(RemovePrivateDir(outside.string(), temp.string(), ""));
    // This file would be gone if the link had been followed or the outside folder accepted.
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_TRUE(fs::exists(temp));
}

} // namespace
