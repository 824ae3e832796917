#pragma once

#include "PermaCodeBase.h"
#include "PermaModel.h"

#include <QFlags>

#include <memory>
#include <span>
#include <utility>

namespace corvix {

class TPermaCodeClass;
class TPermaCodeMethod;
class TPermaCodeAttribute;

class TPermaCodeEnums {
    Q_GADGET
public:
    enum TPermaCodeVisibility { viDefault, viPrivate, viProtected, viPublic, viPublished };
    Q_ENUM(TPermaCodeVisibility)
    enum TPermaCodeParameterOption { poConst = 1, poVar = 2, poOut = 4 };
    Q_DECLARE_FLAGS(TPermaCodeParameterOptions, TPermaCodeParameterOption)
};

using TPermaCodeVisibility = TPermaCodeEnums::TPermaCodeVisibility;
using TPermaCodeParameterOption = TPermaCodeEnums::TPermaCodeParameterOption;
using TPermaCodeParameterOptions = TPermaCodeEnums::TPermaCodeParameterOptions;
using enum TPermaCodeEnums::TPermaCodeVisibility;
using enum TPermaCodeEnums::TPermaCodeParameterOption;
Q_DECLARE_OPERATORS_FOR_FLAGS(TPermaCodeParameterOptions)

// A name with its qualifiers: "Unit.TType", "FRecord.Field".
QString ReadDottedName(TPermaCodeReader& reader);
// Whether token is a routine directive: a flag of TPermaCodeProcFlag or another directive
// (inline, cdecl, message, external, ...).
bool IsRoutineDirective(const QString& token);
// Reads the directive statements that follow a heading or a procedural type; true for each
// read, given to Keep with its text ("cdecl;") when it is no flag.
void ReadRoutineDirectives(TPermaCodeReader& reader, uint& flags, QStringList* kept);

// --- Types ------------------------------------------------------------------------------

// A type declaration "Name = ...;". A type read from text keeps the text after "=" and writes
// it back.
class TPermaCodeType : public TPermaCodeObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeObject::TPermaCodeObject;
    // Leaves the module's lists.
    ~TPermaCodeType() override;

    // Name without a copy.
    QStringView NameView() const { return KeptName(); }

    virtual bool IsLinkable() const { return Owner() != nullptr; }
    // The declaration after "=", without the final ";", as read.
    const QString& DeclarationText() const { return declarationText_; }
    // Enters the type and class lists of its module (and project) when linkable; leaves them.
    void RegisterType();
    void UnregisterType();

protected:
    void DoSetName(const QString& value) override;
    // "Name" "=" and the class's keyword.
    static bool TypeAtInstance(const TPermaCodeObjectClass& self, TPermaCodeReader& reader, QString& name);
    void InternalRead(TPermaCodeReader& reader) override;
    void InternalWrite(TPermaCodeWriter& writer) override;
    // Reads what follows "=": by default the declaration to its ";", blocks whole.
    virtual void ReadDeclaration(TPermaCodeReader& reader);

    QString declarationText_;

private:
    TPermaCodeModule* registeredIn_ = nullptr;
};

class TPermaCodeRecord : public TPermaCodeType {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeType::TPermaCodeType;
};

// "type T" declarations: TypeDef is the rest of the statement.
class TPermaCodeTypeDef : public TPermaCodeType {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeType::TPermaCodeType;

    const QString& TypeDef() const { return typeDef_; }
    void SetTypeDef(const QString& value) { typeDef_ = value; }

protected:
    void ReadDeclaration(TPermaCodeReader& reader) override;

private:
    QString typeDef_;
};

// An enumeration; its items are read from text too.
class TPermaCodeEnum : public TPermaCodeType {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeType::TPermaCodeType;

    TStringList* Items() { return &items_; }
    int Count() const { return items_.Count(); }
    QString Items(int index) const { return items_.Strings(index); }

protected:
    bool GetIsEmpty() const override { return items_.Count() == 0 && declarationText_.isEmpty(); }
    void ReadDeclaration(TPermaCodeReader& reader) override;
    void InternalWrite(TPermaCodeWriter& writer) override;

private:
    TStringList items_;
};

class TPermaCodeSet : public TPermaCodeType {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeType::TPermaCodeType;
};

