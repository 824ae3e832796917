#pragma once

// A generated dictionary folder shaped for a database build, with the templates a build reads
// (the benches that build databases define CORVIX_SOURCE_DIR).

#include "DictionaryGenerator.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace buildbench {

inline corvix::test::GeneratedDictionary GenerateBuildFolder(const QString& root, int classes, int fields)
{
    corvix::test::DictionaryShape shape;
    shape.Classes = classes;
    shape.Fields = fields;
    shape.ForBuild = true;
    const corvix::test::GeneratedDictionary generated = corvix::test::GenerateDictionary(root, shape);
    const QString templates = QDir(root).filePath(QStringLiteral("Templates"));
    QDir().mkpath(templates);
    for (QDirIterator it(QStringLiteral(CORVIX_SOURCE_DIR "/Templates"), QDir::Files); it.hasNext();) {
        const QString path = it.next();
        QFile::copy(path, QDir(templates).filePath(QFileInfo(path).fileName()));
    }
    return generated;
}

}  // namespace buildbench
