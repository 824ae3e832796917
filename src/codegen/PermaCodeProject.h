#pragma once

#include "PermaCodeSections.h"
#include "PermaModel.h"

#include <memory>

namespace corvix {

// Modules of the source model with one metadata model, names resolved across them.
class TPermaCodeProject : public TPermaCodeObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    explicit TPermaCodeProject(TPermaCodeObject* owner = nullptr);
    ~TPermaCodeProject() override;

    TPermaModel* Model() const { return model_.get(); }
    int ModuleCount() const { return ObjectCount(); }
    TPermaCodeModule* Modules(int index) const { return static_cast<TPermaCodeModule*>(Objects(index)); }
    int TypeCount() const { return int(types_.size()); }
    TPermaCodeType* Types(int index) const { return types_.at(index); }
    int ClassCount() const { return int(classes_.size()); }
    TPermaCodeClass* Classes(int index) const { return classes_.at(index); }

    // A new class metadata in the model.
    TPermaClassMetadata* CreateClassMetadata();
    TPermaCodeClass* FindClass(const QString& name);
    TPermaCodeModule* FindModule(const QString& name) const;
    TPermaCodeType* FindType(const QString& name);
    void InsertType(TPermaCodeType* type);
    void RemoveType(TPermaCodeType* type);
    void TypesChanged();
    // A type of the project was renamed from oldName: the indexes by name follow it.
    void TypeRenamed(TPermaCodeType* type, const QString& oldName);

    // Loads a module of the project; a failure frees it and raises EPermaCodeError with the
    // file name.
    TPermaCodeModule* LoadModule(TStream* stream, const QString& fileName, TPermaCodeScope scope);
    TPermaCodeModule* LoadModule(const QString& str, const QString& fileName, TPermaCodeScope scope);
    // Links every class with a base-class name but no base class, when the name is found.
    void Fixup() override;
    void SaveToResFile(const QString& fileName);

    // Exposers registered at design time; not owned.
    void AddExposer(TObject* exposer);
    void RemoveExposer(TObject* exposer);
    int ExposerCount() const { return int(exposers_.size()); }

protected:
    void InternalClear() override;

private:
    TPermaCodeModule* LoadModule(const QString& fileName, const std::function<void(TPermaCodeModule*)>& load);

    std::unique_ptr<TPermaModel> model_;
    QList<TPermaCodeType*> types_;
    QList<TPermaCodeClass*> classes_;
    TNameIndex<TPermaCodeType> typeIndex_;
    TNameIndex<TPermaCodeClass> classIndex_;
    QList<TObject*> exposers_;
};

// The project the framework asks for class metadata at design time; none by default.
TPermaCodeProject* DesignTimeCodeProject();
void SetDesignTimeCodeProject(TPermaCodeProject* project);

}  // namespace corvix
