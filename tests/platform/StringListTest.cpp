/*
 * Tests TStringList's text formats, name and value access, sorting and duplicate rules, change
 * events, object ownership and encoded loading and saving. Lines are compared as std::string
 * vectors through LinesOf so failures print the lines, and list errors are compared by message
 * through ListErrorOf. Probe and TCounted count destructor calls to show which objects an owning
 * list frees on Delete, Assign and its own destruction. Several tests run a table of cases through
 * one list, each case replacing the content the previous one left.
 */
#include "Exceptions.h"
#include "StringList.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace corvix;

namespace {

using Lines = std::vector<std::string>;

// Copies each line out as std::string, so a mismatch prints the lines themselves in gtest output.
Lines LinesOf(const TStrings& list)
{
    Lines out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list[i].toStdString());
    return out;
}

void Fill(TStrings& list, const Lines& lines)
{
    // Clearing first makes the list hold just the given lines; Add still follows the list's Sorted
    // and Duplicates settings.
    list.Clear();
    for (const std::string& s : lines)
        list.Add(QString::fromStdString(s));
}

QString Q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Returns the EListError message, or "no error" when the call completes; other exception types
// propagate and fail the test.
std::string ListErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const EListError& e) {
        return e.Message().toStdString();
    }
    return "no error";
}

// Counts its destructions, to see which objects a list frees.
class Probe : public TObject {
public:
    explicit Probe(int* freed) : freed_(freed) {}
    // Each destruction adds one to the shared counter, so the count equals how many Probes were
    // freed.
    ~Probe() override { ++*freed_; }

private:
    int* freed_;
};

}  // namespace

TEST(StringListTest, TextSplitsAtEveryKindOfLineBreak)
{
    const struct {
        const char* text;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"\r\n", {""}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\r\nb\n", {"a", "", "b"}},
        {" x \t\r\n", {" x \t"}},
    };
    TStringList list;
    // CR, LF and CRLF each end a line, and a break at the very end adds no empty line; "a\n\rb" is
    // LF then a separate CR, giving an empty line between, while in "a\r\r\nb\n" the lone CR ends
    // "a" and the CRLF ends an empty line. Spaces and tabs are kept.
    for (const auto& c : cases) {
        list.SetText(Q(c.text));
        EXPECT_EQ(LinesOf(list), c.lines) << "text: " << c.text;
    }

    Fill(list, {"a", "", "b"});
    // Text writes CRLF after every line, the last included; an empty list gives an empty string.
    EXPECT_EQ(list.Text(), Q("a\r\n\r\nb\r\n"));
    list.Clear();
    EXPECT_EQ(list.Text(), QString());
}

TEST(StringListTest, CommaTextReadsQuotedBlankAndEmptyItems)
{
    const struct {
        const char* text;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"a,b,c", {"a", "b", "c"}},
        {"a b,c", {"a", "b", "c"}},
        {"  a , b  ", {"a", "b"}},
        {"\"a b\",c", {"a b", "c"}},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {"a, ", {"a"}},
        {"\"\"", {""}},
        {"\"open to the end", {"open to the end"}},
        {"\"a\"b", {"a", "b"}},
        {"a\"b", {"a\"b"}},
    };
    TStringList list;
    list.SetDelimiter(QLatin1Char(';'));
    list.SetStrictDelimiter(true);  // CommaText keeps its own rules
    // Unquoted spaces split like commas and are trimmed; quoted items keep them and read a doubled
    // quote as one. A trailing comma adds an empty item, but a comma followed only by spaces does
    // not. An unclosed quote runs to the end, text right after a closing quote starts a new item,
    // and a quote inside an unquoted item stays literal.
    for (const auto& c : cases) {
        list.SetCommaText(Q(c.text));
        EXPECT_EQ(LinesOf(list), c.lines) << "text: " << c.text;
    }
}

TEST(StringListTest, CommaTextQuotesWhatNeedsItAndReadsItBack)
{
    const struct {
        Lines lines;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{""}, "\"\""},
        {{"a", "", "b"}, "a,,b"},
        {{"a b", "c"}, "\"a b\",c"},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {{"x,y", "tab\there"}, "\"x,y\",\"tab\there\""},
        {{"plain", "\xC3\xA9t\xC3\xA9"}, "plain,\xC3\xA9t\xC3\xA9"},
    };
    TStringList list;
    TStringList back;
    for (const auto& c : cases) {
        Fill(list, c.lines);
        // An item is quoted when it holds a space, comma, quote or control character such as tab,
        // with inner quotes doubled; a sole empty item is written as "" so it reads back as one
        // item, while empty items among others stay bare; non-ASCII letters need no quoting.
        EXPECT_EQ(list.CommaText(), Q(c.text));
        back.SetCommaText(list.CommaText());
        EXPECT_EQ(LinesOf(back), c.lines) << "text: " << c.text;
    }
}

