// The model units of the open dictionary written by GeneraPOUnits, beside CreateUnit of the same
// unit makers filled beforehand (copies of the fillings the generation made), each in turn.

#include "BenchRatio.h"
#include "DCorvix.h"
#include "VtUnitMaker.h"
#include "WexgGlobal.h"

#include <QDir>

#include <memory>
#include <vector>

namespace corvix {

void BenchUnitGeneration(TdmCorvix& dm, const QString& root)
{
    // The generated modules write to "..\src\" of the folder given: "<root>/src/".
    QDir(root).mkpath(QStringLiteral("src"));
    const QString dictionaryDir = QDir(root).absoluteFilePath(QStringLiteral("src")) + u'/';
    std::vector<std::unique_ptr<TVtUnitMaker>> fillings;
    dm.UnitGenerator()->OnFilled = [&fillings](TVtUnitMaker& maker) {
        auto copy = std::make_unique<TVtUnitMaker>();
        copy->SetOutUnitName(maker.OutUnitName());
        copy->SetPathName(maker.PathName());
        copy->SetChildPrefix(maker.ChildPrefix());
        copy->SetAppMultiLanguageUnit(maker.AppMultiLanguageUnit());
        copy->SetAppDefaultLanguage(maker.AppDefaultLanguage());
        copy->SetInterfaceUses(maker.InterfaceUses());
        copy->SetInterfaceConsts(maker.InterfaceConsts());
        copy->SetImplementationUses(maker.ImplementationUses());
        copy->SetResourceStrings(maker.ResourceStrings());
        for (int i = 0; i < maker.Classes()->Count(); ++i)
            copy->Classes()->Add()->Assign(maker.Classes()->Items(i));
        fillings.push_back(std::move(copy));
    };
    // The module filter is off: every table is walked.
    dm.GeneraPOUnits({}, QStringLiteral("Qx"), dictionaryDir, QStringLiteral("ITA;ENG"));
    dm.UnitGenerator()->OnFilled = nullptr;
    const bool storageNames = WexgGlobal::ProgramSettings().StorageNameForBaseClasses;
    const benchratio::Pair units = benchratio::Compare(
        {[&] { dm.GeneraPOUnits({}, QStringLiteral("Qx"), dictionaryDir, QStringLiteral("ITA;ENG")); }}, {[&] {
            for (const auto& maker : fillings)
                maker->CreateUnit(true, storageNames);
        }});
    benchratio::Report("GeneraPOUnits / CreateUnit of the fillings", units, "1.5");
}

}  // namespace corvix
