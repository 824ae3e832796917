#pragma once

#include "AsciiText.h"
#include "PermaCodeParagraphs.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <vector>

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
    TPermaCodeProc* Procs(int index) const { return procs_.at(index); }
    // The first types paragraph, or a new one, adds or adopts the class.
    TPermaCodeClass* AddClass(TPermaCodeClass* cls = nullptr);
    // A new routine in the first routine paragraph, made when there is none.
    TPermaCodeProc* AddProc();
    TPermaCodeProcs* FindProcs() const;
    TPermaCodeTypes* FindTypes() const;
    TPermaCodeUsesClause* FindUsesClause() const;
    // The first routine of that name (any case) in paragraph order.
    TPermaCodeProc* FindProc(const QString& name);
    // Makes the index FindProc asks and the order FindProcNeighbours walks, unless they are
    // made: a module does so once it is read.
    void IndexProcs();
    // The neighbours by name of proc, a routine of the section named name, among the others (only
    // those in the text when filedOnly): the last of the greatest name up to name and the first
    // of the least name after it, in list order where names are equal (any case).
    void FindProcNeighbours(const TPermaCodeProc* proc, QStringView name, bool filedOnly, TPermaCodeProc*& prior,
                            TPermaCodeProc*& next);
    // The neighbours of proc among the section's routines by name.
    bool FindNearestProcs(TPermaCodeProc* proc, TPermaCodeProc*& prior, TPermaCodeProc*& next) const;
    void InsertProc(TPermaCodeProc* proc);
    void RemoveProc(TPermaCodeProc* proc);
    // A routine of the section was renamed from oldName.
    void ProcRenamed(TPermaCodeProc* proc, const QString& oldName);
    // Frees the paragraphs.
    void Reset() override;

    // Whether the section ends where the reader stands (nothing consumed).
    virtual bool AtSectionEnd(TPermaCodeReader& reader);
    // The class of the section that may follow, or none.
    virtual const TPermaCodeObjectClass* NextSectionClass() const { return nullptr; }

protected:
    static bool SectionAtInstance(const TPermaCodeObjectClass& self, TPermaCodeReader& reader, QString& name);
    void InternalRead(TPermaCodeReader& reader) override;
    void InternalWrite(TPermaCodeWriter& writer) override;
    // Reads the keyword, unless the section has none or the text has ended.
    virtual void ReadKeyword(TPermaCodeReader& reader);

private:
    template <typename T>
    T* FindParagraph() const;
    // The index made follows a routine that came or left, unless it cannot tell which routine
    // of the name comes first: then it is made again.
    void IndexProc(TPermaCodeProc* proc);
    void UnindexProc(TPermaCodeProc* proc, const QString& name);
    void ClearProcIndex();
    void OrderProcs();
    // The order follows a routine that came, left or was renamed.
    void OrderProc(TPermaCodeProc* proc);
    void UnorderProc(TPermaCodeProc* proc);

    QList<TPermaCodeProc*> procs_;
    // Name (any case) -> first routine of that name, made when the module is read or on demand.
    QHash<TAnyCaseName, TPermaCodeProc*> procIndex_;
    // The names of more than one routine in the index's paragraphs, kept with the index.
    QSet<TAnyCaseName> sharedProcNames_;
    // The routines by name (any case), those of one name in list order, while procsOrdered_.
    std::vector<TPermaCodeProc*> procOrder_;
    bool procsOrdered_ = false;
    // The list order of the routines: each takes the next number when it joins the list.
    quint64 procSequence_ = 0;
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
    bool AtSectionEnd(TPermaCodeReader& reader) override;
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
    static bool InitializationAtInstance(const TPermaCodeObjectClass& self, TPermaCodeReader& reader, QString& name);
    void ReadKeyword(TPermaCodeReader& reader) override;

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
    bool AtSectionEnd(TPermaCodeReader& reader) override;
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
    explicit TPermaCodeModule(TPermaCodeObject* owner = nullptr);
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
    TPermaCodeSection* FindSection(const TPermaCodeObjectClass& cls) const;

    int TypeCount() const { return int(types_.size()); }
    TPermaCodeType* Types(int index) const { return types_.at(index); }
    int ClassCount() const { return int(classes_.size()); }
    TPermaCodeClass* Classes(int index) const { return classes_.at(index); }
    void InsertType(TPermaCodeType* type);
    void RemoveType(TPermaCodeType* type);
    // Names are looked up afresh.
    void TypesChanged();
    // A type of the module was renamed from oldName: the indexes by name follow it.
    void TypeRenamed(TPermaCodeType* type, const QString& oldName);
    TPermaCodeClass* FindClass(const QString& name);
    TPermaCodeType* FindType(const QString& name);

    void LoadFromFile(const QString& fileName, TPermaCodeScope scope);
    void LoadFromStream(TStream* stream, TPermaCodeScope scope);
    void LoadFromString(const QString& str, TPermaCodeScope scope);
    // A module read from text refuses: writing would lose what the model does not keep.
    void SaveToFile(const QString& fileName);
    void SaveToStream(TStream* stream);
    void Read(TPermaCodeReader& reader, TPermaCodeScope scope);
    void Reset() override;

