#pragma once

// Path macros: file and folder names stored in the settings and the dictionary may begin with a
// macro in braces ("{app}", "{Dictionary}", "{UserTemp}", "{userdocs}", ...) standing for a folder
// of the machine. Also the starting of programs and the opening of documents.

#include <QString>

#include <memory>

class QProcess;

namespace corvix {

// The dictionary folder behind "{Dictionary}" and "{DictionaryPath}", stored with a trailing
// separator; an empty folder leaves the macros without a folder.
void SetDictionaryPathMacro(const QString& folder);
QString DictionaryPathMacro();

// The name with the first macro of the table that occurs in it (ignoring case) replaced by its
// folder, without a trailing separator. A macro whose folder is not known ("{Dictionary}" before
// a dictionary folder is set, "{StoragePath}") stays in the name, so the name never turns into a
// path at the file system's root; a special folder this system does not have expands to nothing.
QString ExpandPathMacros(const QString& fileName);
// Rewrites a folder path whose leading folders are a macro's folder into "{macro}\rest\"; the
// path stays as it is when no macro with a known folder matches. Folders compare as the file
// system does (case-sensitive).
void CollapsePathMacros(QString& path);

// Expands the name's macros and opens the document with the desktop's default handler.
// Programs and launchers are refused with FILE_NON_COMPATIBILE.
void ShellOpenFile(const QString& fileName);

// Starts the command line in `folder` (the current folder when empty); the program's output
// goes to ours when `showWindow` is set. Waiting without keepHandle answers the exit code
// (ProcessCrashed when the program did not exit normally); keepHandle hands the running program
// over in processHandle and answers 0; otherwise 0. ProcessStartFailed (-1) when the program
// could not be started, which no exit code can be mistaken for.
int ExecuteProcess(const QString& commandLine, bool showWindow, bool wait, bool keepHandle,
                   std::unique_ptr<QProcess>& processHandle, const QString& folder = {});

}  // namespace corvix