TEST(StringListTest, DelimitedTextWithOwnDelimiterQuoteAndStrictness)
{
    TStringList list;
    list.SetDelimiter(QLatin1Char(';'));

    list.SetDelimitedText(Q("a b;c"));
    // Without strict delimiting, a space splits items as the delimiter does.
    EXPECT_EQ(LinesOf(list), (Lines{"a", "b", "c"}));

    list.SetStrictDelimiter(true);
    list.SetDelimitedText(Q("a b; c ;;d;"));
    // Strict delimiting splits only at ';', keeping spaces, and a trailing ';' adds an empty last
    // item.
    EXPECT_EQ(LinesOf(list), (Lines{"a b", " c ", "", "d", ""}));

    Fill(list, {"a b", "c;d", "q\"", "x,y"});
    // Only the delimiter ';' and the quote force quoting here: "a b" stays bare because strict
    // mode does not split at spaces, and "x,y" because ',' is not the delimiter.
    EXPECT_EQ(list.DelimitedText(), Q("a b;\"c;d\";\"q\"\"\";x,y"));

    list.SetStrictDelimiter(false);
    list.SetQuoteChar(QLatin1Char('\''));
    list.SetDelimitedText(Q("'x y';'it''s'"));
    EXPECT_EQ(LinesOf(list), (Lines{"x y", "it's"}));
    // With strict mode off, "x y" must be quoted to survive, and the apostrophe inside is doubled.
    EXPECT_EQ(list.DelimitedText(), Q("'x y';'it''s'"));
}

TEST(StringListTest, NamesAndValues)
{
    TStringList list;
    Fill(list, {"a=1", "B=2", "plain", "k=x=y", "=anonymous"});
    // Names match case-insensitively, and the value is everything after the first '=', so "k=x=y"
    // gives "x=y".
    EXPECT_EQ(list.Values(Q("b")), Q("2"));
    EXPECT_EQ(list.Values(Q("k")), Q("x=y"));
    EXPECT_EQ(list.Values(Q("missing")), QString());
    // A line without the separator has neither name nor value; an empty name matches "=anonymous"
    // at index 4.
    EXPECT_EQ(list.Names(2), QString());
    EXPECT_EQ(list.ValueFromIndex(2), QString());
    EXPECT_EQ(list.IndexOfName(Q("plain")), -1);
    EXPECT_EQ(list.IndexOfName(QString()), 4);
    EXPECT_EQ(list.Names(3), Q("k"));
    EXPECT_EQ(list.ValueFromIndex(3), Q("x=y"));

    int changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    // Replacing a value rewrites the line with the name as passed, so "B=2" becomes "b=3"; a new
    // name is appended; an empty value deletes the line; an empty value for an absent name changes
    // nothing and fires no event, giving 3 changes for 4 calls.
    list.SetValues(Q("b"), Q("3"));
    list.SetValues(Q("new"), Q("v"));
    list.SetValues(Q("A"), QString());
    list.SetValues(Q("absent"), QString());
    EXPECT_EQ(LinesOf(list), (Lines{"b=3", "plain", "k=x=y", "=anonymous", "new=v"}));
    EXPECT_EQ(changes, 3);

    list.SetValueFromIndex(1, Q("z"));
    EXPECT_EQ(list[1], Q("=z"));
    list.SetValueFromIndex(1, QString());
    EXPECT_EQ(list.Count(), 4);

    TStringList colon;
    colon.SetNameValueSeparator(QLatin1Char(':'));
    colon.Add(Q("host:example=1"));
    // With ':' as separator the split is at the first ':', so the '=' becomes part of the value.
    EXPECT_EQ(colon.Values(Q("HOST")), Q("example=1"));
}

