#include "VtPathMacros.h"

#include "Files.h"
#include "Shell.h"
#include "TestUtils.h"
#include "VeltraneCodeSite.h"

#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QUrl>

#include <gtest/gtest.h>

using namespace corvix;

namespace {

QString ProgramFolder()
{
    QString folder = GetProgramDir();
    folder.chop(1);
    return folder;
}

class PathMacrosTest : public ::testing::Test {
protected:
    // Every test starts without a dictionary folder and leaves the one it found.
    test::Override<QString> dictionary_{DictionaryPathMacro, SetDictionaryPathMacro, QString()};
};

// Records the documents the desktop is asked to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Urls;
public slots:
    void Open(const QUrl& url) { Urls.append(url); }
};

}  // namespace

TEST_F(PathMacrosTest, ExpandsTheFirstMacroOfTheTable)
{
    EXPECT_EQ(ExpandPathMacros(QStringLiteral("{APP}\\Templates\\a.sql")),
              ProgramFolder() + QStringLiteral("\\Templates\\a.sql"));
    // {app} comes before {UserTemp} in the table: only it is replaced.
    EXPECT_EQ(ExpandPathMacros(QStringLiteral("x{UserTemp}/{app}/y")),
              QStringLiteral("x{UserTemp}/") + ProgramFolder() + QStringLiteral("/y"));
    QString temp = GetTempDirectory();
    temp.chop(1);
    EXPECT_EQ(ExpandPathMacros(QStringLiteral("{usertemp}/a")), temp + QStringLiteral("/a"));
    EXPECT_EQ(ExpandPathMacros(QStringLiteral("plain/name.txt")), QStringLiteral("plain/name.txt"));
    // A special folder this system does not have expands to nothing.
    EXPECT_EQ(ExpandPathMacros(QStringLiteral("{printers}x")), QStringLiteral("x"));
}

TEST_F(PathMacrosTest, DictionaryMacroWithoutAFolderNeverLeadsToTheRoot)
{
    EXPECT_EQ(ExpandPathMacros(QStringLiteral("{Dictionary}\\Templates")), QStringLiteral("{Dictionary}\\Templates"));
    EXPECT_EQ(ExpandPathMacros(QStringLiteral("{StoragePath}\\a")), QStringLiteral("{StoragePath}\\a"));
    SetDictionaryPathMacro(QStringLiteral("/data/dict"));
    EXPECT_EQ(DictionaryPathMacro(), QStringLiteral("/data/dict/"));
    EXPECT_EQ(ExpandPathMacros(QStringLiteral("{Dictionary}\\Templates")), QStringLiteral("/data/dict\\Templates"));
    EXPECT_EQ(ExpandPathMacros(QStringLiteral("{DictionaryPath}/T")), QStringLiteral("/data/dict/T"));
}

TEST_F(PathMacrosTest, CollapsesLeadingMacroFolders)
{
    // The program's folder collapses to the macro of its shortest known leading folder ({app},
    // or {UserTemp} when the program lies in the temporary folder) and expands back to it.
    QString path = GetProgramDir() + QStringLiteral("sub");
    CollapsePathMacros(path);
    EXPECT_TRUE(path == QStringLiteral("{app}/sub/") || path.startsWith(QStringLiteral("{UserTemp}/")))
        << path.toStdString();
    EXPECT_EQ(ToNativePath(ExpandPathMacros(path)), ToNativePath(GetProgramDir() + QStringLiteral("sub/")));

    // Without a dictionary folder a root path stays as it is; with one it collapses, and
    // expands back to the same folder.
    path = QStringLiteral("/data/dict/Templates/");
    CollapsePathMacros(path);
    EXPECT_EQ(path, QStringLiteral("/data/dict/Templates/"));
    SetDictionaryPathMacro(QStringLiteral("/data/dict"));
    CollapsePathMacros(path);
    EXPECT_EQ(path, QStringLiteral("{Dictionary}/Templates/"));
    EXPECT_EQ(ToNativePath(ExpandPathMacros(path)), QStringLiteral("/data/dict/Templates/"));

    // Folders compare as the file system does.
    path = QStringLiteral("/DATA/dict/x");
    CollapsePathMacros(path);
    EXPECT_EQ(path, QStringLiteral("/DATA/dict/x"));
}

TEST_F(PathMacrosTest, ProcessesReportExitCodesAndStartFailures)
{
    std::unique_ptr<QProcess> handle;
    EXPECT_EQ(ExecuteProcess(QStringLiteral("sh -c \"exit 3\""), false, true, false, handle), 3);
    EXPECT_EQ(ExecuteProcess(QStringLiteral("sh -c \"exit 1\""), false, true, false, handle), 1);
    EXPECT_EQ(ExecuteProcess(QStringLiteral("/no/such/program"), false, true, false, handle), ProcessStartFailed);
    EXPECT_EQ(ExecuteProcess(QString(), false, true, false, handle), ProcessStartFailed);
    EXPECT_EQ(ExecuteProcess(QStringLiteral("sh -c \"kill -9 $$\""), false, true, false, handle), ProcessCrashed);
    EXPECT_FALSE(handle);

    test::TempFolder folder;
    EXPECT_EQ(
        ExecuteProcess(QStringLiteral("sh -c \"echo hi > marker.txt\""), false, true, false, handle, folder.Path()), 0);
    EXPECT_EQ(folder.Read(QStringLiteral("marker.txt")), QByteArray("hi\n"));

    EXPECT_EQ(ExecuteProcess(QStringLiteral("sh -c \"exit 5\""), false, true, true, handle), 0);
    ASSERT_TRUE(handle);
    ASSERT_TRUE(handle->waitForFinished(10000));
    EXPECT_EQ(handle->exitCode(), 5);
}

TEST_F(PathMacrosTest, ShellOpenFileExpandsMacrosAndRefusesPrograms)
{
    OpenedUrls opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "Open");
    const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); });
    test::TempFolder folder;
    folder.Write(QStringLiteral("doc.txt"), "text");
    folder.Write(QStringLiteral("run.txt"), "#!/bin/sh\n");
    QFile(folder.File(QStringLiteral("run.txt"))).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    SetDictionaryPathMacro(folder.Path());

    ShellOpenFile(QStringLiteral("{Dictionary}/doc.txt"));
    ASSERT_EQ(opened.Urls.size(), 1);
    EXPECT_EQ(opened.Urls.at(0).toLocalFile(), folder.File(QStringLiteral("doc.txt")));
    for (const char* name : {"{Dictionary}/run.txt", "{Dictionary}/setup.desktop", "{Dictionary}/x.EXE"})
        EXPECT_EQ(test::ErrorOf([&] { ShellOpenFile(QString::fromUtf8(name)); }).left(10), QStringLiteral("Exception:"))
            << name;
    EXPECT_EQ(opened.Urls.size(), 1);

    TraceEnterMethod(&opened, QStringLiteral("Open"));  // the trace routines do nothing
}

#include "VtPathMacrosTest.moc"