protected:
    TPermaCodeModule* GetModule() const override { return const_cast<TPermaCodeModule*>(this); }
    QString GetName() const override;
    void InternalWrite(TPermaCodeWriter& writer) override;

private:
    TPermaCodeSection* Section(const TPermaCodeObjectClass& cls);
    void ReadSections(TPermaCodeReader& reader, TPermaCodeScope scope);
    void CheckWritable() const;

    TPermaCodeModuleType moduleType_ = mtUnit;
    QString fileName_;
    QString unitName_;
    bool isRead_ = false;
    QList<TPermaCodeType*> types_;
    QList<TPermaCodeClass*> classes_;
    // Name (any case) -> first type / class of that name, made on demand.
    QHash<TAnyCaseName, TPermaCodeType*> typeIndex_;
    QHash<TAnyCaseName, TPermaCodeClass*> classIndex_;
};

// Counts every change to the classes modules and projects hold (one added, renamed or removed,
// anywhere): a class name that was looked up in vain stays unknown while the count stands.
quint64 CodeClassNamesVersion();
void CodeClassNamesChanged();

// The first object of List with that name (any case), through Index, which is made when empty.
template <typename T>
T* FindFirstOfName(const QList<T*>& list, QHash<TAnyCaseName, T*>& index, const QString& name)
{
    if (index.isEmpty())
        for (T* object : list) {
            T*& first = index[TAnyCaseName{object->Name()}];
            if (!first)
                first = object;
        }
    return index.value(TAnyCaseName{name});
}

// The index of FindFirstOfName, when made, after Object was appended to its list: an earlier
// object of the name stays the first.
template <class T>
void IndexAppended(QHash<TAnyCaseName, T*>& index, T* object)
{
    if (index.isEmpty())
        return;
    T*& first = index[TAnyCaseName{object->Name()}];
    if (!first)
        first = object;
}

// The index of FindFirstOfName after Object (compared by address: it may be leaving from its
// destructor) left List; made again when it cannot tell.
template <class T, class TObject>
void IndexRemoved(const QList<T*>& list, QHash<TAnyCaseName, T*>& index, TObject* object)
{
    if (index.isEmpty())
        return;
    const QString name = object->Name();
    const auto found = index.find(TAnyCaseName{name});
    if (found == index.end()) {
        index.clear();
        return;
    }
    if (static_cast<TObject*>(found.value()) != object)
        return;
    for (T* other : list)
        if (SameTextAscii(other->Name(), name)) {
            found.value() = other;
            return;
        }
    index.erase(found);
}

// The index of FindFirstOfName after an object of List was renamed from oldName to newName:
// each of the two names goes to the first object of List that has it, if any.
template <class T>
void IndexRenamed(const QList<T*>& list, QHash<TAnyCaseName, T*>& index, const QString& oldName, const QString& newName)
{
    if (index.isEmpty())
        return;
    for (const QString* name : {&oldName, &newName}) {
        const auto first = std::find_if(list.cbegin(), list.cend(),
                                        [&](T* object) { return SameTextAscii(object->NameView(), *name); });
        if (first != list.cend())
            index.insert(TAnyCaseName{*name}, *first);
        else
            index.remove(TAnyCaseName{*name});
    }
}

}  // namespace corvix