TEST(StringListTest, ValuesOnSortedListKeepOrderAndLeaveNoStrayLine)
{
    TStringList list;
    list.SetSorted(true);
    list.SetValues(Q("m"), Q("1"));
    list.SetValues(Q("c"), Q("2"));
    // New names go to their sorted places, not to the end.
    EXPECT_EQ(LinesOf(list), (Lines{"c=2", "m=1"}));
    // Replacing the value of an existing line on a sorted list is refused, and the failed call
    // adds and removes no line.
    EXPECT_EQ(ListErrorOf([&] { list.SetValues(Q("m"), Q("9")); }), "Operation not allowed on sorted list");
    EXPECT_EQ(LinesOf(list), (Lines{"c=2", "m=1"}));
    // Deleting by an empty value still works on a sorted list, with the name matched
    // case-insensitively.
    list.SetValues(Q("C"), QString());
    EXPECT_EQ(LinesOf(list), (Lines{"m=1"}));
}

TEST(StringListTest, SortedListsAndDuplicates)
{
    const struct {
        TDuplicates duplicates;
        Lines lines;
        std::string error;
    } cases[] = {
        {TDuplicates::dupIgnore, {"a", "b", "c"}, "no error"},
        {TDuplicates::dupAccept, {"a", "B", "b", "c"}, "no error"},
        {TDuplicates::dupError, {"a", "b", "c"}, "String list does not allow duplicates"},
    };
    // Sorted lists compare case-insensitively by default, so "B" duplicates "b": dupIgnore drops
    // it silently, dupAccept inserts it before "b", and dupError throws and leaves three lines.
    for (const auto& c : cases) {
        TStringList list;
        list.SetSorted(true);
        list.SetDuplicates(c.duplicates);
        for (const char* s : {"b", "c", "a"})
            list.Add(Q(s));
        EXPECT_EQ(ListErrorOf([&] { list.Add(Q("B")); }), c.error);
        EXPECT_EQ(LinesOf(list), c.lines);
    }

    TStringList ignore;
    ignore.SetSorted(true);
    ignore.AddObject(Q("x"), nullptr);
    EXPECT_EQ(ignore.Add(Q("y")), 1);
    // Adding "X", a duplicate of "x", under the default settings returns 0, the index of the
    // existing line.
    EXPECT_EQ(ignore.Add(Q("X")), 0);

    TStringList caseSensitive;
    caseSensitive.SetCaseSensitive(true);
    caseSensitive.SetSorted(true);
    caseSensitive.SetDuplicates(TDuplicates::dupError);
    caseSensitive.Add(Q("b"));
    caseSensitive.Add(Q("B"));
    // Case-sensitive comparison makes "b" and "B" distinct, so dupError does not fire.
    EXPECT_EQ(caseSensitive.Count(), 2);
    EXPECT_NE(caseSensitive.IndexOf(Q("b")), caseSensitive.IndexOf(Q("B")));
    // Becoming case-insensitive re-sorts but keeps both lines.
    caseSensitive.SetCaseSensitive(false);
    EXPECT_EQ(caseSensitive.Count(), 2);

    // An unsorted list accepts duplicates whatever Duplicates says; sorting it keeps them.
    TStringList unsorted;
    unsorted.SetDuplicates(TDuplicates::dupError);
    Fill(unsorted, {"pear", "Apple", "pear", "fig"});
    unsorted.SetSorted(true);
    // Sorting compares case-insensitively, so "Apple" comes before "fig".
    EXPECT_EQ(LinesOf(unsorted), (Lines{"Apple", "fig", "pear", "pear"}));
    EXPECT_EQ(unsorted.IndexOf(Q("APPLE")), 0);
}

TEST(StringListTest, SortedListRefusesPositionalChanges)
{
    TStringList list;
    Fill(list, {"b", "a"});
    list.SetSorted(true);
    const std::string refused = "Operation not allowed on sorted list";
    EXPECT_EQ(ListErrorOf([&] { list.Insert(0, Q("z")); }), refused);
    EXPECT_EQ(ListErrorOf([&] { list.InsertObject(0, Q("z"), nullptr); }), refused);
    EXPECT_EQ(ListErrorOf([&] { list.SetStrings(0, Q("z")); }), refused);
    EXPECT_EQ(ListErrorOf([&] { list.Move(0, 1); }), refused);
    EXPECT_EQ(LinesOf(list), (Lines{"a", "b"}));
    // Sort is allowed on a sorted list; only positional changes are refused.
    list.Sort();
    list.SetSorted(false);
    list.Insert(0, Q("z"));
    EXPECT_EQ(LinesOf(list), (Lines{"z", "a", "b"}));
}