// "procedure ..." or "function ..." with the directives after it.
class TPermaCodeProcType : public TPermaCodeType {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeType::TPermaCodeType;

protected:
    void ReadDeclaration(TPermaCodeReader& reader) override;
};

class TPermaCodeUnknownType : public TPermaCodeType {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeType::TPermaCodeType;
};

// A bracketed attribute before a class; only its name is kept and nothing is written.
class TPermaCodeClassRttiAttribute : public TPermaCodeType {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeType::TPermaCodeType;

protected:
    bool GetIsEmpty() const override { return true; }
    void InternalRead(TPermaCodeReader& reader) override;
};

// A type by name, resolved in the module.
class TPermaCodeTypeLink : public TPermaCodeObjectLink {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaCodeObjectLink::TPermaCodeObjectLink;
    TPermaCodeType* TypeInstance() { return static_cast<TPermaCodeType*>(Instance()); }

protected:
    TPermaCodeObject* InternalResolve() override;
};

// --- Symbols ----------------------------------------------------------------------------

// A name with a type. "A, B: T" declares one symbol per name: the first read makes the others
// after it, with the same type.
class TPermaCodeSymbol : public TPermaCodeObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    explicit TPermaCodeSymbol(TPermaCodeObject* owner = nullptr);
    ~TPermaCodeSymbol() override;

    QStringView NameView() const { return KeptName(); }
    QString TypeName() const;
    void SetTypeName(const QString& value);
    TPermaCodeType* TypeValue();
    void Assign(const TPersistent* source) override;
    // The further names of the last read, for an owner that makes their symbols.
    QStringList TakeMoreNames() { return std::exchange(moreNames_, {}); }
    // A name followed by "," or ":".
    static bool SymbolAtInstance(const TPermaCodeObjectClass& self, TPermaCodeReader& reader, QString& name);
    void InternalRead(TPermaCodeReader& reader) override;
    void InternalWrite(TPermaCodeWriter& writer) override;
    // The names, then the type after ":" up to one of typeStops; the further names.
    QStringList ReadNames(TPermaCodeReader& reader);
    void ReadType(TPermaCodeReader& reader, QStringView typeStops);
    // A symbol of the same class after this one in the owner, for each further name.
    void AddSiblings();

    // The further names of "A, B: T" until they become symbols.
    QStringList moreNames_;

private:
    TPermaCodeTypeLink typeLink_{this};
};

// A variable: the rest of its statement is read and dropped.
class TPermaCodeVar : public TPermaCodeSymbol {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeSymbol::TPermaCodeSymbol;

protected:
    void InternalRead(TPermaCodeReader& reader) override;
};

class TPermaCodeConst : public TPermaCodeSymbol {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeSymbol::TPermaCodeSymbol;

    const QString& Value() const { return value_; }
    void SetValue(const QString& value) { value_ = value; }

protected:
    // The name, the type after ":" up to "=", then the value to its ";", brackets and blocks
    // whole.
    void InternalRead(TPermaCodeReader& reader) override;

    QString value_;
};

class TPermaCodeResString : public TPermaCodeConst {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeConst::TPermaCodeConst;
};

// A routine parameter: modifiers, names, the whole type and the default value.
class TPermaCodeParameter : public TPermaCodeSymbol {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeSymbol::TPermaCodeSymbol;

    TPermaCodeParameterOptions Options() const { return options_; }
    void SetOptions(TPermaCodeParameterOptions value) { options_ = value; }
    const QString& DefaultValue() const { return defaultValue_; }
    void SetDefaultValue(const QString& value) { defaultValue_ = value; }
    void Assign(const TPersistent* source) override;
    // Assign from a parameter.
    void Copy(const TPermaCodeParameter& original);
    // The parts of its text, as written: option, name, ": ", type, " = ", default value; type
    // keeps the name of the type the parts show.
    static constexpr int textPartCount = 6;
    void TextParts(std::span<QStringView, textPartCount> parts, QString& type) const;

protected:
    void InternalRead(TPermaCodeReader& reader) override;
    void InternalWrite(TPermaCodeWriter& writer) override;

private:
    TPermaCodeParameterOptions options_;
    QString defaultValue_;
};

// --- Routine headings -------------------------------------------------------------------

class TPermaCodeMember;
class TPermaCodeProc;

