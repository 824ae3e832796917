#include "Shell.h"

#include "RunOnX11.h"
#include "TestUtils.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

namespace corvix {
namespace {

// A desktop of two programs on the path: "xdg-mime" answers a type for every file and, for that
// type, the program named in the file "program" (none while it is empty); "xdg-open" writes what it
// was asked to open into the file "opened".
class FakeDesktop {
public:
    FakeDesktop()
    {
        Script(QStringLiteral("xdg-mime"), QStringLiteral("case \"$2\" in\n"
                                                          "filetype) echo application/x-help-project ;;\n"
                                                          "default) cat '%1' ;;\n"
                                                          "esac\n")
                                               .arg(folder.File(QStringLiteral("program"))));
        Script(QStringLiteral("xdg-open"),
               QStringLiteral("printf '%s' \"$1\" > '%1.part' && mv '%1.part' '%1'\n").arg(Opened()));
        NameProgram(QString());
    }
    void NameProgram(const QString& desktopFile) { folder.Write(QStringLiteral("program"), desktopFile.toUtf8()); }
    QString Opened() const { return folder.File(QStringLiteral("opened")); }

private:
    void Script(const QString& name, const QString& body)
    {
        folder.Write(name, (QStringLiteral("#!/bin/sh\n") + body).toUtf8());
        QFile(folder.File(name))
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    test::TempFolder folder;
    test::Override<QByteArray> path{[] { return qgetenv("PATH"); },
                                    [](const QByteArray& value) { qputenv("PATH", value); },
                                    QFile::encodeName(folder.Path()) + ':' + qgetenv("PATH")};
};

// A document of a type the desktop names no program for is refused and nothing is started; once a
// program is named for the type, the desktop's opener is asked to open the document. On X11 as the
// program runs.
TEST(Shell, ADocumentOfATypeNoProgramOpensIsRefused)
{
    if (!test::OnX11()) {
        if (const std::optional<QString> failure = test::RunCurrentTestOnX11()) {
            EXPECT_EQ(*failure, QString());
            return;
        }
    }
    FakeDesktop desktop;
    test::TempFolder documents;
    documents.Write(QStringLiteral("Model.hsc"), "[OPTIONS]\n");
    const QString document = documents.File(QStringLiteral("Model.hsc"));

    EXPECT_FALSE(ShellOpenDocument(document));
    QThread::msleep(300);
    EXPECT_FALSE(QFileInfo::exists(desktop.Opened()));

    desktop.NameProgram(QStringLiteral("helpwriter.desktop"));
    EXPECT_TRUE(ShellOpenDocument(document));
    for (QDeadlineTimer deadline(10000); !QFileInfo::exists(desktop.Opened()) && !deadline.hasExpired();)
        QThread::msleep(20);
    QFile opened(desktop.Opened());
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(opened.readAll()), document);
}

}  // namespace
}  // namespace corvix
