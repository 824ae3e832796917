#pragma once

// The bare floor of the dictionary benchmarks: every object file of a folder read and walked with
// QXmlStreamReader.

#include <QDirIterator>
#include <QFile>
#include <QXmlStreamReader>

namespace xmlwalk {

// Reads every XML file below the folder and walks it; answers the text length read.
inline qint64 WalkFiles(const QString& root)
{
    qint64 walked = 0;
    for (QDirIterator it(root, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        file.open(QIODevice::ReadOnly);
        QXmlStreamReader xml(&file);
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::Characters)
                walked += xml.text().size();
    }
    return walked;
}

}  // namespace xmlwalk
