#pragma once

// What the dictionary benchmarks share: the program's start-up up to the dictionary, and their bare
// floor, every object file of a folder read and walked with QXmlStreamReader.

#include "BaseLibrary.h"
#include "MDictionary.h"
#include "PermaXMLBroker.h"
#include "VtMultiLanguage.h"
#include "VtPermaStartup.h"

#include <QDirIterator>
#include <QFile>
#include <QXmlStreamReader>

namespace dictbench {

// The start-up, in English (the generated lookups' language).
inline void StartDictionary()
{
    corvix::InitializeBaseLibrary();
    corvix::InitializePermaObjects();
    corvix::InitializePermaXMLBroker();
    corvix::InitializeVtPermaPersistence();
    corvix::InitializeDictionary();
    corvix::SetCurrentLanguage(corvix::mlEnglish);
}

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

}  // namespace dictbench
