/*
 * Answers questions about the running system from uname and /proc/meminfo, each falling back to a
 * fixed answer ("Unknown", zero versions, 0 bytes) when the call or the file fails. The meminfo
 * parsing is kept apart from the file read so that any such text can be parsed on its own.
 */
#include "SystemInfo.h"

#include <QFile>
#include <QRegularExpression>

#include <sys/utsname.h>

namespace corvix {

QString SystemName()
{
    utsname names{};
    if (uname(&names) != 0)
        return QStringLiteral("Unknown");
    return QString::fromLocal8Bit(names.sysname);
}

void KernelVersion(int& major, int& minor)
{
    // Zeroed first so every early return leaves 0.0.
    major = minor = 0;
    utsname names{};
    if (uname(&names) != 0)
        return;
    // Only the two leading numbers count: a release "6.8.0-45-generic" gives 6 and 8.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^(\\d+)\\.(\\d+)")).match(QString::fromLocal8Bit(names.release));
    if (!match.hasMatch())
        return;
    major = match.captured(1).toInt();
    minor = match.captured(2).toInt();
}

qint64 AvailableMemoryFromMeminfo(const QByteArray& meminfo)
{
    qint64 available = -1;
    qint64 free = -1;
    for (const QByteArray& line : meminfo.split('\n')) {
        // simplified collapses the padding, so "MemFree:   1024 kB" splits into name, number and
        // unit; the kB count is scaled to bytes.
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        bool ok = false;
        const qint64 kilobytes = parts[1].toLongLong(&ok);
        if (!ok)
            continue;
        if (parts[0] == "MemAvailable:")
            available = kilobytes * 1024;
        else if (parts[0] == "MemFree:")
            free = kilobytes * 1024;
    }
    // MemAvailable wins wherever it appears, MemFree only when it is absent, and 0 when neither
    // parses.
    if (available >= 0)
        return available;
    return free >= 0 ? free : 0;
}

qint64 AvailablePhysicalMemory()
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return AvailableMemoryFromMeminfo(file.readAll());
}

}  // namespace corvix
