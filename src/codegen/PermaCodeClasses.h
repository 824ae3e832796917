#pragma once

#include "PermaCodeAttributes.h"
#include "PermaCodeTypes.h"

#include <QList>

#include <limits>
#include <memory>

namespace corvix {

class TPermaCodeClass;
class TPermaCodeProject;

// The members of one visibility in a class; its name is the visibility word.
class TPermaCodeDivision : public TPermaCodeMembers {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    explicit TPermaCodeDivision(TPermaCodeObject* owner = nullptr);
    ~TPermaCodeDivision() override;

    TPermaCodeVisibility Visibility() const { return visibility_; }
    void SetVisibility(TPermaCodeVisibility value) { visibility_ = value; }
    TPermaCodeClass* OwnerClass() const;
    // New members of the division's visibility.
    TPermaCodeField* AddField();
    TPermaCodeMethod* AddMethod();
    TPermaCodeProperty* AddProperty();
    TPermaCodeMember* AddMember(const TPermaCodeObjectClass& cls);

    static QString VisibilityWord(TPermaCodeVisibility visibility);
    // The visibility of a word ("private", any case); false for none.
    static bool IsVisibilityWord(const QString& token, TPermaCodeVisibility* visibility = nullptr);

protected:
    static bool DivisionAtInstance(const TPermaCodeObjectClass& self, TPermaCodeReader& reader, QString& name);
    bool GetIsEmpty() const override { return ObjectCount() == 0; }
    QString GetName() const override { return VisibilityWord(visibility_); }
    void InternalRead(TPermaCodeReader& reader) override;
    void InternalWrite(TPermaCodeWriter& writer) override;

private:
    TPermaCodeClass* class_ = nullptr;
    TPermaCodeVisibility visibility_ = viDefault;
};

// A class by name, found in the module or its project.
class TPermaCodeClassLink : public TPermaCodeTypeLink {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaCodeTypeLink::TPermaCodeTypeLink;
    // The linked class; a name still missed answers none at once.
    TPermaCodeClass* ClassInstance();

protected:
    // A name found nowhere (a base class outside the project, most often) is not looked up again
    // until a class may have taken that name, or the link's name or module changes.
    TPermaCodeObject* InternalResolve() override;

private:
    // Whether the name missed was looked up in vain in the module, and no class may have taken it
    // since.
    bool StillMissedIn(TPermaCodeModule* module) const;

    quint64 missedAt_ = 0;
    int missedSlot_ = 0;
    QString missedName_;
    TPermaCodeModule* missedIn_ = nullptr;
};

// The base class of its owner: no cycles; keeps the base's subclasses and the metadata parent.
class TPermaCodeBaseClassLink : public TPermaCodeClassLink {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaCodeClassLink::TPermaCodeClassLink;

    // The instance gone or dropped, the name kept.
    void Forget();

protected:
    void InternalSetInstance(TPermaCodeObject* value) override;
    void AttachInstance() override;
    void DetachInstance() override;
    TPermaCodeObject* InternalResolve() override;
};

// "TFoo = class(TBar) ... end;" with its metadata comment and divisions.
class TPermaCodeClass : public TPermaCodeType {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    explicit TPermaCodeClass(TPermaCodeObject* owner = nullptr);
    ~TPermaCodeClass() override;

    QString BaseClassName() const;
    // The same without a copy, valid while the base's name stands.
    QStringView BaseClassNameView() const;
    void SetBaseClassName(const QString& value);
    TPermaCodeClass* BaseClass();
    void SetBaseClass(TPermaCodeClass* value);
    // The interfaces after the base class in the heading, as read ("IBaz, IQux").
    const QString& Interfaces() const { return interfaces_; }
    void SetInterfaces(const QString& value) { interfaces_ = value; }
    TPermaCodeMetadataInfo* MetadataInfo() const { return metadataInfo_; }
    // Whether the class has a metadata comment to write: read from text, or given attributes or
    // stored persistence.
    bool HasMetadata() const
    {
        return hasMetadata_ || metadataInfo_->AttributeCount() > 0 || metadataInfo_->Persistence() == peStored;
    }
    void SetHasMetadata(bool value) { hasMetadata_ = value; }

