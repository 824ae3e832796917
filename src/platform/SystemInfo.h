#pragma once

// Facts about the running system: its name, its kernel's version and the memory available.

#include <QString>

namespace corvix {

// The operating system's name as the kernel reports it ("Linux").
QString SystemName();
// The kernel's major and minor version numbers (0 when unknown).
void KernelVersion(int& major, int& minor);
// The physical memory available to new programs without swapping, in bytes (0 when unknown).
qint64 AvailablePhysicalMemory();
// The same read from the text of /proc/meminfo (its MemAvailable line, else MemFree).
qint64 AvailableMemoryFromMeminfo(const QByteArray& meminfo);

}  // namespace corvix
