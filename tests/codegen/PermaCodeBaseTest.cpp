#include "PermaCodeBase.h"
#include "PermaCodeRoutines.h"
#include "PermaCodeTypes.h"

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

using namespace corvix;

namespace {

// A link that resolves its name among the owner's children.
class TChildLink : public TPermaCodeObjectLink {
public:
    using TPermaCodeObjectLink::TPermaCodeObjectLink;

protected:
    TPermaCodeObject* InternalResolve() override { return Owner()->Find(Name()); }
};

TPermaCodeObject* Named(TPermaCodeObject* owner, const QString& name)
{
    auto* object = new TPermaCodeObject(owner);
    object->SetName(name);
    return object;
}

// An owner whose children can be put in reverse order behind its back.
class TReversible : public TPermaCodeObject {
public:
    void Reverse() { std::reverse(ObjectList().begin(), ObjectList().end()); }
};

QStringList ChildNames(const TPermaCodeObject& owner)
{
    QStringList names;
    for (int i = 0; i < owner.ObjectCount(); ++i)
        names.append(owner.Objects(i)->Name());
    return names;
}

}  // namespace

TEST(PermaCodeBaseTest, ChildrenLeaveFromWhereverTheyStand)
{
    // Children come at the end or anywhere, go by destruction, extraction or a move to another
    // owner, and are reordered unseen; each time the one that goes is the one that leaves.
    TReversible root;
    TPermaCodeObject other;
    QStringList expected;
    int made = 0;
    quint32 seed = 7;
    const auto next = [&](int bound) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % quint32(bound));
    };
    for (int step = 0; step < 400; ++step) {
        const QString name = QStringLiteral("C%1").arg(made++);
        const int action = expected.isEmpty() ? 0 : next(7);
        const int at = expected.isEmpty() ? 0 : next(int(expected.size()));
        switch (action) {
        case 0:
        case 1:
            Named(&root, name);
            expected.append(name);
            break;
        case 2: {
            auto* object = new TPermaCodeObject();
            object->SetName(name);
            root.InsertObject(at, object);
            expected.insert(at, name);
            break;
        }
        case 3:
            root.DestroyObject(root.Objects(at));
            expected.removeAt(at);
            break;
        case 4: {
            std::unique_ptr<TPermaCodeObject> extracted(root.Objects(at));
            root.ExtractObject(extracted.get());
            EXPECT_EQ(extracted->Owner(), nullptr);
            expected.removeAt(at);
            break;
        }
        case 5:
            other.AddObject(root.Objects(at));
            expected.removeAt(at);
            break;
        case 6:
            root.Reverse();
            std::reverse(expected.begin(), expected.end());
            break;
        }
        ASSERT_EQ(ChildNames(root), expected) << "step " << step;
    }
    // One that is no child leaves nothing.
    TPermaCodeObject stranger;
    const int count = root.ObjectCount();
    root.ExtractObject(&stranger);
    EXPECT_EQ(root.ObjectCount(), count);
}

TEST(PermaCodeBaseTest, ChildrenAreOwnedFoundAndReleased)
{
    TPermaCodeObject root;
    EXPECT_EQ(root.AddObject(nullptr), -1);
    EXPECT_EQ(root.ObjectCount(), 0);
    TPermaCodeObject* a = Named(&root, QStringLiteral("Alpha"));
    auto* text = new TPermaCodeText(&root);
    auto* body = new TPermaCodeBody(&root);
    EXPECT_EQ(root.ObjectCount(), 3);
    EXPECT_EQ(root.Find(QStringLiteral("ALPHA")), a);
    // Exactly the class, not its descendants.
    EXPECT_EQ(root.FindFirst(&TPermaCodeText::staticMetaObject), text);
    EXPECT_EQ(root.FindLast(&TPermaCodeText::staticMetaObject), text);
    EXPECT_EQ(root.FindFirst(&TPermaCodeBody::staticMetaObject), body);
    EXPECT_EQ(root.FindFirst(&TPermaCodeUses::staticMetaObject), nullptr);

    root.ExtractObject(a);
    EXPECT_EQ(a->Owner(), nullptr);
    EXPECT_EQ(root.ObjectCount(), 2);
    root.InsertObject(0, a);
    EXPECT_EQ(root.Objects(0), a);
    delete text;
    EXPECT_EQ(root.ObjectCount(), 2);
    root.Clear();
    EXPECT_EQ(root.ObjectCount(), 0);
}

