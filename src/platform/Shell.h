#pragma once

// The desktop's services: special folders, opening documents with their default handler, and
// starting programs.

#include <QString>

#include <memory>

class QProcess;

namespace corvix {

// The folder the desktop keeps for a special-folder identifier (the numbers the dictionary's
// path macros use: 0 desktop, 5 documents, 20 fonts, ...); empty when this system has none.
QString GetSpecialFolderPath(int folderId);

// Asks the desktop to open a document with its default handler; false when it refused, or when
// it names no program for the document's type (then nothing is started).
bool ShellOpenDocument(const QString& fileName);
// True for a file that would run as a program when opened: executable files and launchers.
bool IsExecutableFile(const QString& fileName);

// Result codes of StartProcess beside a program's own exit code.
inline constexpr int ProcessStartFailed = -1;
inline constexpr int ProcessCrashed = -2;

struct TProcessOptions {
    // The folder the program starts in; the caller's current folder when empty.
    QString Folder;
    // The program's output goes to ours when shown, is discarded otherwise.
    bool Show = true;
    bool Wait = false;
    // Hands the running program to the caller (through `process`) instead of letting it run on
    // its own or waiting for it.
    bool KeepHandle = false;
};

// Starts the command line (program and arguments, quoted as a shell would). Waiting (without
// KeepHandle): the program's exit code, ProcessCrashed when it did not exit normally. Otherwise
// 0, with the running program in `process` when KeepHandle is set. ProcessStartFailed when the
// program could not be started.
int StartProcess(const QString& commandLine, const TProcessOptions& options,
                 std::unique_ptr<QProcess>* process = nullptr);

}  // namespace corvix
