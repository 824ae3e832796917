/*
 * Implements lists of strings, each paired with an object pointer. TStrings builds appending,
 * moving, name=value access, line text, delimited text and encoded loading and saving on the calls
 * Get, GetObject, GetCount, Insert, Delete, Put, PutObject and Clear. TStringList stores the pairs
 * as Items in a QList and overrides most of those calls directly. Comparisons go through a
 * per-thread QCollator, case-insensitive in TStrings and per the caseSensitive_ setting in
 * TStringList. Bulk operations run inside WithinUpdate. While the update count is above zero,
 * TStringList holds back its OnChanging and OnChange notices. A sorted TStringList finds positions
 * by binary search and refuses edits at a chosen position.
 */
#include "StringList.h"

#include "Exceptions.h"
#include "Files.h"

#include <QCollator>
#include <QStringView>
#include <algorithm>
#include <numeric>
#include <typeinfo>
#include <utility>

namespace corvix {

namespace {

const QCollator& Collator(bool caseSensitive)
{
    // One collator per thread and mode: a collator is not safe to share while it initialises.
    thread_local const QCollator sensitive = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    thread_local const QCollator insensitive = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return caseSensitive ? sensitive : insensitive;
}

bool IsBlankOrControl(QChar c)
{
    // Code points 1 to 0x20 count as blanks: space, tab, line breaks and the other control
    // characters, but not NUL.
    return c.unicode() >= 1 && c.unicode() <= 0x20;
}

// The item of `text` that starts with a quote at `pos`: up to the closing quote (doubled quotes
// inside stand for one), or to the end when the quote is never closed. Leaves pos after it.
QString ExtractQuoted(QStringView text, qsizetype& pos, QChar quote)
{
    QString out;
    // Steps over the opening quote before collecting characters.
    ++pos;
    while (pos < text.size()) {
        const QChar c = text[pos++];
        if (c != quote) {
            out.append(c);
        } else if (pos < text.size() && text[pos] == quote) {
            out.append(quote);
            ++pos;
        } else {
            break;
        }
    }
    return out;
}

}  // namespace

int CompareListStrings(QStringView s1, QStringView s2, bool caseSensitive)
{
    if (s1 == s2)
        return 0;
    // Identical views answer 0 without consulting the collator.
    return Collator(caseSensitive).compare(s1, s2);
}

// ---- TStrings ----

void TStrings::ListError(const QString& message)
{
    throw EListError(message);
}

void TStrings::IndexError(int index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

int TStrings::Add(const QString& s)
{
    // The base Add appends by inserting at the current count and reports that index.
    const int index = GetCount();
    Insert(index, s);
    return index;
}

int TStrings::AddObject(const QString& s, TObject* object)
{
    const int index = Add(s);
    // The object goes to the index Add reports, which subclasses may choose otherwise than the
    // end.
    PutObject(index, object);
    return index;
}

void TStrings::AddStrings(const TStrings& strings)
{
    // The whole copy runs in one update, so listeners see one change instead of one per line.
    WithinUpdate(*this, [&] {
        const int n = strings.GetCount();
        for (int i = 0; i < n; ++i)
            AddObject(strings.Get(i), strings.GetObject(i));
    });
}

void TStrings::AddStrings(const QStringList& strings)
{
    WithinUpdate(*this, [&] {
        for (const QString& s : strings)
            Add(s);
    });
}

void TStrings::InsertObject(int index, const QString& s, TObject* object)
{
    Insert(index, s);
    PutObject(index, object);
}

void TStrings::Put(int index, const QString& s)
{
    // The base Put replaces by delete and insert, carrying the old object over to the new string.
    TObject* object = GetObject(index);
    WithinUpdate(*this, [&] {
        Delete(index);
        InsertObject(index, s, object);
    });
}

void TStrings::Exchange(int index1, int index2)
{
    WithinUpdate(*this, [&] {
        // The first pair is saved before index1 is overwritten, so both swaps use the original
        // values.
        const QString s1 = Get(index1);
        TObject* o1 = GetObject(index1);
        Put(index1, Get(index2));
        PutObject(index1, GetObject(index2));
        Put(index2, s1);
        PutObject(index2, o1);
    });
}

void TStrings::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    WithinUpdate(*this, [&] {
        const QString s = Get(curIndex);
        TObject* object = GetObject(curIndex);
        // The object slot is cleared before Delete, so a Delete that frees its object does not
        // free the one being moved.
        PutObject(curIndex, nullptr);
        Delete(curIndex);
        InsertObject(newIndex, s, object);
    });
}

int TStrings::CompareStrings(QStringView s1, QStringView s2) const
{
    // The base class always compares without regard to case.
    return CompareListStrings(s1, s2, false);
}

int TStrings::IndexOf(const QString& s) const
{
    const int n = GetCount();
    for (int i = 0; i < n; ++i)
        if (CompareStrings(Get(i), s) == 0)
            return i;
    return -1;
}

int TStrings::IndexOfName(const QString& name) const
{
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        const QString s = Get(i);
        // Only the first separator splits, so "a=b=c" has name "a" and value "b=c"; a line without
        // one has no name.
        const qsizetype sep = s.indexOf(nameValueSeparator_);
        if (sep >= 0 && CompareStrings(QStringView(s).left(sep), name) == 0)
            return i;
    }
    return -1;
}

