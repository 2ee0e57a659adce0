/*
 * Describes the text file import as a process and runs it over the files of a mask. Run turns the
 * FILE value into a sorted list of names and gives every name a TcsImportFromTextFile of its own,
 * whose protocol goes to the log. What that object reports then decides whether the file may be
 * deleted or moved. Failed and partly imported files are gathered by name and thrown together
 * after the last one, while a cancel, or a file that cannot be removed, ends the run at once.
 */
#include "exchange/ImportTextProcess.h"

#include "core/data/FileUtils.h"
#include "core/data/StrProc.h"
#include "core/data/TakenFile.h"
#include "exchange/ImportTextUnit.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// What happens to a moved file whose name the target folder has already.
int moveMode(const std::string& Word) {
    // "replace " gives 1 and "DeleteSource" gives 2. SKIP, an empty word and an unknown one all
    // give 0, under which moveImported touches neither file.
    const std::string w = UpperCaseRus(Trim(Word));
    return w == "REPLACE" ? 1 : w == "DELETESOURCE" ? 2 : 0;
}

// Moves File under its own name: a.TXT with the folder /in/copy/ becomes /in/copy/a.TXT. The
// folder must exist already, since copy_file does not make one and its error is thrown.
void moveImported(const fs::path& File, const std::string& Folder, int Mode) {
    const fs::path target = fs::path(Folder) / File.filename();
    std::error_code ec;
    if (fs::exists(target)) {
        // The source stays where it is without an error, so the next run with the same mask
        // imports it again.
        if (Mode == 0) return;
        if (Mode == 2) {
            fs::remove(File, ec);
            if (ec) throw std::runtime_error("файл <" + File.string() + "> не удален: " + ec.message());
            return;
        }
        fs::remove(target, ec);
    }
    // Copying and then removing works across file systems, where a rename would not. The source
    // goes only after a copy without error; copy_file sets ec anew, so the throw below speaks of
    // the copy or of the source's removal.
    fs::copy_file(File, target, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::remove(File, ec);
    if (ec) throw std::runtime_error("файл <" + File.string() + "> не перемещен в <" + Folder + ">: " + ec.message());
}

} // namespace