TEST(PermaCodeBaseTest, NearestNeighboursByNameOrCompare)
{
    TPermaCodeObject root;
    const QList<TPermaCodeObject*> list{Named(&root, QStringLiteral("b")), Named(&root, QStringLiteral("D")),
                                        Named(&root, QStringLiteral("f"))};
    TPermaCodeObject* c = Named(&root, QStringLiteral("C"));
    TPermaCodeObject* prior = nullptr;
    TPermaCodeObject* next = nullptr;
    EXPECT_TRUE(TPermaCodeObject::FindNearest(list, c, {}, {}, prior, next));
    EXPECT_EQ(prior, list[0]);
    EXPECT_EQ(next, list[1]);
    // A filter that refuses "D".
    EXPECT_TRUE(TPermaCodeObject::FindNearest(
        list, c, {}, [](TPermaCodeObject* o) { return o->Name() != u"D"; }, prior, next));
    EXPECT_EQ(next, list[2]);
    EXPECT_FALSE(TPermaCodeObject::FindNearest({}, c, {}, {}, prior, next));
    EXPECT_EQ(prior, nullptr);
    EXPECT_EQ(next, nullptr);

    // Equal names keep the list's order, an instance not in the list coming after them; the
    // list need not be in order.
    TPermaCodeObject* c1 = Named(&root, QStringLiteral("c"));
    TPermaCodeObject* c2 = Named(&root, QStringLiteral("C"));
    struct Case {
        QList<TPermaCodeObject*> list;
        TPermaCodeObject* prior;
        TPermaCodeObject* next;
    };
    const Case cases[] = {
        {{list[2], c1, list[0], c2, list[1]}, c2, list[1]},
        {{c1, c, c2}, c1, c2},
        {{c, c1, c2}, nullptr, c1},
        {{c1, c2, c}, c2, nullptr},
    };
    for (const Case& k : cases) {
        TPermaCodeObject::FindNearest(k.list, c, {}, {}, prior, next);
        EXPECT_EQ(prior, k.prior);
        EXPECT_EQ(next, k.next);
    }
}

TEST(PermaCodeBaseTest, LinksFollowNamesAndForgetDeadInstances)
{
    TPermaCodeObject root;
    TPermaCodeObject* target = Named(&root, QStringLiteral("Target"));
    TChildLink link(&root);
    link.SetName(QStringLiteral("target"));
    EXPECT_EQ(link.Instance(), target);
    EXPECT_EQ(link.Name(), QStringLiteral("Target"));
    // Another case of the same name keeps the instance; another name drops it.
    link.SetName(QStringLiteral("TARGET"));
    EXPECT_EQ(link.LinkedInstance(), target);
    link.SetName(QStringLiteral("Other"));
    EXPECT_EQ(link.LinkedInstance(), nullptr);
    EXPECT_EQ(link.Instance(), nullptr);

    link.SetInstance(target);
    delete target;
    EXPECT_EQ(link.LinkedInstance(), nullptr);
    // Unlinking on purpose forgets the name as well.
    link.SetInstance(Named(&root, QStringLiteral("Next")));
    link.SetInstance(nullptr);
    EXPECT_EQ(link.Name(), QString());
}