int TStrings::IndexOfObject(const TObject* object) const
{
    const int n = GetCount();
    for (int i = 0; i < n; ++i)
        if (GetObject(i) == object)
            return i;
    return -1;
}

QString TStrings::Names(int index) const
{
    const QString s = Get(index);
    const qsizetype sep = s.indexOf(nameValueSeparator_);
    return sep < 0 ? QString() : s.left(sep);
}

QString TStrings::ValueFromIndex(int index) const
{
    const QString s = Get(index);
    const qsizetype sep = s.indexOf(nameValueSeparator_);
    return sep < 0 ? QString() : s.mid(sep + 1);
}

void TStrings::SetValueFromIndex(int index, const QString& value)
{
    // An empty value deletes the line instead of leaving "name=".
    if (value.isEmpty()) {
        Delete(index);
        return;
    }
    Put(index, Names(index) + nameValueSeparator_ + value);
}

QString TStrings::Values(const QString& name) const
{
    const int index = IndexOfName(name);
    return index < 0 ? QString() : ValueFromIndex(index);
}

void TStrings::SetValues(const QString& name, const QString& value)
{
    const int index = IndexOfName(name);
    // An empty value removes the name's line; for an absent name nothing changes.
    if (value.isEmpty()) {
        if (index >= 0)
            Delete(index);
        return;
    }
    const QString line = name + nameValueSeparator_ + value;
    if (index < 0)
        Add(line);
    else
        Put(index, line);
}

QString TStrings::Text() const
{
    const int n = GetCount();
    // Reserves each line's length plus two for its CRLF before joining.
    qsizetype size = 0;
    for (int i = 0; i < n; ++i)
        size += Get(i).size() + 2;
    QString out;
    out.reserve(size);
    for (int i = 0; i < n; ++i) {
        out += Get(i);
        // Every line, the last too, ends with CRLF; an empty list gives an empty string.
        out += QLatin1String("\r\n");
    }
    return out;
}

void TStrings::SetText(const QString& text)
{
    WithinUpdate(*this, [&] {
        Clear();
        const QStringView view(text);
        qsizetype start = 0;
        const qsizetype size = view.size();
        // Lines end at CR, LF or CRLF: "a\r\nb\n" gives a and b, and no empty line follows a final
        // break, while "a\n\nb" gives a, an empty line and b.
        while (start < size) {
            qsizetype end = start;
            while (end < size && view[end] != QLatin1Char('\r') && view[end] != QLatin1Char('\n'))
                ++end;
            Add(view.sliced(start, end - start).toString());
            if (end < size && view[end] == QLatin1Char('\r'))
                ++end;
            if (end < size && view[end] == QLatin1Char('\n'))
                ++end;
            start = end;
        }
    });
}

QString TStrings::DelimitedTextWith(QChar delimiter, QChar quote, bool strict) const
{
    const int n = GetCount();
    // A single empty line is written as two quotes, so it reads back as one empty item instead of
    // none.
    if (n == 1 && Get(0).isEmpty())
        return QString(2, quote);
    QString out;
    for (int i = 0; i < n; ++i) {
        const QString s = Get(i);
        // An item is quoted when it holds the quote or delimiter, or in non-strict mode any blank:
        // with comma, double quote and non-strict, the items a b and c give "a b",c.
        const bool quoted = std::any_of(s.cbegin(), s.cend(), [&](QChar c) {
            return c == quote || c == delimiter || (!strict && IsBlankOrControl(c));
        });
        if (i > 0)
            out += delimiter;
        if (quoted) {
            out += quote;
            for (QChar c : s) {
                // Quotes inside an item are doubled.
                if (c == quote)
                    out += quote;
                out += c;
            }
            out += quote;
        } else {
            out += s;
        }
    }
    return out;
}

