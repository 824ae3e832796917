#pragma once

// What the designer's benchmarks over a generated dictionary share: the shape from the command
// line ([classes [fields]], 1,000 classes of 30 fields by default, half the modules keeping their
// members in a folder of their own) and the folder written with it.

#include "DictionaryGenerator.h"

#include <QString>
#include <QTemporaryDir>

#include <algorithm>

namespace dictbench {

struct GeneratedFolder {
    GeneratedFolder(int argc, char** argv)
    {
        shape.Classes = argc > 1 ? std::max(10, QString::fromLocal8Bit(argv[1]).toInt()) : 1000;
        shape.Fields = argc > 2 ? std::max(4, QString::fromLocal8Bit(argv[2]).toInt()) : 30;
        shape.RedirectingModules = shape.Modules / 2;
    }
    // Writes the folder; call once the program's units are started.
    void Generate() { generated = corvix::test::GenerateDictionary(root.path(), shape); }

    corvix::test::DictionaryShape shape;
    QTemporaryDir root;
    corvix::test::GeneratedDictionary generated;
};

}  // namespace dictbench
