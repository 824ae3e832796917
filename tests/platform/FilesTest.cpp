/*
 * Exercises the file helpers on real folders. It covers splitting names that use "/" or "\",
 * reaching the disk through stored "\" paths, masks and sorted listings, and keeping a path inside
 * a root through "..", links and absolute names. It also covers whole-file reads, atomic and
 * exclusive writes, and the per-process private temporary folder. Each disk test works in its own
 * TempFolder. The error tests pin only the leading text of EFOpenError and EFCreateError messages.
 */
#include "Exceptions.h"
#include "Files.h"
#include "TestUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace corvix;
using corvix::test::TempFolder;

TEST(FilesTest, NameParts)
{
    struct Case {
        const char* name;
        const char* path;
        const char* dir;
        const char* file;
        const char* ext;
    };
    // Both "/" and "\" are separators, and a drive prefix such as "C:" ends the folder part. A
    // root such as "/" or "C:\" keeps its separator in ExtractFileDir while other folders lose it.
    // The extension starts at the last dot after the last separator, so "dir.d/noext" has none and
    // ".hidden" is all extension.
    const Case cases[] = {
        {"C:\\Dict\\model.ini", "C:\\Dict\\", "C:\\Dict", "model.ini", ".ini"},
        {"/home/u/a.tar.gz", "/home/u/", "/home/u", "a.tar.gz", ".gz"},
        {"..\\TrxRepository\\x", "..\\TrxRepository\\", "..\\TrxRepository", "x", ""},
        {"mixed/sub\\f.txt", "mixed/sub\\", "mixed/sub", "f.txt", ".txt"},
        {"dir.d/noext", "dir.d/", "dir.d", "noext", ""},
        {"Templates\\", "Templates\\", "Templates", "", ""},
        {"/a.txt", "/", "/", "a.txt", ".txt"},
        {"C:\\a.txt", "C:\\", "C:\\", "a.txt", ".txt"},
        {"C:a.txt", "C:", "C:", "a.txt", ".txt"},
        {"sub/.hidden", "sub/", "sub", ".hidden", ".hidden"},
        {"plain", "", "", "plain", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.name), c.path) << c.name;
        EXPECT_EQ(ExtractFileDir(c.name), c.dir) << c.name;
        EXPECT_EQ(ExtractFileName(c.name), c.file) << c.name;
        EXPECT_EQ(ExtractFileExt(c.name), c.ext) << c.name;
    }
    // The dots in "b.c" and "dir.x" lie in folders, so ChangeFileExt appends there; an empty
    // extension removes the old one.
    EXPECT_EQ(ChangeFileExt("a\\b.c\\file.xml", ".bak"), "a\\b.c\\file.bak");
    EXPECT_EQ(ChangeFileExt("dir.x/file", ".ini"), "dir.x/file.ini");
    EXPECT_EQ(ChangeFileExt("file.xml", ""), "file");

    // Paths are built with "/"; a "\\" already there (read from a file made on Windows) stays.
    EXPECT_EQ(IncludeTrailingPathDelimiter("Dict\\Sub"), "Dict\\Sub/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/tmp/x"), "/tmp/x/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/tmp/x\\"), "/tmp/x\\");
    EXPECT_EQ(IncludeTrailingPathDelimiter("rel"), "rel/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("C:\\Dict\\"), "C:\\Dict");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/tmp/x/"), "/tmp/x");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/tmp/x"), "/tmp/x");

    EXPECT_EQ(ToNativePath("..\\TrxRepository"), "../TrxRepository");
    EXPECT_EQ(ToNativePath("Templates\\"), "Templates/");
}

// ForceDirectories makes every missing level, and the "\" separators in base reach the same
// folders dir.File names with "/". "Sub\..\t.sql" resolves through the existing Sub folder.
TEST(FilesTest, StoredWindowsPathsReachTheFileSystem)
{
    TempFolder dir;
    const QString base = dir.Path() + "\\Templates\\";
    EXPECT_TRUE(ForceDirectories(base + "Sub\\Deeper"));
    EXPECT_TRUE(DirectoryExists(dir.File("Templates/Sub/Deeper")));
    WriteFileAtomic(base + "t.sql", "select 1");
    EXPECT_TRUE(FileExists(dir.File("Templates/t.sql")));
    EXPECT_FALSE(FileExists(base + "Sub"));  // a folder is not a file
    EXPECT_FALSE(DirectoryExists(base + "t.sql"));
    EXPECT_EQ(ReadFileBytes(base + "Sub\\..\\t.sql"), "select 1");

    WriteFileAtomic(base + "u.sql", "other");
    EXPECT_FALSE(RenameFile(base + "t.sql", base + "u.sql"));  // never over an existing file
    EXPECT_TRUE(RenameFile(base + "t.sql", base + "v.sql"));
    // DeleteFile returns false for a name already gone and for a folder, without throwing.
    EXPECT_TRUE(DeleteFile(base + "v.sql"));
    EXPECT_FALSE(DeleteFile(base + "v.sql"));
    EXPECT_FALSE(DeleteFile(base + "Sub"));
}