    int DivisionCount() const { return int(divisions_.size()); }
    TPermaCodeDivision* Divisions(int index) const { return divisions_.at(index); }
    // The members of all divisions, in division order; then by kind.
    QList<TPermaCodeMember*> Members() const;
    QList<TPermaCodeMember*> Fields() const;
    QList<TPermaCodeMember*> Methods() const;
    QList<TPermaCodeMember*> Properties() const;
    // SetName, where methods are the class's Methods() as the caller has them already.
    void Rename(const QString& value, const QList<TPermaCodeMember*>& methods);
    // The number of Methods(), counted without the list.
    // The class's methods, counted up to upTo at most.
    int MethodCount(int upTo = std::numeric_limits<int>::max()) const;
    // MethodCount() == 1, told by the members up to the second method.
    bool HasOneMethod() const;

    int SubClassCount() const { return int(subClasses_.size()); }
    TPermaCodeClass* SubClasses(int index) const { return subClasses_.at(index); }
    void SetSubClasses(int index, TPermaCodeClass* value);
    void RemoveSubClass(TPermaCodeClass* cls);

    int AttributeCount() const { return metadataInfo_->AttributeCount(); }
    TPermaCodeAttribute* Attributes(int index) const { return metadataInfo_->Attributes(index); }
    TPermaClassMetadata* Metadata() const { return metadataInfo_->Metadata(); }
    TPermaPersistence Persistence() const { return metadataInfo_->Persistence(); }
    QString StorageName() const { return metadataInfo_->StorageName(); }
    bool IsStored() const { return metadataInfo_->IsStored(); }
    QString PascalUnitName() const;
    // Moves the class to the interface of the project's module of that name.
    void SetPascalUnitName(const QString& value);
    QString ImplementationComment() const;
    QString ImplementationString() const;

    TPermaCodeDivision* AddDivision(TPermaCodeVisibility visibility);
    TPermaCodeMember* AddMember(const TPermaCodeObjectClass& cls, TPermaCodeVisibility visibility);
    TPermaCodeField* AddField(TPermaCodeVisibility visibility);
    TPermaCodeMethod* AddMethod(TPermaCodeVisibility visibility);
    TPermaCodeProperty* AddProperty(TPermaCodeVisibility visibility);
    TPermaCodeAttribute* AddAttribute();
    void AssignAttributes(const QList<TPermaCodeAttribute*>& list);
    void CloneAttributes(QList<TPermaCodeAttribute*>& list) const;
    TPermaCodeAttribute* FindAttribute(const QString& name) const;
    TPermaCodeDivision* FindDivision(TPermaCodeVisibility visibility) const;
    TPermaCodeMember* FindField(const QString& name) const;
    // FindField(prefix + name), without the name made.
    TPermaCodeMember* FindField(QStringView prefix, QStringView name) const;
    TPermaCodeMember* FindMethod(const QString& name) const;
    TPermaCodeMember* FindProperty(const QString& name) const;
    // The first member of exactly that class.
    TPermaCodeMember* FindMember(const TPermaCodeObjectClass& cls, const QString& name) const;
    bool FindNearestDivisions(TPermaCodeDivision* division, TPermaCodeDivision*& prior,
                              TPermaCodeDivision*& next) const;
    // Neighbours of instance among list (all members when empty) of those visibilities, by kind
    // and then name.
    bool FindNearestMembers(const QList<TPermaCodeMember*>& list, TPermaCodeMember* instance, TPermaCodeMember*& next,
                            TPermaCodeMember*& prior, const QList<TPermaCodeVisibility>& visibilities) const;
    bool FindNearestFields(TPermaCodeMember* member, TPermaCodeMember*& prior, TPermaCodeMember*& next) const;
    bool FindNearestMethods(TPermaCodeMember* member, TPermaCodeMember*& prior, TPermaCodeMember*& next) const;
    // What an added method needs from the members, found in one pass over them: its neighbours as
    // FindNearestMethods gives them, the class's MethodCount() and, when name is given,
    // FindMethod(*name).
    struct TMethodsNear {
        TPermaCodeMember* Prior = nullptr;
        TPermaCodeMember* Next = nullptr;
        TPermaCodeMember* Named = nullptr;
        int Count = 0;
    };
    TMethodsNear FindMethodsNear(TPermaCodeMember* member, const QString* name = nullptr) const;
    // What an added property and its accessors (each may be null) need, found in one pass: the
    // property's neighbours as FindNearestProperties gives them, when the class has properties,
    // and FindMethodsNear for each accessor with its name, when the class has methods.
    struct TPropertyNear {
        TPermaCodeMember* Prior = nullptr;
        TPermaCodeMember* Next = nullptr;
        bool HasProperties = false;
        TMethodsNear Getter;
        TMethodsNear Setter;
        bool HasMethods = false;
        // The field's neighbours as FindNearestFields gives them, when a field is given and the
        // class has fields.
        TPermaCodeMember* FieldPrior = nullptr;
        TPermaCodeMember* FieldNext = nullptr;
        bool HasFields = false;
    };
    TPropertyNear FindPropertyNear(TPermaCodeMember* property, TPermaCodeMember* getter, const QString& getterName,
                                   TPermaCodeMember* setter, const QString& setterName,
                                   TPermaCodeMember* field = nullptr) const;
    // FindMethodsNear(member, &name) once added has joined the class, from what near found before:
    // added is a method of a name no method of the class had. Where added takes the name, or member
    // is one of the class's own, or the class had no methods, the members are walked again.
    TMethodsNear MethodsNearAfter(const TMethodsNear& near, TPermaCodeMember* member, const QString& name,
                                  TPermaCodeMember* added) const;
    bool FindNearestProperties(TPermaCodeMember* member, TPermaCodeMember*& prior, TPermaCodeMember*& next) const;

