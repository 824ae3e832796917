#pragma once

#include "PermaCodeParagraphs.h"

#include <QHash>
#include <QList>

namespace corvix {

class TPermaCodeProc;
class TPermaCodeProcs;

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
    // A new routine in the first routine paragraph, made when there is none.
    TPermaCodeProc* AddProc();
    TPermaCodeProcs* FindProcs() const;
    // The first routine of that name (any case) in paragraph order.
    TPermaCodeProc* FindProc(const QString& Name);
    // The neighbours of Proc among the section's routines by name.
    bool FindNearestProcs(TPermaCodeProc* Proc, TPermaCodeProc*& Prior, TPermaCodeProc*& Next) const;
    void InsertProc(TPermaCodeProc* Proc);
    void RemoveProc(TPermaCodeProc* Proc);
    // A routine was renamed or moved: names are looked up afresh.
    void ProcsChanged() { procIndex_.clear(); }
    // Frees the paragraphs.
    void Reset() override;

private:
    QList<TPermaCodeProc*> procs_;
    // Folded name -> first routine of that name, made on demand.
    QHash<QString, TPermaCodeProc*> procIndex_;
};

class TPermaCodeImplementationSection : public TPermaCodeSection {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeSection::TPermaCodeSection;
};

}  // namespace corvix