TEST(PermaCodeBaseTest, AnOwnerGoesWithItsChildrenAndAChildlessOneAlone)
{
    TPermaCodeObject root;
    auto* owner = new TPermaCodeObject(&root);
    TPermaCodeObject* leaf = Named(owner, QStringLiteral("Leaf"));
    TPermaCodeObject* childless = Named(&root, QStringLiteral("Childless"));
    TPermaCodeObject* stays = Named(&root, QStringLiteral("Stays"));
    TChildLink link(&root);
    link.SetInstance(leaf);
    delete childless;
    EXPECT_EQ(root.ObjectCount(), 2);
    EXPECT_EQ(link.LinkedInstance(), leaf);
    // The owner's child goes with it, and tells its links.
    delete owner;
    EXPECT_EQ(link.LinkedInstance(), nullptr);
    ASSERT_EQ(root.ObjectCount(), 1);
    EXPECT_EQ(root.Objects(0), stays);
}

TEST(PermaCodeBaseTest, ManyLinksToOneInstanceLeaveItInAnyOrder)
{
    // One of three links to the target leaves, first, middle or last made, by going or by
    // linking elsewhere; the target's end then reaches the others and only them.
    for (int leaver = 0; leaver < 3; ++leaver)
        for (const bool relinked : {false, true}) {
            SCOPED_TRACE(testing::Message() << "leaver " << leaver << (relinked ? " relinked" : " destroyed"));
            TPermaCodeObject root;
            TPermaCodeObject* target = Named(&root, QStringLiteral("Target"));
            TPermaCodeObject* other = Named(&root, QStringLiteral("Other"));
            std::unique_ptr<TChildLink> links[3];
            for (auto& link : links) {
                link = std::make_unique<TChildLink>(&root);
                link->SetInstance(target);
            }
            if (relinked)
                links[leaver]->SetInstance(other);
            else
                links[leaver].reset();
            root.DestroyObject(target);
            for (int i = 0; i < 3; ++i)
                if (i != leaver) {
                    EXPECT_EQ(links[i]->LinkedInstance(), nullptr) << i;
                }
            if (relinked) {
                EXPECT_EQ(links[leaver]->LinkedInstance(), other);
                root.DestroyObject(other);
                EXPECT_EQ(links[leaver]->LinkedInstance(), nullptr);
            }
        }
}

TEST(PermaCodeBaseTest, LockAndMovePositions)
{
    TPermaCodeObject root;
    TPermaCodeObject* child = Named(&root, QStringLiteral("c"));
    root.SetStartPos({1, 1, 10});
    root.SetEndPos({1, 3, 50});
    child->SetStartPos({1, 2, 20});
    const TPermaTextPos delta{0, 1, 5};

    // The origin itself moves only when asked to; offsets before it stay.
    root.Move({1, 2, 20}, delta, false);
    EXPECT_EQ(root.StartPos(), (TPermaTextPos{1, 1, 10}));
    EXPECT_EQ(root.EndPos(), (TPermaTextPos{1, 4, 55}));
    EXPECT_EQ(child->StartPos(), (TPermaTextPos{1, 2, 20}));
    root.Move({1, 2, 20}, delta, true);
    EXPECT_EQ(child->StartPos(), (TPermaTextPos{1, 3, 25}));
    // Never filed: only the origin case moves it.
    EXPECT_EQ(child->EndPos(), (TPermaTextPos{1, 1, 0}));
    child->Move({1, 1, 0}, delta, false);
    EXPECT_EQ(child->EndPos(), (TPermaTextPos{1, 1, 0}));
    child->Move({1, 1, 0}, delta, true);
    EXPECT_EQ(child->EndPos(), (TPermaTextPos{1, 2, 5}));

    child->Unlock();
    EXPECT_FALSE(child->IsLocked());
    root.Lock();
    EXPECT_TRUE(child->IsLocked());
    const TPermaTextPos kept = child->StartPos();
    root.Move({1, 1, 0}, delta, true);
    EXPECT_EQ(child->StartPos(), kept);
    root.Unlock();
    EXPECT_FALSE(root.IsLocked());
    EXPECT_FALSE(child->IsLocked());
}

