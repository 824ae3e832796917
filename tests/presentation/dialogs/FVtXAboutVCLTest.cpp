/*
 * Checks the about box that ShowAboutBox builds from the version numbers, the application's
 * display name, the system name and the available memory. It also checks the optional Splash.jpg
 * read from the program folder, and the memory and system-line formatters on their own.
 * AboutDriver installs a dialog runner that shows each box, hands it to inspect, rejects it if it
 * is still open and returns its result. Each test points the program folder at a temporary
 * directory, so only a splash file the test writes there can be found.
 */
#include "FVtXAboutVCL.h"

#include "CorvixVersion.h"
#include "Formats.h"
#include "ImageView.h"
#include "Screenshots.h"
#include "SystemInfo.h"
#include "TestUtils.h"

#include <QGuiApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace corvix {
namespace {

// Shows each about box through inspect.
struct AboutDriver {
    // May be left empty, in which case the box is only shown and then rejected.
    std::function<void(TfmVtAbout*)> inspect;
    test::Override<TDialogRunner> runner{DialogRunner, SetDialogRunner, [this](QDialog* dialog) {
                                             dialog->show();
                                             dialog->activateWindow();
                                             EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
                                             if (inspect)
                                                 inspect(qobject_cast<TfmVtAbout*>(dialog));
                                             // A box already closed by inspect keeps its own
                                             // result instead of being turned into a rejection.
                                             if (dialog->isVisible())
                                                 dialog->reject();
                                             return dialog->result();
                                         }};
};

TEST(FVtXAbout, ShowsTheVersionTitleSystemAndMemory)
{
    QTemporaryDir folder;
    // An empty folder, so no splash picture replaces the default image.
    test::Override<QString> programFolder(TfmVtAbout::ProgramFolder, TfmVtAbout::SetProgramFolder, folder.path());
    const QString title = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Corvix"));
    auto restoreTitle = qScopeGuard([&] { QGuiApplication::setApplicationDisplayName(title); });
    QStringList opened;
    // The opener records each address instead of opening it, so the logo click below can be
    // checked.
    test::Override<TfmVtAbout::TAddressOpener> opener(TfmVtAbout::AddressOpener, TfmVtAbout::SetAddressOpener,
                                                      [&](const QString& address) { opened << address; });
    AboutDriver driver;
    TModalResult closedWith = mrNone;
    driver.inspect = [&](TfmVtAbout* form) {
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Informazioni"));
        // The numbers 6, 7, 3 and 0 become "Versione 6.7 (Build 3.0)".
        EXPECT_EQ(form->lbVersion->text(), QStringLiteral("Versione 6.7 (Build 3.0)"));
        EXPECT_EQ(form->lbAppName->text(), QStringLiteral("Corvix"));
        EXPECT_TRUE(form->lbAppName->font().bold());
        EXPECT_EQ(form->lbAppName->font().pointSize(), 10);
        EXPECT_EQ(form->Label3->text(), QStringLiteral("Memoria disponibile:"));
        // The system line is one word, a space, then major.minor, as FormatOSVersion builds it.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\S+ \\d+\\.\\d+$")).match(form->OS->text()).hasMatch())
            << form->OS->text().toStdString();
        EXPECT_TRUE(form->PhysMem->text().endsWith(QStringLiteral(" KB")));
        EXPECT_TRUE(form->Image->Picture().isNull()) << "no Splash.jpg beside the program";
        // The logo click hands the project address to the opener, which the check after
        // ShowAboutBox confirms.
        QTest::mouseClick(form->ImageLogo, Qt::LeftButton);
        test::SaveScreenshot(form, QStringLiteral("vtx_about_box"));
        QTest::keyClick(form, Qt::Key_Escape);
        closedWith = form->ModalResult();
    };
    ShowAboutBox({}, 6, 7, 3, 0, 0);
    EXPECT_EQ(opened, QStringList{QString::fromLatin1(ProjectAddress)});
    EXPECT_EQ(closedWith, mrOk) << "the OK button is also the cancel button";
}

TEST(FVtXAbout, SplashBesideTheProgramReplacesThePicture)
{
    QTemporaryDir folder;
    QImage splash(120, 80, QImage::Format_RGB32);
    splash.fill(Qt::darkGreen);
    // A 120 by 80 JPG named Splash.jpg beside the program replaces the picture.
    ASSERT_TRUE(splash.save(folder.filePath(QStringLiteral("Splash.jpg")), "JPG"));
    test::Override<QString> programFolder(TfmVtAbout::ProgramFolder, TfmVtAbout::SetProgramFolder, folder.path());
    AboutDriver driver;
    QSize shown;
    driver.inspect = [&](TfmVtAbout* form) { shown = form->Image->Picture().size(); };
    ShowAboutBox({}, 1, 0, 0, 0, 0);
    EXPECT_EQ(shown, QSize(120, 80));
}

TEST(FVtXAbout, MemoryAndSystemLines)
{
    TFormatSettings settings = InvariantFormatSettings();
    // Invariant settings make the thousands separator a comma in the expected texts.
    TScopedFormatSettings keep(settings);
    // 2048000 KB plus 1023 bytes shows as "2,048,000 KB": the part under one KB is dropped.
    EXPECT_EQ(TfmVtAbout::FormatMemory(qint64(2048000) * 1024 + 1023), QStringLiteral("2,048,000 KB"));
    EXPECT_EQ(TfmVtAbout::FormatMemory(512 * 1024), QStringLiteral("512 KB"));
    // MemAvailable wins over MemFree; 8000 kB gives 8000 × 1024 bytes.
    EXPECT_EQ(AvailableMemoryFromMeminfo("MemTotal: 16000 kB\nMemFree: 1000 kB\nMemAvailable: 8000 kB\n"),
              qint64(8000) * 1024)
        << "the available memory, not the total";
    // Without a MemAvailable line the MemFree value is used, 1000 kB as 1,024,000 bytes.
    EXPECT_EQ(AvailableMemoryFromMeminfo("MemTotal: 16000 kB\nMemFree: 1000 kB\n"), qint64(1000) * 1024);
    // Empty text yields 0.
    EXPECT_EQ(AvailableMemoryFromMeminfo(""), 0);
    int major = -1;
    int minor = -1;
    KernelVersion(major, minor);
    // The expected line is built from the same SystemName and KernelVersion values the form reads.
    EXPECT_EQ(TfmVtAbout::FormatOSVersion(), QStringLiteral("%1 %2.%3").arg(SystemName()).arg(major).arg(minor));
}

}  // namespace
}  // namespace corvix
