#pragma once

// Files that reports and scripts open under a name of their choosing, so
// that a report formula can write a line to a file opened by an earlier one
// without holding a file variable itself. One table keeps text files, the
// other byte files; names are compared in capitals, and an operation on a
// name that is not in the table does nothing (a read gives an empty text,
// Eof gives true).
//
// Both keep the single-byte model of the files they serve: each character is
// one code-page-1251 byte on disk, and text lines end in CR LF.
//
//   TTextFileList& t = MainTextFiles();
//   t.Assign("out", "/tmp/list.txt");
//   t.Rewrite("OUT");
//   t.WriteLn("Out", "первая строка");
//   t.CloseFile("out");
//
// Input and output errors (a file that cannot be opened, reading a file that
// is not open for reading) raise EInOutError; the entry stays in the table.

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class EInOutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One open file of a table: the file name bound to it, the stream while it
// is open and what it is open for.
struct TNamedFileData {
    enum class Mode { Closed, Read, Write };
    std::string FileName;
    std::FILE* File = nullptr;
    Mode OpenMode = Mode::Closed;
    TNamedFileData() = default;
    TNamedFileData(const TNamedFileData&) = delete;
    TNamedFileData& operator=(const TNamedFileData&) = delete;
    ~TNamedFileData();
    void Close();
};

// The common part of both tables: the entries in the order they were added.
class TNamedFileTable {
public:
    virtual ~TNamedFileTable();
    // Binds Name to FileName when Name is not in the table; an existing name
    // keeps its file.
    void Assign(std::string_view Name, std::string_view FileName);
    // Closes the file and takes the entry out.
    void CloseFile(std::string_view Name);
    // Closes and takes out every entry, first to last.
    void CloseAll();
    int Count() const { return static_cast<int>(entries_.size()); }
    bool Exists(std::string_view Name) const;

protected:
    TNamedFileData* find(std::string_view Name) const;
    // Opens the entry's file in the C mode; raises EInOutError when it cannot.
    static void open(TNamedFileData& F, const char* CMode, TNamedFileData::Mode Mode);
    static void needRead(const TNamedFileData& F);
    static void needWrite(const TNamedFileData& F);
    static int peekByte(TNamedFileData& F);

private:
    std::vector<std::pair<std::string, std::unique_ptr<TNamedFileData>>> entries_;
};

class TTextFileList : public TNamedFileTable {
public:
    void Reset(std::string_view Name);    // opens for reading
    void Rewrite(std::string_view Name);  // creates or empties, opens for writing
    void Append(std::string_view Name);   // opens for writing at the end
    // The rest of the current line; moves to the next line (a line ends with
    // CR LF, LF or CR).
    std::string ReadLn(std::string_view Name);
    // The rest of the current line, staying before its line end.
    std::string Read(std::string_view Name);
    // Write flushes after the text, WriteLn after the text and CR LF.
    void Write(std::string_view Name, std::string_view Text);
    void WriteLn(std::string_view Name, std::string_view Text);
    // Every line of the text file FileName, each with CR LF, then a flush;
    // a missing FileName is said in an error box and nothing is written.
    void WriteFromFile(std::string_view Name, std::string_view FileName);
    void Flush(std::string_view Name);
    // True at the end of the file and for a name not in the table.
    bool Eof(std::string_view Name);
};

class TBinaryFileList : public TNamedFileTable {
public:
    void Reset(std::string_view Name);    // an existing file, read and written
    void Rewrite(std::string_view Name);  // created or emptied, read and written
    void Write(std::string_view Name, std::string_view Text);    // a byte per character
    void WriteLn(std::string_view Name, std::string_view Text);  // the same and the byte 13
    // Count > 0: up to Count bytes; Count = 0: ReadLine.
    std::string Read(std::string_view Name, int Count);
    // ReadLine and a CR.
    std::string ReadLn(std::string_view Name);
    // The bytes up to the next byte 13 or the end of the file, without the
    // 13; a line feed right after the 13 is taken with it.
    std::string ReadLine(std::string_view Name);
    // False for a name not in the table, else true.
    bool Seek(std::string_view Name, long Position);
    bool SeekEof(std::string_view Name);
    bool SeekEoln(std::string_view Name);
    bool Eof(std::string_view Name);
};

// The two tables of the main window, made on first use and closed when the
// program ends.
TTextFileList& MainTextFiles();
TBinaryFileList& MainBinaryFiles();

// Offers the two tables to report formulas (ASSIGNFILE ... CLOSEALLFILES,
// BYTEFILEASSIGN ... BYTEFILECLOSEALL).
void RegisterNamedFileReportFunctions();