// The parameters of a routine heading.
class TPermaCodeParameters : public TPermaCodeObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeObject::TPermaCodeObject;

    TPermaCodeParameter* Add();
    TPermaCodeParameter* AddParameter(const QString& name, const QString& typeName,
                                      TPermaCodeParameterOptions options = {});
    int Count() const { return ObjectCount(); }
    TPermaCodeParameter* Items(int index) const { return static_cast<TPermaCodeParameter*>(Objects(index)); }
    // "(" before the first parameter, "; " before another, then the parameter at index, its span
    // set as its Write sets it.
    void WriteItem(TPermaCodeWriter& writer, int index);
    // The source's parameters in place of the own ones.
    void Assign(const TPersistent* source) override;

protected:
    // "(" parameters ")".
    void InternalRead(TPermaCodeReader& reader) override;
    void InternalWrite(TPermaCodeWriter& writer) override;
};

class TPermaCodeProcEnums {
    Q_GADGET
public:
    enum TPermaCodeProcOption { poClass = 1, poConstructor = 2, poDestructor = 4 };
    Q_DECLARE_FLAGS(TPermaCodeProcOptions, TPermaCodeProcOption)
    // Ordinals name the bits of TPermaCodeProcFlags (1 << ordinal).
    enum TPermaCodeProcFlag {
        pfVirtual,
        pfDynamic,
        pfAbstract,
        pfOverride,
        pfReintroduce,
        pfOverload,
        pfStdCall,
        pfSafeCall,
        pfForward
    };
    Q_ENUM(TPermaCodeProcFlag)
};

using TPermaCodeProcOption = TPermaCodeProcEnums::TPermaCodeProcOption;
using TPermaCodeProcOptions = TPermaCodeProcEnums::TPermaCodeProcOptions;
using TPermaCodeProcFlag = TPermaCodeProcEnums::TPermaCodeProcFlag;
using enum TPermaCodeProcEnums::TPermaCodeProcOption;
using enum TPermaCodeProcEnums::TPermaCodeProcFlag;
Q_DECLARE_OPERATORS_FOR_FLAGS(TPermaCodeProcOptions)

// The bit of a flag in a set of routine flags.
constexpr uint ProcFlag(TPermaCodeProcFlag flag)
{
    return 1u << flag;
}

// A routine heading: kind, name, parameters, result type, flags and the other directives.
class TPermaCodePrototype : public TPermaCodeObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    explicit TPermaCodePrototype(TPermaCodeObject* owner = nullptr);
    ~TPermaCodePrototype() override;

    // The name, without a copy.
    QStringView NameView() const { return KeptName(); }
    // The name itself, shared without a call.
    using TPermaCodeObject::KeptName;
    TPermaCodeProcOptions Options() const { return options_; }
    void SetOptions(TPermaCodeProcOptions value) { options_ = value; }
    uint Flags() const { return flags_; }
    void SetFlags(uint value) { flags_ = value; }
    bool HasFlag(TPermaCodeProcFlag flag) const { return flags_ & ProcFlag(flag); }
    // The directives that are no flag, each as read ("inline;", "external 'c' name 'f';").
    const QStringList& Directives() const { return directives_; }
    void SetDirectives(const QStringList& value) { directives_ = value; }
    bool IsExternal() const;
    TPermaCodeParameters* Parameters();
    TPermaCodeParameter* AddParameter(const QString& name, const QString& typeName,
                                      TPermaCodeParameterOptions options = {});
    QString ResultTypeName() const;
    void SetResultTypeName(const QString& value);
    TPermaCodeType* ResultType();
    bool IsFunction() const { return !ResultTypeName().isEmpty(); }
    // Options, parameters, result type and directives; not the flags.
    void Assign(const TPersistent* source) override;
    // Written under the method's name when one is given.
    void Write(TPermaCodeWriter& writer, TPermaCodeMethod* method);
    using TPermaCodeObject::Write;

    // [class] procedure|function|constructor|destructor Name.
    static bool PrototypeAtInstance(const TPermaCodeObjectClass& self, TPermaCodeReader& reader, QString& name);

protected:
    void InternalRead(TPermaCodeReader& reader) override;
    void InternalWrite(TPermaCodeWriter& writer) override;

private:
    // The parameter list, spans and all as its Write writes it, then closing, which starts
    // with its ")".
    void WriteParameters(TPermaCodeWriter& writer, std::span<const QStringView, 4> closing);

    TPermaCodeProcOptions options_;
    uint flags_ = 0;
    QStringList directives_;
    // Part of the heading, with none to write until it has one.
    TPermaCodeParameters parameters_;
    TPermaCodeTypeLink resultType_{this};
};

