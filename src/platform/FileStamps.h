#pragma once

// Telling the versions of a file apart, and making a folder's entries reach the disk.

#include <QByteArray>
#include <QString>

namespace corvix {

// What tells one version of a file from another: its device, node, size and modification time.
// A file replaced whole gets a new node, so a rewrite of the same size within the clock's
// resolution still differs. All zero for a missing file.
struct TFileStamp {
    qint64 Device = 0;
    qint64 Node = 0;
    qint64 Size = 0;
    qint64 Modified = 0;
    bool operator==(const TFileStamp&) const = default;
};
TFileStamp FileStampOf(const QString& fileName);
// ReadFileInto that also tells the stamp of the file read.
bool ReadFileInto(const QString& fileName, QByteArray& bytes, TFileStamp& stamp);
// Makes the entries of a folder (files made, renamed or removed in it) reach the disk; false
// when it cannot.
bool SyncFolder(const QString& folder);

}  // namespace corvix
