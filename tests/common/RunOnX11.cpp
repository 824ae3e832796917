/*
 * OnX11 compares the platform name; RunCurrentTestOnX11 finds a display (the session's, or a new
 * Xvfb's), starts this executable again on xcb filtered to the current test, and judges the run by
 * its exit and gtest's summary line. A scope guard stops any Xvfb it started on every return.
 */
#include "RunOnX11.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace corvix::test {

bool OnX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

std::optional<QString> RunCurrentTestOnX11()
{
    // Must be called from inside a running test, whose suite and name form the filter.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QString display = qEnvironmentVariable("DISPLAY");
    QProcess server;
    // Runs on every return, including the early ones, and does nothing when no server was started.
    const auto stopServer = qScopeGuard([&server] {
        if (server.state() == QProcess::NotRunning)
            return;
        server.terminate();
        server.waitForFinished();
    });
    if (display.isEmpty()) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return std::nullopt;
        // The server picks a free display and writes its number when it is ready.
        server.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
        // Waits in 30-second steps until a whole line has arrived or a wait fails; an answer of
        // "99" becomes display ":99".
        while (!server.canReadLine() && server.waitForReadyRead(30000)) {
        }
        const QByteArray number = server.readLine().trimmed();
        if (number.isEmpty())
            return QStringLiteral("Xvfb gave no display: ") + QString::fromLocal8Bit(server.readAllStandardError());
        display = QLatin1Char(':') + QString::fromLatin1(number);
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    child.setProcessEnvironment(environment);
    // Merged, so the failure text holds both output and errors.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"-platform", "xcb",
                 QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name()))});
    child.waitForFinished(120000);
    const QString output = QString::fromLocal8Bit(child.readAll());
    // Requires exactly one passed test, so a filter that matched nothing or a skipped test also
    // counts as a failure.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 ||
        !output.contains(QLatin1String("[  PASSED  ] 1 test")))
        return QStringLiteral("on %1:\n%2").arg(display, output);
    // Empty means passed; nullopt comes only from the missing-Xvfb case.
    return QString();
}

}  // namespace corvix::test