TEST(StringListTest, FindSearchesSortedList)
{
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(TDuplicates::dupAccept);
    int index = -1;
    EXPECT_FALSE(list.Find(Q("any"), index));
    // On an empty list Find fails and sets index to 0, the insertion point.
    EXPECT_EQ(index, 0);

    for (const char* s : {"cherry", "banana", "apple", "banana", "Banana"})
        list.Add(Q(s));
    const struct {
        const char* s;
        bool found;
        int index;
    } cases[] = {
        {"apple", true, 0}, {"BANANA", true, 1},     {"cherry", true, 4},
        {"aaa", false, 0},  {"blueberry", false, 4}, {"zzz", false, 5},
    };
    // The list holds apple, the three bananas, then cherry. A hit sets index to the first equal
    // line, 1 for "BANANA"; a miss sets it to the insertion point: 0 before apple, 4 before
    // cherry, 5 past the end. IndexOf gives -1 on a miss.
    for (const auto& c : cases) {
        EXPECT_EQ(list.Find(Q(c.s), index), c.found) << c.s;
        EXPECT_EQ(index, c.index) << c.s;
        EXPECT_EQ(list.IndexOf(Q(c.s)), c.found ? c.index : -1) << c.s;
    }
}

TEST(StringListTest, ChangeEventsFireOncePerOuterUpdate)
{
    TStringList list;
    std::vector<std::string> events;
    list.OnChanging = [&](TObject* sender) {
        EXPECT_EQ(sender, &list);
        events.push_back("changing");
    };
    list.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &list);
        events.push_back("change");
    };

    // Nested BeginUpdate calls hold events until the outer EndUpdate: OnChanging is reported once
    // before it, and OnChange only when the count returns to 0.
    list.BeginUpdate();
    list.BeginUpdate();
    list.Add(Q("a"));
    list.Add(Q("b"));
    list.EndUpdate();
    EXPECT_EQ(list.UpdateCount(), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"changing"}));
    list.Delete(0);
    list.EndUpdate();
    EXPECT_EQ(events, (std::vector<std::string>{"changing", "change"}));

    TStringList other;
    Fill(other, {"p", "q"});
    const TStringList empty;
    const struct {
        const char* what;
        std::function<void()> call;
        int changes;
    } cases[] = {
        {"Add", [&] { list.Add(Q("x")); }, 1},
        {"SetText", [&] { list.SetText(Q("1\r\n2\r\n3")); }, 1},
        {"SetCommaText", [&] { list.SetCommaText(Q("1,2")); }, 1},
        {"AddStrings", [&] { list.AddStrings(list); }, 1},
        {"Assign", [&] { list.Assign(&other); }, 1},
        {"Assign empty", [&] { list.Assign(&empty); }, 1},
        {"Assign back", [&] { list.Assign(&other); }, 1},
        {"Exchange", [&] { list.Exchange(0, 1); }, 1},
        {"Clear", [&] { list.Clear(); }, 1},
        {"Clear empty", [&] { list.Clear(); }, 0},
        {"Failed delete", [&] { EXPECT_THROW(list.Delete(0), EListError); }, 0},
        {"Unbalanced EndUpdate", [&] { list.EndUpdate(); }, 0},
        {"Add after it", [&] { list.Add(Q("y")); }, 1},
    };
    for (const auto& c : cases) {
        events.clear();
        c.call();
        // Each case is one outer change: bulk setters such as SetText, AddStrings and Assign fire
        // one pair however many lines they touch, while clearing an empty list, a failed delete
        // and an EndUpdate with no matching BeginUpdate fire none.
        EXPECT_EQ(std::count(events.begin(), events.end(), "change"), c.changes) << c.what;
        EXPECT_EQ(std::count(events.begin(), events.end(), "changing"), c.changes) << c.what;
    }
    // The unbalanced EndUpdate left the count at 0, so the later Add still fired its events.
    EXPECT_EQ(list.UpdateCount(), 0);
}

