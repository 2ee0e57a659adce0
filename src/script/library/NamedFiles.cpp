/*
 * Keeps files open between separate calls from report formulas, each under a caller-chosen name. A
 * call looks the name up in its table, checks the state of the entry, then works on the C stream
 * held there. Assign has to come first and an opening call (Reset, Rewrite or, for text, Append)
 * before reading or writing. Text is UTF-8 in the program and is converted to single bytes on the
 * way to disk and back. The functions registered at the end pass formula arguments to the two
 * shared tables.
 */
#include "script/library/NamedFiles.h"

#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/ReportFunctions.h"
#include "platform/os/CodePage.h"
#include "platform/os/Paths.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace namedFiles {

// Entries are stored and looked up through this one form, so " out" and "OUT" meet the same entry.
// A change here has to hold for both uses.
std::string key(std::string_view Name) { return UpperCaseRus(Trim(std::string(Name))); }

// Conversion comes before writing, so lengths are bytes on disk: a Cyrillic letter takes two bytes
// in UTF-8 and one in the file.
std::string bytesOf(std::string_view Text) { return qx::os::utf8ToCp1251(Text); }
std::string textOf(std::string_view Bytes) { return qx::os::cp1251ToUtf8(Bytes); }

[[noreturn]] void ioError(const TNamedFileData& F, const std::string& What) {
    throw EInOutError("Ошибка ввода-вывода: " + What + " (" + F.FileName + ")");
}

// A short count from fwrite means failure, and errno is read before another call can change it.
// Empty text is skipped, since a count of zero would say nothing.
void writeBytes(TNamedFileData& F, std::string_view Bytes) {
    if (!Bytes.empty() && std::fwrite(Bytes.data(), 1, Bytes.size(), F.File) != Bytes.size())
        ioError(F, std::strerror(errno));
}

// fwrite may only fill the buffer, so a full disk can first show here. The flush also lets other
// programs see the text while the file stays open.
void flush(TNamedFileData& F) {
    if (std::fflush(F.File) != 0) ioError(F, std::strerror(errno));
}

} // namespace namedFiles

using namespace namedFiles;

// Removing an entry from the table is thereby enough to close its stream.
TNamedFileData::~TNamedFileData() { Close(); }

// May be called repeatedly: the null pointer keeps a second call from closing the same stream
// twice.
void TNamedFileData::Close() {
    if (File) std::fclose(File);
    File = nullptr;
    OpenMode = Mode::Closed;
}

// The explicit CloseAll fixes the closing order, first entry first.
TNamedFileTable::~TNamedFileTable() { CloseAll(); }

// Gives null for an unknown name, which callers turn into their quiet result. The pointer survives
// later Assign calls, because the vector moves the owning pointers and not the data, but it ends
// with CloseFile or CloseAll.
TNamedFileData* TNamedFileTable::find(std::string_view Name) const {
    const std::string k = key(Name);
    for (const auto& [name, data] : entries_)
        if (name == k) return data.get();
    return nullptr;
}

bool TNamedFileTable::Exists(std::string_view Name) const { return find(Name) != nullptr; }

void TNamedFileTable::Assign(std::string_view Name, std::string_view FileName) {
    // To bind a name to another file, CloseFile has to come first.
    if (find(Name)) return;
    auto data = std::make_unique<TNamedFileData>();
    // Nothing is opened yet, so a wrong path shows up at the opening call and not here.
    data->FileName = qx::os::toNativePath(FileName);
    entries_.emplace_back(key(Name), std::move(data));
}

void TNamedFileTable::CloseFile(std::string_view Name) {
    const std::string k = key(Name);
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->first == k) {
            // Destroying the entry closes the stream. The iterator is invalid after the erase,
            // hence the immediate return; Assign admits no second entry of the same name.
            entries_.erase(it);
            return;
        }
}

void TNamedFileTable::CloseAll() {
    while (!entries_.empty()) entries_.erase(entries_.begin());
}