void TStrings::SetDelimitedTextWith(const QString& text, QChar delimiter, QChar quote, bool strict)
{
    const QStringView view(text);
    const qsizetype size = view.size();
    qsizetype pos = 0;
    // In non-strict mode blanks around items are skipped; strict mode keeps them.
    auto skipBlanks = [&] {
        if (!strict)
            while (pos < size && IsBlankOrControl(view[pos]))
                ++pos;
    };
    WithinUpdate(*this, [&] {
        Clear();
        skipBlanks();
        while (pos < size) {
            if (view[pos] == quote) {
                Add(ExtractQuoted(view, pos, quote));
            } else {
                const qsizetype start = pos;
                // In non-strict mode a blank also ends an unquoted item: "a b,c" gives a, b and c,
                // and "a,,b" gives a, an empty item and b.
                while (pos < size && view[pos] != delimiter && (strict || view[pos].unicode() > 0x20))
                    ++pos;
                Add(view.sliced(start, pos - start).toString());
            }
            skipBlanks();
            if (pos < size && view[pos] == delimiter) {
                ++pos;
                // A delimiter ending the text adds a final empty item, so "a," gives a and an
                // empty string.
                if (pos == size)
                    Add(QString());
                skipBlanks();
            }
        }
    });
}

QString TStrings::DelimitedText() const
{
    return DelimitedTextWith(delimiter_, quoteChar_, strictDelimiter_);
}

void TStrings::SetDelimitedText(const QString& text)
{
    SetDelimitedTextWith(text, delimiter_, quoteChar_, strictDelimiter_);
}

QString TStrings::CommaText() const
{
    // CommaText always uses a comma, a double quote and non-strict parsing, whatever the list's
    // own delimiter settings are.
    return DelimitedTextWith(QLatin1Char(','), QLatin1Char('"'), false);
}

void TStrings::SetCommaText(const QString& text)
{
    SetDelimitedTextWith(text, QLatin1Char(','), QLatin1Char('"'), false);
}

void TStrings::Assign(const TPersistent* source)
{
    // A list of the same class is one without asking what it derives from.
    const auto* strings = source && typeid(*source) == typeid(*this) ? static_cast<const TStrings*>(source)
                                                                     : dynamic_cast<const TStrings*>(source);
    // A source that is no string list is left to TPersistent::Assign.
    if (!strings) {
        TPersistent::Assign(source);
        return;
    }
    // Assigning a list to itself stops before Clear would empty it.
    if (strings == this)
        return;
    WithinUpdate(*this, [&] {
        Clear();
        TakeTextSettings(*strings);
        AddStrings(*strings);
    });
}

bool TStrings::Equals(const TStrings& strings) const
{
    const int n = GetCount();
    if (n != strings.GetCount())
        return false;
    for (int i = 0; i < n; ++i)
        if (Get(i) != strings.Get(i))
            return false;
    return true;
}

QStringList TStrings::ToStringList() const
{
    QStringList out;
    const int n = GetCount();
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out.append(Get(i));
    return out;
}

void TStrings::BeginUpdate()
{
    // Only the outermost BeginUpdate reports the state; nested calls just count.
    if (updateCount_ == 0)
        SetUpdateState(true);
    ++updateCount_;
}

void TStrings::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored, so the count never goes below zero.
    if (updateCount_ == 0)
        return;
    if (--updateCount_ == 0)
        SetUpdateState(false);
}

void TStrings::SetDefaultEncoding(TEncoding encoding)
{
    defaultEncoding_ = encoding;
}

void TStrings::LoadDecoded(const QByteArray& bytes, int bomLength, TEncoding encoding)
{
    // The BOM bytes are dropped before decoding, so they never appear in the first line.
    const QString text = DecodeText(bomLength > 0 ? bytes.sliced(bomLength) : bytes, encoding);
    SetText(text);
    encoding_ = encoding;
    encodingKnown_ = true;
}

void TStrings::LoadFromBytes(const QByteArray& bytes)
{
    int bomLength = 0;
    // DetectEncoding is given the list's default encoding and reports the length of any BOM it
    // found.
    const TEncoding encoding = DetectEncoding(bytes, defaultEncoding_, &bomLength);
    LoadDecoded(bytes, bomLength, encoding);
}

void TStrings::LoadFromBytes(const QByteArray& bytes, TEncoding encoding)
{
    const QByteArray bom = Preamble(encoding);
    // With a given encoding, its preamble is stripped only when the bytes really start with it.
    LoadDecoded(bytes, !bom.isEmpty() && bytes.startsWith(bom) ? bom.size() : 0, encoding);
}

