#pragma once

#include "Files.h"

#include <QByteArray>
#include <QDirIterator>
#include <QMap>
#include <QString>

namespace corvix::test {

// Every file and folder below the root, by its path under the root, with a file's bytes: two
// calls compare equal when the tree is the same byte for byte.
inline QMap<QString, QByteArray> FolderBytes(const QString& root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path.mid(root.size()), it.fileInfo().isDir() ? QByteArray("<folder>") : ReadFileBytes(path));
    }
    return files;
}

}  // namespace corvix::test