TEST(StringListTest, IndexOutOfBoundsNamesTheIndex)
{
    TStringList list;
    Fill(list, {"a", "b"});
    const struct {
        std::function<void()> call;
        std::string error;
    } cases[] = {
        {[&] { list.Strings(-1); }, "List index out of bounds (-1)"},
        {[&] { list.Strings(2); }, "List index out of bounds (2)"},
        {[&] { list.Objects(5); }, "List index out of bounds (5)"},
        {[&] { list.SetObjects(2, nullptr); }, "List index out of bounds (2)"},
        {[&] { list.Delete(2); }, "List index out of bounds (2)"},
        {[&] { list.Exchange(0, 3); }, "List index out of bounds (3)"},
        {[&] { list.Move(3, 0); }, "List index out of bounds (3)"},
        {[&] { list.Insert(3, Q("x")); }, "List index out of bounds (3)"},
        {[&] { list.Names(7); }, "List index out of bounds (7)"},
    };
    // Each message names the offending index; for Exchange and Move it is the out-of-range one of
    // the two.
    for (const auto& c : cases)
        EXPECT_EQ(ListErrorOf(c.call), c.error);
    EXPECT_EQ(LinesOf(list), (Lines{"a", "b"}));
    // Inserting at Count is allowed and appends, while index 3 was refused.
    list.Insert(2, Q("end"));
    EXPECT_EQ(list[2], Q("end"));
}

TEST(StringListTest, ObjectsTravelWithTheirLinesAndOwnedOnesAreFreed)
{
    int freed = 0;
    {
        // The true argument makes the list own its objects.
        TStringList list(true);
        auto* p1 = new Probe(&freed);
        auto* p2 = new Probe(&freed);
        auto* p3 = new Probe(&freed);
        list.AddObject(Q("c"), p1);
        list.AddObject(Q("a"), p2);
        list.AddObject(Q("b"), p3);
        list.Add(Q("none"));
        list.Move(0, 2);      // a b c none
        list.Exchange(0, 1);  // b a c none
        // Objects move with their lines through Move, Exchange and Sort.
        list.Sort();
        EXPECT_EQ(LinesOf(list), (Lines{"a", "b", "c", "none"}));
        EXPECT_EQ(list.Objects(0), p2);
        EXPECT_EQ(list.Objects(2), p1);
        EXPECT_EQ(list.IndexOfObject(p3), 1);
        // IndexOfObject(nullptr) finds the first line with no object.
        EXPECT_EQ(list.IndexOfObject(nullptr), 3);

        list.CustomSort([](TStringList* l, int i, int j) {
            // Comparing line j with line i reverses the order.
            return l->Strings(j).compare(l->Strings(i));  // descending
        });
        EXPECT_EQ(LinesOf(list), (Lines{"none", "c", "b", "a"}));
        EXPECT_EQ(list.Objects(1), p1);

        TStringList copy;
        copy.Assign(&list);
        EXPECT_TRUE(copy.Equals(list));
        EXPECT_EQ(copy.Objects(3), p2);
        // The copy holds the same object pointers but does not own them, so its destruction frees
        // nothing.
        EXPECT_FALSE(copy.OwnsObjects());

        list.Delete(1);  // c
        // Deleting "c" frees p1.
        EXPECT_EQ(freed, 1);
        list.SetObjects(1, nullptr);  // detaching an object leaves it to the caller
        EXPECT_EQ(freed, 1);
        // p3 was detached, so it is freed here; "none" has no object, so deleting it frees nothing
        // and the count stays 2.
        delete p3;
        list.Delete(0);  // none
        EXPECT_EQ(freed, 2);
    }
    // Destroying the owning list frees p2, the last object it owned.
    EXPECT_EQ(freed, 3);

    int notOwned = 0;
    Probe kept(&notOwned);
    {
        TStringList list;
        list.AddObject(Q("k"), &kept);
        list.Clear();
        list.AddObject(Q("k"), &kept);
    }
    // A non-owning list frees nothing on Clear or destruction, so kept is never destroyed by it.
    EXPECT_EQ(notOwned, 0);
}

