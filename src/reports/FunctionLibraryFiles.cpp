#include "reports/FunctionLibraryFiles.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/FileUtils.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/CallingReport.h"
#include "core/report/Report.h"
#include "core/report/ReportFunctions.h"
#include "core/report/ReportMail.h"
#include "platform/os/Folders.h"
#include "platform/os/Paths.h"
#include "reports/TcsFunctionLibrary.h"
#include "reports/csReport.h"
#include "script/library/ExternalPrograms.h"
#include "script/library/FileChoice.h"
#include "script/library/csFileFunctions.h"
#include "trade/core/Shop.h"

#include <filesystem>
#include <string>
#include <vector>

namespace libraryFiles {

namespace fs = std::filesystem;
using Args = std::vector<Variant>;
using L = TcsFunctionLibrary;
constexpr auto arg = TcsFunctionLibrary::Arg;
constexpr auto text = TcsFunctionLibrary::TextArg;

// A name as the templates write it, as a path of this system.
std::string path(const Args& A, size_t I) { return qx::os::toNativePath(Trim(text(A, I))); }

// A Boolean argument; one that was not written is false.
bool flag(const Args& A, size_t I) {
    const Variant& v = arg(A, I);
    if (v.isEmpty()) return false;
    if (const std::string* t = v.asText(); t && Trim(*t).empty()) return false;
    return v.toBool();
}

bool isFile(const std::string& P) {
    std::error_code ec;
    return !P.empty() && fs::is_regular_file(P, ec);
}

bool isFolder(const std::string& P) {
    std::error_code ec;
    return !P.empty() && fs::is_directory(P, ec);
}

// The last separator of a name as written: "\", "/" or the drive's ":".
size_t lastSeparator(const std::string& S) { return S.find_last_of("\\/:"); }

std::string extractFileName(const std::string& S) {
    const size_t p = lastSeparator(S);
    return p == std::string::npos ? S : S.substr(p + 1);
}

// The folder part without its trailing separator; a root keeps it ("C:\", "/").
std::string extractFileDir(const std::string& S) {
    const size_t p = lastSeparator(S);
    if (p == std::string::npos) return {};
    const bool root = p == 0 || S[p] == ':' || S[p - 1] == ':';
    return S.substr(0, root ? p + 1 : p);
}

bool deleteFilesByMask(std::string Folder, const std::string& Masks) {
    if (!Folder.empty() && Folder.back() != '\\' && Folder.back() != '/') Folder += '\\';
    return DeleteFileByMask(Folder, Masks);
}

// The program's own temporary folder: the business object's, else the
// user's private one.
std::string programTempFolder() {
    if (MainShop && !Trim(MainShop->TempDir).empty()) return qx::os::toNativePath(MainShop->TempDir);
    return qx::os::privateRuntimeFolder("quaxel-temp");
}

bool sameFolder(const std::string& A, const std::string& B) {
    std::error_code ec1, ec2;
    const fs::path a = fs::weakly_canonical(A, ec1), b = fs::weakly_canonical(B, ec2);
    return !ec1 && !ec2 && a == b;
}

// UNPACKFILE empties and fills <TEMPDIR>/FILES. A report can set TEMPDIR to
// any folder, so for the call it is held to the program's temporary folder:
// no report empties a FILES folder elsewhere.
std::string unpackFile(const std::string& ArcName, const std::string& Params) {
    TReportVariables& vars = ReportVariables();
    const bool had = vars.Exists("TEMPDIR");
    const Variant before = had ? vars.Get("TEMPDIR") : Variant::null();
    const std::string own = programTempFolder();
    const std::string asked = before.isEmpty() ? std::string() : qx::os::toNativePath(before.toString());
    const bool replace = asked.empty() || !sameFolder(asked, own);
    if (replace) vars.Set("TEMPDIR", Variant(own));
    struct Restore {
        bool on, had;
        Variant before;
        ~Restore() {
            if (!on) return;
            if (had) ReportVariables().Set("TEMPDIR", before);
            else ReportVariables().Remove("TEMPDIR");
        }
    } restore{replace, had, before};
    std::string error;
    const std::string names = UnPackFile(ArcName, Params, &error);
    // Nothing unpacked gives an empty list; the reason goes to the error log.
    if (names.empty() && !error.empty()) WriteErrorLog("UNPACKFILE: " + error);
    return names;
}

// P1's text split into lines at its line breaks.
std::vector<std::string> memoLines(const std::string& Text) {
    std::vector<std::string> lines = SplitTextLines(Text);
    if (lines.empty()) lines.emplace_back();
    return lines;
}

// The report whose objects KKMPRINTREPORT looks in: the one calling it, else
// the one the library's manager loaded last.
const qx::report::TfrReport* currentReport(const TcsFunctionLibrary& Library) {
    if (const qx::report::TfrReport* calling = qx::report::frCallingReport()) return calling;
    const TcsReport* manager = Library.ReportManager ? Library.ReportManager : MainReport();
    return manager ? manager->LoadedReport() : nullptr;
}

void install() {
    auto install = [](const char* Name, auto F) {
        L::RegisterLibraryFunction(Name, [F](L& Library, Args& A, Variant& Value) { F(Library, A, Value); });
    };
    // ---- names
    install("CHANGEFILEEXT",
            [](L&, Args& A, Variant& V) { V = Variant(qx::os::changeExtension(text(A, 0), text(A, 1))); });
    install("EXTRACTFILENAME", [](L&, Args& A, Variant& V) { V = Variant(extractFileName(text(A, 0))); });
    install("EXTRACTFILEDIR", [](L&, Args& A, Variant& V) { V = Variant(extractFileDir(text(A, 0))); });
    install("NOWFILENAME", [](L&, Args&, Variant& V) { V = Variant(FileStamp(FileNameClock()())); });
    install("NOWFILENAMESHORT", [](L&, Args&, Variant& V) { V = Variant(ShortStamp(FileNameClock()())); });

    // ---- files and folders
    install("FILEEXISTS", [](L&, Args& A, Variant& V) { V = Variant(isFile(path(A, 0))); });
    install("DIRECTORYEXISTS", [](L&, Args& A, Variant& V) { V = Variant(isFolder(path(A, 0))); });
    install("CREATEDIR", [](L&, Args& A, Variant& V) {
        const std::string p = path(A, 0);
        std::error_code ec;
        V = Variant(!p.empty() && fs::create_directory(p, ec) && !ec);
    });
    install("FORCEDIRECTORIES", [](L&, Args& A, Variant& V) {
        const std::string p = path(A, 0);
        std::error_code ec;
        if (!p.empty()) fs::create_directories(p, ec);
        V = Variant(isFolder(p));
    });
    install("COPYFILE", [](L&, Args& A, Variant& V) {
        const std::string from = path(A, 0), to = path(A, 1);
        V = Variant(!from.empty() && !to.empty() && CopyFileTo(from, to, !flag(A, 2)));
    });
    install("DELETEFILE", [](L&, Args& A, Variant& V) {
        const std::string p = path(A, 0);
        std::error_code ec;
        V = Variant(isFile(p) && fs::remove(p, ec) && !ec);
    });
    install("DELETEFILESBYMASK",
            [](L&, Args& A, Variant& V) { V = Variant(deleteFilesByMask(text(A, 0), text(A, 1))); });
    install("DBFCPZERO", [](L&, Args& A, Variant&) { DBFCPZero(path(A, 0)); });
    // A failure to write is not reported: the value is 0 either way.
    install("WRITELNSAVE", [](L&, Args& A, Variant&) { AppendToLog(path(A, 0), text(A, 1)); });

    // ---- other programs
    install("FILEEXECUTE",
            [](L&, Args& A, Variant& V) { V = Variant(RunAndWait(text(A, 0), text(A, 1), text(A, 2), 0)); });
    install("PACKFILE", [](L&, Args& A, Variant& V) { V = Variant(PackFile(text(A, 0), text(A, 1), text(A, 2))); });
    install("UNPACKFILE", [](L&, Args& A, Variant& V) { V = Variant(unpackFile(text(A, 0), text(A, 1))); });

    // ---- the person's choices
    install("GETFILENAME",
            [](L&, Args& A, Variant& V) { V = Variant(AskSaveFileName(text(A, 0), text(A, 1), text(A, 2))); });
    install("GETFILENAMES",
            [](L&, Args& A, Variant& V) { V = Variant(AskFileNames(text(A, 0), text(A, 1), text(A, 2))); });
    install("SELECTDIR", [](L&, Args& A, Variant& V) { V = Variant(AskDirectory(text(A, 0), text(A, 1))); });

    // ---- mail: the send shows its own failures unless HIDEERROR
    install("SENDFILE", [](L&, Args& A, Variant& V) {
        const std::string file = path(A, 1);
        V = Variant(!file.empty() && qx::report::SendFileByMail(Trim(text(A, 0)), file, text(A, 2)));
    });

    // ---- message boxes: the box's result
    install("SHOWERROR", [](L&, Args& A, Variant& V) { V = Variant(ShowError(text(A, 0))); });
    install("SHOWINFO", [](L&, Args& A, Variant& V) { V = Variant(ShowInfo(text(A, 0))); });
    install("SHOWQUEST", [](L&, Args& A, Variant& V) { V = Variant(ShowQuest(text(A, 0))); });
    install("SHOWINFOMEMO",
            [](L&, Args& A, Variant& V) { V = Variant(ShowInfoMemo(memoLines(text(A, 0)), text(A, 1))); });

    // ---- the register: the lines of a report object, handed on as the text
    // to print; the register's request sets the value.
    install("KKMPRINTREPORT", [](L& Library, Args& A, Variant& V) {
        const qx::report::TfrReport* report = currentReport(Library);
        std::string lines;
        if (!report || !ReportStringListText(*report, UpperCaseRus(Trim(text(A, 0))), lines)) return;
        std::vector<Variant> handed{Variant(lines), arg(A, 1), arg(A, 2)};
        qx::report::CallReportFunction("KKMPRINTREPORT", handed, V);
    });
}

} // namespace libraryFiles

bool ReportStringListText(const qx::report::TfrReport& Report, const std::string& Name, std::string& Text) {
    const std::string name = UpperCaseRus(Trim(Name));
    if (name.empty()) return false;
    const qx::report::TfrView* found = nullptr;
    for (int i = 0; i < Report.PageCount(); ++i)
        for (const auto& v : Report.Page(i).Objects())
            if (UpperCaseRus(v->Name) == name) {
                found = v.get();
                break;
            }
    // Only the report's string list carries lines to print.
    if (!found || found->ClassName() != "TcsFrStringList2") return false;
    Variant lines;
    if (!found->GetProperty("Text", lines)) return false;
    Text = lines.toString();
    return true;
}

void InstallFileLibraryFunctions() { libraryFiles::install(); }
