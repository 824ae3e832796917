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
    explicit TPermaCodeProject(TPermaCodeObject* AOwner = nullptr);
    ~TPermaCodeProject() override;

    TPermaModel* Model() const { return model_.get(); }
    int ModuleCount() const { return ObjectCount(); }
    TPermaCodeModule* Modules(int Index) const { return static_cast<TPermaCodeModule*>(Objects(Index)); }
    int TypeCount() const { return int(types_.size()); }
    TPermaCodeType* Types(int Index) const { return types_.at(Index); }
    int ClassCount() const { return int(classes_.size()); }
    TPermaCodeClass* Classes(int Index) const { return classes_.at(Index); }

    // A new class metadata in the model.
    TPermaClassMetadata* CreateClassMetadata();
    TPermaCodeClass* FindClass(const QString& Name);
    TPermaCodeModule* FindModule(const QString& Name) const;
    TPermaCodeType* FindType(const QString& Name);
    void InsertType(TPermaCodeType* AType);
    void RemoveType(TPermaCodeType* AType);
    void TypesChanged();

    // Loads a module of the project; a failure frees it and raises EPermaCodeError with the
    // file name.
    TPermaCodeModule* LoadModule(TStream* Stream, const QString& FileName, TPermaCodeScope Scope);
    TPermaCodeModule* LoadModule(const QString& Str, const QString& FileName, TPermaCodeScope Scope);
    // Links every class with a base-class name but no base class, when the name is found.
    void Fixup() override;
    void SaveToResFile(const QString& FileName);

    // Exposers registered at design time; not owned.
    void AddExposer(TObject* Exposer);
    void RemoveExposer(TObject* Exposer);
    int ExposerCount() const { return int(exposers_.size()); }

protected:
    void InternalClear() override;

private:
    TPermaCodeModule* LoadModule(const QString& FileName, const std::function<void(TPermaCodeModule*)>& Load);

    std::unique_ptr<TPermaModel> model_;
    QList<TPermaCodeType*> types_;
    QList<TPermaCodeClass*> classes_;
    QHash<QString, TPermaCodeType*> typeIndex_;
    QHash<QString, TPermaCodeClass*> classIndex_;
    QList<TObject*> exposers_;
};

// The project the framework asks for class metadata at design time; none by default.
TPermaCodeProject* DesignTimeCodeProject();
void SetDesignTimeCodeProject(TPermaCodeProject* Project);

}  // namespace corvix
