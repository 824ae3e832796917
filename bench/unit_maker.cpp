// CreateUnit of a master of 1,000 classes of 30 attributes (every kind, translations, message
// functions, ten child units) beside writing the same bytes, prepared beforehand, through
// WriteFileAtomic. Prints both times and their ratio.

#include "BenchRatio.h"
#include "Files.h"
#include "VtUnitMaker.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

using namespace corvix;
using namespace corvix::vtunitmaker_enums;

namespace {

// Default size of the generated master: 1,000 classes of 30 attributes, spread over ten child
// units.
constexpr int kClasses = 1000;
constexpr int kAttributes = 30;
// Class c goes into child unit MChild(c mod 10), so each child unit gets 100 classes.
constexpr int kChildUnits = 10;

// Thirteen kinds, used in turn by attribute index. The 28 generated attributes give Integer and
// Float three times each and every other kind twice.
constexpr TPOAttributeType kKinds[] = {atInteger, atFloat,   atCurrency, atBoolean,   atString, atDateTime,  atBlob,
                                       atMemo,    atGraphic, atPart,     atReference, atParts,  atReferences};

void FillAttribute(TVtPOAttribute& attribute, int classIndex, int index)
{
    // The index cycles through kKinds: attribute 13 is an Integer again, 14 a Float.
    const TPOAttributeType type = kKinds[index % std::size(kKinds)];
    attribute.SetAttributeName(QStringLiteral("Attr%1").arg(index));
    attribute.SetAttributeType(type);
    attribute.SetStorageName(QStringLiteral("ATTR%1").arg(index));
    attribute.SetAttributeDesc(QStringLiteral("Attributo %1 \u00E8").arg(index));
    attribute.SetAttributeDesc2(QStringLiteral("Attribute %1's").arg(index));
    // Class 3, attribute 7 gives 30007.
    attribute.SetAttributeHelpContext(classIndex * 10000 + index);
    // Every fourth attribute (indexes 0, 4, 8, ...) is marked required.
    attribute.SetAttributeRequired(index % 4 == 0);
    if (type == atInteger || type == atFloat) {
        attribute.SetAttributeMinValue(1);
        // The bool factors pick the maximum by type: 1000.5 for a Float, 1000 for an Integer. The
        // other term multiplies by 0.
        attribute.SetAttributeMaxValue(1000.5 * (type == atFloat) + 1000 * (type == atInteger));
    }
    if (type == atString) {
        attribute.SetAttributeSize(40);
        attribute.SetAttributeDisplaySize(20);
        attribute.SetAttributeEditMask(QStringLiteral(">aaa"));
    }
    if (type == atPart || type == atReference || type == atParts || type == atReferences)
        attribute.SetReferenceClass(QStringLiteral("TClass%1").arg((classIndex + 1) % kClasses));
    if (type == atParts || type == atReferences)
        attribute.SetAttributeContainer(QStringLiteral("CLASS%1").arg((classIndex + 1) % kClasses));
}

void FillMaster(TVtUnitMaker& maker, const QString& folder)
{
    maker.SetOutUnitName(QStringLiteral("MBench"));
    // The output path is given with a trailing slash.
    maker.SetPathName(folder + u'/');
    maker.SetChildPrefix(QStringLiteral("Qx"));
    maker.SetAppMultiLanguageUnit(QStringLiteral("VtMultiLanguage"));
    maker.SetAppDefaultLanguage(mlItalian);
    for (int c = 0; c < kClasses; ++c) {
        TVtPOClass& poClass = *maker.Classes()->Add();
        poClass.SetPOClassName(QStringLiteral("TClass%1").arg(c));
        poClass.SetPOClassDesc(QStringLiteral("Classe %1").arg(c));
        poClass.SetBaseClass(QStringLiteral("TVtPermaObject"));
        poClass.SetStorageName(QStringLiteral("CLASS%1").arg(c));
        poClass.SetChildUnitPrefix(QStringLiteral("M"));
        poClass.SetChildUnitName(QStringLiteral("MChild%1").arg(c % kChildUnits));
        poClass.SetHelpContext(c * 10000);
        // 28 generated attributes, plus a master title field and its English translation field
        // below, make the 30 of kAttributes.
        for (int a = 0; a < kAttributes - 2; ++a)
            FillAttribute(*poClass.AttributeList()->Add(), c, a);
        TVtPOAttribute& localized = *poClass.AttributeList()->Add();
        localized.SetAttributeName(QStringLiteral("Title"));
        localized.SetAttributeType(atString);
        localized.SetAttributeTranslate(atMasterField);
        localized.SetAttributeDesc(QStringLiteral("Titolo"));
        TVtPOAttribute& translation = *poClass.AttributeList()->Add();
        translation.SetAttributeName(QStringLiteral("ENG_Title"));
        translation.SetAttributeType(atString);
        translation.SetAttributeTranslate(atTranslateField);
        translation.SetAttributeTrxLang(mlEnglish);
        translation.SetAttributeDesc(QStringLiteral("Titolo"));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // "--write FOLDER": writes the units into the folder once, to compare them with another build's.
    if (argc == 3 && qstrcmp(argv[1], "--write") == 0) {
        TVtUnitMaker maker;
        FillMaster(maker, QString::fromLocal8Bit(argv[2]));
        maker.CreateUnit(true, false);
        return 0;
    }
    QTemporaryDir folder;
    TVtUnitMaker maker;
    FillMaster(maker, folder.path());
    const QDir dir(folder.path());
    // Deletes the child unit files (MChild*.pas) from the temporary folder; each side of the
    // comparison is paired with it.
    const auto removeChildren = [&] {
        for (const QString& name : dir.entryList({QStringLiteral("MChild*.pas")}, QDir::Files))
            QFile::remove(dir.filePath(name));
    };

    // A first build into the empty temporary folder. Its files are then read back with their
    // paths, so the floor writes exactly the bytes this build wrote.
    maker.CreateUnit(true, false);
    std::vector<std::pair<QString, QByteArray>> files;
    qint64 bytes = 0;
    // Every file the first build wrote, sorted by name, with its size added to the byte total that
    // is printed.
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        files.emplace_back(dir.filePath(name), ReadFileBytes(dir.filePath(name)));
        bytes += files.back().second.size();
    }

    // The path rebuilds every unit. The floor writes the saved files to the same paths through
    // WriteFileAtomic.
    const benchratio::Pair pair = benchratio::Compare({[&] { maker.CreateUnit(true, false); }, removeChildren},
                                                      {[&] {
                                                           for (const auto& [name, content] : files)
                                                               WriteFileAtomic(name, content);
                                                       },
                                                       removeChildren});
    std::printf("%d classes of %d attributes, %zu files, %lld bytes (best of %d runs, path and floor in turn)\n",
                kClasses, kAttributes, files.size(), static_cast<long long>(bytes), benchratio::kRuns);
    benchratio::Report("CreateUnit / WriteFileAtomic", pair, "3x");
    return 0;
}
