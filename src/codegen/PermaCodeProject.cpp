#include "PermaCodeProject.h"

#include "AsciiText.h"
#include "PermaCodeClasses.h"
#include "PermaRegistry.h"

namespace corvix {

CORVIX_DEFINE_CODE_CLASS(TPermaCodeProject, "", &TPermaCodeObjectClass::IdentifierTest)

TPermaCodeProject::TPermaCodeProject(TPermaCodeObject* AOwner)
    : TPermaCodeObject(AOwner), model_(std::make_unique<TPermaModel>())
{}

TPermaCodeProject::~TPermaCodeProject()
{
    if (DesignTimeCodeProject() == this)
        SetDesignTimeCodeProject(nullptr);
    // The modules, with the class metadata of their classes, go before the model.
    Clear();
}

TPermaClassMetadata* TPermaCodeProject::CreateClassMetadata()
{
    return model_->ClassMetadatas()->Add();
}

TPermaCodeClass* TPermaCodeProject::FindClass(const QString& Name)
{
    return FindFirstOfName(classes_, classIndex_, Name);
}

TPermaCodeType* TPermaCodeProject::FindType(const QString& Name)
{
    return FindFirstOfName(types_, typeIndex_, Name);
}

TPermaCodeModule* TPermaCodeProject::FindModule(const QString& Name) const
{
    return static_cast<TPermaCodeModule*>(Find(Name));
}

void TPermaCodeProject::InsertType(TPermaCodeType* AType)
{
    if (types_.contains(AType))
        return;
    types_.append(AType);
    IndexAppended(typeIndex_, AType);
    if (auto* cls = dynamic_cast<TPermaCodeClass*>(AType)) {
        classes_.append(cls);
        IndexAppended(classIndex_, cls);
    }
}

void TPermaCodeProject::RemoveType(TPermaCodeType* AType)
{
    types_.removeOne(AType);
    // By address: a type leaving from its destructor is no class any more.
    const bool wasClass =
        classes_.removeIf([&](TPermaCodeClass* cls) { return static_cast<TPermaCodeType*>(cls) == AType; }) > 0;
    IndexRemoved(types_, typeIndex_, AType);
    if (wasClass)
        IndexRemoved(classes_, classIndex_, AType);
}

void TPermaCodeProject::TypesChanged()
{
    typeIndex_.clear();
    classIndex_.clear();
}

void TPermaCodeProject::InternalClear()
{
    // Each module takes its types out of the lists as it goes.
    for (int i = ModuleCount() - 1; i >= 0; --i)
        delete Modules(i);
    types_.clear();
    classes_.clear();
    TypesChanged();
}

TPermaCodeModule* TPermaCodeProject::LoadModule(const QString& FileName,
                                                const std::function<void(TPermaCodeModule*)>& Load)
{
    auto module = std::make_unique<TPermaCodeModule>(this);
    module->SetFileName(FileName);
    try {
        Load(module.get());
        Fixup();
    } catch (EPermaCodeError& e) {
        e.SetFileName(FileName);
        throw;
    }
    return module.release();
}

TPermaCodeModule* TPermaCodeProject::LoadModule(TStream* Stream, const QString& FileName, TPermaCodeScope Scope)
{
    return LoadModule(FileName, [&](TPermaCodeModule* module) { module->LoadFromStream(Stream, Scope); });
}

TPermaCodeModule* TPermaCodeProject::LoadModule(const QString& Str, const QString& FileName, TPermaCodeScope Scope)
{
    return LoadModule(FileName, [&](TPermaCodeModule* module) { module->LoadFromString(Str, Scope); });
}

void TPermaCodeProject::Fixup()
{
    for (TPermaCodeClass* cls : QList(classes_))
        if (!cls->BaseClassName().isEmpty() && !cls->BaseClass())
            if (TPermaCodeClass* base = FindClass(cls->BaseClassName()))
                cls->SetBaseClass(base);
}

void TPermaCodeProject::SaveToResFile(const QString& FileName)
{
    model_->SaveToResFile(FileName);
}

void TPermaCodeProject::AddExposer(TObject* Exposer)
{
    if (Exposer && !exposers_.contains(Exposer))
        exposers_.append(Exposer);
}

void TPermaCodeProject::RemoveExposer(TObject* Exposer)
{
    exposers_.removeOne(Exposer);
}

namespace {

TPermaCodeProject* designTimeProject = nullptr;

TPermaClassMetadata* FindProjectClassMetadata(const QString& className)
{
    TPermaCodeClass* cls = designTimeProject ? designTimeProject->FindClass(className) : nullptr;
    return cls ? cls->Metadata() : nullptr;
}

}  // namespace

TPermaCodeProject* DesignTimeCodeProject()
{
    return designTimeProject;
}

void SetDesignTimeCodeProject(TPermaCodeProject* Project)
{
    designTimeProject = Project;
    SetDesignTimeClassLookup(Project ? &FindProjectClassMetadata : nullptr);
}

}  // namespace corvix

// The meta-objects of this unit compile here, apart from other units that share enumerator names.
#include "moc_PermaCodeProject.cpp"
