#pragma once

#include "AsciiText.h"
#include "PermaCodeParagraphs.h"

#include <QHash>
#include <QList>

namespace corvix {

class TPermaCodeProc;
class TPermaCodeProcs;
class TPermaCodeClass;
class TPermaCodeProject;
class TStream;

// A section of a module: paragraphs, and the list of every routine of its routine paragraphs,
// which the routines keep themselves.
class TPermaCodeSection : public TPermaCodeObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeObject::TPermaCodeObject;
    ~TPermaCodeSection() override;

    int ProcCount() const { return int(procs_.size()); }
    TPermaCodeProc* Procs(int Index) const { return procs_.at(Index); }
    // The first types paragraph, or a new one, adds or adopts the class.
    TPermaCodeClass* AddClass(TPermaCodeClass* AClass = nullptr);
    // A new routine in the first routine paragraph, made when there is none.
    TPermaCodeProc* AddProc();
    TPermaCodeProcs* FindProcs() const;
    TPermaCodeTypes* FindTypes() const;
    TPermaCodeUsesClause* FindUsesClause() const;
    // The first routine of that name (any case) in paragraph order.
    TPermaCodeProc* FindProc(const QString& Name);
    // The neighbours of Proc among the section's routines by name.
    bool FindNearestProcs(TPermaCodeProc* Proc, TPermaCodeProc*& Prior, TPermaCodeProc*& Next) const;
    void InsertProc(TPermaCodeProc* Proc);
    void RemoveProc(TPermaCodeProc* Proc);
    // A routine of the section was renamed from OldName.
    void ProcRenamed(TPermaCodeProc* Proc, const QString& OldName);
    // Frees the paragraphs.
    void Reset() override;

    // Whether the section ends where the reader stands (nothing consumed).
    virtual bool AtSectionEnd(TPermaCodeReader& Reader);
    // The class of the section that may follow, or none.
    virtual const TPermaCodeObjectClass* NextSectionClass() const { return nullptr; }

protected:
    static bool SectionAtInstance(const TPermaCodeObjectClass& Self, TPermaCodeReader& Reader, QString& Name);
    void InternalRead(TPermaCodeReader& Reader) override;
    void InternalWrite(TPermaCodeWriter& Writer) override;
    // Reads the keyword, unless the section has none or the text has ended.
    virtual void ReadKeyword(TPermaCodeReader& Reader);

private:
    template <typename T>
    T* FindParagraph() const;
    // The index made follows a routine that came or left, unless it cannot tell which routine
    // of the name comes first: then it is made again.
    void IndexProc(TPermaCodeProc* Proc);
    void UnindexProc(TPermaCodeProc* Proc, const QString& Name);

    QList<TPermaCodeProc*> procs_;
    // Folded name -> first routine of that name, made on demand.
    QHash<QString, TPermaCodeProc*> procIndex_;
};

class TPermaCodeInterfaceSection : public TPermaCodeSection {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeSection::TPermaCodeSection;
    const TPermaCodeObjectClass* NextSectionClass() const override;
};

class TPermaCodeImplementationSection : public TPermaCodeSection {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeSection::TPermaCodeSection;
    const TPermaCodeObjectClass* NextSectionClass() const override;
    // Also at "finalization", or "begin" of an initialization part.
    bool AtSectionEnd(TPermaCodeReader& Reader) override;
};

// "initialization", or the "begin" of an initialization part, to "finalization" or "end".
class TPermaCodeInitializationSection : public TPermaCodeSection {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeSection::TPermaCodeSection;
    const TPermaCodeObjectClass* NextSectionClass() const override;
    // Read from an initialization part "begin ... end.".
    bool IsBeginPart() const { return beginPart_; }

protected:
    static bool InitializationAtInstance(const TPermaCodeObjectClass& Self, TPermaCodeReader& Reader, QString& Name);
    void ReadKeyword(TPermaCodeReader& Reader) override;

private:
    bool beginPart_ = false;
};

class TPermaCodeFinalizationSection : public TPermaCodeSection {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeSection::TPermaCodeSection;
};

// The declarations of a program up to its main block.
class TPermaCodeProgramSection : public TPermaCodeSection {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeSection::TPermaCodeSection;
    bool AtSectionEnd(TPermaCodeReader& Reader) override;
};

class TPermaCodeModuleEnums {
    Q_GADGET
public:
    enum TPermaCodeModuleType { mtProgram, mtUnit, mtLibrary };
    Q_ENUM(TPermaCodeModuleType)
    enum TPermaCodeScope { scInterface, scImplementation };
    Q_ENUM(TPermaCodeScope)
};

using TPermaCodeModuleType = TPermaCodeModuleEnums::TPermaCodeModuleType;
using TPermaCodeScope = TPermaCodeModuleEnums::TPermaCodeScope;
using enum TPermaCodeModuleEnums::TPermaCodeModuleType;
using enum TPermaCodeModuleEnums::TPermaCodeScope;