QByteArray TStrings::SaveToBytes(TEncoding encoding) const
{
    // The preamble is written only when writeBOM_ is set.
    QByteArray out = writeBOM_ ? Preamble(encoding) : QByteArray();
    out += EncodeText(Text(), encoding);
    return out;
}

void TStrings::LoadFromFile(const QString& fileName)
{
    LoadFromBytes(ReadFileBytes(fileName));
}

void TStrings::LoadFromFile(const QString& fileName, TEncoding encoding)
{
    LoadFromBytes(ReadFileBytes(fileName), encoding);
}

void TStrings::SaveToFile(const QString& fileName, TEncoding encoding) const
{
    WriteFileAtomic(fileName, SaveToBytes(encoding));
}

// ---- TStringList ----

TStringList::~TStringList()
{
    // The handlers are dropped first, so no notice reaches them while the list is destroyed.
    OnChange = nullptr;
    OnChanging = nullptr;
    if (ownsObjects_)
        for (Item& item : items_)
            delete std::exchange(item.object, nullptr);
}

void TStringList::CheckIndex(int index) const
{
    if (index < 0 || index >= GetCount())
        IndexError(index);
}

QString TStringList::Get(int index) const
{
    CheckIndex(index);
    return items_[index].string;
}

TObject* TStringList::GetObject(int index) const
{
    CheckIndex(index);
    return items_[index].object;
}

void TStringList::Changed()
{
    // Notices go out only outside an update, or from EndUpdate once the count is back to zero.
    if (UpdateCount() == 0 && OnChange)
        OnChange(this);
}

void TStringList::Changing()
{
    if (UpdateCount() == 0 && OnChanging)
        OnChanging(this);
}

void TStringList::SetUpdateState(bool updating)
{
    // BeginUpdate calls this while the count is still zero, and EndUpdate calls it after the count
    // returns to zero, so both notices pass the UpdateCount check.
    if (updating)
        Changing();
    else
        Changed();
}

int TStringList::CompareStrings(QStringView s1, QStringView s2) const
{
    return CompareListStrings(s1, s2, caseSensitive_);
}

void TStringList::InsertItem(int index, const QString& s, TObject* object)
{
    Changing();
    // No index check here; callers either check the index or take it from Find or the count.
    items_.insert(items_.begin() + index, Item{s, object});
    Changed();
}

void TStringList::Assign(const TPersistent* source)
{
    // A descendant or a sorted list takes the lines one by one, as any list does.
    if (!source || source == this || sorted_ || typeid(*this) != typeid(TStringList) ||
        typeid(*source) != typeid(TStringList)) {
        TStrings::Assign(source);
        return;
    }
    const auto* strings = static_cast<const TStringList*>(source);
    // One notice before and one after, as the update around clearing and adding gives.
    Changing();
    if (ownsObjects_)
        for (Item& item : items_)
            delete std::exchange(item.object, nullptr);
    // The object pointers are copied, not the objects, so both lists then refer to the same
    // objects.
    items_ = strings->items_;
    TakeTextSettings(*strings);
    Changed();
}

void TStringList::AddStrings(const TStrings& strings)
{
    // A plain list's lines are its items; a list of another class may give them otherwise.
    if (sorted_ || &strings == this || typeid(strings) != typeid(TStringList)) {
        TStrings::AddStrings(strings);
        return;
    }
    const auto& items = static_cast<const TStringList&>(strings).items_;
    // Each line's notices are held by the update, as they are when the lines are added one by one.
    WithinUpdate(*this, [&] {
        if (items_.isEmpty())
            items_ = items;
        else
            items_.append(items);
    });
}

int TStringList::AddObject(const QString& s, TObject* object)
{
    int index = GetCount();
    // A sorted list inserts at the position Find reports; an unsorted list appends.
    if (sorted_ && Find(s, index)) {
        switch (duplicates_) {
        // dupIgnore adds nothing and answers the index of the existing equal string.
        case TDuplicates::dupIgnore: return index;
        // ListError throws, so this case never falls through.
        case TDuplicates::dupError: ListError(QStringLiteral("String list does not allow duplicates"));
        // dupAccept inserts before the first equal string, since Find reports the lowest matching
        // index.
        case TDuplicates::dupAccept: break;
        }
    }
    InsertItem(index, s, object);
    return index;
}

