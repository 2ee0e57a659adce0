/*
 * Registers the script functions for dialogs, files, paths, hashes, base64, archives, mail and
 * starting programs. A handler reads its variants through small helpers, which make a missing text
 * empty and a missing object a script error, and then calls a system or program routine. Failures
 * reach the script in two ways: many file functions return False, while those run through guarded
 * raise a script error of a chosen class. Strings are UTF-8 in the program, but the string forms
 * of MD5 and base64 work on their cp1251 bytes.
 */
#include "script/library/csFileFunctions.h"

#include <openssl/evp.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "core/data/AppHooks.h"
#include "core/data/FileUtils.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/ReportMail.h"
#include "core/report/ReportObjects.h"
#include "core/report/ReportPrint.h"
#include "core/script/Ops.h"
#include "core/script/ScriptError.h"
#include "core/script/ScriptObjects.h"
#include "core/script/StdClasses.h"
#include "platform/db/Field.h"
#include "platform/os/Base64.h"
#include "platform/os/CodePage.h"
#include "platform/os/Desktop.h"
#include "platform/os/Paths.h"
#include "platform/value/Keys.h"
#include "script/library/ExternalPrograms.h"
#include "script/library/FileChoice.h"
#include "script/library/ScriptRoutines.h"
#include "script/library/csFunctions.h"
#include "ui/base/SelectFolder.h"

using qx::script::CallHandler;
using qx::script::ClassInfo;
using qx::script::raiseError;
using qx::script::toBool;
using qx::script::toDate;
using qx::script::toInt;
using qx::script::toText;
using qx::script::Unit;

namespace fs = std::filesystem;

// ---------------------------------------------------------------- helpers

int ScriptDialogButtons::NumberOf(int BoxResult) const {
    // BoxResult counts the buttons the dialog really showed, from 1, and Numbers turns it into the
    // place in the script's list. With Numbers {1, 3} a result of 2 gives 3. Zero, a negative
    // result or one past the end gives -1.
    if (BoxResult >= 1 && BoxResult <= static_cast<int>(Numbers.size())) return Numbers[size_t(BoxResult - 1)];
    return -1;
}

// Splits a script's button list into the buttons to show and their places in that list. "Yes,,No"
// becomes ";Yes;;No;", which gives Buttons "Yes;No" and Numbers {1, 3}. Commas and semicolons
// count alike, and a separator at the very start is not counted as an empty place.
ScriptDialogButtons ParseScriptDialogButtons(std::string_view Text) {
    std::string t = Trim(std::string(Text));
    std::replace(t.begin(), t.end(), ',', ';');
    if (t.empty() || t.front() != ';') t.insert(t.begin(), ';');
    // The closing separator lets the loop below find the last item like the others. An empty text
    // becomes ";;" and yields no buttons.
    if (t.size() < 2 || t.back() != ';') t.push_back(';');
    ScriptDialogButtons out;
    int number = 0;
    size_t start = 1;
    for (size_t p; (p = t.find(';', start)) != std::string::npos; start = p + 1) {
        // Counted before the test for an empty item, so that a gap in the list still uses up its
        // number. Items are not trimmed one by one: "Yes; No" keeps the blank before No.
        ++number;
        const std::string item = t.substr(start, p - start);
        if (item.empty()) continue;
        out.Buttons += (out.Buttons.empty() ? "" : ";") + item;
        out.Numbers.push_back(number);
    }
    return out;
}

// With Lines the text is broken at 76 characters, as mail bodies need; without it the result is
// one unbroken line that fits in a script string.
std::string Base64Encode(std::string_view Bytes, bool Lines) {
    return Lines ? qx::os::EncodeBase64Lines(Bytes, 76) : qx::os::EncodeBase64(Bytes);
}

std::string Base64Decode(std::string_view Text) {
    // A script's text must be base64 (line breaks and blanks aside) or the
    // decoding fails.
    std::optional<std::string> bytes = qx::os::DecodeBase64(Text);
    if (!bytes) throw std::invalid_argument("Неверный символ в тексте base64");
    // Moved out, since returning *bytes alone would copy the whole decoded content. The exception
    // above becomes an EConvertError in the script functions that decode.
    return std::move(*bytes);
}