// A routine of the implementation section by name.
class TPermaCodeProcLink : public TPermaCodeObjectLink {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaCodeObjectLink::TPermaCodeObjectLink;
    TPermaCodeProc* Proc();
    // Resolves the routine links of methods (of TPermaCodeMethod) as Proc() does, where they are
    // the methods of a class named part: the section's routines whose names have that part (up
    // to the first point) are looked up once, and a link of such a name is looked up among them.
    static void ResolveMethodProcs(const QList<TPermaCodeMember*>& methods, QStringView part);

protected:
    TPermaCodeObject* InternalResolve() override;
};

// --- Members ----------------------------------------------------------------------------

class TPermaCodeMembers;

// A member of a class, in its class's member list.
class TPermaCodeMember : public TPermaCodeObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeObject::TPermaCodeObject;

    TPermaCodeVisibility Visibility() const { return visibility_; }
    void SetVisibility(TPermaCodeVisibility value) { visibility_ = value; }
    TPermaCodeMembers* Members() const;
    // The class whose member list holds the member (none until classes are read).
    TPermaCodeClass* HostClass() const;
    // Name without a copy.
    QStringView NameView() const { return GetNameView(); }
    void Assign(const TPersistent* source) override;

protected:
    // The class's own test, then the next token as the name.
    static bool MemberAtInstance(const TPermaCodeObjectClass& self, TPermaCodeReader& reader, QString& name);
    // Where GetName answers from: a class that answers otherwise answers here too.
    virtual QStringView GetNameView() const { return KeptName(); }

private:
    TPermaCodeVisibility visibility_ = viPrivate;
};

// The members of a class.
class TPermaCodeMembers : public TPermaCodeObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeObject::TPermaCodeObject;

    int Count() const { return ObjectCount(); }
    TPermaCodeMember* Items(int index) const { return static_cast<TPermaCodeMember*>(Objects(index)); }
    TPermaCodeClass* OwnerClass() const;
    // Fields (and other members), methods, properties; by name inside each kind.
    void Sort() override;

protected:
    static bool MembersAtInstance(const TPermaCodeObjectClass& self, TPermaCodeReader& reader, QString& name);
    void InternalRead(TPermaCodeReader& reader) override;
    void InternalWrite(TPermaCodeWriter& writer) override;
};

class TPermaCodeField : public TPermaCodeMember {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    explicit TPermaCodeField(TPermaCodeObject* owner = nullptr);
    ~TPermaCodeField() override;

    TPermaCodeVar* Var() const { return &var_; }
    QString TypeName() const;
    void SetTypeName(const QString& value);
    void Assign(const TPersistent* source) override;

protected:
    static bool FieldAtInstance(const TPermaCodeObjectClass& self, TPermaCodeReader& reader, QString& name);
    QString GetName() const override;
    QStringView GetNameView() const override;
    void DoSetName(const QString& value) override;
    void InternalRead(TPermaCodeReader& reader) override;
    void InternalWrite(TPermaCodeWriter& writer) override;

private:
    // Held in the field's own block; a field given as const still hands it out to be changed.
    mutable TPermaCodeVar var_;
};

// A method: its prototype, and the routine of the implementation section that implements it.
class TPermaCodeMethod : public TPermaCodeMember {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    explicit TPermaCodeMethod(TPermaCodeObject* owner = nullptr);
    ~TPermaCodeMethod() override;

    TPermaCodePrototype* Prototype() const { return &prototype_; }
    TPermaCodeProcLink* ProcLink() const { return &procLink_; }
    TPermaCodeObject* Proc();
    // The host class's name, a point and Name; Name alone without host class.
    QString QualifiedName() const;
    // Destroys the implementing routine.
    void Delete() override;
    void UpdateProcName();
    // The routine's heading copied into the prototype, the own name kept.
    void UpdatePrototype();
    void Assign(const TPersistent* source) override;

protected:
    static bool MethodAtInstance(const TPermaCodeObjectClass& self, TPermaCodeReader& reader, QString& name);
    QString GetName() const override;
    QStringView GetNameView() const override;
    void DoSetName(const QString& value) override;
    void InternalRead(TPermaCodeReader& reader) override;
    void InternalWrite(TPermaCodeWriter& writer) override;

private:
    // Held in the method's own block, the link going before the heading; a method given as const
    // still hands them out to be changed.
    mutable TPermaCodePrototype prototype_;
    mutable TPermaCodeProcLink procLink_{this};
};