void TStringList::InsertObject(int index, const QString& s, TObject* object)
{
    if (sorted_)
        ListError(QStringLiteral("Operation not allowed on sorted list"));
    // The index may equal the count, which appends.
    if (index < 0 || index > GetCount())
        IndexError(index);
    InsertItem(index, s, object);
}

void TStringList::Delete(int index)
{
    CheckIndex(index);
    Changing();
    // The object is taken before the erase and freed after it, only when the list owns its
    // objects.
    TObject* object = items_[index].object;
    items_.erase(items_.begin() + index);
    if (ownsObjects_)
        delete object;
    Changed();
}

void TStringList::Clear()
{
    if (items_.empty())
        return;
    Changing();
    // The items are swapped out first, so the list is already empty while owned objects are freed.
    QList<Item> old;
    old.swap(items_);
    if (ownsObjects_)
        for (Item& item : old)
            delete std::exchange(item.object, nullptr);
    Changed();
}

void TStringList::Put(int index, const QString& s)
{
    // Changing a string could break a sorted list's order, so it is refused.
    if (sorted_)
        ListError(QStringLiteral("Operation not allowed on sorted list"));
    CheckIndex(index);
    Changing();
    items_[index].string = s;
    Changed();
}

void TStringList::PutObject(int index, TObject* object)
{
    CheckIndex(index);
    Changing();
    items_[index].object = object;
    Changed();
}

void TStringList::Exchange(int index1, int index2)
{
    CheckIndex(index1);
    CheckIndex(index2);
    Changing();
    // Exchange is allowed even on a sorted list and can break its order.
    std::swap(items_[index1], items_[index2]);
    Changed();
}

void TStringList::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    if (sorted_)
        ListError(QStringLiteral("Operation not allowed on sorted list"));
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    Changing();
    const auto first = items_.begin();
    // With A B C D, Move(1, 3) rotates to A C D B and Move(3, 1) to A D B C.
    if (curIndex < newIndex)
        std::rotate(first + curIndex, first + curIndex + 1, first + newIndex + 1);
    else
        std::rotate(first + newIndex, first + curIndex, first + curIndex + 1);
    Changed();
}

bool TStringList::Find(const QString& s, int& index) const
{
    // Binary search for the first position whose string is not below s: in a, b, b, c looking for
    // b gives index 1 and true, and looking for bb gives index 3 and false.
    int low = 0;
    int high = GetCount() - 1;
    bool found = false;
    while (low <= high) {
        // The midpoint is taken without adding low and high, which could overflow.
        const int mid = low + (high - low) / 2;
        const int c = CompareStrings(items_[mid].string, s);
        if (c < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
            if (c == 0)
                found = true;
        }
    }
    index = low;
    return found;
}

int TStringList::IndexOf(const QString& s) const
{
    if (!sorted_)
        return TStrings::IndexOf(s);
    int index = -1;
    // The binary search is only right while the items stay in the order CompareStrings gives.
    return Find(s, index) ? index : -1;
}

void TStringList::Sort()
{
    // A sorted list is taken to be in order already, and fewer than two items need no work and
    // send no notices.
    if (sorted_ || items_.size() < 2)
        return;
    Changing();
    // A stable sort keeps equal strings in their earlier order.
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const Item& a, const Item& b) { return CompareStrings(a.string, b.string) < 0; });
    Changed();
}

void TStringList::CustomSort(const TStringListSortCompare& compare)
{
    if (sorted_ || items_.size() < 2)
        return;
    Changing();
    // The compare function sees the list unchanged while the order is worked out.
    std::vector<int> order(items_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(this, a, b) < 0; });
    QList<Item> sorted;
    sorted.reserve(items_.size());
    // The items are moved out in the new order, then swapped in as a whole.
    for (int i : order)
        sorted.push_back(std::move(items_[i]));
    items_.swap(sorted);
    Changed();
}

void TStringList::SetSorted(bool value)
{
    if (sorted_ == value)
        return;
    // Sort returns early on a sorted list, so it runs before the flag is set; clearing the flag
    // keeps the current order.
    if (value)
        Sort();
    sorted_ = value;
}

void TStringList::SetCaseSensitive(bool value)
{
    if (caseSensitive_ == value)
        return;
    caseSensitive_ = value;
    if (sorted_) {
        // The flag is cleared for a moment so that Sort reorders under the new case rule.
        sorted_ = false;
        Sort();
        sorted_ = true;
    }
}

void TStringList::SetCapacity(int capacity)
{
    // The capacity never drops below the count; a smaller value is ignored.
    if (capacity > GetCount())
        items_.reserve(capacity);
}

}  // namespace corvix
