/*
 * Holds the modules of a source model together with one metadata model, and keeps flat lists of
 * all types and classes with name indexes for cross-module lookup. InsertType, RemoveType,
 * TypeRenamed and TypesChanged keep those lists and indexes in step with the types. LoadModule
 * wraps each load so a failure frees the module and tags the error with its file name. After a
 * successful load, Fixup links classes to base classes found by name. A file-scope pointer records
 * the design-time project and installs a class-metadata lookup backed by FindClass.
 */
#include "PermaCodeProject.h"

#include "AsciiText.h"
#include "PermaCodeClasses.h"
#include "PermaRegistry.h"

namespace corvix {

CORVIX_DEFINE_CODE_CLASS(TPermaCodeProject, "", &TPermaCodeObjectClass::IdentifierTest)

TPermaCodeProject::TPermaCodeProject(TPermaCodeObject* owner)
    : TPermaCodeObject(owner), model_(std::make_unique<TPermaModel>())
{}

TPermaCodeProject::~TPermaCodeProject()
{
    // The global pointer is cleared so the design-time lookup never reaches a destroyed project.
    if (DesignTimeCodeProject() == this)
        SetDesignTimeCodeProject(nullptr);
    // The modules, with the class metadata of their classes, go before the model.
    Clear();
}

TPermaClassMetadata* TPermaCodeProject::CreateClassMetadata()
{
    return model_->ClassMetadatas()->Add();
}

TPermaCodeClass* TPermaCodeProject::FindClass(const QString& name)
{
    return FindFirstOfName(classes_, classIndex_, name);
}

TPermaCodeType* TPermaCodeProject::FindType(const QString& name)
{
    return FindFirstOfName(types_, typeIndex_, name);
}

TPermaCodeModule* TPermaCodeProject::FindModule(const QString& name) const
{
    return static_cast<TPermaCodeModule*>(Find(name));
}

void TPermaCodeProject::InsertType(TPermaCodeType* type)
{
    // A type already listed is skipped, so inserting twice leaves one entry.
    if (types_.contains(type))
        return;
    types_.append(type);
    IndexAppended(typeIndex_, type);
    if (auto* cls = dynamic_cast<TPermaCodeClass*>(type)) {
        classes_.append(cls);
        IndexAppended(classIndex_, cls);
        // Only classes go into classes_ and have their name reported as taken.
        CodeClassNameTaken(cls->NameView());
    }
}

void TPermaCodeProject::RemoveType(TPermaCodeType* type)
{
    // A name going lets no lookup find what it did not.
    const bool wasType = types_.removeOne(type);
    // By address: a type leaving from its destructor is no class any more.
    const bool wasClass =
        classes_.removeIf([&](TPermaCodeClass* cls) { return static_cast<TPermaCodeType*>(cls) == type; }) > 0;
    // Each index is touched only for the list the type really left.
    if (wasType)
        IndexRemoved(types_, typeIndex_, type);
    if (wasClass)
        IndexRemoved(classes_, classIndex_, type);
}

void TPermaCodeProject::TypesChanged()
{
    // Both name indexes are dropped after the class names are marked changed.
    CodeClassNamesChanged();
    typeIndex_.clear();
    classIndex_.clear();
}

void TPermaCodeProject::TypeRenamed(TPermaCodeType* type, const QString& oldName)
{
    const QString newName = type->Name();
    IndexRenamed(typeIndex_, type, oldName, newName);
    if (auto* cls = CodeCast<TPermaCodeClass>(type)) {
        IndexRenamed(classIndex_, cls, oldName, newName);
        CodeClassNameTaken(newName);
    }
}

void TPermaCodeProject::InternalClear()
{
    // Each module takes its types out of the lists as it goes.
    for (int i = ModuleCount() - 1; i >= 0; --i)
        delete Modules(i);
    types_.clear();
    classes_.clear();
    // Names only went: a name looked up in vain stays so.
    typeIndex_.clear();
    classIndex_.clear();
}

TPermaCodeModule* TPermaCodeProject::LoadModule(const QString& fileName,
                                                const std::function<void(TPermaCodeModule*)>& load)
{
    // The unique_ptr frees the module if load or Fixup throws; release on success leaves it with
    // the project it was created under.
    auto module = std::make_unique<TPermaCodeModule>(this);
    module->SetFileName(fileName);
    try {
        load(module.get());
        Fixup();
    } catch (EPermaCodeError& e) {
        // The file name is added to the error and the same exception is rethrown.
        e.SetFileName(fileName);
        throw;
    }
    return module.release();
}

TPermaCodeModule* TPermaCodeProject::LoadModule(TStream* stream, const QString& fileName, TPermaCodeScope Scope)
{
    return LoadModule(fileName, [&](TPermaCodeModule* module) { module->LoadFromStream(stream, Scope); });
}

TPermaCodeModule* TPermaCodeProject::LoadModule(const QString& Str, const QString& fileName, TPermaCodeScope scope)
{
    return LoadModule(fileName, [&](TPermaCodeModule* module) { module->LoadFromString(Str, scope); });
}

void TPermaCodeProject::Fixup()
{
    // The loop runs over a copy of classes_, so SetBaseClass can change the list without
    // disturbing it. Since Fixup runs after every load, a class whose base lives in a later module
    // is linked when that module loads.
    for (TPermaCodeClass* cls : QList(classes_))
        if (!cls->BaseClassName().isEmpty() && !cls->BaseClass())
            if (TPermaCodeClass* base = FindClass(cls->BaseClassName()))
                cls->SetBaseClass(base);
}

void TPermaCodeProject::SaveToResFile(const QString& fileName)
{
    model_->SaveToResFile(fileName);
}

void TPermaCodeProject::AddExposer(TObject* exposer)
{
    // Null and duplicate exposers are ignored; the list only holds pointers, and removing does not
    // free them.
    if (exposer && !exposers_.contains(exposer))
        exposers_.append(exposer);
}

void TPermaCodeProject::RemoveExposer(TObject* exposer)
{
    exposers_.removeOne(exposer);
}

namespace {

TPermaCodeProject* designTimeProject = nullptr;

TPermaClassMetadata* FindProjectClassMetadata(const QString& className)
{
    // With no design-time project, or no class of that name, the lookup gives null.
    TPermaCodeClass* cls = designTimeProject ? designTimeProject->FindClass(className) : nullptr;
    return cls ? cls->Metadata() : nullptr;
}

}  // namespace

TPermaCodeProject* DesignTimeCodeProject()
{
    return designTimeProject;
}

void SetDesignTimeCodeProject(TPermaCodeProject* project)
{
    designTimeProject = project;
    // Setting null also removes the lookup from the framework.
    SetDesignTimeClassLookup(project ? &FindProjectClassMetadata : nullptr);
}

}  // namespace corvix

// The meta-objects of this unit compile here, apart from other units that share enumerator names.
#include "moc_PermaCodeProject.cpp"