// A method of the host class by name.
class TPermaCodeMethodLink : public TPermaCodeObjectLink {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaCodeObjectLink::TPermaCodeObjectLink;
    TPermaCodeMethod* Method() { return static_cast<TPermaCodeMethod*>(Instance()); }

protected:
    TPermaCodeObject* InternalResolve() override;
};

// A property, written as it was read: parameters, index, accessors, stored, default and
// nodefault, and the default-property directive.
class TPermaCodeProperty : public TPermaCodeMember {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    explicit TPermaCodeProperty(TPermaCodeObject* owner = nullptr);
    ~TPermaCodeProperty() override;

    QString TypeName() const;
    void SetTypeName(const QString& value);
    TPermaCodeType* TypeValue();
    bool IsArray() const { return isArray_; }
    void SetIsArray(bool value) { isArray_ = value; }
    // The text between the brackets of an array property, as read.
    const QString& Parameters() const { return parameters_; }
    void SetParameters(const QString& value) { parameters_ = value; }
    const QString& Index() const { return index_; }
    void SetIndex(const QString& value) { index_ = value; }
    QString GetterName() const;
    void SetGetterName(const QString& value);
    TPermaCodeMethod* Getter();
    void SetGetter(TPermaCodeMethod* value);
    QString SetterName() const;
    void SetSetterName(const QString& value);
    TPermaCodeMethod* Setter();
    void SetSetter(TPermaCodeMethod* value);
    // The links behind Getter() and Setter(), to be read.
    const TPermaCodeMethodLink& GetterLink() const { return getter_; }
    const TPermaCodeMethodLink& SetterLink() const { return setter_; }
    bool ReadOnly() const { return SetterName().isEmpty(); }
    const QString& DefaultValue() const { return defaultValue_; }
    void SetDefaultValue(const QString& value) { defaultValue_ = value; }
    bool NoDefault() const { return noDefault_; }
    void SetNoDefault(bool value) { noDefault_ = value; }
    bool IsDefault() const { return isDefault_; }
    void SetIsDefault(bool value) { isDefault_ = value; }
    const QString& Stored() const { return stored_; }
    void SetStored(const QString& value) { stored_ = value; }
    // The host class's metadata attribute of the same name (none without host class).
    TPermaCodeAttribute* FindAttribute() const;
    TPermaAttributeType AttributeType() const;
    // Whether Getter() or Setter() is method (not null), as they answer; a link that is not
    // resolved yet is resolved only when its name can be the method's.
    bool UsesAccessor(TPermaCodeMethod* method);
    // Destroys the getter and setter, unless another property of the class uses them.
    void Delete() override;
    void Assign(const TPersistent* source) override;

protected:
    void InternalRead(TPermaCodeReader& reader) override;
    void InternalWrite(TPermaCodeWriter& writer) override;

private:
    bool UsedByOtherProperty(TPermaCodeMethod* method) const;
    void DestroyAccessor(TPermaCodeMethodLink& link);

    // Resolved when first asked for, from const members too.
    mutable TPermaCodeTypeLink typeLink_{this};
    TPermaCodeMethodLink getter_;
    TPermaCodeMethodLink setter_;
    bool isArray_ = false;
    QString parameters_;
    QString index_;
    QString defaultValue_;
    bool noDefault_ = false;
    bool isDefault_ = false;
    QString stored_;
    QString implements_;
};

// A bracketed attribute before a member; only its name is kept and nothing is written.
class TPermaCodeMemberRttiAttribute : public TPermaCodeMember {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeMember::TPermaCodeMember;

protected:
    bool GetIsEmpty() const override { return true; }
    void InternalRead(TPermaCodeReader& reader) override;
};

// "[" name: the test of both bracketed attributes.
bool RttiAttributeAtInstance(const TPermaCodeObjectClass& self, TPermaCodeReader& reader, QString& name);
// Skips a bracketed attribute, nested brackets counted.
void SkipRttiAttribute(TPermaCodeReader& reader);

}  // namespace corvix
