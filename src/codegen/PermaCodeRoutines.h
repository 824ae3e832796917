#pragma once

#include "PermaCodeParagraphs.h"
#include "PermaCodeTypes.h"

#include <QStringList>

#include <memory>

namespace corvix {

class TPermaCodeSection;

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
    // The source's parameters in place of the own ones.
    void Assign(const TPersistent* source) override;

protected:
    // "(" parameters ")".
    void InternalRead(TPermaCodeReader& reader) override;
    void InternalWrite(TPermaCodeWriter& writer) override;
};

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
    TPermaCodeProcOptions options_;
    uint flags_ = 0;
    QStringList directives_;
    std::unique_ptr<TPermaCodeParameters> parameters_;
    TPermaCodeTypeLink resultType_{this};
};

// A routine: its heading and, in an implementation section, its body. A routine read from text
// keeps its declarations and statements as text and writes them back; one made in code writes
// its body lines between "begin" and "end;".
class TPermaCodeProc : public TPermaCodeObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    explicit TPermaCodeProc(TPermaCodeObject* owner = nullptr);
    ~TPermaCodeProc() override;

    TPermaCodePrototype* Header() const { return &header_; }
    // The name (the heading's), without a copy.
    QStringView NameView() const { return header_.NameView(); }
    TPermaCodeBody* Body() const { return &body_; }
    // Declarations and statements up to the final "end;", as read; empty for a routine made in
    // code.
    const QString& SourceText() const { return sourceText_; }
    void SetSourceText(const QString& value) { sourceText_ = value; }
    TPermaCodeParameters* Parameters() const { return header_.Parameters(); }
    QString ResultTypeName() const { return header_.ResultTypeName(); }
    TPermaCodeSection* Section() const;
    // In an implementation section, neither forward nor external.
    bool HasBody() const;
    void Assign(const TPersistent* source) override;

protected:
    QString GetName() const override;
    void DoSetName(const QString& value) override;
    void InternalRead(TPermaCodeReader& reader) override;
    void InternalWrite(TPermaCodeWriter& writer) override;

private:
    friend class TPermaCodeSection;
    // Parts of the routine, made with it in its own block; a routine given as const still hands
    // them out to be changed, as it did when it held them apart.
    mutable TPermaCodePrototype header_;
    mutable TPermaCodeBody body_;
    QString sourceText_;
    // The section whose routine list holds this routine.
    TPermaCodeSection* section_ = nullptr;
    // The name under which the section's order holds the routine, and its place in the list.
    QString orderName_;
    quint64 listNumber_ = 0;
    // Among the routines the section renames at once.
    bool renaming_ = false;
};

// Skips a routine's declarations and body, through the "end" of its block and the ";" after
// it; nested routines are skipped whole. The end of the text raises at heading.
void SkipRoutineBody(TPermaCodeReader& reader, const TPermaTextPos& heading);

// A routine of the implementation section by name.
class TPermaCodeProcLink : public TPermaCodeObjectLink {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaCodeObjectLink::TPermaCodeObjectLink;
    TPermaCodeProc* Proc() { return static_cast<TPermaCodeProc*>(Instance()); }
    // Resolves the routine links of methods (of TPermaCodeMethod) as Proc() does, where they are
    // the methods of a class named part: the section's routines whose names have that part (up
    // to the first point) are looked up once, and a link of such a name is looked up among them.
    static void ResolveMethodProcs(const QList<TPermaCodeMember*>& methods, QStringView part);

protected:
    TPermaCodeObject* InternalResolve() override;
};

// A run of routines.
class TPermaCodeProcs : public TPermaCodeParagraph {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeParagraph::TPermaCodeParagraph;

    TPermaCodeProc* Add() { return new TPermaCodeProc(this); }
    TPermaCodeProc* Find(const QString& name) const
    {
        return static_cast<TPermaCodeProc*>(TPermaCodeObject::Find(name));
    }
    int Count() const { return ObjectCount(); }
    TPermaCodeProc* Items(int index) const { return static_cast<TPermaCodeProc*>(Objects(index)); }

protected:
    void InternalRead(TPermaCodeReader& reader) override;
    void InternalWrite(TPermaCodeWriter& writer) override;
};

}  // namespace corvix
