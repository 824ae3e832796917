#pragma once

#include "AsciiText.h"
#include "PermaCodeParagraphs.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace corvix {

class TPermaCodeProc;
class TPermaCodeProcs;
class TPermaCodeClass;
class TPermaCodeProject;
class TStream;

// The first object of a list with a name (any case), and how many objects of the list have it.
template <typename T>
struct TFirstOfName {
    T* First = nullptr;
    qsizetype Count = 0;
};

// Name (any case) -> the first object of that name in a list, made on demand.
template <typename T>
using TNameIndex = QHash<TAnyCaseName, TFirstOfName<T>>;

// A part of a name (any case) that a hash holds, or looks up without a copy: View is the part,
// of Text when the key is held (Text is shared, never changed, so the view stays where it is).
struct TAnyCasePart {
    QString Text;
    QStringView View;
    friend bool operator==(const TAnyCasePart& a, const TAnyCasePart& b) { return SameTextAscii(a.View, b.View); }
    friend size_t qHash(const TAnyCasePart& key, size_t seed = 0) noexcept { return HashTextAscii(key.View, seed); }
};

// The routines of a section's index whose names have the same part up to the first point (a
// class's routines), each under the rest of its name from the point (empty for a name with
// none): the first of each name, and the names more than one routine has.
struct TPermaCodeProcNames {
    QHash<TAnyCasePart, TPermaCodeProc*> First;
    QSet<TAnyCasePart> Shared;
};

// A routine and the name it is to take.
struct TPermaCodeProcRename {
    TPermaCodeObject* Proc = nullptr;
    QString Name;
};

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
    // The routines FindProc finds for the names whose part up to the first point is part (any
    // case), each under the rest of its name from the point, or none when there are none.
    const TPermaCodeProcNames* ProcsOfPart(QStringView part);
    // Where FindProcOfPart tries first: the index in the list after the routine found last (a
    // class's routines mostly follow its methods' order), or -1, and a paragraph of the section.
    struct TProcTry {
        int At = -1;
        const TPermaCodeObject* Paragraph = nullptr;
    };
    // The routine FindProc finds for name, of the part whose routines are names (ProcsOfPart)
    // and with the rest rest, tried first where next says; next then follows the routine found.
    TPermaCodeProc* FindProcOfPart(const TPermaCodeProcNames& names, QStringView name, QStringView rest,
                                   TProcTry& next);
    // A routine's name split at its first point: the part before, and the rest from the point.
    static std::pair<QStringView, QStringView> SplitProcName(QStringView name);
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
    // Inserts proc, new to the section, and gives its neighbours as FindProcNeighbours does
    // under its name among all the others.
    void InsertProc(TPermaCodeProc* proc, TPermaCodeProc*& prior, TPermaCodeProc*& next);
    void RemoveProc(TPermaCodeProc* proc);
    // A routine of the section was renamed from oldName.
    void ProcRenamed(TPermaCodeProc* proc, const QString& oldName);
    // Renames each routine (or other object) to its name, as SetName does one by one. Routines of
    // one section that keep their order among themselves, as a class's routines do when the class
    // is renamed, move in the section's order as one run. onePart: the new names all begin with
    // the same text through their first point, as a class's routines do when it is renamed.
    static void RenameProcs(std::span<const TPermaCodeProcRename> renames, bool onePart = false);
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
    // near: a routine that may have the same part (its entries are then taken without a look-up).
    void IndexProc(TPermaCodeProc* proc, const TPermaCodeProc* near = nullptr);
    // The entries the routine stands under, when it was indexed since the index was made and no
    // entries went since; else none.
    TPermaCodeProcNames* NamesOf(const TPermaCodeProc* proc) const;
    void SetNamesOf(TPermaCodeProc* proc, TPermaCodeProcNames* names) const;
    // The routine's entries hold no routine any more: they go, and no routine keeps any entries.
    void DropNames(QStringView part);
    void UnindexProc(TPermaCodeProc* proc, QStringView name);
    // The index after the routines moved (marked as renaming) were renamed from oldNames: when
    // they were the only ones of their first part, and keep the rest of their names, the part
    // moves at once, and true is returned: their order among themselves stands. onePart as
    // RenameProcs has it.
    bool ReindexRenamed(std::span<TPermaCodeProc* const> moved, std::span<const QStringView> oldNames, bool onePart);
    // Whether the routine stands in a routine paragraph of the section.
    bool OwnsParagraphOf(const TPermaCodeProc* proc) const;
    void ClearProcIndex();
    void OrderProcs();
    // The order follows a routine that came, left or was renamed; its place is returned.
    size_t OrderProc(TPermaCodeProc* proc);
    // Files a routine new to the section: its place in the order, or notOrdered.
    static constexpr size_t notOrdered = size_t(-1);
    size_t JoinProc(TPermaCodeProc* proc);
    void UnorderProc(TPermaCodeProc* proc);
    // How far off its last place UnorderProc looks for a routine before it searches.
    static constexpr size_t orderSlack = 2;
    // The order after the routines moved were renamed (each still ordered under its name
    // before): as one run when they stood together and still do (as they do when keptOrder),
    // else one by one.
    void OrderRenamed(std::span<TPermaCodeProc* const> moved, bool keptOrder);

    QList<TPermaCodeProc*> procs_;
    // Name (any case) -> first routine of that name, made when the module is read or on demand:
    // by the part up to the first point, then the rest, so that a class's routines, renamed with
    // it, move under their new part at once.
    QHash<TAnyCasePart, std::shared_ptr<TPermaCodeProcNames>> procIndex_;
    // A count, unique among all sections, taken when the index was made or lost entries; 0
    // while it is not made.
    quint64 indexMade_ = 0;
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
    TNameIndex<TPermaCodeType> typeIndex_;
    TNameIndex<TPermaCodeClass> classIndex_;
};

