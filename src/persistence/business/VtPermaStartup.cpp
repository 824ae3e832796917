/*
 * Puts the business level's two base classes into the class registry and the process class model,
 * then brings the shared settings back to their start values. InitializeVtPermaPersistence calls
 * RegisterVtPermaObjectClasses first. That function registers the attribute classes, then the two
 * object classes, then their metadata. Only after that are the prefix, both languages and the
 * layout list reset.
 */
#include "VtPermaStartup.h"

#include "PermaObjectClasses.h"
#include "PermaRegistry.h"
#include "VtPermaFilter.h"
#include "VtPermaPersistence.h"

namespace corvix {

void RegisterVtPermaObjectMetadata()
{
    TPermaClassMetadatas* classes = GetClassModel()->ClassMetadatas();
    // The early return keeps a repeated call from adding the TVtPermaObject and TVtSelectObject
    // entries to the class model a second time.
    if (classes->Find(QStringLiteral("TVtPermaObject")))
        return;
    TPermaClassMetadata* base = classes->Add();
    base->SetName(QStringLiteral("TVtPermaObject"));
    base->SetPersistence(peEmbedded);
    TPermaAttributeMetadata* description = base->AttributeMetadatas()->Add();
    description->SetName(QStringLiteral("Description"));
    description->SetAttributeType(atString);
    description->SetIsIndexed(true);
    description->SetIsRequired(true);
    description->SetSize(200);
    description->SetStorageName(QStringLiteral("DX"));
    TPermaAttributeMetadata* stamp = base->AttributeMetadatas()->Add();
    stamp->SetName(QStringLiteral("UpdateTimeStamp"));
    stamp->SetAttributeType(atDateTime);
    stamp->SetIsRequired(true);
    stamp->SetStorageName(QStringLiteral("UPDTIMESTAMP"));
    // TVtSelectObject names TVtPermaObject as its parent and declares no attributes of its own
    // here.
    TPermaClassMetadata* select = classes->Add();
    select->SetName(QStringLiteral("TVtSelectObject"));
    select->SetParentName(QStringLiteral("TVtPermaObject"));
    select->SetPersistence(peEmbedded);
}

void RegisterVtPermaObjectClasses()
{
    RegisterVtPermaAttributeClasses();
    PermaRegisterClassOf<TVtPermaObject>();
    PermaRegisterClassOf<TVtSelectObject>();
    RegisterVtPermaObjectMetadata();
}

void InitializeVtPermaPersistence()
{
    RegisterVtPermaObjectClasses();
    // The settings are reset even when they were already set, so a repeated start-up keeps no
    // prefix or language from before it.
    POClassPrefix().clear();
    POAppLanguage() = mlItalian;
    PODbLanguage() = mlItalian;
    LayoutList()->Clear();
}

}  // namespace corvix
