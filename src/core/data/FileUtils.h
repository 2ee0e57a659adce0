#pragma once

// Small routines for files and folders: log lines, finding, deleting, moving
// and copying files by masks, time stamps for file names, replacing a word in
// a file, and the parameter part of a command line.
//
// Folders may be written in the Windows form ("C:\Shop\Exchange"); they go
// through the path mapping of the OS layer and need no trailing separator.
// Masks use "*" and "?", several of them separated by ";" ("*.txt;*.csv"),
// and match names without regard to case, as the business code expects;
// "*.*" matches every name.

#include "core/data/DateTime.h"

#include <string>
#include <string_view>
#include <vector>

// Appends Line and a line break to the text file, creating it when missing.
// Never raises: false when FileName is empty or the file cannot be written.
bool AppendToLog(std::string_view FileName, std::string_view Line);

// Appends several lines as one block: the block goes to the file in one
// write under a lock (of this process and of the file), so blocks written
// at the same time by two threads or two programs never interleave. Never
// raises; false as AppendToLog.
bool AppendBlockToLog(std::string_view FileName, const std::vector<std::string>& Lines);

// "ddmmyyyy_hhnnss" and "ddhhnnss" of the current moment or of a given one.
std::string NowFileStamp();
std::string NowShortStamp();
std::string FileStamp(TDateTime moment);
std::string ShortStamp(TDateTime moment);

// Path itself when no file has that name, else the first free one with
// "_2", "_3" ... before the extension: a run's protocol named by the second
// is its own file even when a run of the same second named one alike.
std::string UnusedFileName(std::string_view Path);

// True when Name matches one mask ("*", "?"; case ignored).
bool MatchesFileMask(std::string_view Name, std::string_view Mask);

// Adds to List the names (without folder) of the files of Dir that match the
// masks, mask by mask in the order given; within one mask sorted by name.
void FindFilesByMask(std::string_view Dir, std::string_view Masks, std::vector<std::string>& List);
// The same, only files whose time stamp is not before Date.
void FindFilesNewer(std::string_view Dir, std::string_view Masks, std::vector<std::string>& List, TDateTime Date);
// The same for folders; "." and ".." are listed when a mask matches them.
void FindSubfoldersByMask(std::string_view Dir, std::string_view Masks, std::vector<std::string>& List);

// Deletes every file FindFilesByMask finds, in list order; stops at the first
// failure and returns false. True when all were deleted or none was found.
bool DeleteFileByMask(std::string_view Directory, std::string_view Mask);
// Source is a folder and a file mask ("/data/in/*.txt"); every matching file
// goes into folder Target under its own name. Stop at the first failure.
bool MoveFilesByMask(std::string_view Source, std::string_view Target);
bool CopyFilesByMask(std::string_view Source, std::string_view Target);
// Copies one file. With FailIfExists an existing Dest is left alone and the
// result is false; otherwise it is replaced.
bool CopyFileTo(std::string_view Source, std::string_view Dest, bool FailIfExists);

// Clears the language-driver byte (offset 29) of a dBASE table header.
// Errors are not reported; a file too short to hold a header is left alone.
void DBFCPZero(std::string_view FileName);

// When Source occurs in the file (case-sensitive test), replaces every
// occurrence of it, case ignored, by Desti, rewrites the file and returns
// true; otherwise leaves the file alone and returns false. Read and write
// errors raise std::runtime_error.
bool ReplaceWordInFile(std::string_view FileName, std::string_view Source, std::string_view Desti);

// The parameter part of a command line: after a quoted program name the rest,
// trimmed; otherwise what follows the first blank; "" without one.
std::string GetCommandParams(std::string_view CommandLine);

// A workstation or user name reduced to characters that are safe in a file
// name: Latin letters, digits, "_" and "-"; every other character (a Cyrillic
// letter, a separator, a dot) becomes one "_". Empty stays empty.
std::string SafeWorkstationFileName(std::string_view Name);

// Opens a file of the program's own folder (the folder of the running
// program file) with the program the desktop assigns to it. False with an
// error text when it cannot be opened.
bool RunFileFromExeDir(std::string_view FileName, std::string& Error);