// Counts the changes to the classes modules and projects hold that may let a name be found (one
// added or renamed, anywhere; the lists made again). A class name looked up in vain at a count
// stays unknown until a change since then may have given that name: any change of the lists, or a
// class taking a name of the same slot (names hashed, any case, into a fixed few).
quint64 CodeClassNamesVersion();
// Every name may be found again.
void CodeClassNamesChanged();
// A class took the name (added with it or renamed to it): only that name may be found again.
void CodeClassNameTaken(QStringView name);
// The slot of a name, the same for every case of it.
int CodeClassNameSlot(QStringView name);
// Whether a name of the slot may have been given since the count.
bool CodeClassNameGivenSince(int slot, quint64 version);

// The first object of List with that name (any case), through Index, which is made when empty.
template <typename T>
T* FindFirstOfName(const QList<T*>& list, TNameIndex<T>& index, const QString& name)
{
    if (index.isEmpty())
        for (T* object : list) {
            TFirstOfName<T>& entry = index[TAnyCaseName{object->Name()}];
            if (!entry.First)
                entry.First = object;
            ++entry.Count;
        }
    return index.value(TAnyCaseName{name}).First;
}

// The index of FindFirstOfName, when made, after Object was appended to its list: an earlier
// object of the name stays the first.
template <class T>
void IndexAppended(TNameIndex<T>& index, T* object)
{
    if (index.isEmpty())
        return;
    TFirstOfName<T>& entry = index[TAnyCaseName{object->Name()}];
    if (!entry.First)
        entry.First = object;
    ++entry.Count;
}

// The index of FindFirstOfName after Object (compared by address: it may be leaving from its
// destructor), one of List, left it; made again when it cannot tell. The next object of a shared
// name is looked for in the list.
template <class T, class TObject>
void IndexRemoved(const QList<T*>& list, TNameIndex<T>& index, TObject* object)
{
    if (index.isEmpty())
        return;
    const QString name = object->Name();
    const auto found = index.find(TAnyCaseName{name});
    if (found == index.end() || found->Count <= 1) {
        if (found != index.end() && static_cast<TObject*>(found->First) == object)
            index.erase(found);
        else
            index.clear();
        return;
    }
    --found->Count;
    if (static_cast<TObject*>(found->First) != object)
        return;
    for (T* other : list)
        if (SameTextAscii(other->Name(), name)) {
            found->First = other;
            return;
        }
    index.clear();
}

// The index of FindFirstOfName after Object of List was renamed from oldName to newName. The
// entry of a name only Object had moves to the new name when no other object has that; names
// shared with others, where the first of each would be looked for in the list, make the index
// be made again when next asked.
template <class T>
void IndexRenamed(TNameIndex<T>& index, T* object, const QString& oldName, const QString& newName)
{
    if (index.isEmpty() || SameTextAscii(oldName, newName))
        return;
    const auto old = index.find(TAnyCaseName{oldName});
    if (old == index.end() || old->First != object || old->Count != 1) {
        index.clear();
        return;
    }
    index.erase(old);
    // The new name's entry found or made in one look-up.
    TFirstOfName<T>& entry = index[TAnyCaseName{newName}];
    if (entry.First) {
        index.clear();
        return;
    }
    entry = {object, 1};
}

}  // namespace corvix
