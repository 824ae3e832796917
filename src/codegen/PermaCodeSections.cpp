/*
 * Models a Pascal-style module and its sections: reading them from a token reader, writing them
 * back, and keeping the routines and types they hold findable by name. A section keeps its
 * routines three ways. The first is a list in the order they joined, numbered by listNumber_. The
 * second is an order by name, then number, built on first use and then patched on each join,
 * removal and rename. The third is an index from a name's part before its first point to the
 * routines under it, made on first use and cleared whenever a patch cannot be exact. The module
 * reads its header and its sections, links names through Fixup and indexes the implementation's
 * routines. Types join the module's lists and are passed on to the owning project, while global
 * stamps record when class names were given.
 */
#include "PermaCodeSections.h"

#include "AsciiText.h"
#include "EventCount.h"
#include "PermaCodeClasses.h"
#include "PermaCodeProject.h"
#include "PermaCodeRoutines.h"
#include "PermaCodeUnitFiles.h"
#include "PermaStringStream.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

namespace corvix {

// Each class is bound to the keyword that opens its text and to the test for whether the reader
// stands at one; the base section, program section and module have none, and initialization's own
// test also accepts begin.
CORVIX_DEFINE_CODE_CLASS(TPermaCodeSection, "", &TPermaCodeObjectClass::IdentifierTest)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeInterfaceSection, "interface", &TPermaCodeObjectClass::IdentifierTest)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeImplementationSection, "implementation", &TPermaCodeObjectClass::IdentifierTest)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeInitializationSection, "initialization",
                         &TPermaCodeInitializationSection::InitializationAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeFinalizationSection, "finalization", &TPermaCodeObjectClass::IdentifierTest)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeProgramSection, "", &TPermaCodeObjectClass::IdentifierTest)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeModule, "", &TPermaCodeObjectClass::IdentifierTest)

namespace {

bool IsWord(const QString& token, QStringView word)
{
    return SameTextAscii(token, word);
}

}  // namespace

TPermaCodeSection::~TPermaCodeSection()
{
    // The routines leave the list while the section is whole.
    FreeObjects();
    // Any routine still listed once the paragraphs are freed is detached, so it no longer refers
    // to this section; exchange leaves procs_ empty before the walk.
    for (TPermaCodeProc* proc : std::exchange(procs_, {}))
        proc->section_ = nullptr;
}

template <typename T>
T* TPermaCodeSection::FindParagraph() const
{
    // Only the section's direct objects are searched and the first of type T wins, so a second
    // paragraph of that type is never returned.
    for (int i = 0; i < ObjectCount(); ++i)
        if (auto* paragraph = CodeCast<T>(Objects(i)))
            return paragraph;
    return nullptr;
}

TPermaCodeProcs* TPermaCodeSection::FindProcs() const
{
    return FindParagraph<TPermaCodeProcs>();
}

TPermaCodeTypes* TPermaCodeSection::FindTypes() const
{
    return FindParagraph<TPermaCodeTypes>();
}

TPermaCodeUsesClause* TPermaCodeSection::FindUsesClause() const
{
    return FindParagraph<TPermaCodeUsesClause>();
}

TPermaCodeClass* TPermaCodeSection::AddClass(TPermaCodeClass* cls)
{
    // Classes go to the first types paragraph; one owned by this section is made only when there
    // is none.
    TPermaCodeTypes* types = FindTypes();
    if (!types)
        types = new TPermaCodeTypes(this);
    return types->AddClass(cls);
}

TPermaCodeProc* TPermaCodeSection::AddProc()
{
    // As with classes, the first routines paragraph takes the new routine, made only when missing.
    TPermaCodeProcs* procs = FindProcs();
    if (!procs)
        procs = new TPermaCodeProcs(this);
    return procs->Add();
}

