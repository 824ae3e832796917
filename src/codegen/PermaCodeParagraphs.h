#pragma once

#include "PermaCodeTypes.h"

namespace corvix {

class TPermaCodeSection;
class TPermaCodeClass;
class TPermaCodeEnum;

// A part of a section opened by its keyword (uses, type, const, var, resourcestring) or a run
// of routines; its children are its items.
class TPermaCodeParagraph : public TPermaCodeObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeObject::TPermaCodeObject;

    TPermaCodeSection* Section() const;
    void Reset() override;

protected:
    // The keyword, then white space.
    void ReadKeyword(TPermaCodeReader& reader);
    // Where the items end: what follows must open something a section knows; else what is
    // expected there.
    static void CheckParagraphEnd(TPermaCodeReader& reader, const QString& what);
};

// Whether token opens a paragraph, a routine or a section part, or ends a section.
bool IsSectionWord(const QString& token);

class TPermaCodeUsesClause : public TPermaCodeParagraph {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeParagraph::TPermaCodeParagraph;

    TPermaCodeUses* Add() { return new TPermaCodeUses(this); }
    TPermaCodeUses* Find(const QString& name) const
    {
        return static_cast<TPermaCodeUses*>(TPermaCodeObject::Find(name));
    }
    int Count() const { return ObjectCount(); }
    TPermaCodeUses* Items(int index) const { return static_cast<TPermaCodeUses*>(Objects(index)); }

protected:
    bool GetIsEmpty() const override { return ObjectCount() == 0; }
    void InternalRead(TPermaCodeReader& reader) override;
    void InternalWrite(TPermaCodeWriter& writer) override;
};

class TPermaCodeTypes : public TPermaCodeParagraph {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeParagraph::TPermaCodeParagraph;

    // A new class, or cls adopted.
    TPermaCodeClass* AddClass(TPermaCodeClass* cls = nullptr);
    TPermaCodeEnum* AddEnum();
    int Count() const { return ObjectCount(); }
    TPermaCodeType* Items(int index) const { return static_cast<TPermaCodeType*>(Objects(index)); }

protected:
    bool GetIsEmpty() const override { return true; }
    void InternalRead(TPermaCodeReader& reader) override;
};

// Constants, variables or resource strings: names and spans only.
class TPermaCodeSymbols : public TPermaCodeParagraph {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeParagraph::TPermaCodeParagraph;

    // A new item of the paragraph's kind.
    virtual TPermaCodeSymbol* AddSymbol() { return new TPermaCodeSymbol(this); }
    int Count() const { return ObjectCount(); }

protected:
    bool GetIsEmpty() const override { return true; }
    void InternalRead(TPermaCodeReader& reader) override;
    virtual QString ItemText() const { return QStringLiteral("declaration"); }
};

class TPermaCodeConsts : public TPermaCodeSymbols {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeSymbols::TPermaCodeSymbols;
    TPermaCodeSymbol* AddSymbol() override { return new TPermaCodeConst(this); }
    TPermaCodeConst* Items(int index) const { return static_cast<TPermaCodeConst*>(Objects(index)); }

protected:
    QString ItemText() const override { return QStringLiteral("constant"); }
};

class TPermaCodeVars : public TPermaCodeSymbols {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeSymbols::TPermaCodeSymbols;
    TPermaCodeSymbol* AddSymbol() override { return new TPermaCodeVar(this); }
    TPermaCodeVar* Items(int index) const { return static_cast<TPermaCodeVar*>(Objects(index)); }

protected:
    QString ItemText() const override { return QStringLiteral("variable"); }
};

class TPermaCodeResStrings : public TPermaCodeSymbols {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeSymbols::TPermaCodeSymbols;
    TPermaCodeSymbol* AddSymbol() override { return new TPermaCodeResString(this); }
    TPermaCodeResString* Items(int index) const { return static_cast<TPermaCodeResString*>(Objects(index)); }

protected:
    QString ItemText() const override { return QStringLiteral("resource string"); }
};

}  // namespace corvix