// One program, unit or library: heading, sections, and the lists of its types and classes.
class TPermaCodeModule : public TPermaCodeObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    explicit TPermaCodeModule(TPermaCodeObject* AOwner = nullptr);
    ~TPermaCodeModule() override;

    TPermaCodeProject* Project() const;
    TPermaCodeModuleType ModuleType() const { return moduleType_; }
    void SetModuleType(TPermaCodeModuleType value) { moduleType_ = value; }
    QString ModuleTypeName() const;
    // An unknown word raises "Unknown module type: " and the word.
    void SetModuleTypeName(const QString& value);
    const QString& FileName() const { return fileName_; }
    void SetFileName(const QString& value) { fileName_ = value; }
    // The name without folder and extension.
    QString PascalUnitName() const;
    // Whether the module was read from text (and so holds only what the model keeps of it).
    bool IsRead() const { return isRead_; }

    TPermaCodeSection* InterfaceSection();
    TPermaCodeSection* ImplementationSection();
    TPermaCodeSection* InitializationSection();
    TPermaCodeSection* FinalizationSection();
    TPermaCodeSection* ProgramSection();
    // The section of that class when there is one; none is made.
    TPermaCodeSection* FindSection(const TPermaCodeObjectClass& AClass) const;

    int TypeCount() const { return int(types_.size()); }
    TPermaCodeType* Types(int Index) const { return types_.at(Index); }
    int ClassCount() const { return int(classes_.size()); }
    TPermaCodeClass* Classes(int Index) const { return classes_.at(Index); }
    void InsertType(TPermaCodeType* AType);
    void RemoveType(TPermaCodeType* AType);
    // A type was renamed: names are looked up afresh.
    void TypesChanged();
    TPermaCodeClass* FindClass(const QString& Name);
    TPermaCodeType* FindType(const QString& Name);

    void LoadFromFile(const QString& FileName, TPermaCodeScope Scope);
    void LoadFromStream(TStream* Stream, TPermaCodeScope Scope);
    void LoadFromString(const QString& Str, TPermaCodeScope Scope);
    // A module read from text refuses: writing would lose what the model does not keep.
    void SaveToFile(const QString& FileName);
    void SaveToStream(TStream* Stream);
    void Read(TPermaCodeReader& Reader, TPermaCodeScope Scope);
    void Reset() override;

protected:
    TPermaCodeModule* GetModule() const override { return const_cast<TPermaCodeModule*>(this); }
    QString GetName() const override;
    void InternalWrite(TPermaCodeWriter& Writer) override;

private:
    TPermaCodeSection* Section(const TPermaCodeObjectClass& AClass);
    void ReadSections(TPermaCodeReader& Reader, TPermaCodeScope Scope);
    void CheckWritable() const;

    TPermaCodeModuleType moduleType_ = mtUnit;
    QString fileName_;
    QString unitName_;
    bool isRead_ = false;
    QList<TPermaCodeType*> types_;
    QList<TPermaCodeClass*> classes_;
    // Folded name -> first type / class of that name, made on demand.
    QHash<QString, TPermaCodeType*> typeIndex_;
    QHash<QString, TPermaCodeClass*> classIndex_;
};

// The first object of List with that name (any case), through Index, which is made when empty.
template <typename T>
T* FindFirstOfName(const QList<T*>& List, QHash<QString, T*>& Index, const QString& Name)
{
    if (Index.isEmpty())
        for (T* object : List) {
            const QString key = FoldAsciiText(object->Name());
            if (!Index.contains(key))
                Index.insert(key, object);
        }
    return Index.value(FoldAsciiText(Name));
}

// The index of FindFirstOfName, when made, after Object was appended to its list: an earlier
// object of the name stays the first.
template <class T>
void IndexAppended(QHash<QString, T*>& Index, T* Object)
{
    if (Index.isEmpty())
        return;
    const QString key = FoldAsciiText(Object->Name());
    if (!Index.contains(key))
        Index.insert(key, Object);
}

// The index of FindFirstOfName after Object (compared by address: it may be leaving from its
// destructor) left List; made again when it cannot tell.
template <class T, class TObject>
void IndexRemoved(const QList<T*>& List, QHash<QString, T*>& Index, TObject* Object)
{
    if (Index.isEmpty())
        return;
    const QString name = Object->Name();
    const auto found = Index.find(FoldAsciiText(name));
    if (found == Index.end()) {
        Index.clear();
        return;
    }
    if (static_cast<TObject*>(found.value()) != Object)
        return;
    for (T* other : List)
        if (SameTextAscii(other->Name(), name)) {
            found.value() = other;
            return;
        }
    Index.erase(found);
}

}  // namespace corvix
