#pragma once

#include "PermaCodeParagraphs.h"
#include "PermaCodeTypes.h"

#include <QStringList>

#include <memory>

namespace corvix {

class TPermaCodeSection;
struct TPermaCodeProcNames;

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
    // Where the section's order placed the routine last: it stands there, or a step or two off
    // while few others came or left since.
    size_t orderAt_ = 0;
    // Among the routines the section renames at once.
    bool renaming_ = false;
    // The entries of the section's index under which the routine stands, while the index made
    // when namesMade_ was counted stands.
    TPermaCodeProcNames* names_ = nullptr;
    quint64 namesMade_ = 0;
};

// Skips a routine's declarations and body, through the "end" of its block and the ";" after
// it; nested routines are skipped whole. The end of the text raises at heading.
void SkipRoutineBody(TPermaCodeReader& reader, const TPermaTextPos& heading);

inline TPermaCodeProc* TPermaCodeProcLink::Proc()
{
    return static_cast<TPermaCodeProc*>(Instance());
}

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