TEST(FilesTest, MasksAndListing)
{
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    };
    // Matching ignores case. "?" takes exactly one character and "*" any run including none, so
    // "a*b*c" matches "abc" but not "ac". "*.*" matches a name without a dot, and an empty mask
    // matches anything.
    const Case cases[] = {
        {"Model.XML", "*.xml", true},
        {"model.xml", "M?DEL.*", true},
        {"readme", "*.*", true},
        {"a.xmlx", "*.xml", false},
        {"ab", "a?b", false},
        {"abc", "a*b*c", true},
        {"aXbYc", "a*b*c", true},
        {"ac", "a*b*c", false},
        {"x", "", true},
        {"TDict_1.xml", "TDict_*.xml", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " " << c.mask;

    TempFolder dir;
    for (const char* name : {"b.xml", "A.XML", "c.txt", ".hidden.xml", "a.xml"})
        dir.Write(name, "x");
    QDir(dir.Path()).mkdir("sub.xml");
    // Results are in code point order, so ".hidden.xml" and "A.XML" come before "a.xml". By
    // default only files are listed; the folder "sub.xml" appears only with
    // TFindKind::Directories.
    EXPECT_EQ(FindFiles(dir.Path(), "*.xml"), QStringList({".hidden.xml", "A.XML", "a.xml", "b.xml"}));
    EXPECT_EQ(FindFiles(dir.Path(), "*.xml", TFindKind::Directories), QStringList({"sub.xml"}));
    // "?.*" needs one character and then a dot, which leaves out ".hidden.xml" and "sub.xml".
    EXPECT_EQ(FindFiles(dir.Path(), "?.*", TFindKind::All), QStringList({"A.XML", "a.xml", "b.xml", "c.txt"}));
    EXPECT_TRUE(FindFiles(dir.File("missing"), "*").isEmpty());
}

TEST(FilesTest, PathInsideRoot)
{
    TempFolder dir;
    const QString root = dir.File("root");
    dir.Write("root/a.txt", "x");
    dir.Write("root/sub/b.txt", "x");
    dir.Write("outside/secret.txt", "x");
    // out leads to a sibling of root, in leads to root/sub, dangling leads nowhere, and alias,
    // outside root, leads to root itself.
    ASSERT_TRUE(QFile::link(dir.File("outside"), root + "/out"));
    ASSERT_TRUE(QFile::link(root + "/sub", root + "/in"));
    ASSERT_TRUE(QFile::link(dir.File("nowhere"), root + "/dangling"));
    ASSERT_TRUE(QFile::link(root, dir.File("alias")));

    struct Case {
        QString path;
        bool inside;
    };
    // Links are followed before ".." is applied, so "out/.." is the folder holding both outside
    // and root, and "out/../root/a.txt" is back inside. Names not yet on disk pass when what they
    // reach stays inside, but a dangling link does not. "root2" starts with root's text yet is
    // outside, so whole folder names are compared.
    const Case cases[] = {
        {"a.txt", true},
        {"", true},
        {"new/file.txt", true},
        {"sub/../a.txt", true},
        {"sub\\..\\a.txt", true},
        {"in/b.txt", true},
        {"in/../a.txt", true},  // ".." of a link to root/sub stays in root
        {"missing/../../root/a.txt", true},
        {"../outside/secret.txt", false},
        {"..\\outside\\secret.txt", false},
        {"sub/../../outside", false},
        {"out/secret.txt", false},             // a link leading out
        {"out/../outside/secret.txt", false},  // "out/.." is the parent of outside, not root
        {"out/../root/a.txt", true},
        {"dangling/x", false},
        {root + "/sub/b.txt", true},      // absolute, inside
        {dir.File("alias/a.txt"), true},  // through a link to root
        {dir.File("outside/secret.txt"), false},
        {"/etc/passwd", false},
        {dir.File("root2/x"), false},  // a sibling sharing the prefix
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPathInside(c.path, root), c.inside) << c.path.toStdString();
    // The root may itself be given through a link; an empty root contains nothing.
    EXPECT_TRUE(IsPathInside("a.txt", dir.File("alias")));
    EXPECT_FALSE(IsPathInside("a.txt", ""));
}

TEST(FilesTest, ReadFileWholeTakesTheWholeFileOrNothing)
{
    TempFolder dir;
    const QString path = dir.File("f.bin");
    QByteArray large(200000, 'x');
    large[199999] = 'y';
    // Zero bytes inside the content, an empty file and 200000 bytes ending in 'y' must all come
    // back exactly; the last catches a read that stops short.
    for (const QByteArray& content : {QByteArray("one\0two", 7), QByteArray(), large}) {
        WriteFileAtomic(path, content);
        const std::optional<QByteArray> read = ReadFileWhole(path);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, content);
    }
    // A file the system makes up reports no size and is read to its end.
    const std::optional<QByteArray> status = ReadFileWhole(QStringLiteral("/proc/self/status"));
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->contains("VmRSS:"));
    // A missing file, a folder and an empty name give no value rather than an exception.
    EXPECT_FALSE(ReadFileWhole(dir.File("missing.txt")).has_value());
    EXPECT_FALSE(ReadFileWhole(dir.Path()).has_value());
    EXPECT_FALSE(ReadFileWhole(QString()).has_value());
    EXPECT_FALSE(FileExists(QString()));
    EXPECT_FALSE(FileExists(dir.File("missing.txt")));
}

