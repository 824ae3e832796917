#include "PermaCodeSections.h"

#include "AsciiText.h"
#include "PermaCodeRoutines.h"

namespace corvix {

CORVIX_DEFINE_CODE_CLASS(TPermaCodeSection, "", &TPermaCodeObjectClass::IdentifierTest)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeImplementationSection, "implementation", &TPermaCodeObjectClass::IdentifierTest)

TPermaCodeSection::~TPermaCodeSection()
{
    // The routines leave the list while the section is whole.
    FreeObjects();
    for (TPermaCodeProc* proc : std::exchange(procs_, {}))
        proc->section_ = nullptr;
}

TPermaCodeProcs* TPermaCodeSection::FindProcs() const
{
    for (int i = 0; i < ObjectCount(); ++i)
        if (auto* procs = dynamic_cast<TPermaCodeProcs*>(Objects(i)))
            return procs;
    return nullptr;
}

TPermaCodeProc* TPermaCodeSection::AddProc()
{
    TPermaCodeProcs* procs = FindProcs();
    if (!procs)
        procs = new TPermaCodeProcs(this);
    return procs->Add();
}

TPermaCodeProc* TPermaCodeSection::FindProc(const QString& Name)
{
    if (procIndex_.isEmpty() && !procs_.isEmpty()) {
        for (int i = 0; i < ObjectCount(); ++i)
            if (auto* procs = dynamic_cast<TPermaCodeProcs*>(Objects(i)))
                for (int j = 0; j < procs->Count(); ++j) {
                    const QString key = FoldAsciiText(procs->Items(j)->Name());
                    if (!procIndex_.contains(key))
                        procIndex_.insert(key, procs->Items(j));
                }
    }
    return procIndex_.value(FoldAsciiText(Name));
}

bool TPermaCodeSection::FindNearestProcs(TPermaCodeProc* Proc, TPermaCodeProc*& Prior, TPermaCodeProc*& Next) const
{
    TPermaCodeObject* prior = nullptr;
    TPermaCodeObject* next = nullptr;
    const bool result = FindNearest(QList<TPermaCodeObject*>(procs_.begin(), procs_.end()), Proc, {}, {}, prior, next);
    Prior = static_cast<TPermaCodeProc*>(prior);
    Next = static_cast<TPermaCodeProc*>(next);
    return result;
}

void TPermaCodeSection::InsertProc(TPermaCodeProc* Proc)
{
    if (procs_.contains(Proc))
        return;
    procs_.append(Proc);
    Proc->section_ = this;
    ProcsChanged();
}

void TPermaCodeSection::RemoveProc(TPermaCodeProc* Proc)
{
    if (procs_.removeOne(Proc))
        Proc->section_ = nullptr;
    ProcsChanged();
}

void TPermaCodeSection::Reset()
{
    FreeObjects();
    TPermaCodeObject::Reset();
}

}  // namespace corvix

// The meta-objects of this unit compile here, apart from other units that share enumerator names.
#include "moc_PermaCodeSections.cpp"