// An object given new ends, one by one or by an assignment, takes none of the shifts logged
// before and each one logged after.
TEST(PermaCodeBaseTest, NewEndsTakeOnlyTheShiftsLoggedAfter)
{
    TPermaCodeObject source;
    source.SetStartPos({1, 1, 30});
    source.SetEndPos({1, 1, 40});
    for (const bool assigned : {false, true}) {
        SCOPED_TRACE(assigned);
        TPermaCodeShiftLog log;
        TPermaCodeObject object;
        object.AttachShiftLog(&log);
        object.SetStartPos({1, 1, 10});
        object.SetEndPos({1, 1, 20});
        log.Add(0, 5, true);
        if (assigned) {
            object.Assign(&source);
        } else {
            object.SetStartPos({1, 1, 30});
            object.SetEndPos({1, 1, 40});
        }
        log.Add(35, 2, true);
        EXPECT_EQ(object.StartPos().Offset, 30);
        EXPECT_EQ(object.EndPos().Offset, 42);
    }
}

// Objects that settle now and then take the shifts logged since as each moves their ends on its
// own: shifts in and against text order, at, inside and around the spans, in both modes, objects
// settled after every shift, after many, or told to skip the later ones, and unfiled ones.
TEST(PermaCodeBaseTest, SpansSettleAsEachShiftMovesThem)
{
    std::mt19937 random(42);
    const auto below = [&](int n) { return qint64(random() % unsigned(n)); };
    TPermaCodeShiftLog log;
    TPermaCodeObject root;
    root.AttachShiftLog(&log);
    struct Kept {
        TPermaCodeObject* object;
        TPermaTextPos start;
        TPermaTextPos end;
        qsizetype taken;
    };
    std::vector<Kept> kept;
    for (int i = 0; i < 40; ++i) {
        auto* object = new TPermaCodeObject(&root);
        const qint64 start = i % 8 == 0 ? 0 : below(60);
        const TPermaTextPos from{1, 1, start};
        const TPermaTextPos to{1, 1, start + below(12)};
        object->SetSpan(from, to);
        kept.push_back({object, from, to, log.Count()});
    }
    // The ends as the shifts logged before upto move them, one by one.
    const auto follow = [&](Kept& k, qsizetype upto) {
        for (; k.taken < upto; ++k.taken) {
            TPermaCodeShiftLog::Apply(log.Shifts(k.taken), k.start);
            TPermaCodeShiftLog::Apply(log.Shifts(k.taken), k.end);
        }
    };
    qint64 at = 0;
    for (int step = 0; step < 600; ++step) {
        // Runs in text order, now and then one back.
        at = below(5) == 0 ? below(70) : at + below(6);
        const bool atPos = below(2) == 0;
        switch (below(3)) {
        case 0: log.Add(at, 1 + below(5), atPos); break;
        case 1: log.Add(at, -(1 + below(5)), atPos); break;
        default: log.AddReplacement(at, below(5), below(5), atPos); break;
        }
        for (Kept& k : kept) {
            SCOPED_TRACE(testing::Message() << "step " << step << " object " << (&k - kept.data()));
            const qint64 pick = below(10);
            if (pick == 0) {
                const qsizetype from = k.taken + below(int(log.Count() - k.taken) + 1);
                k.object->SkipShifts(from);
                follow(k, from);
                k.taken = log.Count();
            } else if (pick < 3 || step == 599) {
                follow(k, log.Count());
                ASSERT_EQ(k.object->StartPos().Offset, k.start.Offset);
                ASSERT_EQ(k.object->EndPos().Offset, k.end.Offset);
            }
        }
    }
}

TEST(PermaCodeBaseTest, TextAndInstanceTests)
{
    TPermaCodeText text;
    text.SetText(QStringLiteral("a\r\nb\r\n"));
    EXPECT_EQ(text.AsString(), QStringLiteral("a\r\nb\r\n"));
    TPermaCodeText copy;
    copy.Assign(&text);
    EXPECT_EQ(copy.Lines()->Count(), 2);
    copy.Reset();
    EXPECT_EQ(copy.Lines()->Count(), 0);

    // Instance tests leave the reader where it was, also when they fail.
    TPermaCodeReader reader(QStringLiteral("  property Items: TList;"));
    QString name;
    EXPECT_TRUE(TPermaCodeProperty::CodeClass().AtInstance(reader, name));
    EXPECT_EQ(name, QStringLiteral("Items"));
    EXPECT_EQ(reader.Here().Offset, 0);
    EXPECT_FALSE(TPermaCodeField::CodeClass().AtInstance(reader));
    EXPECT_EQ(reader.Here().Offset, 0);
    EXPECT_TRUE(TPermaCodeProperty::CodeClass().AtIdentifier(reader));
    EXPECT_TRUE(TPermaCodeProperty::CodeClass().IsIdentifier(QStringLiteral("PROPERTY")));
}