// An open stream is closed first, so Reset after Rewrite reads the same file from its start.
// OpenMode is set last: after a failed fopen the entry stays Closed and can be opened again.
void TNamedFileTable::open(TNamedFileData& F, const char* CMode, TNamedFileData::Mode Mode) {
    F.Close();
    if (F.FileName.empty()) ioError(F, "имя файла не задано");
    F.File = std::fopen(F.FileName.c_str(), CMode);
    if (!F.File) ioError(F, std::strerror(errno));
    F.OpenMode = Mode;
}

// The two mode checks serve the text table, where a stream goes one way at a time. Byte files go
// through needOpen instead.
void TNamedFileTable::needRead(const TNamedFileData& F) {
    if (!F.File || F.OpenMode != TNamedFileData::Mode::Read) ioError(F, "файл не открыт для чтения");
}

void TNamedFileTable::needWrite(const TNamedFileData& F) {
    if (!F.File || F.OpenMode != TNamedFileData::Mode::Write) ioError(F, "файл не открыт для записи");
}

// Looks at the next byte without taking it. One pushed-back byte is what C guarantees, so callers
// must not rely on more.
int TNamedFileTable::peekByte(TNamedFileData& F) {
    const int c = std::fgetc(F.File);
    if (c != EOF) std::ungetc(c, F.File);
    return c;
}

// ------------------------------------------------------------ text files

void TTextFileList::Reset(std::string_view Name) {
    // Binary mode leaves line ends as they are in the file; ReadLn and WriteLn deal with them.
    if (TNamedFileData* f = find(Name)) open(*f, "rb", TNamedFileData::Mode::Read);
}

void TTextFileList::Rewrite(std::string_view Name) {
    if (TNamedFileData* f = find(Name)) open(*f, "wb", TNamedFileData::Mode::Write);
}

void TTextFileList::Append(std::string_view Name) {
    // With "ab" the writes go to the end of the file, and a missing file is created.
    if (TNamedFileData* f = find(Name)) open(*f, "ab", TNamedFileData::Mode::Write);
}

// With "ab", CR LF, "cd" in the file, Read gives "ab", a second Read gives empty text, and ReadLn
// then steps over the line end. The loop variable is an int so that byte 255 differs from EOF.
std::string TTextFileList::Read(std::string_view Name) {
    TNamedFileData* f = find(Name);
    if (!f) return {};
    needRead(*f);
    std::string line;
    for (int c; (c = std::fgetc(f->File)) != EOF;) {
        if (c == '\r' || c == '\n') {
            std::ungetc(c, f->File);
            break;
        }
        line += static_cast<char>(c);
    }
    // The line is converted as a whole, after its raw bytes are collected.
    return textOf(line);
}

std::string TTextFileList::ReadLn(std::string_view Name) {
    TNamedFileData* f = find(Name);
    // Checked here too, because the stream is used directly after Read returns.
    if (!f) return {};
    const std::string line = Read(Name);
    // Takes the line end Read stopped at: LF alone, CR alone, or CR with a following LF. At the
    // end of the file this is EOF and nothing moves.
    const int c = std::fgetc(f->File);
    if (c == '\r' && peekByte(*f) == '\n') std::fgetc(f->File);
    return line;
}

void TTextFileList::Write(std::string_view Name, std::string_view Text) {
    TNamedFileData* f = find(Name);
    if (!f) return;
    needWrite(*f);
    writeBytes(*f, bytesOf(Text));
    flush(*f);
}

void TTextFileList::WriteLn(std::string_view Name, std::string_view Text) {
    TNamedFileData* f = find(Name);
    if (!f) return;
    needWrite(*f);
    // Text and line end go out in one write; CR and LF are added after the conversion, as plain
    // bytes.
    writeBytes(*f, bytesOf(Text) + "\r\n");
    flush(*f);
}