TEST(FilesTest, AtomicWritesAndReadErrors)
{
    TempFolder dir;
    const QString path = dir.File("f.bin");
    WriteFileAtomic(path, QByteArray("one\0two", 7));
    EXPECT_EQ(ReadFileBytes(path), QByteArray("one\0two", 7));
    // Rewriting with empty content leaves an empty file, none of the old bytes.
    WriteFileAtomic(path, "");
    EXPECT_EQ(ReadFileBytes(path), "");

    // The message starts with the quoted path and ". "; what follows is not pinned.
    try {
        ReadFileBytes(dir.File("missing.txt"));
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_TRUE(e.Message().startsWith("Cannot open file \"" + dir.File("missing.txt") + "\". "))
            << e.Message().toStdString();
    }
    EXPECT_THROW(ReadFileBytes(dir.Path()), EFOpenError);
    try {
        // Missing folders are not created; the write raises EFCreateError.
        WriteFileAtomic(dir.File("no/such/folder/f.txt"), "x");
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_TRUE(e.Message().startsWith("Cannot create file \"")) << e.Message().toStdString();
    }
}

TEST(FilesTest, TemporaryCurrentAndProgramFolders)
{
    EXPECT_TRUE(GetTempDirectory().endsWith('/'));
    EXPECT_TRUE(DirectoryExists(GetTempDirectory()));

    TempFolder dir;
    // Each call creates its file at once, so two calls in a row get different names. A missing
    // folder raises EFCreateError.
    const QString a = GetTempFileName("cvx", ".tmp", dir.Path());
    const QString b = GetTempFileName("cvx", ".tmp", dir.Path());
    EXPECT_NE(a, b);
    EXPECT_TRUE(FileExists(a));
    EXPECT_TRUE(ExtractFileName(a).startsWith("cvx"));
    EXPECT_EQ(ExtractFileExt(a), ".tmp");
    EXPECT_THROW(GetTempFileName("x", ".tmp", dir.File("missing")), EFCreateError);

    {
        // Inside this block the current folder is dir. GetCurrentDir reports its canonical path,
        // which can differ from dir.Path() if that path goes through a link.
        test::Override<QString> cwd([] { return GetCurrentDir(); },
                                    [](const QString& d) { ASSERT_TRUE(SetCurrentDir(d)); }, dir.Path());
        EXPECT_EQ(GetCurrentDir(), QFileInfo(dir.Path()).canonicalFilePath());
        // "\" is converted and ".." resolved against the current folder even though "x" does not
        // exist.
        EXPECT_EQ(ExpandFileName("x\\..\\y.txt"), GetCurrentDir() + "/y.txt");
        EXPECT_FALSE(SetCurrentDir(dir.File("missing")));
    }

    EXPECT_EQ(GetProgramDir(), QCoreApplication::applicationDirPath() + "/");
}

namespace {

// lstat makes a link report its own mode, not its target's. Only the permission, setuid, setgid
// and sticky bits are kept. A failed lstat is a test failure and gives 0.
int ModeOf(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return int(info.st_mode & 07777);
}

}  // namespace