// The source an Assign takes is of the class asked for exactly when dynamic_cast says so: nodes of
// that class, of its subclasses, of other branches, and a persistent object that is no node.
TEST(PermaCodeBaseTest, CodeCastTellsAnAssignSourceAsDynamicCastDoes)
{
    TPermaCodeMethod method;
    TPermaCodeProperty property;
    TPermaCodeField field;
    TPermaCodeParameter parameter;
    TPermaCodeProc proc;
    TPermaCodeBody body;
    TPermaCodeObject plain;
    TStringList lines;
    const TPersistent* sources[] = {&method, &property, &field, &parameter, &proc, &body, &plain, &lines, nullptr};
    for (const TPersistent* source : sources) {
        SCOPED_TRACE(source ? source->ClassName().toStdString() : "null");
        EXPECT_EQ(CodeCast<TPermaCodeMember>(source), dynamic_cast<const TPermaCodeMember*>(source));
        EXPECT_EQ(CodeCast<TPermaCodeMethod>(source), dynamic_cast<const TPermaCodeMethod*>(source));
        EXPECT_EQ(CodeCast<TPermaCodeSymbol>(source), dynamic_cast<const TPermaCodeSymbol*>(source));
        EXPECT_EQ(CodeCast<TPermaCodeProc>(source), dynamic_cast<const TPermaCodeProc*>(source));
        EXPECT_EQ(CodeCast<TPermaCodeText>(source), dynamic_cast<const TPermaCodeText*>(source));
        EXPECT_EQ(CodeCast<TPermaCodeObject>(source), dynamic_cast<const TPermaCodeObject*>(source));
    }
}

// A replacement logged as one shift moves every offset as its deletion followed by its insertion
// do: before, at, inside, at the end of and behind the range, in both modes, with nothing put in,
// and from the text's start, whose offset 0 never moves.
TEST(PermaCodeBaseTest, ReplacementShiftMovesOffsetsAsItsDeletionAndInsertion)
{
    struct Case {
        qint64 at;
        qint64 removed;
        qint64 inserted;
    };
    const Case cases[] = {{10, 4, 7}, {10, 4, 2}, {10, 4, 0}, {10, 4, 4}, {10, 0, 3}, {0, 4, 7}, {0, 4, 0}};
    for (const Case& c : cases)
        for (const bool atPos : {false, true})
            for (qint64 offset = 0; offset <= 20; ++offset) {
                SCOPED_TRACE(testing::Message()
                             << c.at << ' ' << c.removed << ' ' << c.inserted << ' ' << atPos << " at " << offset);
                TPermaCodeShiftLog once;
                once.AddReplacement(c.at, c.removed, c.inserted, atPos);
                TPermaCodeShiftLog apart;
                if (c.removed > 0)
                    apart.Add(c.at, -c.removed, atPos);
                if (c.inserted > 0)
                    apart.Add(c.at, c.inserted, atPos);
                TPermaTextPos one{1, 1, offset};
                for (qsizetype i = 0; i < once.Count(); ++i)
                    TPermaCodeShiftLog::Apply(once.Shifts(i), one);
                TPermaTextPos two{1, 1, offset};
                for (qsizetype i = 0; i < apart.Count(); ++i)
                    TPermaCodeShiftLog::Apply(apart.Shifts(i), two);
                EXPECT_EQ(one.Offset, two.Offset);
                EXPECT_LE(once.Count(), 1);
            }
}