namespace {

// The counts of the sections' indexes made, unique among all sections.
std::atomic<quint64> indexesMade{0};

quint64 CountIndexMade()
{
    // fetch_add returns the count before adding, so the first number handed out is 1 and 0 never
    // is; 0 marks a section with no index, and relaxed order suffices since only uniqueness
    // counts.
    return indexesMade.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The order of the section's routines: by the name each is held under, then by list order.
bool ProcBefore(QStringView aName, QStringView bName, quint64 aNumber, quint64 bNumber)
{
    // Where CompareTextAscii finds two names equal, the lower list number comes first, e.g. 'Run'
    // #4 before 'Run' #9; numbers differ within a section, so no two routines tie.
    const int order = CompareTextAscii(aName, bName);
    return order != 0 ? order < 0 : aNumber < bNumber;
}

}  // namespace

void TPermaCodeSection::OrderProcs()
{
    // Each routine's name is copied into orderName_, the key it is sorted under, so it can still
    // be found after a rename until it is reordered. orderAt_ is not set here; UnorderProc copes
    // with a stale hint.
    procOrder_.assign(procs_.cbegin(), procs_.cend());
    for (TPermaCodeProc* proc : procOrder_)
        proc->orderName_ = proc->Name();
    std::sort(procOrder_.begin(), procOrder_.end(), [](const TPermaCodeProc* a, const TPermaCodeProc* b) {
        return ProcBefore(a->orderName_, b->orderName_, a->listNumber_, b->listNumber_);
    });
    procsOrdered_ = true;
}

size_t TPermaCodeSection::OrderProc(TPermaCodeProc* proc)
{
    // With the list number as tie-break, a routine that just joined, having the highest number,
    // lands after every routine of an equal name. orderAt_ is a hint only: later inserts and
    // removals shift routines without updating it.
    proc->orderName_ = proc->header_.KeptName();
    const auto at = std::upper_bound(
        procOrder_.begin(), procOrder_.end(), proc, [](const TPermaCodeProc* a, const TPermaCodeProc* b) {
            return ProcBefore(a->orderName_, b->orderName_, a->listNumber_, b->listNumber_);
        });
    const auto place = at - procOrder_.begin();
    procOrder_.insert(at, proc);
    proc->orderAt_ = size_t(place);
    return size_t(place);
}

void TPermaCodeSection::UnorderProc(TPermaCodeProc* proc)
{
    // Mostly where it was placed last, or a step or two off.
    const size_t near = std::min(proc->orderAt_, procOrder_.size());
    // Starting at 0 when near is within orderSlack keeps the unsigned index from wrapping, and the
    // clamp keeps it inside the list; with near 10 the window runs from 10 - orderSlack to 10 +
    // orderSlack.
    for (size_t at = near > orderSlack ? near - orderSlack : 0; at < procOrder_.size() && at <= near + orderSlack; ++at)
        if (procOrder_[at] == proc) {
            procOrder_.erase(procOrder_.begin() + qsizetype(at));
            return;
        }
    // The binary search finds the routine only while orderName_ holds the name it was sorted
    // under, which is why callers unorder before OrderProc resets it; failing that comes a linear
    // scan, and a routine not in the order is left alone.
    auto at = std::lower_bound(procOrder_.begin(), procOrder_.end(), proc,
                               [](const TPermaCodeProc* a, const TPermaCodeProc* b) {
                                   return ProcBefore(a->orderName_, b->orderName_, a->listNumber_, b->listNumber_);
                               });
    if (at == procOrder_.end() || *at != proc)
        at = std::find(procOrder_.begin(), procOrder_.end(), proc);
    if (at != procOrder_.end())
        procOrder_.erase(at);
}

void TPermaCodeSection::FindProcNeighbours(const TPermaCodeProc* proc, QStringView name, bool filedOnly,
                                           TPermaCodeProc*& prior, TPermaCodeProc*& next)
{
    // Neighbours are taken by name alone: upper_bound ignores list numbers, so after points past
    // every routine whose name compares equal. With A, B (proc), B, C and name B, prior is the
    // other B and next is C.
    if (!procsOrdered_)
        OrderProcs();
    prior = nullptr;
    next = nullptr;
    const auto after =
        std::upper_bound(procOrder_.cbegin(), procOrder_.cend(), name,
                         [](QStringView a, const TPermaCodeProc* b) { return CompareTextAscii(a, b->orderName_) < 0; });
    const auto counts = [&](const TPermaCodeProc* other) { return other != proc && (!filedOnly || other->IsFiled()); };
    for (auto at = after; at != procOrder_.cbegin() && !prior;)
        if (counts(*--at))
            prior = *at;
    for (auto at = after; at != procOrder_.cend() && !next; ++at)
        if (counts(*at))
            next = *at;
}

// Splits at the first point, which stays with the rest: 'TFoo.Bar.Baz' gives 'TFoo' and
// '.Bar.Baz'; a name without a point is all part, with an empty rest. Both views point into name,
// which must outlive them.
std::pair<QStringView, QStringView> TPermaCodeSection::SplitProcName(QStringView name)
{
    // Names are short: a plain walk.
    for (qsizetype point = 0; point < name.size(); ++point)
        if (name[point] == u'.')
            return {name.first(point), name.sliced(point)};
    return {name, {}};
}

void TPermaCodeSection::IndexProcs()
{
    if (!procsOrdered_)
        OrderProcs();
    // A non-empty index counts as made, so one that came out empty is tried again on each call. It
    // is made from the section's own paragraphs in their order, not from procs_, so a listed
    // routine outside them is not indexed.
    if (!procIndex_.isEmpty() || procs_.isEmpty())
        return;
    for (int i = 0; i < ObjectCount(); ++i)
        if (auto* procs = CodeCast<TPermaCodeProcs>(Objects(i)))
            for (int j = 0; j < procs->Count(); ++j) {
                const QString name = procs->Items(j)->Name();
                const auto [part, rest] = SplitProcName(name);
                // Keys are made from the name with a view of its part or rest; look-ups pass an
                // empty string with the view alone. The first routine of each name keeps the
                // entry, and a later one of the same name is marked in Shared.
                std::shared_ptr<TPermaCodeProcNames>& names = procIndex_[{name, part}];
                if (!names)
                    names = std::make_shared<TPermaCodeProcNames>();
                TPermaCodeProc*& first = names->First[{name, rest}];
                if (!first)
                    first = procs->Items(j);
                else
                    names->Shared.insert({name, rest});
            }
    // A fresh stamp, unique across sections, makes names_ pointers cached against any earlier
    // index stale.
    if (!procIndex_.isEmpty())
        indexMade_ = CountIndexMade();
}

TPermaCodeProc* TPermaCodeSection::FindProc(const QString& name)
{
    // Returns the routine that came first under this name in paragraph order, or null.
    IndexProcs();
    const auto [part, rest] = SplitProcName(name);
    const auto names = procIndex_.constFind({{}, part});
    return names == procIndex_.cend() ? nullptr : (*names)->First.value({{}, rest});
}

const TPermaCodeProcNames* TPermaCodeSection::ProcsOfPart(QStringView part)
{
    // The entries belong to the index: clearing it or dropping the part frees them, so the pointer
    // must not be kept across changes to the section's routines.
    IndexProcs();
    const auto names = procIndex_.constFind({{}, part});
    return names == procIndex_.cend() ? nullptr : names->get();
}

// Walks a part's routines in list order cheaply: next.At is the position in procs_ to try before
// the index.
TPermaCodeProc* TPermaCodeSection::FindProcOfPart(const TPermaCodeProcNames& names, QStringView name, QStringView rest,
                                                  TProcTry& next)
{
    // The routine tried is the one of its name when it has the very name, the part shares no
    // name, and it stands in a paragraph of the section (every such routine is indexed).
    if (next.At >= 0 && next.At < procs_.size() && names.Shared.isEmpty()) {
        TPermaCodeProc* tried = procs_.at(next.At);
        const QStringView triedName = tried->NameView();
        // memcmp compares exact UTF-16 units, so a name differing only in case takes the index
        // path. A routine of the paragraph last found needs no ownership test; any other is tested
        // once and its paragraph remembered.
        if (triedName.size() == name.size() &&
            std::memcmp(triedName.data(), name.data(), size_t(name.size()) * sizeof(QChar)) == 0 &&
            ((next.Paragraph && tried->Owner() == next.Paragraph) || OwnsParagraphOf(tried))) {
            ++next.At;
            next.Paragraph = tried->Owner();
            return tried;
        }
    }
    TPermaCodeProc* proc = names.First.value({{}, rest});
    // next.At moves to the slot after the found routine so the next call can try its successor; -1
    // turns the shortcut off until a routine is found in procs_.
    next.At = -1;
    if (proc) {
        // procs_ stays in rising listNumber_, since JoinProc appends each routine with a higher
        // number and erasing keeps the order, so a binary search finds it.
        const auto found =
            std::lower_bound(procs_.cbegin(), procs_.cend(), proc->listNumber_,
                             [](const TPermaCodeProc* a, quint64 number) { return a->listNumber_ < number; });
        if (found != procs_.cend() && *found == proc)
            next.At = int(found - procs_.cbegin()) + 1;
    }
    return proc;
}

bool TPermaCodeSection::FindNearestProcs(TPermaCodeProc* proc, TPermaCodeProc*& prior, TPermaCodeProc*& next) const
{
    TPermaCodeObject* priorFound = nullptr;
    TPermaCodeObject* nextFound = nullptr;
    // The list is copied into base-class pointers for FindNearest; whatever it picks comes from
    // procs_, so the casts back to routines hold.
    const bool result =
        FindNearest(QList<TPermaCodeObject*>(procs_.begin(), procs_.end()), proc, {}, {}, priorFound, nextFound);
    prior = static_cast<TPermaCodeProc*>(priorFound);
    next = static_cast<TPermaCodeProc*>(nextFound);
    return result;
}

void TPermaCodeSection::InsertProc(TPermaCodeProc* proc)
{
    // A routine of the list is of this section, and only one of the list.
    if (proc->section_ != this)
        JoinProc(proc);
}

void TPermaCodeSection::InsertProc(TPermaCodeProc* proc, TPermaCodeProc*& prior, TPermaCodeProc*& next)
{
    // notOrdered comes back both when the routine was already here and when no order is built yet;
    // either way the neighbours are searched by name, which builds the order.
    const size_t at = proc->section_ != this ? JoinProc(proc) : notOrdered;
    if (at == notOrdered) {
        FindProcNeighbours(proc, proc->Name(), false, prior, next);
        return;
    }
    // The newest of its name, it comes last among them: its neighbours in the order are those.
    prior = at > 0 ? procOrder_[at - 1] : nullptr;
    next = at + 1 < procOrder_.size() ? procOrder_[at + 1] : nullptr;
}

size_t TPermaCodeSection::JoinProc(TPermaCodeProc* proc)
{
    // Numbers start at 1 and rise as routines join, which keeps procs_ sorted by number. The
    // routine is placed in the order only when one exists, and indexed only when an index exists.
    procs_.append(proc);
    proc->section_ = this;
    proc->listNumber_ = ++procSequence_;
    const size_t at = procsOrdered_ ? OrderProc(proc) : notOrdered;
    // The routine before it by name mostly has its part.
    IndexProc(proc, at != notOrdered && at > 0 ? procOrder_[at - 1] : nullptr);
    return at;
}

void TPermaCodeSection::RemoveProc(TPermaCodeProc* proc)
{
    // The list is in the order the routines joined it, which their numbers follow.
    const auto at = std::lower_bound(procs_.cbegin(), procs_.cend(), proc->listNumber_,
                                     [](const TPermaCodeProc* a, quint64 number) { return a->listNumber_ < number; });
    const bool found = at != procs_.cend() && *at == proc;
    if (found)
        procs_.erase(at);
    // removeOne covers a routine not found by number; only one that was listed is detached and
    // taken out of the order. The index is updated under the current name in any case, and
    // UnindexProc ignores a routine that is not the one recorded.
    if (found || procs_.removeOne(proc)) {
        proc->section_ = nullptr;
        if (procsOrdered_)
            UnorderProc(proc);
    }
    UnindexProc(proc, proc->NameView());
}

void TPermaCodeSection::ProcRenamed(TPermaCodeProc* proc, const QString& oldName)
{
    // The old name finds the index entry; UnorderProc must also run before OrderProc replaces
    // orderName_, since it searches under the name the routine was sorted by.
    UnindexProc(proc, oldName);
    IndexProc(proc);
    if (procsOrdered_) {
        UnorderProc(proc);
        OrderProc(proc);
    }
}

void TPermaCodeSection::RenameProcs(std::span<const TPermaCodeProcRename> renames, bool onePart)
{
    if (renames.empty())
        return;
    // The routines of the first one's section whose names change, each once, with the names the
    // section holds them under.
    TPermaCodeSection* section = nullptr;
    // A class's few routines are kept at hand, on the stack. The names they had are those the
    // order holds them under, which share their text; a name the order does not share is copied.
    QVarLengthArray<TPermaCodeProc*, 32> moved;
    QVarLengthArray<QStringView, 32> oldNames;
    QList<QString> copied;
    // The marks are cleared on every way out, a throw included; OrderRenamed relies on them while
    // they are set.
    const auto unmark = qScopeGuard([&] {
        for (TPermaCodeProc* proc : moved)
            proc->renaming_ = false;
    });
    // An entry that is no routine, or whose routine is not in the first section found, is renamed
    // alone through SetName. A routine renamed twice in the batch is recorded once, with its
    // oldest name.
    for (const TPermaCodeProcRename& rename : renames) {
        auto* proc = CodeCast<TPermaCodeProc>(rename.Proc);
        if (proc && !section)
            section = proc->section_;
        if (!proc || !section || proc->section_ != section) {
            if (rename.Proc)
                rename.Proc->SetName(rename.Name);
            continue;
        }
        if (proc->NameView() == rename.Name)
            continue;
        if (!proc->renaming_) {
            proc->renaming_ = true;
            moved.append(proc);
            const QStringView name = proc->NameView();
            // When orderName_ shares the name's data it keeps that text alive after the header
            // takes the new name. Otherwise the header would drop the only copy, so it is saved in
            // copied, whose strings keep their text as the list grows.
            if (proc->orderName_.constData() == name.data() && proc->orderName_.size() == name.size()) {
                oldNames.append(proc->orderName_);
            } else {
                copied.append(name.toString());
                oldNames.append(copied.constLast());
            }
        }
        // The header's name is set directly; index and order follow once for the whole batch
        // below.
        proc->header_.SetName(rename.Name);
    }
    if (moved.empty())
        return;
    // True only when the part's entries moved whole with their rests unchanged, which means the
    // batch kept its order among itself.
    const bool keptOrder = section->ReindexRenamed(moved, oldNames, onePart);
    if (section->procsOrdered_)
        section->OrderRenamed(moved, keptOrder);
}

void TPermaCodeSection::OrderRenamed(std::span<TPermaCodeProc* const> moved, bool keptOrder)
{
    const auto before = [](const TPermaCodeProc* a, const TPermaCodeProc* b) {
        return ProcBefore(a->orderName_, b->orderName_, a->listNumber_, b->listNumber_);
    };
    // The run of marked routines around the first one, under the names they had.
    auto at = std::lower_bound(procOrder_.begin(), procOrder_.end(), moved.front(), before);
    auto first = at;
    auto last = at;
    // lower_bound finds the first moved routine because orderName_ still holds its old name; if it
    // is missing, first equals last and the count test below falls back to reordering routine by
    // routine.
    if (at != procOrder_.end() && *at == moved.front()) {
        while (first != procOrder_.begin() && (*std::prev(first))->renaming_)
            --first;
        while (last != procOrder_.end() && (*last)->renaming_)
            ++last;
    }
    // Only marked routines extend the run, so it matches the batch exactly when every moved
    // routine stands next to the others: three adjacent ones give last - first = 3.
    if (size_t(last - first) != moved.size()) {
        for (TPermaCodeProc* proc : moved) {
            UnorderProc(proc);
            OrderProc(proc);
        }
        return;
    }
    // The run keeps its place for now: its routines take their new names and exact positions.
    for (auto proc = first; proc != last; ++proc) {
        (*proc)->orderName_ = (*proc)->header_.KeptName();
        (*proc)->orderAt_ = size_t(proc - procOrder_.begin());
    }
    // A run still in order whose names fall between two others moves there whole, rotated past
    // the routines between its old place and its new one.
    if (keptOrder || std::is_sorted(first, last, before)) {
        // Where its names still fall between its neighbours', it stays where it stands.
        const auto inOrder = [](const TPermaCodeProc* a, const TPermaCodeProc* b) {
            return !ProcBefore(b->orderName_, a->orderName_, b->listNumber_, a->listNumber_);
        };
        if ((first == procOrder_.begin() || inOrder(*std::prev(first), *first)) &&
            (last == procOrder_.end() || !inOrder(*last, *std::prev(last))))
            return;
        // Its place among the others, which stay in order: before where it stands, or after.
        at = std::upper_bound(procOrder_.begin(), first, *first, before);
        if (at == first)
            at = std::upper_bound(last, procOrder_.end(), *first, before);
        // The run moves whole only when its last routine also sorts before the one at the new
        // place; a run that would straddle another routine falls through to reinsertion.
        if (at == procOrder_.end() || before(*std::prev(last), *at)) {
            const auto moved = at < first ? std::rotate(at, first, last) : std::rotate(first, last, at);
            // The run now ends at moved when it went back, else it starts there.
            const auto runFirst = at < first ? at : moved;
            for (auto proc = runFirst; proc != runFirst + (last - first); ++proc)
                (*proc)->orderAt_ = size_t(proc - procOrder_.begin());
            return;
        }
    }
    // Reinserting one at a time keeps the order sorted whatever the new names; orderAt_ of
    // routines these inserts shift stays a hint.
    std::vector<TPermaCodeProc*> run(first, last);
    procOrder_.erase(first, last);
    for (TPermaCodeProc* proc : run) {
        const auto place = std::upper_bound(procOrder_.begin(), procOrder_.end(), proc, before);
        proc->orderAt_ = size_t(place - procOrder_.begin());
        procOrder_.insert(place, proc);
    }
}

TPermaCodeProcNames* TPermaCodeSection::NamesOf(const TPermaCodeProc* proc) const
{
    // A cached pointer counts only when stamped with this section's current index; stamps are
    // unique across sections and 0 means none, so a pointer from a dropped or foreign index is
    // never used.
    return indexMade_ != 0 && proc->namesMade_ == indexMade_ ? proc->names_ : nullptr;
}

void TPermaCodeSection::SetNamesOf(TPermaCodeProc* proc, TPermaCodeProcNames* names) const
{
    proc->names_ = names;
    proc->namesMade_ = indexMade_;
}

void TPermaCodeSection::IndexProc(TPermaCodeProc* proc, const TPermaCodeProc* near)
{
    // Without an index nothing is kept; the next look-up builds one.
    if (procIndex_.isEmpty())
        return;
    auto* paragraph = CodeCast<TPermaCodeProcs>(proc->Owner());
    // IndexProcs skips routines outside this section's paragraphs, so one joining here drops the
    // whole index to match what a rebuild would hold.
    if (!paragraph || paragraph->Owner() != this) {
        ClearProcIndex();
        return;
    }
    // One look-up on each level, none for the part that near's name has: the entries are made when
    // the name is new.
    const QString& name = proc->header_.KeptName();
    const auto [part, rest] = SplitProcName(name);
    TPermaCodeProcNames* names = near ? NamesOf(near) : nullptr;
    if (names) {
        const QStringView nearName = near->NameView();
        // near's entries serve only when its name is the same part followed by a point: for
        // 'TFoo.Create', 'TFoo.Destroy' qualifies, while 'TFooBar.X' and 'TFoo' do not.
        if (nearName.size() <= part.size() || nearName[part.size()] != u'.' ||
            !SameTextAscii(nearName.first(part.size()), part))
            names = nullptr;
    }
    if (!names) {
        std::shared_ptr<TPermaCodeProcNames>& made = procIndex_[{name, part}];
        if (!made)
            made = std::make_shared<TPermaCodeProcNames>();
        names = made.get();
    }
    TPermaCodeProc*& first = names->First[{name, rest}];
    // Another routine already first under the name makes the name shared, and which of them the
    // paragraphs list first is left to a full build.
    if (first && first != proc) {
        ClearProcIndex();
        return;
    }
    first = proc;
    SetNamesOf(proc, names);
}

void TPermaCodeSection::UnindexProc(TPermaCodeProc* proc, QStringView name)
{
    // Without a valid cached pointer the entries are found by the part of the name given, which
    // must be the name the routine was indexed under.
    const auto [part, rest] = SplitProcName(name);
    TPermaCodeProcNames* names = NamesOf(proc);
    if (!names) {
        const auto made = procIndex_.constFind({{}, part});
        if (made == procIndex_.cend())
            return;
        names = made->get();
    }
    const auto found = names->First.constFind({{}, rest});
    // Only the routine recorded first under the name is taken out.
    if (found == names->First.cend() || found.value() != proc)
        return;
    // Which other routine of the name comes first is found when the index is made again.
    if (names->Shared.contains({{}, rest})) {
        ClearProcIndex();
        return;
    }
    names->First.erase(found);
    if (names->First.isEmpty())
        DropNames(part);
}

void TPermaCodeSection::DropNames(QStringView part)
{
    // Routines may still point at the freed entries through names_, so a new stamp, or 0 once
    // nothing is left, makes every cached pointer stale.
    procIndex_.remove({{}, part});
    indexMade_ = procIndex_.isEmpty() ? 0 : CountIndexMade();
}

bool TPermaCodeSection::ReindexRenamed(std::span<TPermaCodeProc* const> moved, std::span<const QStringView> oldNames,
                                       bool onePart)
{
    // false leaves OrderRenamed to check the run's order itself.
    if (procIndex_.isEmpty())
        return false;
    const auto oneByOne = [&] {
        for (size_t i = 0; i < moved.size(); ++i) {
            UnindexProc(moved[i], oldNames[i]);
            IndexProc(moved[i]);
        }
    };
    const QString& newName = moved.front()->header_.KeptName();
    const QStringView oldPart = SplitProcName(oldNames.front()).first;
    const QStringView newPart = SplitProcName(newName).first;
    const auto names = procIndex_.find({{}, oldPart});
    // The fast path needs the old part's entries to be exactly as many as the routines moved, with
    // no shared name.
    if (names == procIndex_.end() || size_t((*names)->First.size()) != moved.size() || !(*names)->Shared.isEmpty()) {
        oneByOne();
        return false;
    }
    // A routine that stands in a paragraph of the section is indexed under its name, and the part
    // shares no name: the routines moved that stood so under the part are among its entries, and
    // as many, so they are its entries. They keep the rest of their names under the new part. A
    // class's routines mostly share one paragraph, checked once, and keep the very spelling of
    // the part and the rest. Names of one new part (onePart) have it, then a point.
    const TPermaCodeObject* ownParagraph = nullptr;
    for (size_t i = 0; i < moved.size(); ++i) {
        TPermaCodeProc* proc = moved[i];
        const QStringView oldName = oldNames[i];
        const QStringView name = proc->NameView();
        // E.g. 'TFoo.Create' under part 'TFoo' has rest '.Create', size 7; as 'TBar.Create' with
        // new part 'TBar' it has size 4 + 7 = 11 and the same last seven characters, so it keeps
        // its rest. The first routine defines both parts, so only later ones are checked against
        // them.
        const qsizetype restSize = oldName.size() - oldPart.size();
        const bool sameRest = restSize > 0 && name.size() == newPart.size() + restSize &&
                              oldName[oldPart.size()] == u'.' &&
                              (i == 0 || (SameTextAscii(oldName.first(oldPart.size()), oldPart) &&
                                          (onePart || SameTextAscii(name.first(newPart.size()), newPart)))) &&
                              SameTextAscii(name.last(restSize), oldName.last(restSize));
        // One failure sends every routine through UnindexProc and IndexProc; nothing has changed
        // yet, as stamps are set only once all pass.
        if (!sameRest || (proc->Owner() != ownParagraph && !OwnsParagraphOf(proc))) {
            oneByOne();
            return false;
        }
        ownParagraph = proc->Owner();
    }
    // The routines stand under the entries, wherever they go.
    TPermaCodeProcNames* const entries = names->get();
    for (TPermaCodeProc* proc : moved)
        SetNamesOf(proc, entries);
    // Parts equal as SameTextAscii compares keep their key.
    if (SameTextAscii(oldPart, newPart))
        return true;
    // The entries go under the new part, found or made in one look-up: one found (never empty)
    // holds routines of the new part already, and the entries go back.
    std::shared_ptr<TPermaCodeProcNames> taken = std::move(*names);
    procIndex_.erase(names);
    // operator[] finds or makes the new part's slot in one look-up; a slot it makes stays empty
    // until filled below.
    std::shared_ptr<TPermaCodeProcNames>& made = procIndex_[{newName, newPart}];
    if (made) {
        const QString oldName = oldNames.front().toString();
        // The entries go back under a key made from a copy of the old name before each routine
        // moves one by one.
        procIndex_.insert({oldName, SplitProcName(oldName).first}, std::move(taken));
        oneByOne();
        return false;
    }
    made = std::move(taken);
    return true;
}

bool TPermaCodeSection::OwnsParagraphOf(const TPermaCodeProc* proc) const
{
    // Only a routines paragraph owned directly by this section counts.
    auto* paragraph = CodeCast<TPermaCodeProcs>(proc->Owner());
    return paragraph && paragraph->Owner() == this;
}

void TPermaCodeSection::ClearProcIndex()
{
    // Zeroing the stamp makes every cached names_ stale; the next FindProc or ProcsOfPart rebuilds
    // the index.
    procIndex_.clear();
    indexMade_ = 0;
}

void TPermaCodeSection::Reset()
{
    FreeObjects();
    TPermaCodeObject::Reset();
}

bool TPermaCodeSection::SectionAtInstance(const TPermaCodeObjectClass& self, TPermaCodeReader& reader, QString& name)
{
    return self.InternalAtIdentifier(reader);
}

bool TPermaCodeSection::AtSectionEnd(TPermaCodeReader& reader)
{
    // The end token is only peeked; otherwise the section ends where the next section in the chain
    // begins.
    if (IsWord(reader.NextToken(), u"end"))
        return true;
    const TPermaCodeObjectClass* next = NextSectionClass();
    return next && next->AtInstance(reader);
}

void TPermaCodeSection::ReadKeyword(TPermaCodeReader& reader)
{
    // A section with a keyword expects it as the next token while text remains; one without reads
    // none.
    if (!GetCodeClass().Identifier.isEmpty() && !reader.SkipSpace())
        reader.ReadTokenMatching(GetCodeClass().Identifier);
}

void TPermaCodeSection::InternalRead(TPermaCodeReader& reader)
{
    ReadKeyword(reader);
    // prev starts as ';', the token OpensBlock sees before the first skipped one.
    QString prev = QStringLiteral(";");
    while (!reader.Finished()) {
        ReadObjects(reader,
                    {&TPermaCodeUsesClause::CodeClass(), &TPermaCodeTypes::CodeClass(), &TPermaCodeConsts::CodeClass(),
                     &TPermaCodeResStrings::CodeClass(), &TPermaCodeVars::CodeClass(), &TPermaCodeProcs::CodeClass()});
        if (reader.SkipSpace() || AtSectionEnd(reader))
            return;
        // Text the model does not keep (statements, labels, thread variables) is passed over,
        // blocks whole, so that no "end" inside ends the section.
        const QString token = reader.ReadToken();
        const TPermaTextPos tokenAt = reader.TokenPos();
        // A token that opens a block has that block skipped from the token's position to its end;
        // any other token alone is passed over.
        if (reader.OpensBlock(prev, token, false))
            reader.SkipBlock(token, tokenAt);
        prev = token;
    }
}

void TPermaCodeSection::InternalWrite(TPermaCodeWriter& writer)
{
    // A section without a keyword writes an empty line in its place.
    writer.WriteLn(GetCodeClass().Identifier);
    writer.WriteLn();
    WriteObjects(writer);
}

// The sections chain in text order, so each knows where it ends: interface, implementation,
// initialization, finalization.
const TPermaCodeObjectClass* TPermaCodeInterfaceSection::NextSectionClass() const
{
    return &TPermaCodeImplementationSection::CodeClass();
}

const TPermaCodeObjectClass* TPermaCodeImplementationSection::NextSectionClass() const
{
    return &TPermaCodeInitializationSection::CodeClass();
}

bool TPermaCodeImplementationSection::AtSectionEnd(TPermaCodeReader& reader)
{
    // An implementation can be followed by finalization directly, with no initialization, so both
    // are checked.
    return TPermaCodeSection::AtSectionEnd(reader) || TPermaCodeFinalizationSection::CodeClass().AtInstance(reader);
}

const TPermaCodeObjectClass* TPermaCodeInitializationSection::NextSectionClass() const
{
    return &TPermaCodeFinalizationSection::CodeClass();
}

bool TPermaCodeInitializationSection::InitializationAtInstance(const TPermaCodeObjectClass& self,
                                                               TPermaCodeReader& reader, QString& name)
{
    // Accepts the section's keyword or begin, which opens a unit's main block in place of
    // initialization.
    const QString token = reader.ReadToken();
    return self.IsIdentifier(token) || IsWord(token, u"begin");
}

void TPermaCodeInitializationSection::ReadKeyword(TPermaCodeReader& reader)
{
    if (reader.SkipSpace())
        return;
    // beginPart_ records which form opened the section; begin is consumed here, the keyword by the
    // base.
    beginPart_ = IsWord(reader.NextToken(), u"begin");
    if (beginPart_)
        reader.ReadToken();
    else
        TPermaCodeSection::ReadKeyword(reader);
}

bool TPermaCodeProgramSection::AtSectionEnd(TPermaCodeReader& reader)
{
    // A program's declarations end where its main block's begin starts.
    return TPermaCodeSection::AtSectionEnd(reader) || IsWord(reader.NextToken(), u"begin");
}

// --- Module -----------------------------------------------------------------------------

TPermaCodeModule::TPermaCodeModule(TPermaCodeObject* owner) : TPermaCodeObject(owner) {}

TPermaCodeModule::~TPermaCodeModule()
{
    // The types leave the lists while the module is whole.
    FreeObjects();
}

TPermaCodeProject* TPermaCodeModule::Project() const
{
    return CodeCast<TPermaCodeProject>(Owner());
}

QString TPermaCodeModule::ModuleTypeName() const
{
    // The enum key loses its two-letter prefix and is lower-cased: mtProgram gives 'program'.
    return QString::fromLatin1(QMetaEnum::fromType<TPermaCodeModuleType>().valueToKey(moduleType_)).mid(2).toLower();
}

void TPermaCodeModule::SetModuleTypeName(const QString& value)
{
    // Each type is tried by setting it and comparing its name, and a match leaves it set. No match
    // leaves a unit and throws a warning, which ReadSections reports before reading on.
    for (const TPermaCodeModuleType type : {mtProgram, mtUnit, mtLibrary}) {
        moduleType_ = type;
        if (IsWord(value, ModuleTypeName()))
            return;
    }
    moduleType_ = mtUnit;
    throw EPermaCodeError(QStringLiteral("Unknown module type: ") + value, TPermaTextPos(), esWarning);
}

QString TPermaCodeModule::GetName() const
{
    // The unit name read from text wins; otherwise the file's base name before its last suffix, so
    // 'src/Main.gen.pas' gives 'Main.gen'.
    return unitName_.isEmpty() ? QFileInfo(fileName_).completeBaseName() : unitName_;
}

QString TPermaCodeModule::PascalUnitName() const
{
    return Name();
}

TPermaCodeSection* TPermaCodeModule::FindSection(const TPermaCodeObjectClass& cls) const
{
    return static_cast<TPermaCodeSection*>(FindFirst(cls.Class));
}

TPermaCodeSection* TPermaCodeModule::Section(const TPermaCodeObjectClass& cls)
{
    // Finds the first section of the class or makes one owned by the module, so each accessor adds
    // an empty section when there is none.
    if (TPermaCodeSection* section = FindSection(cls))
        return section;
    return static_cast<TPermaCodeSection*>(cls.Create(this));
}

TPermaCodeSection* TPermaCodeModule::InterfaceSection()
{
    return Section(TPermaCodeInterfaceSection::CodeClass());
}

TPermaCodeSection* TPermaCodeModule::ImplementationSection()
{
    return Section(TPermaCodeImplementationSection::CodeClass());
}

TPermaCodeSection* TPermaCodeModule::InitializationSection()
{
    return Section(TPermaCodeInitializationSection::CodeClass());
}

TPermaCodeSection* TPermaCodeModule::FinalizationSection()
{
    return Section(TPermaCodeFinalizationSection::CodeClass());
}

TPermaCodeSection* TPermaCodeModule::ProgramSection()
{
    return Section(TPermaCodeProgramSection::CodeClass());
}

namespace {

// The count behind every class-name stamp; it starts at 1, as allNamesGivenAt does, while the
// slots start at 0.
TEventCount classNamesVersion(1);

// The count at the last change of every name, and at the last name of each slot taken; raised
// only, whatever the order in which threads store them.
constexpr int nameSlots = 256;
std::atomic<quint64> allNamesGivenAt{1};
std::array<std::atomic<quint64>, nameSlots> nameGivenAt{};

void RaiseTo(std::atomic<quint64>& at, quint64 version)
{
    // compare_exchange_weak reloads known on any failure, spurious or not, so the loop ends once
    // the stored value is at least version; a higher value stored by another thread is never
    // lowered.
    quint64 known = at.load(std::memory_order_acquire);
    while (known < version && !at.compare_exchange_weak(known, version, std::memory_order_acq_rel))
        ;
}

quint64 CountClassNameChange()
{
    // Value is read after Count, so with other threads counting it can be later than this call's
    // own; that only moves a stamp up.
    classNamesVersion.Count();
    return classNamesVersion.Value();
}

}  // namespace

quint64 CodeClassNamesVersion()
{
    return classNamesVersion.Value();
}

void CodeClassNamesChanged()
{
    RaiseTo(allNamesGivenAt, CountClassNameChange());
}

int CodeClassNameSlot(QStringView name)
{
    // Names that HashTextAscii hashes alike share a slot, and unrelated names can share one of the
    // 256; sharing can only make a name look newly given, never hide one.
    return int(HashTextAscii(name) % nameSlots);
}

void CodeClassNameTaken(QStringView name)
{
    RaiseTo(nameGivenAt[size_t(CodeClassNameSlot(name))], CountClassNameChange());
}

bool CodeClassNameGivenSince(int slot, quint64 version)
{
    // Compared with a version read earlier from CodeClassNamesVersion: true when all names
    // changed, or a name in this slot was taken, at a later count.
    return allNamesGivenAt.load(std::memory_order_acquire) > version ||
           nameGivenAt[size_t(slot)].load(std::memory_order_acquire) > version;
}

void TPermaCodeModule::InsertType(TPermaCodeType* type)
{
    // A listed type is ignored, so inserting twice never indexes it twice. Classes also join the
    // class list and stamp their name's slot, and the owning project, when there is one, takes
    // every new type.
    if (types_.contains(type))
        return;
    types_.append(type);
    IndexAppended(typeIndex_, type);
    if (auto* cls = dynamic_cast<TPermaCodeClass*>(type)) {
        classes_.append(cls);
        IndexAppended(classIndex_, cls);
        CodeClassNameTaken(cls->NameView());
    }
    if (TPermaCodeProject* project = Project())
        project->InsertType(type);
}

void TPermaCodeModule::RemoveType(TPermaCodeType* type)
{
    // A name going lets no lookup find what it did not.
    const bool wasType = types_.removeOne(type);
    // By address: a type leaving from its destructor is no class any more.
    const bool wasClass =
        classes_.removeIf([&](TPermaCodeClass* cls) { return static_cast<TPermaCodeType*>(cls) == type; }) > 0;
    // Each index is updated only for the list the type was in; the project is told in every case.
    if (wasType)
        IndexRemoved(types_, typeIndex_, type);
    if (wasClass)
        IndexRemoved(classes_, classIndex_, type);
    if (TPermaCodeProject* project = Project())
        project->RemoveType(type);
}

void TPermaCodeModule::TypesChanged()
{
    CodeClassNamesChanged();
    typeIndex_.clear();
    classIndex_.clear();
    if (TPermaCodeProject* project = Project())
        project->TypesChanged();
}

void TPermaCodeModule::TypeRenamed(TPermaCodeType* type, const QString& oldName)
{
    const QString newName = type->Name();
    IndexRenamed(typeIndex_, type, oldName, newName);
    TPermaCodeProject* project = Project();
    if (auto* cls = CodeCast<TPermaCodeClass>(type)) {
        IndexRenamed(classIndex_, cls, oldName, newName);
        // The project tells of the name taken, when there is one.
        if (!project)
            CodeClassNameTaken(newName);
    }
    if (project)
        project->TypeRenamed(type, oldName);
}

TPermaCodeType* TPermaCodeModule::FindType(const QString& name)
{
    // The module's own types come first; the project is asked only when none has the name.
    if (TPermaCodeType* type = FindFirstOfName(types_, typeIndex_, name))
        return type;
    TPermaCodeProject* project = Project();
    return project ? project->FindType(name) : nullptr;
}

TPermaCodeClass* TPermaCodeModule::FindClass(const QString& name)
{
    if (TPermaCodeClass* cls = FindFirstOfName(classes_, classIndex_, name))
        return cls;
    TPermaCodeProject* project = Project();
    return project ? project->FindClass(name) : nullptr;
}

void TPermaCodeModule::Reset()
{
    FreeObjects();
    TPermaCodeObject::Reset();
    unitName_.clear();
    moduleType_ = mtUnit;
    isRead_ = false;
}

void TPermaCodeModule::LoadFromFile(const QString& fileName, TPermaCodeScope scope)
{
    const TPermaCodeUnitFile unit = ReadUnitFile(fileName);
    // fileName_ is set before parsing and Reset leaves it, so a failed parse still keeps the name.
    fileName_ = fileName;
    LoadFromString(unit.Text, scope);
}

void TPermaCodeModule::LoadFromStream(TStream* stream, TPermaCodeScope scope)
{
    TPermaCodeReader reader(stream, false);
    // Reset runs before reading, so the module holds only what this text gives.
    Reset();
    Read(reader, scope);
}

void TPermaCodeModule::LoadFromString(const QString& str, TPermaCodeScope scope)
{
    TPermaCodeReader reader(str);
    Reset();
    Read(reader, scope);
}

void TPermaCodeModule::Read(TPermaCodeReader& reader, TPermaCodeScope scope)
{
    // Set first, so even a failed read leaves the module refused by CheckWritable.
    isRead_ = true;
    SetStartPos(reader.Here());
    try {
        ReadSections(reader, scope);
    } catch (const EPermaCodeError&) {
        throw;
    } catch (const Exception& e) {
        throw EPermaCodeError(e.Message(), reader);
    }
    SetEndPos(reader.Here());
    // Names within the module are linked; the project links across modules. The routines that
    // methods link to are found by name, through the index made now.
    TPermaCodeObject::Fixup();
    // FindSection rather than ImplementationSection, so a program or an interface-only read gets
    // no empty implementation made.
    if (TPermaCodeSection* section = FindSection(TPermaCodeImplementationSection::CodeClass()))
        section->IndexProcs();
}

void TPermaCodeModule::ReadSections(TPermaCodeReader& reader, TPermaCodeScope scope)
{
    const QString type = reader.ReadToken();
    if (type.isEmpty())
        return;
    try {
        // An unknown type is reported through the reader and reading goes on as a unit, the type
        // SetModuleTypeName leaves.
        SetModuleTypeName(type);
    } catch (const EPermaCodeError& e) {
        reader.ErrorMessage(e.Message());
    }
    unitName_ = reader.ReadIdent(true);
    if (unitName_.isEmpty())
        unitName_ = reader.ReadToken();
    reader.ReadStatement();
    reader.SkipSpace();
    // A library's text past its header is not read, nor its final end.
    if (moduleType_ == mtLibrary)
        return;
    if (moduleType_ == mtProgram) {
        ProgramSection()->Read(reader);
    } else {
        InterfaceSection()->Read(reader);
        reader.SkipSpace();
        // With scInterface, reading stops after the interface, before the implementation and the
        // final end.
        if (scope == scInterface)
            return;
        ImplementationSection()->Read(reader);
        if (TPermaCodeInitializationSection::CodeClass().AtInstance(reader))
            InitializationSection()->Read(reader);
        if (TPermaCodeFinalizationSection::CodeClass().AtInstance(reader))
            FinalizationSection()->Read(reader);
    }
    // The module ends with its final "end." (a program's main block before it).
    reader.SkipSpace();
    // A program's main block is skipped whole from its begin; any other module closes with a bare
    // end, and both are followed by the point.
    if (moduleType_ == mtProgram && IsWord(reader.NextToken(), u"begin")) {
        reader.ReadToken();
        const TPermaTextPos begin = reader.TokenPos();
        reader.SkipBlock(QStringLiteral("begin"), begin);
    } else {
        reader.ReadTokenMatching(QStringLiteral("end"));
    }
    reader.ReadTokenMatching(QStringLiteral("."));
}

void TPermaCodeModule::CheckWritable() const
{
    // A module read from text cannot be saved whole; the error is fatal and placed at its start.
    if (isRead_)
        throw EPermaCodeError(
            QStringLiteral("The module %1 was read from text and cannot be written whole: edit its text instead")
                .arg(Name()),
            StartPos(), esFatal);
}

void TPermaCodeModule::SaveToStream(TStream* stream)
{
    CheckWritable();
    Organize();
    TPermaCodeWriter writer(stream, false);
    Write(writer);
}

void TPermaCodeModule::SaveToFile(const QString& fileName)
{
    CheckWritable();
    // The first save of a module without a file name records it; later saves to other names leave
    // it.
    if (fileName_.isEmpty())
        fileName_ = fileName;
    Organize();
    TPermaCodeWriter writer;
    Write(writer);
    WriteUnitFile(fileName, {writer.DataString(), TEncoding::ANSI, false});
}

void TPermaCodeModule::InternalWrite(TPermaCodeWriter& writer)
{
    // A unit named Foo starts 'unit Foo;'.
    writer.WriteLn(ModuleTypeName() + u' ' + PascalUnitName() + u';');
    writer.WriteLn();
    // A program writes its program section only; any other module writes interface and
    // implementation, making them if missing, then initialization and finalization only where
    // present.
    if (moduleType_ == mtProgram) {
        ProgramSection()->Write(writer);
    } else {
        InterfaceSection()->Write(writer);
        ImplementationSection()->Write(writer);
        for (const TPermaCodeObjectClass* cls :
             {&TPermaCodeInitializationSection::CodeClass(), &TPermaCodeFinalizationSection::CodeClass()})
            if (TPermaCodeSection* section = FindSection(*cls))
                section->Write(writer);
    }
    writer.WriteLn(QStringLiteral("end."));
}

}  // namespace corvix

// The meta-objects of this unit compile here, apart from other units that share enumerator names.
#include "moc_PermaCodeSections.cpp"
