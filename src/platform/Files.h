#pragma once

#include <QByteArray>
#include <QFlags>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvix {

// Paths: stored paths may use "\" (files written on Windows) or "/"; the name helpers accept
// both as separators, and every routine that touches the file system maps "\" to "/" first
// (ToNativePath), so "..\Templates\a.sql" and "../Templates/a.sql" name the same file.

// Maps "\" to "/"; nothing else changes.
QString ToNativePath(const QString& path);

// Up to and including the last separator ("" when there is none). A drive prefix "C:" counts
// as part of the folder.
QString ExtractFilePath(const QString& fileName);
// The folder without its trailing separator, except for a root ("/", "\", "C:\").
QString ExtractFileDir(const QString& fileName);
// After the last separator.
QString ExtractFileName(const QString& fileName);
// From the last "." of the name part, the dot included ("" when the name has no dot).
QString ExtractFileExt(const QString& fileName);
// Replaces the extension (or appends one); extension is given with its dot or empty.
QString ChangeFileExt(const QString& fileName, const QString& extension);
// Appends "/" unless the path already ends in a separator ("\" or "/"). An empty path gives "/".
QString IncludeTrailingPathDelimiter(const QString& path);
// Drops one trailing separator ("\" or "/").
QString ExcludeTrailingPathDelimiter(const QString& path);
// The absolute, cleaned form of a path (relative to the current folder); "\" mapped to "/".
QString ExpandFileName(const QString& fileName);

bool FileExists(const QString& fileName);  // false for folders
bool DirectoryExists(const QString& directory);
// Creates the folder and every missing parent; true when the folder exists afterwards.
bool ForceDirectories(const QString& directory);
bool DeleteFile(const QString& fileName);
// Fails when the new name exists already.
bool RenameFile(const QString& oldName, const QString& newName);

enum class TFindKind { Files = 0x1, Directories = 0x2, All = Files | Directories };
Q_DECLARE_FLAGS(TFindKinds, TFindKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFindKinds)

// True when the name matches the mask: "*" any run of characters, "?" one character, letters
// without regard to case; "*.*" and an empty mask match every name.
bool MatchesMask(const QString& name, const QString& mask);
// Names (not paths) of the entries of a folder that match the mask, hidden ones included,
// "." and ".." never, sorted by name without regard to case. A missing folder gives none.
QStringList FindFiles(const QString& folder, const QString& mask = QStringLiteral("*"),
                      TFindKinds kinds = TFindKind::Files);

// True when `path` stays inside `root` (or is root itself) once "." and "..", and the symbolic
// links of every existing part of both, are resolved. A relative path is taken relative to
// root; an absolute one must lead into root. A dangling symbolic link on the way is refused.
bool IsPathInside(const QString& path, const QString& root);

// Writes the whole file at once through a temporary file; the old content stays whole on
// failure. Raises EFCreateError "Cannot create file \"%s\". %s".
void WriteFileAtomic(const QString& fileName, const QByteArray& bytes);
// The same for a file expected not to exist yet, in the fewest system calls: the bytes go to an
// unnamed file in its folder, synced, which is then given its name (the mode a new file gets
// from WriteFileAtomic). When that cannot be done (the name is taken after all, the file system
// has no unnamed files, any failure), nothing is left behind and WriteFileAtomic does the work,
// replacing the file or raising its error.
void WriteNewFileAtomic(const QString& fileName, const QByteArray& bytes);
// The whole content of a regular file, read with one open, one status and as few reads as its
// size needs; nothing when it cannot be opened or read, or is a folder (the caller then reports
// through its own road).
std::optional<QByteArray> ReadFileWhole(const QString& fileName);
// The same into `bytes`, whose room is kept for the next file (false, and `bytes` undefined, when
// the file cannot be read).
bool ReadFileInto(const QString& fileName, QByteArray& bytes);
// Raises EFOpenError "Cannot open file \"%s\". %s".
QByteArray ReadFileBytes(const QString& fileName);

// The system's temporary folder, ending in "/".
QString GetTempDirectory();
// The process's own temporary folder, ending in "/": made on first use inside the temporary
// folder, open to this user only (0700), and removed with what it holds when the process exits.
// A folder that went away or is no longer ours alone is replaced by a new one.
QString PrivateTempDirectory();
// Creates the file, which must not exist yet (a symbolic link of that name counts as existing),
// open to this user only (0600), and writes the bytes. Raises EFCreateError "Cannot create file
// \"%s\". %s"; a file that could not be written whole is removed again.
void CreateFileExclusive(const QString& fileName, const QByteArray& bytes);
// Writes the bytes as a new file of that name (no folder part) in the private temporary folder;
// when the name is taken " (2)", " (3)"... go before its extension. Answers the file's path.
QString WritePrivateTempFile(const QString& fileName, const QByteArray& bytes);
// Creates a new empty file with a unique name in `folder` (the temporary folder when empty),
// whose name starts with `prefix` and ends with `extension`, and returns its path.
// Raises EFCreateError when no file can be made.
QString GetTempFileName(const QString& prefix = QStringLiteral("cvx"),
                        const QString& extension = QStringLiteral(".tmp"), const QString& folder = {});

QString GetCurrentDir();  // without a trailing separator
bool SetCurrentDir(const QString& directory);
// The folder of the running executable, ending in "/".
QString GetProgramDir();

}  // namespace corvix