// Another list's lines, with their objects, go after a list's own: as they are on an unsorted
// list, from a plain list, a list of another class or the list itself; in their places on a
// sorted one.
TEST(StringListTest, AddStringsAppendsLinesWithTheirObjects)
{
    // A subclass exercises AddStrings with a source of another class.
    class TOtherList : public TStringList {};
    int freed = 0;
    Probe first(&freed);
    Probe second(&freed);
    TStringList plain;
    plain.AddObject(Q("b"), &first);
    plain.AddObject(Q("a"), &second);
    TOtherList other;
    other.AddObject(Q("b"), &first);
    other.AddObject(Q("a"), &second);

    for (const bool sorted : {false, true})
        for (const TStrings* source : {static_cast<const TStrings*>(&plain), static_cast<const TStrings*>(&other)}) {
            SCOPED_TRACE(std::string(sorted ? "sorted" : "unsorted") + (source == &plain ? " / plain" : " / other"));
            TStringList target;
            target.SetSorted(sorted);
            target.Add(Q("c"));
            target.AddStrings(*source);
            // Unsorted, the source lines follow "c" in their own order; sorted, each goes to its
            // place.
            EXPECT_EQ(LinesOf(target), sorted ? (Lines{"a", "b", "c"}) : (Lines{"c", "b", "a"}));
            EXPECT_EQ(target.Objects(target.IndexOf(Q("b"))), &first);
            EXPECT_EQ(target.Objects(target.IndexOf(Q("a"))), &second);
            EXPECT_EQ(target.Objects(target.IndexOf(Q("c"))), nullptr);
        }
    plain.AddStrings(plain);
    // Adding a list to itself appends its original two lines once, with their objects.
    EXPECT_EQ(LinesOf(plain), (Lines{"b", "a", "b", "a"}));
    EXPECT_EQ(plain.Objects(3), &second);
}

TEST(StringListTest, AssignCopiesLinesAndTextSettings)
{
    TStringList source;
    source.SetDelimiter(QLatin1Char('|'));
    source.SetStrictDelimiter(true);
    source.SetNameValueSeparator(QLatin1Char(':'));
    Fill(source, {"k:v", "x y"});

    TStringList target;
    target.SetSorted(true);
    Fill(target, {"old"});
    target.Assign(&source);
    // Lines and the Delimiter, StrictDelimiter and NameValueSeparator settings are copied, while
    // the target's own Sorted flag stays true.
    EXPECT_EQ(LinesOf(target), (Lines{"k:v", "x y"}));
    // "x y" stays bare because the copied strict mode does not split at spaces, and Values uses
    // the copied ':'.
    EXPECT_EQ(target.DelimitedText(), Q("k:v|x y"));
    EXPECT_EQ(target.Values(Q("k")), Q("v"));
    EXPECT_TRUE(target.Sorted());

    // Assigning a list to itself leaves it as it is.
    target.Assign(&target);
    EXPECT_EQ(target.Count(), 2);
    // A null source raises EConvertError.
    EXPECT_THROW(target.Assign(nullptr), EConvertError);

    TStringList other;
    Fill(other, {"k:v", "X Y"});
    // Equals compares lines case-sensitively, so "X Y" differs from "x y".
    EXPECT_FALSE(other.Equals(source));
}

TEST(StringListTest, AssignedLinesStayApartFromTheSource)
{
    TStringList source;
    source.SetDelimiter(QLatin1Char('|'));
    source.SetNameValueSeparator(QLatin1Char(':'));
    int sourceFreed = 0;
    struct TCounted : TObject {
        int* freed;
        explicit TCounted(int* f) : freed(f) {}
        ~TCounted() override { ++*freed; }
    };
    TCounted kept(&sourceFreed);
    source.AddObject(Q("k:v"), &kept);
    source.Add(Q("b"));

    TStringList target(true);
    int targetFreed = 0;
    target.AddObject(Q("old"), new TCounted(&targetFreed));
    target.Assign(&source);
    // The owning target frees its old object when Assign replaces its lines.
    EXPECT_EQ(targetFreed, 1);
    EXPECT_EQ(LinesOf(target), (Lines{"k:v", "b"}));
    EXPECT_EQ(target.Objects(0), &kept);
    EXPECT_EQ(target.DelimitedText(), Q("k:v|b"));
    EXPECT_EQ(target.Values(Q("k")), Q("v"));

    // Either list changed afterwards leaves the other as it was.
    target.SetObjects(0, nullptr);
    target.SetStrings(1, Q("t"));
    target.Add(Q("more"));
    source.Delete(1);
    EXPECT_EQ(LinesOf(source), (Lines{"k:v"}));
    EXPECT_EQ(source.Objects(0), &kept);
    EXPECT_EQ(LinesOf(target), (Lines{"k:v", "t", "more"}));
    EXPECT_EQ(sourceFreed, 0);

    // Into an empty list, another's lines are added shared just as apart.
    TStringList added;
    added.AddStrings(source);
    source.SetStrings(0, Q("s"));
    EXPECT_EQ(LinesOf(added), (Lines{"k:v"}));
}