void TTextFileList::WriteFromFile(std::string_view Name, std::string_view FileName) {
    TNamedFileData* f = find(Name);
    if (!f) return;
    const std::string source = qx::os::toNativePath(FileName);
    std::ifstream in(source, std::ios::binary);
    struct stat st {};
    // A directory may also open as a stream, so stat confirms a regular file. This comes before
    // needWrite: a missing source gives the error box even when the target is not open.
    if (!in || ::stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        ShowError("csWriteFromFile: Файл <" + std::string(FileName) + "> не найден");
        return;
    }
    needWrite(*f);
    // The source's lines keep their bytes; only their ends become CR LF.
    std::string out, line;
    // The result is built in memory and written at once. "a", LF, "b", CR, "c" becomes three
    // lines, each with CR LF; empty lines are kept.
    for (int c; (c = in.get()) != std::char_traits<char>::eof();) {
        if (c == '\r' || c == '\n') {
            if (c == '\r' && in.peek() == '\n') in.get();
            out += line + "\r\n";
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    // A last line without an end gets one, while a source that already ends in a line end gains no
    // extra line.
    if (!line.empty()) out += line + "\r\n";
    writeBytes(*f, out);
    flush(*f);
}

void TTextFileList::Flush(std::string_view Name) {
    // An entry that is not open is passed over, unlike in the writes, which raise.
    if (TNamedFileData* f = find(Name); f && f->File) flush(*f);
}

bool TTextFileList::Eof(std::string_view Name) {
    TNamedFileData* f = find(Name);
    // True for an unknown name lets a formula that reads until Eof stop.
    if (!f) return true;
    needRead(*f);
    return peekByte(*f) == EOF;
}

// ------------------------------------------------------------ byte files

void TBinaryFileList::Reset(std::string_view Name) {
    TNamedFileData* f = find(Name);
    if (!f) return;
    // Read and written; a file this user may only read is still read.
    f->Close();
    // "r+b" does not create a file, so a missing one fails both attempts. After the fallback to
    // "rb" reads work and a write raises from writeBytes.
    f->File = std::fopen(f->FileName.c_str(), "r+b");
    if (!f->File) f->File = std::fopen(f->FileName.c_str(), "rb");
    if (!f->File) ioError(*f, std::strerror(errno));
    // Read stands here for open in either direction; the byte-file methods look at the stream and
    // not at the mode.
    f->OpenMode = TNamedFileData::Mode::Read;
}

void TBinaryFileList::Rewrite(std::string_view Name) {
    if (TNamedFileData* f = find(Name)) open(*f, "w+b", TNamedFileData::Mode::Read);
}

namespace namedFiles {

void needOpen(const TNamedFileData& F) {
    if (!F.File) ioError(F, "файл не открыт");
}

// A stream open for update changes between reading and writing only after
// a positioning call.
void toCurrent(TNamedFileData& F) { std::fseek(F.File, 0, SEEK_CUR); }

} // namespace namedFiles

// Writes at the current position and replaces the bytes there: after Seek to 0 the start of the
// file is overwritten, not shifted.
void TBinaryFileList::Write(std::string_view Name, std::string_view Text) {
    TNamedFileData* f = find(Name);
    if (!f) return;
    needOpen(*f);
    toCurrent(*f);
    writeBytes(*f, bytesOf(Text));
    flush(*f);
}

void TBinaryFileList::WriteLn(std::string_view Name, std::string_view Text) {
    TNamedFileData* f = find(Name);
    if (!f) return;
    needOpen(*f);
    toCurrent(*f);
    // One CR ends the line here, not the CR LF of text files; ReadLine accepts both.
    writeBytes(*f, bytesOf(Text) + "\r");
    flush(*f);
}

std::string TBinaryFileList::Read(std::string_view Name, int Count) {
    TNamedFileData* f = find(Name);
    if (!f) return {};
    // A negative count reads a line as well.
    if (Count <= 0) return ReadLine(Name);
    needOpen(*f);
    toCurrent(*f);
    std::string bytes(static_cast<size_t>(Count), '\0');
    // The buffer is cut to what arrived: a count of 10 with 4 bytes left gives 4 characters.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f->File));
    // A short read is either the end of the file or a failure; only the latter raises.
    if (std::ferror(f->File)) ioError(*f, std::strerror(errno));
    return textOf(bytes);
}

// A bare LF does not end a line here: "a", LF, "b", CR, "c" gives "a", LF, "b" first and then "c".
std::string TBinaryFileList::ReadLine(std::string_view Name) {
    TNamedFileData* f = find(Name);
    if (!f) return {};
    needOpen(*f);
    toCurrent(*f);
    std::string line;
    for (int c; (c = std::fgetc(f->File)) != EOF;) {
        if (c == '\r') {
            // Only the line feed of a CR LF pair belongs to the line end: a
            // file with bare CR ends keeps the first byte of the next line.
            if (peekByte(*f) == '\n') std::fgetc(f->File);
            break;
        }
        line += static_cast<char>(c);
    }
    // fgetc gives EOF for an error as well as for the end, so the two are told apart here.
    if (std::ferror(f->File)) ioError(*f, std::strerror(errno));
    return textOf(line);
}

// The CR is added even if the file's last line had none. At the end of the file the result is a
// lone CR, so Eof and not an empty result tells the end.
std::string TBinaryFileList::ReadLn(std::string_view Name) {
    if (!find(Name)) return {};
    return ReadLine(Name) + "\r";
}

bool TBinaryFileList::Seek(std::string_view Name, long Position) {
    TNamedFileData* f = find(Name);
    if (!f) return false;
    needOpen(*f);
    // Positions count bytes from 0. fseek accepts a position past the end, so that alone raises
    // nothing.
    if (Position < 0 || std::fseek(f->File, Position, SEEK_SET) != 0) ioError(*f, "неверная позиция");
    return true;
}

bool TBinaryFileList::SeekEof(std::string_view Name) {
    TNamedFileData* f = find(Name);
    if (!f) return false;
    needOpen(*f);
    std::fseek(f->File, 0, SEEK_END);
    return true;
}

bool TBinaryFileList::SeekEoln(std::string_view Name) {
    if (!find(Name)) return false;
    // The line is read just to move the position to the start of the next one.
    ReadLine(Name);
    return true;
}

bool TBinaryFileList::Eof(std::string_view Name) {
    TNamedFileData* f = find(Name);
    if (!f) return true;
    needOpen(*f);
    // Allows the question right after a write, which the peek could not follow directly.
    toCurrent(*f);
    return peekByte(*f) == EOF;
}

// The text and byte tables are separate objects, so one name can stand in both for different
// files.
TTextFileList& MainTextFiles() {
    static TTextFileList list;
    return list;
}

TBinaryFileList& MainBinaryFiles() {
    static TBinaryFileList list;
    return list;
}

// ------------------------------------------------------------ report functions

namespace namedFiles {

using Args = std::vector<Variant>;

// A missing, null or empty argument counts as empty text, so a formula may leave out trailing
// arguments.
std::string arg(const Args& A, size_t I) {
    if (I >= A.size() || A[I].isNull() || A[I].isEmpty()) return {};
    return A[I].toString();
}

// The fraction is cut off: 12.7 becomes 12. A missing argument counts as 0.
long longArg(const Args& A, size_t I) {
    if (I >= A.size() || A[I].isNull() || A[I].isEmpty()) return 0;
    return static_cast<long>(A[I].toFloat());
}

// Fits a short lambda to the registry's signature. The lambda is captured by value because it is
// called after this function has returned.
template <class F>
void add(const char* Name, F f) {
    qx::report::RegisterReportFunction(Name, [f](Args& A, Variant& Value) { f(A, Value); });
}

} // namespace namedFiles

// The lambdas ask for the table when they run, not at registration. Argument 0 is the name;
// argument 1 is the file name, text, count or position. Functions without a result leave Value
// untouched.
void RegisterNamedFileReportFunctions() {
    // Text files.
    add("ASSIGNFILE", [](Args& A, Variant&) { MainTextFiles().Assign(arg(A, 0), arg(A, 1)); });
    add("RESET", [](Args& A, Variant&) { MainTextFiles().Reset(arg(A, 0)); });
    add("REWRITE", [](Args& A, Variant&) { MainTextFiles().Rewrite(arg(A, 0)); });
    add("APPEND", [](Args& A, Variant&) { MainTextFiles().Append(arg(A, 0)); });
    add("READ", [](Args& A, Variant& V) { V = Variant(MainTextFiles().Read(arg(A, 0))); });
    add("READLN", [](Args& A, Variant& V) { V = Variant(MainTextFiles().ReadLn(arg(A, 0))); });
    add("WRITE", [](Args& A, Variant&) { MainTextFiles().Write(arg(A, 0), arg(A, 1)); });
    add("WRITELN", [](Args& A, Variant&) { MainTextFiles().WriteLn(arg(A, 0), arg(A, 1)); });
    add("WRITEFROMFILE", [](Args& A, Variant&) { MainTextFiles().WriteFromFile(arg(A, 0), arg(A, 1)); });
    add("FLUSH", [](Args& A, Variant&) { MainTextFiles().Flush(arg(A, 0)); });
    add("EOF", [](Args& A, Variant& V) { V = Variant(MainTextFiles().Eof(arg(A, 0))); });
    add("CLOSEFILE", [](Args& A, Variant&) { MainTextFiles().CloseFile(arg(A, 0)); });
    add("CLOSEALLFILES", [](Args&, Variant&) { MainTextFiles().CloseAll(); });
    // Byte files.
    add("BYTEFILEASSIGN", [](Args& A, Variant&) { MainBinaryFiles().Assign(arg(A, 0), arg(A, 1)); });
    add("BYTEFILERESET", [](Args& A, Variant&) { MainBinaryFiles().Reset(arg(A, 0)); });
    add("BYTEFILEREWRITE", [](Args& A, Variant&) { MainBinaryFiles().Rewrite(arg(A, 0)); });
    // Without a second argument the count is 0, so the function reads one line.
    add("BYTEFILEREAD", [](Args& A, Variant& V) {
        V = Variant(MainBinaryFiles().Read(arg(A, 0), static_cast<int>(longArg(A, 1))));
    });
    add("BYTEFILEREADLN", [](Args& A, Variant& V) { V = Variant(MainBinaryFiles().ReadLn(arg(A, 0))); });
    add("BYTEFILEWRITE", [](Args& A, Variant&) { MainBinaryFiles().Write(arg(A, 0), arg(A, 1)); });
    add("BYTEFILEWRITELN", [](Args& A, Variant&) { MainBinaryFiles().WriteLn(arg(A, 0), arg(A, 1)); });
    add("BYTEFILESEEK", [](Args& A, Variant& V) { V = Variant(MainBinaryFiles().Seek(arg(A, 0), longArg(A, 1))); });
    add("BYTEFILESEEKEOF", [](Args& A, Variant& V) { V = Variant(MainBinaryFiles().SeekEof(arg(A, 0))); });
    add("BYTEFILESEEKEOLN", [](Args& A, Variant& V) { V = Variant(MainBinaryFiles().SeekEoln(arg(A, 0))); });
    add("BYTEFILEEOF", [](Args& A, Variant& V) { V = Variant(MainBinaryFiles().Eof(arg(A, 0))); });
    add("BYTEFILECLOSE", [](Args& A, Variant&) { MainBinaryFiles().CloseFile(arg(A, 0)); });
    add("BYTEFILECLOSEALL", [](Args&, Variant&) { MainBinaryFiles().CloseAll(); });
}