    bool DerivesFrom(TPermaCodeClass* cls);
    // A class of the chain up from this one is className or is based on it; when not, root (if
    // given) gets the chain's last class.
    bool DerivesFrom(QStringView className, TPermaCodeClass** root = nullptr);

    // Brings a unit's text in line with the class (added, changed or deleted), through
    // ChangeInfo's modifier or one of its own.
    void ApplyToSource(QString& source, TPermaCodeClassChangeInfo& changeInfo);

    void Fixup() override;
    void Organize() override;
    void Sort() override;

protected:
    static bool ClassAtInstance(const TPermaCodeObjectClass& self, TPermaCodeReader& reader, QString& name);
    bool GetIsEmpty() const override { return false; }
    void DoSetName(const QString& value) override;
    void InternalRead(TPermaCodeReader& reader) override;
    void InternalWrite(TPermaCodeWriter& writer) override;

private:
    // FindNearestMembers among the members of kind (all when null), or all when there are none.
    // The members of kind are counted into found, and the first of its name (when it has one)
    // kept there, when it is given.
    bool FindNearestOf(const TPermaCodeObjectClass* kind, TPermaCodeMember* instance, TPermaCodeMember*& next,
                       TPermaCodeMember*& prior, const QList<TPermaCodeVisibility>& visibilities,
                       TMethodsNear* found = nullptr, const QString* name = nullptr) const;
    friend class TPermaCodeDivision;
    friend class TPermaCodeBaseClassLink;
    QList<TPermaCodeMember*> MembersOf(const TPermaCodeObjectClass* kind) const;
    // The first member MembersOf(kind) holds of that name, found without the list.
    TPermaCodeMember* FindMemberOf(const TPermaCodeObjectClass& kind, const QString& name) const;
    // The same for the name prefix + name.
    TPermaCodeMember* FindMemberOf(const TPermaCodeObjectClass& kind, QStringView prefix, QStringView name) const;

    std::unique_ptr<TPermaCodeBaseClassLink> baseLink_;
    TPermaCodeMetadataInfo* metadataInfo_;
    QList<TPermaCodeDivision*> divisions_;
    QList<TPermaCodeClass*> subClasses_;
    QString interfaces_;
    bool hasMetadata_ = false;
};

// "TFoo = class;": not in the module's type list.
class TPermaCodeClassForward : public TPermaCodeType {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeType::TPermaCodeType;
    bool IsLinkable() const override { return false; }
    // What follows the name in a forward's text.
    static constexpr QStringView Tail = u" = class;";

protected:
    static bool ForwardAtInstance(const TPermaCodeObjectClass& self, TPermaCodeReader& reader, QString& name);
    void InternalRead(TPermaCodeReader& reader) override;
    void InternalWrite(TPermaCodeWriter& writer) override;
};

// "TFooClass = class of TFoo;".
class TPermaCodeClassRef : public TPermaCodeType {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeType::TPermaCodeType;

protected:
    static bool ClassRefAtInstance(const TPermaCodeObjectClass& self, TPermaCodeReader& reader, QString& name);
    void InternalRead(TPermaCodeReader& reader) override;
};

// "IFoo = interface ... end;"; also the forward "IFoo = interface;".
class TPermaCodeInterface : public TPermaCodeType {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeType::TPermaCodeType;

protected:
    void InternalRead(TPermaCodeReader& reader) override;
};

class TPermaCodeDispInterface : public TPermaCodeInterface {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeInterface::TPermaCodeInterface;
};

}  // namespace corvix