TEST(FilesTest, ANewFileIsWrittenAsTheAtomicWriteWritesIt)
{
    // Each case is set up in a fresh folder and written once by each writer; what the folder
    // then holds (every entry with its mode, a link's target, a file's bytes) and the error
    // raised must be the same.
    struct Case {
        const char* what;
        const char* name;  // in the folder; written without its folder from within it
        QByteArray bytes;
        std::function<void(const TempFolder&)> prepare;
        bool relative = false;
    };
    // Makes a prepare step that creates f.xml as a symbolic link to target, resolved relative to
    // the folder holding the link.
    const auto link = [](const char* target) {
        return [target](const TempFolder& dir) { ASSERT_TRUE(QFile::link(target, dir.File("f.xml"))); };
    };
    const Case cases[] = {
        {"a new file", "f.xml", "<a>\r\n</a>"},
        {"a new empty file", "f.xml", ""},
        {"a large file", "f.xml", QByteArray(300000, 'x')},
        {"no folder part", "f.xml", "here", nullptr, true},
        {"letters past 7 bits", "f\u00e9\u20ac.xml", "here"},
        {"\\ as the separator", "sub\\f.xml", "here", [](const TempFolder& dir) { QDir(dir.Path()).mkdir("sub"); }},
        {"a file of that name", "f.xml", "new",
         [](const TempFolder& dir) {
             // The old file is longer and has mode 0600, so the comparison shows whether a writer
             // keeps that mode and whether any old tail survives.
             dir.Write("f.xml", "the old and longer text");
             ASSERT_EQ(::chmod(QFile::encodeName(dir.File("f.xml")).constData(), 0600), 0);
         }},
        {"a link to a file", "f.xml", "new",
         [&](const TempFolder& dir) {
             dir.Write("target.txt", "old");
             link("target.txt")(dir);
         }},
        {"a dangling link", "f.xml", "new", link("missing.txt")},
        {"a folder of that name", "f.xml", "new",
         [](const TempFolder& dir) { ASSERT_TRUE(QDir(dir.Path()).mkdir("f.xml")); }},
        {"a missing folder", "no/f.xml", "new"},
        {"a file for its folder", "plain/f.xml", "new", [](const TempFolder& dir) { dir.Write("plain", "x"); }},
    };
    // Runs one writer on one case and renders the outcome as text: "written" or the EFCreateError
    // message, then each entry with its octal mode and a link's target or a file's first 40 bytes
    // and size. The temporary path becomes "<folder>" so outcomes from two folders compare.
    const auto outcome = [](void (*write)(const QString&, const QByteArray&), const Case& c) {
        TempFolder dir;
        if (c.prepare)
            c.prepare(dir);
        QString result;
        try {
            if (c.relative) {
                test::Override<QString> cwd([] { return GetCurrentDir(); },
                                            [](const QString& d) { ASSERT_TRUE(SetCurrentDir(d)); }, dir.Path());
                write(c.name, c.bytes);
            } else {
                write(dir.File(c.name), c.bytes);
            }
            result = QStringLiteral("written");
        } catch (const EFCreateError& e) {
            result = e.Message();
        }
        QStringList names = FindFiles(dir.Path(), QStringLiteral("*"), TFindKind::All);
        // The sub folder made by the backslash case is also listed, its entries joined after
        // "sub/".
        if (QFileInfo(dir.File("sub")).isDir())
            names << QStringLiteral("sub/") +
                         FindFiles(dir.File("sub"), QStringLiteral("*"), TFindKind::All).join(u' ');
        for (const QString& name : names) {
            const QString path = dir.File(name);
            result += QStringLiteral("\n%1 %2 ").arg(name).arg(ModeOf(path), 0, 8);
            const QFileInfo info(path);
            if (info.isSymLink())
                result += QStringLiteral("-> ") + QFile::symLinkTarget(path);
            else if (info.isFile())
                result += QString::fromLatin1(ReadFileBytes(path).left(40)) + QString::number(info.size());
        }
        return result.replace(dir.Path(), QStringLiteral("<folder>")).toStdString();
    };
    // WriteFileAtomic serves as the reference that WriteNewFileAtomic must match case by case.
    for (const Case& c : cases)
        EXPECT_EQ(outcome(WriteNewFileAtomic, c), outcome(WriteFileAtomic, c)) << c.what;
    // Not both wrong the same way.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // umask is read by setting it to 0 and at once restoring it. A new file then has mode 0666
    // without the mask bits, and "<a>\r\n</a>" is shown with its size 9 appended.
    EXPECT_EQ(outcome(WriteNewFileAtomic, cases[0]),
              QStringLiteral("written\nf.xml %1 <a>\r\n</a>9").arg(0666 & ~mask, 0, 8).toStdString());
    // The folder sub comes from mkdir, hence 0777 minus the mask, and "here4" is the text plus its
    // size.
    EXPECT_EQ(outcome(WriteNewFileAtomic, cases[5]), QStringLiteral("written\nsub %1 \nsub/f.xml %2 here4")
                                                         .arg(0777 & ~mask, 0, 8)
                                                         .arg(0666 & ~mask, 0, 8)
                                                         .toStdString());
    // cases[10] is the missing folder; the message names the full path under "<folder>".
    EXPECT_TRUE(outcome(WriteNewFileAtomic, cases[10]).starts_with("Cannot create file \"<folder>/no/f.xml\". "));
}