TEST(StringListTest, EncodingsRoundTripWithAndWithoutBom)
{
    const QString text =
        Q("Gr\xC3\xBC\xC3\x9F"
          "e \xE2\x82\xAC\r\nsecond");
    const struct {
        TEncoding encoding;
        bool writeBOM;
        QByteArray prefix;
        bool detected;  // loading without an encoding finds it
    } cases[] = {
        {TEncoding::UTF8, true, QByteArray("\xEF\xBB\xBF"), true},
        {TEncoding::UTF8, false, QByteArray("Gr\xC3\xBC"), false},
        {TEncoding::Unicode, true,
         QByteArray("\xFF\xFE"
                    "G",
                    3),
         true},
        {TEncoding::Unicode, false, QByteArray("G\0r\0", 4), false},
        {TEncoding::ANSI, true,
         QByteArray("Gr\xFC\xDF"
                    "e \x80\r\n"),
         false},
    };
    for (const auto& c : cases) {
        TStringList list;
        list.SetText(text);
        list.SetWriteBOM(c.writeBOM);
        const QByteArray bytes = list.SaveToBytes(c.encoding);
        // With a mark, UTF-8 starts EF BB BF and Unicode FF FE followed by the low byte of "G";
        // without one the text starts at once. ANSI writes no mark even with WriteBOM set, and
        // encodes ü, ß and € as FC, DF and 80.
        EXPECT_TRUE(bytes.startsWith(c.prefix)) << bytes.toHex().toStdString();

        TStringList explicitly;
        explicitly.LoadFromBytes(bytes, c.encoding);
        EXPECT_TRUE(explicitly.Equals(list)) << explicitly.Text().toStdString();

        TStringList detecting;
        detecting.LoadFromBytes(bytes);
        // Unmarked bytes are read in the default code page, which matches only the ANSI save;
        // marked bytes are detected.
        EXPECT_EQ(detecting.Equals(list), c.detected || c.encoding == TEncoding::ANSI);
        if (c.detected) {
            EXPECT_EQ(detecting.Encoding(), c.encoding);
            // The detected encoding and mark are kept, so saving again reproduces the same bytes.
            EXPECT_EQ(detecting.SaveToBytes(), bytes);  // saved again as it was loaded
        }
    }

    // Without a mark, bytes are read in the default (Windows) code page.
    TStringList plain;
    plain.LoadFromBytes(QByteArray("caf\xC3\xA9"));
    // The UTF-8 bytes C3 A9 read as two Windows-1252 characters, Ã and ©.
    EXPECT_EQ(plain[0], Q("caf\xC3\x83\xC2\xA9"));
    plain.SetDefaultEncoding(TEncoding::UTF8);
    // Changing the default encoding changes how unmarked bytes are read.
    plain.LoadFromBytes(QByteArray("caf\xC3\xA9"));
    EXPECT_EQ(plain[0], Q("caf\xC3\xA9"));
}

TEST(StringListTest, FilesRoundTripAndFailuresKeepTheList)
{
    test::TempFolder folder;
    const QString name = folder.File(QStringLiteral("lines.txt"));
    TStringList list;
    Fill(list, {"one", "\xC3\xA9t\xC3\xA9", ""});
    list.SaveToFile(name, TEncoding::UTF8);
    // The UTF-8 save writes a mark and CRLF after every line, so the final empty line gives a
    // second CRLF at the end.
    EXPECT_EQ(folder.Read(QStringLiteral("lines.txt")), QByteArray("\xEF\xBB\xBFone\r\n\xC3\xA9t\xC3\xA9\r\n\r\n"));

    TStringList loaded;
    loaded.LoadFromFile(name);
    // LoadFromFile finds the encoding from the mark.
    EXPECT_TRUE(loaded.Equals(list));

    EXPECT_THROW(loaded.LoadFromFile(folder.File(QStringLiteral("missing.txt"))), EFOpenError);
    EXPECT_THROW(loaded.SaveToFile(folder.File(QStringLiteral("no/such/dir.txt"))), EFCreateError);
    // Neither the failed load nor the failed save changed the list.
    EXPECT_TRUE(loaded.Equals(list));

    folder.Write(QStringLiteral("legacy.txt"), QByteArray("a\nb\rc"));
    loaded.LoadFromFile(folder.File(QStringLiteral("legacy.txt")), TEncoding::ASCII);
    // A lone LF and a lone CR split lines as CRLF does.
    EXPECT_EQ(LinesOf(loaded), (Lines{"a", "b", "c"}));
}