qx::modules::Process ImportTextProcess() {
    using namespace qx::modules;
    // Run reads its values by the names given here, so a parameter renamed here must be renamed
    // there too. Right 393 and the three operations are what TcsImportFromTextFile::BlockAllowed
    // asks the user for before SQL blocks, scripts and receipts.
    return {
        .Name = "IMPORTFROMTEXTFILE",
        .Caption = "Импорт из TXT файла",
        .Params = {{.Name = "FILE",
                    .Caption = "Файл или маска файлов",
                    .Kind = ParamKind::File,
                    .Required = true,
                    .Positional = true,
                    .Picker = [](TShop& Shop) { return ChooseImportTextFile(Shop); }},
                   {.Name = "NOSHOW", .Caption = "Не показывать протокол", .Kind = ParamKind::Flag},
                   {.Name = "DELETEAFTERIMPORT", .Caption = "Удалить файлы после импорта", .Kind = ParamKind::Flag},
                   {.Name = "MOVEAFTERIMPORT", .Caption = "Переместить файлы в каталог", .Kind = ParamKind::File},
                   // SKIP, REPLACE or DELETESOURCE; the word after the folder.
                   {.Name = "IFEXISTS", .Caption = "Если файл в каталоге есть",
                    .Kind = ParamKind::Text, .Positional = true}},
        .RightCode = 393,
        .Kind = ProcessKind::Own,
        .Help = {"IMPORTFROMTEXTFILE -  Импорт из текстового файла",
                 "Параметры:",
                 "\tFileName - имя файла для импорта или маска",
                 "\t/NoShow  - (необязательный параметр) - подавление вывода протокола на экран",
                 "\t/DELETEAFTERIMPORT - (необязательный параметр) - удаление файлов после импорта",
                 "\t/MOVEAFTERIMPORT DirName IfExists - (необязательный параметр) - перемещение файлов после импорта в "
                 "указанный каталог",
                 "Н-р: quaxel IMPORTFROMTEXTFILE '/home/shop/Продажи магазина январь.TXT' /NoShow ",
                 "Н-р: quaxel IMPORTFROMTEXTFILE '/var/mail/in/*.TXT' /NoShow /DELETEAFTERIMPORT",
                 "Н-р: quaxel IMPORTFROMTEXTFILE '/var/mail/in/*.TXT' /NoShow /MOVEAFTERIMPORT /var/mail/in/copy/ REPLACE",
                 "Н-р: quaxel IMPORTFROMTEXTFILE '/var/mail/in/*.TXT' /NoShow /MOVEAFTERIMPORT /var/mail/in/copy/ SKIP",
                 "Н-р: quaxel IMPORTFROMTEXTFILE '/var/mail/in/*.TXT' /NoShow /MOVEAFTERIMPORT /var/mail/in/copy/ "
                 "DELETESOURCE"},
        .Menu = {"itemK", "itemImportFromTextFile", "Импорт из TXT файла", 70},
        .Rights = {.Parent = 87,
                   .Caption = "Импорт из TXT файла",
                   .Operations = {kImportSqlOperation, kImportScriptOperation, kImportReceiptOperation}},
        .Run =
            [](ProcessContext& C) {
                std::string given = Trim(C.Values.Text("FILE"));
                // The mask may come in single quotes. The length test keeps a lone quote out: it
                // is both front and back, and size() - 2 would wrap round.
                if (given.size() >= 2 && given.front() == '\'' && given.back() == '\'') given = given.substr(1, given.size() - 2);
                const fs::path path(given);
                const std::string folder = path.has_parent_path() ? path.parent_path().string() : std::string(".");
                std::vector<std::string> names;
                FindFilesByMask(folder, path.filename().string(), names);
                // Files go in by name without regard to case, not in the order the folder lists
                // them, so 01.TXT is imported before 02.TXT.
                std::sort(names.begin(), names.end(),
                          [](const std::string& a, const std::string& b) { return UpperCaseRus(a) < UpperCaseRus(b); });
                if (names.empty()) throw std::runtime_error("Файл <" + given + "> не найден");
                const std::string moveTo = Trim(C.Values.Text("MOVEAFTERIMPORT"));
                std::vector<std::string> failed, partly;
                int done = 0;
                for (const std::string& name : names) {
                    const fs::path file = fs::path(folder) / name;
                    // Each file is its own transaction: one that fails leaves
                    // nothing of itself and the files after it still come.
                    TcsImportFromTextFile import(C.Shop);
                    import.Cancelled = C.Cancelled;
                    import.ImportFiles(file.string(), !C.Values.Flag("NOSHOW"));
                    C.Log("Импорт из TXT файла: " + file.string());
                    for (const std::string& line : import.Protocol) C.Log(line);
                    if (import.Failed) failed.push_back(file.string());
                    else if (!import.FullyImported()) partly.push_back(file.string());
                    // Only a file whose every statement was imported is
                    // deleted or moved, and only while it is what was read
                    // (its lock held): lines appended since, a file written
                    // anew, stay for another import.
                    const bool letGo = C.Values.Flag("DELETEAFTERIMPORT") || !moveTo.empty();
                    if (!import.FullyImported()) {
                        C.Log("Файл <" + file.string() + "> оставлен на месте: импортирован не полностью");
                    } else if (letGo) {
                        // TakenFile is what ImportFiles noted when it read the file. held must
                        // live until the removal below is done, so that the comparison and the
                        // removal fall under one lock.
                        THeldFile held(import.TakenFile, import.FileLockWaitMs);
                        // What was read went in whole; what came after is
                        // the next import's.
                        if (!held.Unchanged()) {
                            C.Log("Файл <" + file.string() + "> оставлен на месте: " + held.Why());
                        } else if (C.Values.Flag("DELETEAFTERIMPORT")) {
                            // Deleting wins when both deletion and a target folder are given. The
                            // file's import is committed by now, so an error here undoes nothing
                            // of it but keeps the files after it from being imported.
                            std::error_code ec;
                            fs::remove(file, ec);
                            if (ec) throw std::runtime_error("файл <" + file.string() + "> не удален: " + ec.message());
                        } else {
                            moveImported(file, moveTo, moveMode(C.Values.Text("IFEXISTS")));
                        }
                    }
                    if (C.Progress) C.Progress(++done, int(names.size()));
                    // The import was given the same function: a cancel inside a file takes that
                    // file back and marks it Failed, and this test then ends the run before the
                    // next one.
                    if (C.Cancelled && C.Cancelled()) throw std::runtime_error("импорт прерван пользователем");
                }
                // A file imported in part is no success either: it stays,
                // and the run says which.
                auto listed = [](const std::vector<std::string>& Files) {
                    std::string list;
                    for (const std::string& f : Files) list += (list.empty() ? "" : ", ") + f;
                    return list;
                };
                // With a.TXT failed and b.TXT partly in, the text reads "не импортированы файлы:
                // a.TXT; импортированы не полностью: b.TXT".
                std::string why;
                if (!failed.empty()) why = "не импортированы файлы: " + listed(failed);
                if (!partly.empty()) why += (why.empty() ? "" : "; ") + std::string("импортированы не полностью: ") + listed(partly);
                if (!why.empty()) throw std::runtime_error(why);
            },
    };
}