TEST(FilesTest, PrivateTemporaryFolderAndExclusiveFiles)
{
    // Makes one folder directly inside GetTempDirectory with mode 0700, and later calls in the
    // process return the same one.
    const QString folder = PrivateTempDirectory();
    EXPECT_TRUE(folder.endsWith('/'));
    EXPECT_EQ(ExtractFilePath(folder.chopped(1)), GetTempDirectory());
    EXPECT_EQ(ModeOf(folder.chopped(1)), 0700);
    EXPECT_EQ(PrivateTempDirectory(), folder) << "one folder per process";

    // A name is made unique before its extension; every file is this user's alone.
    const QString a = WritePrivateTempFile("20240131120000.pdf", "%PDF-1");
    const QString b = WritePrivateTempFile("20240131120000.pdf", "%PDF-2");
    const QString c = WritePrivateTempFile("noext", "x");
    EXPECT_EQ(a, folder + "20240131120000.pdf");
    EXPECT_EQ(b, folder + "20240131120000 (2).pdf");
    EXPECT_EQ(c, folder + "noext");
    EXPECT_EQ(ReadFileBytes(a), "%PDF-1");
    EXPECT_EQ(ReadFileBytes(b), "%PDF-2");
    for (const QString& file : {a, b, c})
        EXPECT_EQ(ModeOf(file), 0600) << file.toStdString();
    // A folder part is not followed out of the folder.
    EXPECT_EQ(WritePrivateTempFile("../../escape.txt", "y"), folder + "escape.txt");
    // With the folder part dropped, ".." leaves no name to write and raises EFCreateError.
    EXPECT_THROW(WritePrivateTempFile("..", "y"), EFCreateError);

    // An existing file or a link in its place is refused, and nothing is written through the link.
    TempFolder dir;
    const QString target = dir.File("target.txt");
    WriteFileAtomic(target, "keep");
    // CreateFileExclusive refuses an existing file, a link even to an existing file, and a missing
    // folder. A large new file is written in full.
    EXPECT_THROW(CreateFileExclusive(target, "new"), EFCreateError);
    ASSERT_TRUE(QFile::link(target, dir.File("link.txt")));
    EXPECT_THROW(CreateFileExclusive(dir.File("link.txt"), "new"), EFCreateError);
    EXPECT_EQ(ReadFileBytes(target), "keep");
    CreateFileExclusive(dir.File("new.txt"), QByteArray(100000, 'z'));
    EXPECT_EQ(ReadFileBytes(dir.File("new.txt")).size(), 100000);
    EXPECT_THROW(CreateFileExclusive(dir.File("no/folder.txt"), "x"), EFCreateError);

    // A folder that was removed, or opened to others, is replaced.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    const QString again = PrivateTempDirectory();
    EXPECT_NE(again, folder);
    EXPECT_EQ(ModeOf(again.chopped(1)), 0700);
    // Opening the folder to group and others makes the next call give it up and make another.
    ASSERT_EQ(::chmod(QFile::encodeName(again).constData(), 0755), 0);
    EXPECT_NE(PrivateTempDirectory(), again);
    QDir(again).removeRecursively();
}

TEST(FilesTest, PrivateTemporaryFolderGoesWithTheProcess)
{
    // The child makes its private folder and a file in it, writes the folder's path into the pipe
    // and leaves through std::exit so exit-time cleanup runs. The parent then checks that the
    // folder is gone.
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe[0]);
        const QByteArray path = QFile::encodeName(PrivateTempDirectory());
        WritePrivateTempFile("a.txt", "a");
        // _exit with status 2 skips cleanup and makes the parent's status check fail.
        if (::write(pipe[1], path.constData(), size_t(path.size())) != path.size())
            ::_exit(2);
        ::close(pipe[1]);
        std::exit(0);
    }
    ::close(pipe[1]);
    char buffer[4096];
    const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
    ::close(pipe[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_GT(n, 0);
    const QString path = QFile::decodeName(QByteArray(buffer, int(n)));
    EXPECT_TRUE(path.startsWith(GetTempDirectory()));
    EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
}
