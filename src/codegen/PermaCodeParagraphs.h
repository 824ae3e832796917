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
    void ReadKeyword(TPermaCodeReader& Reader);
    // Where the items end: what follows must open something a section knows; else What is
    // expected there.
    static void CheckParagraphEnd(TPermaCodeReader& Reader, const QString& What);
};

// Whether Token opens a paragraph, a routine or a section part, or ends a section.
bool IsSectionWord(const QString& Token);

class TPermaCodeUsesClause : public TPermaCodeParagraph {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeParagraph::TPermaCodeParagraph;

    TPermaCodeUses* Add() { return new TPermaCodeUses(this); }
    TPermaCodeUses* Find(const QString& Name) const
    {
        return static_cast<TPermaCodeUses*>(TPermaCodeObject::Find(Name));
    }
    int Count() const { return ObjectCount(); }
    TPermaCodeUses* Items(int Index) const { return static_cast<TPermaCodeUses*>(Objects(Index)); }

protected:
    bool GetIsEmpty() const override { return ObjectCount() == 0; }
    void InternalRead(TPermaCodeReader& Reader) override;
    void InternalWrite(TPermaCodeWriter& Writer) override;
};

class TPermaCodeTypes : public TPermaCodeParagraph {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeParagraph::TPermaCodeParagraph;

    // A new class, or AClass adopted.
    TPermaCodeClass* AddClass(TPermaCodeClass* AClass = nullptr);
    TPermaCodeEnum* AddEnum();
    int Count() const { return ObjectCount(); }
    TPermaCodeType* Items(int Index) const { return static_cast<TPermaCodeType*>(Objects(Index)); }

protected:
    bool GetIsEmpty() const override { return true; }
    void InternalRead(TPermaCodeReader& Reader) override;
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
    void InternalRead(TPermaCodeReader& Reader) override;
    virtual QString ItemText() const { return QStringLiteral("declaration"); }
};

class TPermaCodeConsts : public TPermaCodeSymbols {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeSymbols::TPermaCodeSymbols;
    TPermaCodeSymbol* AddSymbol() override { return new TPermaCodeConst(this); }
    TPermaCodeConst* Items(int Index) const { return static_cast<TPermaCodeConst*>(Objects(Index)); }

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
    TPermaCodeVar* Items(int Index) const { return static_cast<TPermaCodeVar*>(Objects(Index)); }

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
    TPermaCodeResString* Items(int Index) const { return static_cast<TPermaCodeResString*>(Objects(Index)); }

protected:
    QString ItemText() const override { return QStringLiteral("resource string"); }
};

}  // namespace corvix
