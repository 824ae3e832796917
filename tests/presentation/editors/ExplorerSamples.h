/*
 * Gives the explorer tests a dictionary opened from a private copy of the sample files.
 * StartSamples runs the library initializers once per process, through a function-local static,
 * and calls InitializeDictionary on every call. The TSampleDictionary constructor copies each file
 * under ../../samples, resolved from the working directory, into its temporary folder at the same
 * relative path, then opens that folder. Retrieve loads a stored object by id through the
 * dictionary's connector.
 */
#pragma once

// The sample dictionary folder, copied into a temporary folder and opened as the program opens
// it, for the explorers' tests.

#include "BaseLibrary.h"
#include "DictionaryFolder.h"
#include "DictionaryObjects.h"
#include "Files.h"
#include "MDictionary.h"
#include "PermaXMLBroker.h"
#include "PresentationLibrary.h"
#include "TestUtils.h"
#include "VtPermaStartup.h"
#include "WexgGlobal.h"

#include <QDir>
#include <QDirIterator>

namespace explorertest {

using namespace corvix;

inline void StartSamples()
{
    static const bool started = [] {
        InitializeBaseLibrary();
        InitializePermaObjects();
        InitializePermaXMLBroker();
        InitializeVtPermaPersistence();
        InitializePresentation();
        return true;
    }();
    (void)started;
    InitializeDictionary();
}

class TSampleDictionary {
public:
    TSampleDictionary()
    {
        StartSamples();
        const QDir samples(QDir(QStringLiteral("../../samples")).absolutePath());
        for (QDirIterator it(samples.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString path = it.next();
            folder.Write(samples.relativeFilePath(path), ReadFileBytes(path));
        }
        dictionary.Open(folder.Path());
    }
    template <class T>
    TPermaHolder<T> Retrieve(const QString& id)
    {
        return corvix::dictionary::RetrieveStored<T>(dictionary.Connector(), id);
    }

    test::TempFolder folder;
    test::Override<QString> dictionaryDir{WexgGlobal::DictionaryDir,
                                          [](const QString& s) { WexgGlobal::DictionaryDir() = s; }};
    // Declared last, so it is destroyed first, before the directory override and the temporary
    // folder.
    TDictionaryFolder dictionary;
};

}  // namespace explorertest