// Hashes the bytes exactly as given, so the caller decides on the encoding. Empty input is valid
// and has a digest too.
std::string Md5Hex(std::string_view Bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(Bytes.data(), Bytes.size(), digest, &length, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 не вычислен");
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < length; ++i) {
        // High half first and both halves written, so a byte 0x0F gives "0f" and the result keeps
        // its full 32 digits.
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// Returns a reference to the one shared clock, so code that assigns another function to it fixes
// the time used by NowFileName and NowFileNameShort.
std::function<TDateTime()>& FileNameClock() {
    static std::function<TDateTime()> clock = [] { return TDateTime::now(); };
    return clock;
}

// Reads the process's own command line from the kernel, where each argument ends with a zero byte.
// The first entry is the program itself, and an empty argument is kept as an empty entry. If the
// file cannot be opened the list is empty.
std::vector<std::string> ProgramArguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> args;
    std::string a;
    for (char c; in.get(c);) {
        if (c == '\0') {
            args.push_back(a);
            a.clear();
        } else {
            a += c;
        }
    }
    // Keeps a last argument that has no zero byte after it.
    if (!a.empty()) args.push_back(a);
    return args;
}

namespace fileFunctions {

using Args = std::vector<Variant>;

// Wraps a function of the arguments alone into the full handler form, dropping the object, class
// and name that a free function has no use for. The arguments go in by reference, so a handler
// returns a var parameter by writing into a[i].
template <class F>
CallHandler plain(F f) {
    return [f = std::move(f)](const Variant&, const ClassInfo*, const std::string&, Args& a) -> Variant {
        return f(a);
    };
}

// A missing argument reads as an empty text here, whereas handlers that use a.at(i) throw when it
// is missing.
std::string text(const Args& a, size_t i) { return i < a.size() ? toText(a[i]) : std::string(); }
Variant integer(int v) { return Variant(std::int64_t{v}); }

// Gives the script's own list rather than a copy, so lines added through it are seen by the
// script.
qx::script::StringsObject& listArg(const Variant& v) {
    qx::script::StringsObject* s = qx::script::stringsOf(v);
    if (!s) raiseError("Список строк не существует", "EAccessViolation");
    return *s;
}

qx::script::StreamObject& streamArg(const Variant& v) {
    qx::script::StreamObject* s = qx::script::streamOf(v);
    if (!s) raiseError("Поток не существует", "EAccessViolation");
    return *s;
}

qx::db::Field& blobArg(const Variant& v) {
    auto* o = dynamic_cast<qx::script::ScriptObject*>(v.liveObject());
    // The static_cast below checks nothing at run time, so this test of the class names is what
    // vouches for the address. It accepts a TField as well as a class based on it, not just blob
    // fields.
    if (!o || (o->className() != "TField" && o->baseClassName() != "TField"))
        raiseError("Поле не существует", "EAccessViolation");
    return *static_cast<qx::db::Field*>(o->address());
}

// Splits a text at LF or CR LF; a CR with no LF after it stays in its line. "a\r\nb\n" gives "a"
// and "b", since a break at the end starts no further line, while "a\n\nb" keeps the empty line in
// the middle. An empty text gives one empty line, so the result is never an empty list.
std::vector<std::string> textLines(const std::string& Text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == '\n' || (Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n')) {
            // Steps over the CR so that the pair counts as one break; the loop's own step then
            // passes the LF.
            if (Text[i] == '\r') ++i;
            lines.push_back(line);
            line.clear();
        } else {
            line += Text[i];
        }
    }
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

// A file name of a script: the Windows form ("\" separators) is this system's.
std::string path(const Args& a, size_t i) { return qx::os::toNativePath(text(a, i)); }

// The error code form makes a path that cannot be examined count as no file instead of throwing.
// Directories give false, and a link is judged by what it points to.
bool isFile(const std::string& p) {
    std::error_code ec;
    return !p.empty() && fs::is_regular_file(p, ec);
}

// Platform failures (a missing file, invalid digits) reach the script as its
// run-time errors.
template <class F>
auto guarded(const char* errorClass, F f) {
    // The script's own errors must be caught first, because a RuntimeError taken by the general
    // handler would lose its class: an EAccessViolation from streamArg inside f has to stay one.
    // Other standard exceptions keep their text and take the class the caller names.
    try {
        return f();
    } catch (const qx::script::RuntimeError&) {
        throw;
    } catch (const std::exception& e) {
        raiseError(e.what(), errorClass);
    }
}

std::string readWholeFile(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("Невозможно открыть файл " + p);
    std::ostringstream s;
    // An empty file sets the fail flag of s, as nothing was inserted, but str() still returns an
    // empty text, so an empty file is no error.
    s << in.rdbuf();
    return s.str();
}

// Each name is closed by CR LF, the last one too, in the form a string list gives as its text. No
// names give an empty text.
std::string joinLines(const std::vector<std::string>& names) {
    std::string t;
    for (const std::string& n : names) t += n + "\r\n";
    return t;
}

// The last separator of a script's file name: "\", "/" or ":".
size_t lastSeparator(const std::string& s) { return s.find_last_of("\\/:"); }

} // namespace fileFunctions

using namespace fileFunctions;

// ---------------------------------------------------------------- dialogs

void RegisterDialogFunctions(Unit& u, const TcsFunctions& lib) {
    // The handlers capture nothing from lib, so its category names are needed just while
    // registering. The message boxes go under the dialog category and the file and folder choosers
    // under the file category.
    const std::string& cat = lib.catDialogs;
    // The memo box takes separate lines, so the script's single text is split first.
    u.addFunction("function ShowInfoMemo(Text,Caption : String) : Integer", plain([](Args& a) {
                      return integer(ShowInfoMemo(textLines(text(a, 0)), text(a, 1)));
                  }),
                  cat, "Показывает сообщение в диалоговой форме с Memo");
    u.addFunction("function ShowInfo(Msg : String) : Integer", plain([](Args& a) { return integer(ShowInfo(text(a, 0))); }),
                  cat, "Показывает сообщение");
    u.addFunction("function ShowQuest(Msg : String) : Integer",
                  plain([](Args& a) { return integer(ShowQuest(text(a, 0))); }), cat,
                  "Показывает диалог \"Ok-Отмена\"");
    // A warning of a script is shown as an error box.
    u.addFunction("function ShowWarning(Msg : String) : Integer",
                  plain([](Args& a) { return integer(ShowError(text(a, 0))); }), cat, "Показывает предупреждение");
    u.addFunction("function ShowError(Msg : String) : Integer",
                  plain([](Args& a) { return integer(ShowError(text(a, 0))); }), cat,
                  "Показывает сообщение об ошибке");
    u.addFunction("function AskQuestion(Caption, Note: String): Boolean",
                  plain([](Args& a) { return Variant(AskQuestion(text(a, 0), text(a, 1))); }), cat,
                  "Показывает диалог \"Да-Нет\"");
    // Unlike ShowInfoMemo this one takes a list object, and a nil list raises an error before any
    // box appears.
    u.addFunction("function ShowQuestOneAllCancelMemo(const msg : TStringList): Integer", plain([](Args& a) {
                      return integer(ShowQuestOneAllCancelMemo(listArg(a.at(0)).lines()));
                  }),
                  cat, "Показывает диалог \"Одну-Все-Отмена\"");
    u.addFunction("function ShowQuestOneAllCancel(const msg : String): Integer",
                  plain([](Args& a) { return integer(ShowQuestOneAllCancel(text(a, 0))); }), cat,
                  "Показывает диалог \"Одну-Все-Отмена\"");
    u.addFunction("function AnyDialog(Caption, Note, Buttons: String; Picture: String): Integer", plain([](Args& a) {
                      // The dialog gets the button list without its gaps, and NumberOf brings the
                      // answer back to the script's own numbering: for "Yes;;No" a press on No
                      // returns 3, not 2. AnyDialog2 and AnyDialogMemo below work the same way.
                      const ScriptDialogButtons b = ParseScriptDialogButtons(text(a, 2));
                      return integer(b.NumberOf(AnyDialog(text(a, 0), text(a, 1), b.Buttons, text(a, 3))));
                  }),
                  cat, "Показывает диалог с заданными кнопками");
    u.addFunction("function AnyDialog2(Caption, Note, Buttons: String; Picture: String): Integer", plain([](Args& a) {
                      const ScriptDialogButtons b = ParseScriptDialogButtons(text(a, 2));
                      return integer(b.NumberOf(AnyDialog2(text(a, 0), text(a, 1), b.Buttons, text(a, 3))));
                  }),
                  cat, "Показывает диалог с заданными кнопками");
    u.addFunction(
        "function AnyDialogMemo(Caption: String;  Note :TStringList; Buttons: String; Picture: String): Integer",
        plain([](Args& a) {
            const ScriptDialogButtons b = ParseScriptDialogButtons(text(a, 2));
            return integer(b.NumberOf(AnyDialogMemo(text(a, 0), listArg(a.at(1)).lines(), b.Buttons, text(a, 3))));
        }),
        cat, "Показывает диалог с заданными кнопками");
    u.addFunction("function TextToShortCut(Text: string): TShortCut",
                  plain([](Args& a) { return Variant(std::int64_t{qx::ui::textToShortCut(text(a, 0))}); }), cat,
                  "Преобразовывает строку в TShortCut");

    const std::string& files = lib.catFiles;
    u.addFunction("function GetFileName(Caption,Dir,FilterText : String) : String",
                  plain([](Args& a) { return Variant(AskSaveFileName(text(a, 0), text(a, 1), text(a, 2))); }), files,
                  "Вызывает диалог выбора файла, возвращает строку - полное имя файла.");
    u.addFunction("function GetFileNames(Caption,Dir,FilterText : String) : String",
                  plain([](Args& a) { return Variant(AskFileNames(text(a, 0), text(a, 1), text(a, 2))); }), files,
                  "Вызывает диалог выбора нескольких файлов, возвращает текст - список полных имен файлов "
                  "(OPENDIALOG.FILES.TEXT).");
    u.addFunction("function GetFileNameSave(Caption, Dir, FilterText: string; var OpenAfterSave: boolean) : String",
                  plain([](Args& a) {
                      // The script's value goes into the dialog as the starting state of the
                      // option and comes back changed by the user.
                      bool open = toBool(a.at(3));
                      const std::string name = AskSaveFileNameOpen(text(a, 0), text(a, 1), text(a, 2), open);
                      // Writing into a[3] is what returns the var parameter. After a cancel, seen
                      // as an empty name, the script's variable keeps its old value.
                      if (!name.empty()) a[3] = Variant(open);
                      return Variant(name);
                  }),
                  files,
                  "Вызывает диалог выбора файла  возвращает строку - полное имя файла и переменную OpenAfterSave");
    u.addFunction("function SelectDirectory(Caption,Dir : String) : String",
                  plain([](Args& a) { return Variant(AskDirectory(text(a, 0), text(a, 1))); }), files,
                  "Вызывает диалог выбора каталога, возвращает строку - полное имя каталога.");
    // The dialog always offers its button for a new folder.
    u.addFunction("function SelectDirectoryEx(Caption,Root: String; EditBox,ShowFiles, AllowCreateDirs: Boolean) : String",
                  plain([](Args& a) {
                      std::string folder;
                      // The call fills folder; when it returns false the script gets an empty
                      // text, the sign of a cancelled choice.
                      if (!SelectDirectoryEx(text(a, 0), text(a, 1), folder, toBool(a.at(2)), toBool(a.at(3)), true))
                          return Variant(std::string());
                      return Variant(folder);
                  }),
                  files, "Вызывает диалог выбора каталога, возвращает строку - полное имя каталога.");
}

// ---------------------------------------------------------------- files

void RegisterFileFunctions(Unit& u, const TcsFunctions& lib) {
    // Two ways of reading a file name are used below. path(a, i) turns the Windows form into this
    // system's before a direct system call, while text(a, i) hands the name on as the script wrote
    // it to a routine that takes it in that form. A new function that calls the system itself
    // needs path.
    const std::string& cat = lib.catFiles;
    u.addFunction("function DeleteFile(FileName : String) : Boolean", plain([](Args& a) {
                      const std::string p = path(a, 0);
                      std::error_code ec;
                      // The isFile test is needed because fs::remove would also delete an empty
                      // directory. For a link to a file, the link goes and the file stays.
                      return Variant(isFile(p) && fs::remove(p, ec) && !ec);
                  }),
                  cat, "Удаляет указанный файл");
    u.addFunction("function RemoveDir(DirName : String) : Boolean", plain([](Args& a) {
                      const std::string p = path(a, 0);
                      // rmdir takes empty directories alone, so a directory with content is left
                      // untouched and the script gets False.
                      return Variant(!p.empty() && ::rmdir(p.c_str()) == 0);
                  }),
                  cat, "Удаляет указанный каталог");
    u.addFunction("function DeleteFileByMask(Directory, Mask: String): Boolean",
                  plain([](Args& a) { return Variant(DeleteFileByMask(text(a, 0), text(a, 1))); }), cat,
                  "Удаляет файлы по маске");
    u.addFunction("function MoveFilesByMask(Source, Target: String): Boolean",
                  plain([](Args& a) { return Variant(MoveFilesByMask(text(a, 0), text(a, 1))); }), cat,
                  "Перемещает файлы по маске в указанный каталог");
    u.addFunction("function CopyFilesByMask(Source, Target: String): Boolean",
                  plain([](Args& a) { return Variant(CopyFilesByMask(text(a, 0), text(a, 1))); }), cat,
                  "Копирует файлы по маске в указанный каталог");
    // The names come back as one text with a CR LF after each, ready to be assigned to a list's
    // Text; no match gives an empty text.
    u.addFunction("function ReadFilesByMask(Directory, Mask: String): String", plain([](Args& a) {
                      std::vector<std::string> names;
                      FindFilesByMask(text(a, 0), text(a, 1), names);
                      return Variant(joinLines(names));
                  }),
                  cat, "Список файлов по маске");
    u.addFunction("procedure ReadFileNamesToString(Directory, Mask: String;S: TStringList)", plain([](Args& a) {
                      // Resolved before the search, so a nil list raises at once. The names are
                      // added after the lines already there; a script that wants just the new ones
                      // clears the list first.
                      qx::script::StringsObject& s = listArg(a.at(2));
                      std::vector<std::string> names;
                      FindFilesByMask(text(a, 0), text(a, 1), names);
                      for (const std::string& n : names) s.add(n);
                      return Variant();
                  }),
                  cat, "Список файлов по маске в TStringList");
    u.addFunction("procedure ReadFileNamesToStringFromDate(Directory, Mask: String;ADate : TDateTime; S: TStringList)",
                  plain([](Args& a) {
                      qx::script::StringsObject& s = listArg(a.at(3));
                      std::vector<std::string> names;
                      // The date stands before the list in the script's declaration, so it is
                      // argument 2 and the list argument 3.
                      FindFilesNewer(text(a, 0), text(a, 1), names, toDate(a.at(2)));
                      for (const std::string& n : names) s.add(n);
                      return Variant();
                  }),
                  cat, "Список файлов по маске в TStringList");
    u.addFunction("function ReplaceWordInFile(FileName: String; Source, Desti: String): Boolean", plain([](Args& a) {
                      // This function reports every standard exception as False, where the
                      // functions run through guarded raise an error instead.
                      try {
                          return Variant(ReplaceWordInFile(text(a, 0), text(a, 1), text(a, 2)));
                      } catch (const std::exception&) {
                          return Variant(false);
                      }
                  }),
                  cat, "Замена подстроки на указанную в тексте файла");
    u.addFunction("function FileExists(FileName : String) : Boolean",
                  plain([](Args& a) { return Variant(isFile(path(a, 0))); }), cat, "Проверяет наличие файла");
    u.addFunction("function GetFileSize(FileName : String) : Cardinal",
                  plain([](Args& a) { return Variant(std::int64_t{GetFileSize(path(a, 0))}); }), cat,
                  "Возвращает размер файла в байтах");
    // The program's own name is not counted: three entries give 2. The lower limit of 0 covers an
    // argument list that could not be read, which would otherwise give -1.
    u.addFunction("function ParamCount : Integer",
                  plain([](Args&) { return integer(std::max(0, static_cast<int>(ProgramArguments().size()) - 1)); }),
                  cat, "Возвращает количество параметров строки запуска приложения");
    u.addFunction("function ParamStr(Index: Integer): String", plain([](Args& a) {
                      const std::vector<std::string> args = ProgramArguments();
                      // Kept in 64 bits for the comparison, so a huge index is not cut down to a
                      // valid one. Index 0 is the program itself; a negative index or one past the
                      // end gives an empty text.
                      const std::int64_t i = toInt(a.at(0));
                      return Variant(i >= 0 && i < static_cast<std::int64_t>(args.size()) ? args[size_t(i)]
                                                                                         : std::string());
                  }),
                  cat, "Возвращает параметр строки запуска приложения по его номеру");
    // A text is hashed as the single-byte text it is in the program's files.
    u.addFunction("function MD5String(AString: String): String",
                  plain([](Args& a) { return Variant(Md5Hex(qx::os::utf8ToCp1251(text(a, 0)))); }), cat,
                  "Возвращает Хэш MD5 для строки");
    u.addFunction("function MD5File(AFilename: String): String", plain([](Args& a) {
                      // Hashes the raw bytes of the file. A cp1251 text file therefore has the
                      // same digest as MD5String of its text, while a UTF-8 file with Russian
                      // letters does not.
                      return guarded("EFOpenError", [&] { return Variant(Md5Hex(readWholeFile(path(a, 0)))); });
                  }),
                  cat, "Возвращает Хэш MD5 для файла");
    // Takes the whole content directly, so the stream's position neither matters nor moves.
    u.addFunction("function MD5Stream(AStream: TStream): String",
                  plain([](Args& a) { return Variant(Md5Hex(streamArg(a.at(0)).bytes)); }), cat,
                  "Возвращает Хэш MD5 для Stream");
    u.addFunction("function ChangeFileExt(const FileName, Extension: String) : String",
                  plain([](Args& a) { return Variant(qx::os::changeExtension(text(a, 0), text(a, 1))); }), cat,
                  "Изменяет расширение у файла");
    // Cuts after the last separator: "C:\dir\a.txt" and "C:a.txt" both give "a.txt". A name
    // without a separator comes back whole, and one that ends in a separator gives an empty text.
    u.addFunction("function ExtractFileName(FileName : String) : String", plain([](Args& a) {
                      const std::string s = text(a, 0);
                      const size_t p = lastSeparator(s);
                      return Variant(p == std::string::npos ? s : s.substr(p + 1));
                  }),
                  cat, "Выделяет имя файла из полного имени (с путем)");
    u.addFunction("function ExtractFileDir(FileName : String) : String", plain([](Args& a) {
                      const std::string s = text(a, 0);
                      const size_t p = lastSeparator(s);
                      if (p == std::string::npos) return Variant(std::string());
                      // A root keeps its separator ("/", "C:\").
                      const bool root = p == 0 || s[p] == ':' || (p > 0 && s[p - 1] == ':');
                      // In "C:\a.txt" the last separator is at 2 with a colon before it, so "C:\"
                      // is returned with its separator; in "C:\dir\a.txt" it is at 6 and the
                      // result is "C:\dir". For "C:a.txt" the colon itself is the separator and
                      // "C:" remains.
                      return Variant(s.substr(0, root ? p + 1 : p));
                  }),
                  cat, "Выделяет имя каталога из полного имени файла");
    u.addFunction("function FileExecute(const FileName, Params, StartDir: String; InitialState: TExecState): Integer",
                  plain([](Args& a) {
                      return integer(RunAndWait(text(a, 0), text(a, 1), text(a, 2), static_cast<int>(toInt(a.at(3)))));
                  }),
                  cat, "Запускает внешную программу на выполнение и дожидается ее завершения");
    u.addFunction("procedure ShellExecute(handle : Integer;Operation,FileName,Parameters,Directory : String; ShowCmd: Integer)",
                  plain([](Args& a) {
                      // The verb alone picks the branch, with case and outer blanks ignored. An
                      // empty verb means open, and a verb not listed below does nothing. The
                      // window handle and ShowCmd are accepted but have no effect.
                      const std::string verb = UpperCaseRus(Trim(text(a, 1)));
                      const std::string file = text(a, 2);
                      if (verb == "PRINT") {
                          // The file goes to the default printer's queue.
                          qx::report::PrintBackend& printers = qx::report::CurrentPrintBackend();
                          std::string error;
                          // Converted before the test and the queue, as both need this system's
                          // form of the name. A file that does not exist is not sent to the
                          // printer.
                          const std::string name = qx::os::toNativePath(file);
                          if (isFile(name))
                              printers.Submit(printers.DefaultPrinter(), name, qx::os::fileName(name), {}, error);
                      } else if (verb.empty() || verb == "OPEN" || verb == "EXPLORE") {
                          std::vector<std::string> argv;
                          // Decides between running and opening. A name that FindProgram resolves
                          // is started with its parameters and directory; other names, such as
                          // documents and folders, go to the desktop, which picks the application.
                          // EXPLORE goes to the desktop even when a program was found.
                          if (std::optional<std::string> program = FindProgram(file);
                              program && verb != "EXPLORE" && !file.empty()) {
                              // The program has to be the first word of argv; the script's single
                              // parameter text follows, split into separate words.
                              argv.push_back(*program);
                              for (std::string& w : SplitCommandWords(text(a, 3))) argv.push_back(std::move(w));
                              StartProgram(argv, text(a, 4));
                          } else {
                              std::string error;
                              qx::os::openWithDesktop(file, error);
                          }
                      }
                      return Variant();
                  }),
                  cat, "Открывает или печатает указанный файл или открывает указанную папку");
    u.addFunction("function RenameFile(const OldName, NewName: string): Boolean", plain([](Args& a) {
                      const std::string from = path(a, 0), to = path(a, 1);
                      std::error_code ec;
                      // The target is tested first because a rename on this system silently
                      // replaces an existing file. symlink_status looks at the link itself, so
                      // even a link that points nowhere counts as taken. The source is tested
                      // through its link and must lead to something real.
                      if (from.empty() || to.empty() || fs::exists(fs::symlink_status(to, ec)) || !fs::exists(from, ec))
                          return Variant(false);
                      fs::rename(from, to, ec);
                      // A rename to another file system fails and gives False; nothing is copied
                      // in its place.
                      return Variant(!ec);
                  }),
                  cat, "Изменяет имя файла. Если файл с таким именем уже имеется то возвращает ошибку.");
    u.addFunction("function DirectoryExists(Directory : String) : Boolean", plain([](Args& a) {
                      std::error_code ec;
                      const std::string p = path(a, 0);
                      return Variant(!p.empty() && fs::is_directory(p, ec));
                  }),
                  cat, "Проверяет наличие каталога");
    u.addFunction("function CreateDir(Directory : String) : Boolean", plain([](Args& a) {
                      const std::string p = path(a, 0);
                      // Makes one level: the parent must exist, and a directory that is already
                      // there gives False, unlike ForceDirectories. The mode is narrowed by the
                      // process's umask.
                      return Variant(!p.empty() && ::mkdir(p.c_str(), 0777) == 0);
                  }),
                  cat, "Создает новый каталог");
    u.addFunction("function ForceDirectories(Dir: string) : Boolean", plain([](Args& a) {
                      const std::string p = path(a, 0);
                      std::error_code ec;
                      if (p.empty()) return Variant(false);
                      fs::create_directories(p, ec);
                      // The answer comes from looking at the directory, because create_directories
                      // itself returns false when there was nothing to create. An existing
                      // directory therefore gives True, and a file of that name gives False.
                      return Variant(fs::is_directory(p, ec));
                  }),
                  cat, "Создает новый каталог");
    u.addFunction("function WritelnSave(FileName, S : String) : Boolean",
                  plain([](Args& a) { return Variant(AppendToLog(text(a, 0), text(a, 1))); }), cat,
                  "Добавляет строку S в конец файла FileName. Если такого файла нет создает новый.");
    u.addFunction("procedure MimeEncodeStream(bsIn,BsOut : TStream)", plain([](Args& a) {
                      qx::script::StreamObject& in = streamArg(a.at(0));
                      qx::script::StreamObject& out = streamArg(a.at(1));
                      // The stream's full size serves as the limit of the read, so the request is
                      // large enough wherever the stream stands. The output is broken into lines,
                      // unlike that of MimeEncodeString.
                      out.write(Base64Encode(in.read(in.bytes.size()), true));
                      return Variant();
                  }),
                  cat, "Кодирует BsIn в MIME64");
    u.addFunction("procedure MimeDecodeStream(bsIn,BsOut : TStream)", plain([](Args& a) {
                      qx::script::StreamObject& in = streamArg(a.at(0));
                      qx::script::StreamObject& out = streamArg(a.at(1));
                      return guarded("EConvertError", [&] {
                          // Decoding finishes before write is called, so bad input raises
                          // EConvertError with nothing written to the output stream.
                          out.write(Base64Decode(in.read(in.bytes.size())));
                          return Variant();
                      });
                  }),
                  cat, "Декодирует BsIn из MIME64");
    // The string is encoded as cp1251, which other programs reading it have to know: "Да" is the
    // bytes C4 E0 and gives "xOA=", where its UTF-8 form would give "0JTQsA==".
    u.addFunction("function MimeEncodeString(S : String) : String",
                  plain([](Args& a) { return Variant(Base64Encode(qx::os::utf8ToCp1251(text(a, 0)), false)); }), cat,
                  "Кодирует строку в MIME64");
    u.addFunction("function MimeDecodeString(S : String) : String", plain([](Args& a) {
                      // The reverse order of MimeEncodeString: first the bytes, then their reading
                      // as cp1251, so "xOA=" gives "Да" again. A text encoded from UTF-8 elsewhere
                      // comes out as the wrong letters.
                      return guarded("EConvertError",
                                     [&] { return Variant(qx::os::cp1251ToUtf8(Base64Decode(text(a, 0)))); });
                  }),
                  cat, "Декодирует строку из MIME64");
    u.addFunction("function SendFile(const Address,FileName,Flags : String) : Boolean", plain([](Args& a) {
                      // A blank name returns False before the mail routine is called at all.
                      if (Trim(text(a, 1)).empty()) return Variant(false);
                      return Variant(qx::report::SendFileByMail(text(a, 0), qx::os::toNativePath(text(a, 1)), text(a, 2)));
                  }),
                  cat,
                  "Отправляет файл по электронной почте. Флаги - строка содержащая перечисление SHOWDIALOG,PACKFILE,HIDEERROR");
    u.addFunction("function PackFile(const FileName,ArcName,Params : String) : String",
                  plain([](Args& a) { return Variant(PackFile(text(a, 0), text(a, 1), text(a, 2))); }), cat,
                  "Упаковывает файл в архив, возвращает строку - полное имя файла архива. Имена файлов будут "
                  "дополнены \" \".");
    u.addFunction("function UnPackFile(const ArcName,Params : String) : String", plain([](Args& a) {
                      std::string error;
                      const std::string names = UnPackFile(text(a, 0), text(a, 1), &error);
                      // An empty result without an error text shows no box. On a failure the user
                      // sees the message and the script goes on with an empty text, as no script
                      // error is raised.
                      if (names.empty() && !error.empty()) ShowError("Архив не распакован: " + error);
                      return Variant(names);
                  }),
                  cat, R"(Распаковывает архив в каталог TEMP\FILES. Все файлы из этого каталога будут удалены.)");
    u.addFunction("function Assigned(const Object: TObject): Boolean",
                  plain([](Args& a) { return Variant(!a.at(0).isEmpty() && !a.at(0).isNil()); }), lib.catOther,
                  "Tests for a  nil (unassigned) pointer or procedural variable.");
    u.addFunction("procedure DBFCPZero(const FileName : String)", plain([](Args& a) {
                      DBFCPZero(text(a, 0));
                      return Variant();
                  }),
                  cat, "Стирает информацию о кодовой странице в заголовке файла DBF.");
    // Takes the time from the replaceable clock and not from the system directly, as does
    // NowFileNameShort; keep that when changing the stamp.
    u.addFunction("function NowFileName : String", plain([](Args&) { return Variant(FileStamp(FileNameClock()())); }), cat,
                  "Возвращает строку - имя файла по маске \"ddmmyyyy_hhnnss\"");
    u.addFunction("function NowFileNameShort : String", plain([](Args&) { return Variant(ShortStamp(FileNameClock()())); }), cat,
                  "Возвращает строку - имя файла по маске \"ddhhnnss\"");
    u.addFunction("function CopyFile(ExistFileName, NewFileName: String; FailIfExists: Boolean): Boolean",
                  plain([](Args& a) { return Variant(CopyFileTo(text(a, 0), text(a, 1), toBool(a.at(2)))); }), cat,
                  "Копирует указанный файл, возвращает True если копирование завершено.");
    u.addFunction("function AppendFromFile(DestFileName, SourceFileName: String): Boolean", plain([](Args& a) {
                      // The order is turned round: the script names the destination first,
                      // AppendFromFile the source. Swapping these two would append to the wrong
                      // file.
                      return guarded("EFOpenError", [&] { return Variant(AppendFromFile(path(a, 1), path(a, 0))); });
                  }),
                  cat, "Добавляет содержимое второго файла к первому файлу, возвращает True если копирование завершено.");

    // Hexadecimal texts.
    const std::string& str = lib.catString;
    // The hexadecimal functions are listed with the string functions. An argument that is no field
    // raises EAccessViolation in blobArg before any conversion starts.
    u.addFunction("function BlobFieldToHex(blob : TBlobField) : String",
                  plain([](Args& a) { return Variant(BlobFieldToHex(blobArg(a.at(0)))); }), str,
                  "Преобразовывает значение BLOB поля в строку формата HEX");
    u.addFunction("function MemoryStreamToHex(m : TMemoryStream) : String",
                  plain([](Args& a) { return Variant(MemoryStreamToHex(streamArg(a.at(0)))); }), str,
                  "Преобразовывает содержимое TMemoryStream в строку формата HEX");
    u.addFunction("procedure HexToMemoryStream(s : String; m : TMemoryStream)", plain([](Args& a) {
                      return guarded("EConvertError", [&] {
                          // streamArg runs inside guarded here, but its EAccessViolation still
                          // passes unchanged; other failures, such as invalid digits, become
                          // EConvertError.
                          HexToMemoryStream(text(a, 0), streamArg(a.at(1)));
                          return Variant();
                      });
                  }),
                  str, "Преобразовывает строку формата HEX в содержимое TMemoryStream");
    u.addFunction("procedure HexToBlobField(s : String; blob : TBlobField)", plain([](Args& a) {
                      // Failures of the conversion and of the field share the class EDatabaseError
                      // here, so a script tells them apart by the message alone.
                      return guarded("EDatabaseError", [&] {
                          HexToBlobField(text(a, 0), blobArg(a.at(1)));
                          return Variant();
                      });
                  }),
                  str, "Преобразовывает строку формата HEX в содержимое TBlobField");
}
