#include "AsciiText.h"
#include "PermaCodeModifier.h"

#include <QSet>
#include <QVarLengthArray>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

namespace corvix {

namespace {

bool IsWord(const QString& token, QStringView word)
{
    return SameTextAscii(token, word);
}

const TPermaCodeContainerMethodType containerMethods[] = {mtAdd, mtClear, mtDelete, mtIndexOf, mtInsert, mtRemove};

// Whether piece stands at here, compared four characters at a time.
Q_ALWAYS_INLINE bool SameCharsAt(const QChar* here, QStringView piece)
{
    const qsizetype size = piece.size();
    for (qsizetype i = SameHeadLength(QStringView(here, size), piece, size); i < size; ++i)
        if (here[i] != piece[i])
            return false;
    return true;
}

// Where what stands in text from from on, letter case aside, as QStringView::indexOf finds it;
// where both are ASCII, whose folding is that of A-Z, without folding each character anew.
qsizetype IndexOfAnyCase(QStringView text, QStringView what, qsizetype from)
{
    if (what.isEmpty() || !IsAsciiText(text) || !IsAsciiText(what))
        return text.indexOf(what, from, Qt::CaseInsensitive);
    const QChar first = FoldAscii(what.front());
    for (qsizetype at = from; at + what.size() <= text.size(); ++at)
        if (FoldAscii(text[at]) == first && SameTextAscii(text.mid(at, what.size()), what))
            return at;
    return -1;
}

// The first point or line feed of chars from at on, or size when there is none; eight characters
// are looked at a time.
qint64 PointOrLineFeed(const QChar* chars, qint64 at, qint64 size)
{
#if defined(__SSE2__) && defined(__x86_64__)
    const __m128i point = _mm_set1_epi16(short(u'.'));
    const __m128i lineFeed = _mm_set1_epi16(short(u'\n'));
    for (; at + 8 <= size; at += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + at));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, point), _mm_cmpeq_epi16(v, lineFeed)));
        if (mask != 0)
            return at + __builtin_ctz(unsigned(mask)) / 2;
    }
#endif
    while (at < size && chars[at] != u'.' && chars[at] != u'\n')
        ++at;
    return at;
}

// Whether a reader standing at at reads word (a name of letters, digits and "_" that starts with
// a letter or "_") as its next token, letter case aside, told from the characters: where the name
// there ends at a character that neither goes on with it nor opens a comment, which the reader
// would join to it. False where the characters do not tell.
bool NameStandsAt(const QString& text, qint64 at, QStringView word)
{
    const qint64 end = at + word.size();
    if (word.isEmpty() || end > text.size() || (word.front() >= u'0' && word.front() <= u'9') || word.front() == u'#' ||
        !SameTextAscii(QStringView(text).sliced(at, word.size()), word))
        return false;
    for (const QChar c : word)
        if (!TPermaCodeReader::IsIdentChar(c))
            return false;
    if (end == text.size())
        return true;
    const QChar next = text.at(end);
    return !TPermaCodeReader::IsIdentChar(next) && next != u'{' && next != u'(' && next != u'/';
}

// Where qualifier (a class's name and its point) stands as a whole word, letter case aside, on
// the line of text that holds from, searched from start on (start >= from), or -1.
qint64 QualifierOnLine(const QString& text, qint64 from, qint64 start, QStringView qualifier)
{
    // A match ends in a point, so none starts before the one that would end at the line's first
    // point: where that one is a match, or the line has no point, the line is not searched.
    if (start == from) {
        const QChar* chars = text.constData();
        const qint64 point = PointOrLineFeed(chars, start, text.size());
        if (point == text.size() || chars[point] == u'\n')
            return -1;
        const qint64 at = point + 1 - qualifier.size();
        if (at >= start && SameTextAscii(QStringView(text).sliced(at, qualifier.size()), qualifier) &&
            (at == 0 || !TPermaCodeReader::IsIdentChar(chars[at - 1])))
            return at;
    }
    qsizetype lineEnd = text.indexOf(u'\n', from);
    if (lineEnd < 0)
        lineEnd = text.size();
    if (start >= lineEnd)
        return -1;
    const QStringView line = QStringView(text).sliced(start, lineEnd - start);
    for (qsizetype at = IndexOfAnyCase(line, qualifier, 0); at >= 0; at = IndexOfAnyCase(line, qualifier, at + 1))
        if (start + at == 0 || !TPermaCodeReader::IsIdentChar(text.at(start + at - 1)))
            return start + at;
    return -1;
}

}  // namespace

// Names in CompareTextAscii order, one of each spelling that differs only in the letter case of
// A-Z, asked whether they hold a name as their case-folded copies would tell. While the names
// are ASCII, where folding is that of A-Z, the answer comes from a search of the list and no
// copy is made.
class TPermaCodeModifier::TNameSet {
public:
    explicit TNameSet(QStringList names) : names_(std::move(names))
    {
        ascii_ = std::all_of(names_.cbegin(), names_.cend(), [](const QString& name) { return IsAsciiText(name); });
    }
    const QStringList& Names() const { return names_; }
    // Contains for names asked in rising CompareTextAscii order: from, where the last one asked
    // was looked for, moves on past the names before name. walked tells that the answer is the
    // walk's: then a name found has from past it, and one found next by the walk comes after
    // it in the order.
    bool ContainsNext(QStringView name, qsizetype& from, bool& walked) const
    {
        walked = ascii_ && IsAsciiText(name);
        if (!walked)
            return Contains(name);
        // The order's compare tells the same names too.
        for (; from < names_.size(); ++from)
            if (const int order = CompareTextAscii(names_[from], name); order >= 0) {
                from += order == 0 ? 1 : 0;
                return order == 0;
            }
        return false;
    }
    bool Contains(QStringView name) const
    {
        if (ascii_ && IsAsciiText(name)) {
            const auto found = std::lower_bound(names_.cbegin(), names_.cend(), name, [](QStringView a, QStringView b) {
                return CompareTextAscii(a, b) < 0;
            });
            return found != names_.cend() && SameTextAscii(*found, name);
        }
        if (!folded_) {
            folded_.emplace();
            for (const QString& each : names_)
                folded_->insert(each.toCaseFolded());
        }
        return folded_->contains(name.toString().toCaseFolded());
    }

private:
    QStringList names_;
    bool ascii_ = true;
    mutable std::optional<QSet<QString>> folded_;
};

// Undoes the edits of a failed outermost class edit and reads the model afresh.
class TPermaCodeModifier::TTransaction {
public:
    explicit TTransaction(TPermaCodeModifier& modifier)
        : modifier_(modifier), mark_(modifier.log_.size()), exceptions_(std::uncaught_exceptions())
    {
        // Programs and libraries have no sections for classes, uses and registration.
        if (modifier.module_->ModuleType() != mtUnit)
            throw EPermaCodeError(QStringLiteral("Only the classes of a unit can be edited"),
                                  modifier.module_->StartPos(), esFatal);
        ++modifier_.transactionDepth_;
    }
    TTransaction(const TTransaction&) = delete;
    TTransaction& operator=(const TTransaction&) = delete;
    ~TTransaction()
    {
        if (--modifier_.transactionDepth_ > 0 || std::uncaught_exceptions() == exceptions_)
            return;
        try {
            modifier_.UndoTo(mark_);
        } catch (...) {
            // The text is whole again; the model stays as the failure left it.
        }
    }

private:
    TPermaCodeModifier& modifier_;
    qsizetype mark_;
    int exceptions_;
};

// --- Helpers ----------------------------------------------------------------------------

QString TPermaCodeModifier::ObjectText(TPermaCodeObject* object, int indentLevel) const
{
    return ObjectTextAt(object, indentLevel, ColumnOf(cursor_), cursor_);
}

QString TPermaCodeModifier::ObjectTextAt(TPermaCodeObject* object, int indentLevel, qint64 column, qint64 offset) const
{
    WriteObjectAt(object, indentLevel, column, offset);
    return writer_->DataString();
}

void TPermaCodeModifier::WriteObjectAt(TPermaCodeObject* object, int indentLevel, qint64 column, qint64 offset) const
{
    TPermaCodeWriter& writer = *writer_;
    // Each level of indentation is two blanks, as Indent makes it.
    writer.Restart(lineBreak_, 2 * indentLevel, {int(column + 1), 1, offset});
    object->Write(writer);
}

QStringView TPermaCodeModifier::Lead(QStringView first, QStringView second, QStringView third)
{
    AssignJoined(lead_, {first, second, third});
    return lead_;
}

TPermaCodeObject* TPermaCodeModifier::ReadObjectAt(const TPermaCodeObjectClass& cls, TPermaCodeObject* owner,
                                                   qint64 pos)
{
    MakeHeld();
    reader_->Restore({1, 1, pos});
    reader_->SkipSpace();
    std::unique_ptr<TPermaCodeObject> object(cls.Create(owner));
    object->Read(*reader_);
    return object.release();
}

void TPermaCodeModifier::Extend(TPermaCodeObject* object, qint64 start, qint64 end)
{
    if (!object)
        return;
    if (!object->IsFiled() || start < object->StartPos().Offset)
        object->SetStartPos({1, 1, start});
    if (end > object->EndPos().Offset)
        object->SetEndPos({1, 1, end});
}

bool TPermaCodeModifier::DeleteNamedCommentBefore(const QString& name)
{
    // It reads before the cursor, where a deletion may have been put off.
    MakePutOff();
    const qint64 at = cursor_;
    if (!EnterComment(true)) {
        cursor_ = at;
        return false;
    }
    const qint64 open = cursor_ - 1;
    const QString first = ReadToken();
    const QString next = ReadToken();
    if (!IsWord(first, name) || next != u'}') {
        cursor_ = at;
        return false;
    }
    DeleteLines(open, cursor_, 2);
    return true;
}

TPermaCodeClass* TPermaCodeModifier::FindClass(const QString& name) const
{
    for (int i = 0; i < module_->ClassCount(); ++i)
        if (SameTextAscii(module_->Classes(i)->NameView(), name))
            return module_->Classes(i);
    return nullptr;
}

TPermaCodeObject* TPermaCodeModifier::FindForward(const QString& name) const
{
    TPermaCodeSection* section = module_->FindSection(TPermaCodeInterfaceSection::CodeClass());
    TPermaCodeTypes* types = section ? section->FindTypes() : nullptr;
    if (!types)
        return nullptr;
    for (int i = 0; i < types->Count(); ++i)
        if (SameTextAscii(types->Items(i)->NameView(), name) && CodeCast<TPermaCodeClassForward>(types->Items(i)))
            return types->Items(i);
    return nullptr;
}

TPermaCodeClass* TPermaCodeModifier::BaseClassOf(TPermaCodeClass* cls) const
{
    if (TPermaCodeClass* base = cls->BaseClass())
        return base;
    return baseProject_ && !cls->BaseClassName().isEmpty() ? baseProject_->FindClass(cls->BaseClassName()) : nullptr;
}

void TPermaCodeModifier::AddBaseClassUnit(TPermaCodeClass* cls)
{
    TPermaCodeClass* base = BaseClassOf(cls);
    TPermaCodeModule* module = base ? base->Module() : nullptr;
    if (module && module != module_ && !SameTextAscii(module->PascalUnitName(), module_->PascalUnitName()))
        AddUses({module->PascalUnitName()}, scInterface);
}

// --- Persistent classes, forwards, registration -----------------------------------------

bool TPermaCodeModifier::EveryClassBased() const
{
    const auto everyBased = [](const auto* classes) {
        for (int i = 0; i < classes->ClassCount(); ++i)
            if (classes->Classes(i)->BaseClassNameView().isEmpty())
                return false;
        return true;
    };
    if (const TPermaCodeProject* project = module_->Project())
        return everyBased(project);
    return everyBased(module_);
}

QList<TPermaCodeClass*> TPermaCodeModifier::PersistentClasses(bool* readRegistration)
{
    // The registered names, read when a class is persistent only if it is registered.
    std::optional<QStringList> registered;
    const auto isRegistered = [&](const QString& name) {
        if (!registered) {
            if (readRegistration)
                *readRegistration = true;
            registered.emplace();
            qint64 start = 0;
            qint64 end = 0;
            FindRegistration(start, end, &*registered);
        }
        return registered->contains(name, Qt::CaseInsensitive);
    };
    // Its length known when compiled, not counted at each class.
    static constexpr QStringView persistentRoot = u"TPermaObject";
    // Without a base project, a class with metadata is persistent unless the root of its chain has
    // no base: where no class a base link reaches (one of the project's, or of the unit's without
    // one) lacks a base, it is persistent without a walk of its chain.
    const bool allBased = !baseProject_ && EveryClassBased();
    // Collected on the stack, the list made in one block at the end.
    QVarLengthArray<TPermaCodeClass*, 64> classes;
    for (int i = 0; i < module_->ClassCount(); ++i) {
        TPermaCodeClass* cls = module_->Classes(i);
        if (allBased && cls->HasMetadata()) {
            classes.append(cls);
            continue;
        }
        // The root of the chain within the unit, from the same walk; its base is asked in the base
        // project.
        TPermaCodeClass* root = cls;
        bool persistent = cls->DerivesFrom(persistentRoot, &root);
        if (!persistent) {
            const bool rootBased = !root->BaseClassNameView().isEmpty();
            TPermaCodeClass* outside =
                baseProject_ && rootBased ? baseProject_->FindClass(root->BaseClassName()) : nullptr;
            if (outside)
                persistent = outside->DerivesFrom(persistentRoot);
            else if (rootBased)
                persistent = cls->HasMetadata() || isRegistered(cls->Name());
        }
        if (persistent)
            classes.append(cls);
    }
    return QList<TPermaCodeClass*>(classes.begin(), classes.end());
}

QStringList TPermaCodeModifier::PersistentClassNames(const QList<TPermaCodeClass*>& classes, TPermaCodeClass* oldClass,
                                                     TPermaCodeClass* newClass)
{
    // Made to size at once and filled in place, the unused ends dropped after.
    QStringList names(classes.size() + 1);
    QString* out = names.data();
    if (!oldClass && newClass)
        *out++ = newClass->Name();
    for (TPermaCodeClass* cls : classes) {
        if (oldClass && SameTextAscii(cls->NameView(), oldClass->NameView())) {
            if (newClass)
                *out++ = newClass->Name();
        } else {
            *out++ = cls->Name();
        }
    }
    names.resize(out - names.constData());
    const auto before = [](QStringView a, QStringView b) { return CompareTextAscii(a, b) < 0; };
    if (names.size() <= 16) {
        // A unit's few classes are put in place one by one, equal names kept in their order,
        // without the merge's buffer.
        QString* first = names.data();
        for (qsizetype i = 1; i < names.size(); ++i) {
            qsizetype at = i;
            if (!before(first[at], first[at - 1]))
                continue;
            QString name = std::move(first[at]);
            for (; at > 0 && before(name, first[at - 1]); --at)
                first[at] = std::move(first[at - 1]);
            first[at] = std::move(name);
        }
    } else {
        std::stable_sort(names.begin(), names.end(), before);
    }
    names.erase(
        std::unique(names.begin(), names.end(), [](const QString& a, const QString& b) { return SameTextAscii(a, b); }),
        names.end());
    return names;
}

QStringList TPermaCodeModifier::EditedClassNames(const QStringList& names, const QList<TPermaCodeClass*>& classes,
                                                 TPermaCodeClass* oldClass, TPermaCodeClass* newClass)
{
    const auto before = [](QStringView a, QStringView b) { return CompareTextAscii(a, b) < 0; };
    qsizetype oldAt = -1;
    if (oldClass) {
        // The names of oldClass's spelling go, all of one entry.
        const QStringView oldName = oldClass->NameView();
        const auto old = std::lower_bound(names.cbegin(), names.cend(), oldName, before);
        if (old == names.cend() || !SameTextAscii(*old, oldName))
            return names;
        // The new name spelt as the entry it takes the place of, as a renamed class's is by the
        // time its registration is written: the names stay as they are.
        if (newClass && old->size() == newClass->NameView().size() &&
            SameCharsAt(old->constData(), newClass->NameView()))
            return names;
        oldAt = old - names.cbegin();
    }
    // Copied into one block with room for the new name, from which the old one goes in place.
    QStringList edited;
    edited.reserve(names.size() + 1);
    edited.append(names);
    if (oldAt >= 0)
        edited.removeAt(oldAt);
    if (!newClass)
        return edited;
    const QStringView newName = newClass->NameView();
    const auto at = std::lower_bound(edited.cbegin(), edited.cend(), newName, before);
    if (at != edited.cend() && SameTextAscii(*at, newName)) {
        // Which spelling is kept depends on the classes' order.
        if (oldClass)
            return PersistentClassNames(classes, oldClass, newClass);
        edited[at - edited.cbegin()] = newClass->Name();
        return edited;
    }
    edited.insert(at - edited.cbegin(), newClass->Name());
    return edited;
}

QStringList TPermaCodeModifier::PersistentClassNames(TPermaCodeClass* oldClass, TPermaCodeClass* newClass)
{
    return PersistentClassNames(PersistentClasses(), oldClass, newClass);
}

namespace {

// A token of the registration call, told by its first character: the ';' outside the brackets
// ends it, a name within the list's brackets is a registered name; depth follows the brackets.
enum class TCallToken { Passes, Name, Ends };

inline TCallToken CallToken(QChar first, int& depth)
{
    if (first == u'(' || first == u'[')
        ++depth;
    else if (first == u')' || first == u']')
        --depth;
    else if (first == u';' && depth <= 0)
        return TCallToken::Ends;
    else if (depth == 2 && TPermaCodeReader::IsIdentChar(first))
        return TCallToken::Name;
    return TCallToken::Passes;
}

// The registration call as the reader's tokens find it, read from the characters where only
// names, blanks and single characters stand on the way: Unsure where a comment, a string or a
// number comes first, which the reader reads. (A comment that joins a name to the next stands
// right after it, where the look stops before taking the next token.)
enum class TRegistrationScan { Found, Missing, Unsure };

// What the scan tells of a character below 128, by one look: a blank (as the reader's IsBlank),
// a name character (IsIdentChar), one that starts a token left to the reader (a comment, a
// string, a number or a real's point); '(' and '/' start one only with the next character.
// Marked are those the search for the call's end stops at: the others only pass.
enum : quint8 { ccBlank = 1, ccName = 2, ccUnsure = 4, ccMark = 8 };

constexpr std::array<quint8, 128> scanClasses = [] {
    std::array<quint8, 128> classes{};
    for (const char16_t c : std::u16string_view(u" \t\r\n"))
        classes[c] = ccBlank;
    for (char16_t c = u'a'; c <= u'z'; ++c)
        classes[c] = ccName;
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        classes[c] = ccName;
    for (char16_t c = u'0'; c <= u'9'; ++c)
        classes[c] = ccName | ccUnsure | ccMark;
    classes[u'_'] = ccName;
    classes[u'#'] = ccName;
    for (const char16_t c : std::u16string_view(u"{'\"."))
        classes[c] = ccUnsure | ccMark;
    for (const char16_t c : std::u16string_view(u"()[];/"))
        classes[c] = ccMark;
    return classes;
}();

inline quint8 ScanClass(char16_t c)
{
    return c < 128 ? scanClasses[c] : 0;
}

// The first character from at on that may be marked, or size: where none of eight characters
// is one of '"' to ';' but ',', '[', ']' or '{', which hold all the marked ones, they are passed
// by one look.
Q_ALWAYS_INLINE qsizetype SkipUnmarked(const char16_t* chars, qsizetype at, qsizetype size)
{
#if defined(__SSE2__) && defined(__x86_64__)
    const __m128i zero = _mm_setzero_si128();
    for (; at + 8 <= size; at += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + at));
        // '"' to ';', told by the distance from '"', unsigned.
        const __m128i range = _mm_cmpeq_epi16(
            _mm_subs_epu16(_mm_sub_epi16(v, _mm_set1_epi16(short(u'"'))), _mm_set1_epi16(short(u';' - u'"'))), zero);
        const __m128i comma = _mm_cmpeq_epi16(v, _mm_set1_epi16(short(u',')));
        const __m128i brackets = _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(short(u'['))),
                                              _mm_cmpeq_epi16(v, _mm_set1_epi16(short(u']'))));
        const __m128i any = _mm_or_si128(_mm_andnot_si128(comma, range),
                                         _mm_or_si128(brackets, _mm_cmpeq_epi16(v, _mm_set1_epi16(short(u'{')))));
        if (const int mask = _mm_movemask_epi8(any); mask != 0)
            return at + __builtin_ctz(unsigned(mask)) / 2;
    }
#endif
    while (at < size && !(ScanClass(chars[at]) & ccMark))
        ++at;
    return at;
}

// Past the name characters from at on, up to size: eight characters a look where they all are.
Q_ALWAYS_INLINE qsizetype SkipName(const char16_t* chars, qsizetype at, qsizetype size)
{
#if defined(__SSE2__) && defined(__x86_64__)
    const __m128i zero = _mm_setzero_si128();
    for (; at + 8 <= size; at += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + at));
        // A letter of either case is one of 'a' to 'z' with bit 5 set; the ranges told by the
        // distance from their first, unsigned.
        const __m128i lower = _mm_or_si128(v, _mm_set1_epi16(0x20));
        const __m128i letter = _mm_cmpeq_epi16(
            _mm_subs_epu16(_mm_sub_epi16(lower, _mm_set1_epi16(short(u'a'))), _mm_set1_epi16(short(u'z' - u'a'))),
            zero);
        const __m128i digit = _mm_cmpeq_epi16(
            _mm_subs_epu16(_mm_sub_epi16(v, _mm_set1_epi16(short(u'0'))), _mm_set1_epi16(short(u'9' - u'0'))), zero);
        const __m128i other = _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(short(u'_'))),
                                           _mm_cmpeq_epi16(v, _mm_set1_epi16(short(u'#'))));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letter, digit), other));
        if (mask != 0xFFFF)
            return at + __builtin_ctz(~unsigned(mask)) / 2;
    }
#endif
    while (at < size && (ScanClass(chars[at]) & ccName))
        ++at;
    return at;
}

// The registration call's name, counted when compiled.
constexpr QStringView registrationCall = u"PermaRegisterClasses";

TRegistrationScan ScanRegistration(QStringView text, qsizetype from, qint64 limit, qint64& start, qint64& end,
                                   QStringList* names)
{
    const qsizetype size = text.size();
    const char16_t* chars = text.utf16();
    qsizetype at = from;
    // Past the blanks to the next token, false where it is not a plain one.
    const auto next = [&] {
        while (at < size && ScanClass(chars[at]) == ccBlank)
            ++at;
        if (at >= size)
            return true;
        const char16_t c = chars[at];
        if (ScanClass(c) & ccUnsure)
            return false;
        const char16_t after = at + 1 < size ? chars[at + 1] : u'\0';
        return !(c == u'(' && after == u'*') && !(c == u'/' && after == u'/');
    };
    // Past the token: a run of name characters or one character.
    const auto pass = [&] {
        if (ScanClass(chars[at++]) & ccName)
            at = SkipName(chars, at, size);
    };
    for (;;) {
        if (!next())
            return TRegistrationScan::Unsure;
        if (at >= size)
            return TRegistrationScan::Missing;
        const qsizetype token = at;
        pass();
        if (at > limit)
            return TRegistrationScan::Missing;
        if (SameTextAscii(text.sliced(token, at - token), registrationCall)) {
            start = token;
            break;
        }
    }
    int depth = 0;
    if (!names) {
        // Only the end is asked for: one look a character passes the names, the blanks and the
        // other single characters, as the tokens below are read. A digit after a name's
        // character is the name's; one after anything else starts a number.
        for (; (at = SkipUnmarked(chars, at, size)) < size; ++at) {
            const char16_t c = chars[at];
            const quint8 kind = ScanClass(c);
            if (!(kind & ccMark))
                continue;
            if (kind & ccName) {
                if (ScanClass(chars[at - 1]) & ccName)
                    continue;
                return TRegistrationScan::Unsure;
            }
            const char16_t after = at + 1 < size ? chars[at + 1] : u'\0';
            if ((kind & ccUnsure) || (c == u'(' && after == u'*') || (c == u'/' && after == u'/'))
                return TRegistrationScan::Unsure;
            if (CallToken(c, depth) == TCallToken::Ends) {
                ++at;
                break;
            }
        }
        end = at;
        return TRegistrationScan::Found;
    }
    const qsizetype named = names->size();
    for (;;) {
        if (!next()) {
            names->resize(named);
            return TRegistrationScan::Unsure;
        }
        if (at >= size)
            break;
        const qsizetype token = at;
        const QChar first = text[at];
        pass();
        const TCallToken kind = CallToken(first, depth);
        if (kind == TCallToken::Ends)
            break;
        if (kind == TCallToken::Name)
            names->append(text.sliced(token, at - token).toString());
    }
    end = at;
    return TRegistrationScan::Found;
}

}  // namespace

bool TPermaCodeModifier::FindRegistration(qint64& start, qint64& end, QStringList* names)
{
    TPermaCodeSection* section = module_->FindSection(TPermaCodeInitializationSection::CodeClass());
    if (!section || !section->IsFiled())
        return false;
    // Behind the held edits, the text is read where it stands.
    if (!BehindHeld(section->StartPos().Offset))
        MakeHeld();
    const qint64 delta = heldDelta_;
    const qint64 limit = section->EndPos().Offset;
    qint64 from = 0;
    qint64 to = 0;
    switch (ScanRegistration(source_, section->StartPos().Offset - delta, limit - delta, from, to, names)) {
    case TRegistrationScan::Found:
        start = from + delta;
        end = to + delta;
        return true;
    case TRegistrationScan::Missing: return false;
    case TRegistrationScan::Unsure: break;
    }
    MakeHeld();
    reader_->Restore({1, 1, section->StartPos().Offset});
    // Tokens: comments and strings never match.
    for (QString token = reader_->ReadToken(); !token.isEmpty() && reader_->Here().Offset <= limit;
         token = reader_->ReadToken()) {
        if (!IsWord(token, u"PermaRegisterClasses"))
            continue;
        start = reader_->TokenPos().Offset;
        // The brackets and the end are told by their one character; only names are made.
        int depth = 0;
        for (QChar first; reader_->SkipToken(first);) {
            const TCallToken kind = CallToken(first, depth);
            if (kind == TCallToken::Ends)
                break;
            if (kind == TCallToken::Name && names) {
                reader_->UnreadToken();
                names->append(reader_->ReadToken());
            }
        }
        end = reader_->Here().Offset;
        return true;
    }
    return false;
}

void TPermaCodeModifier::UpdateClassRegistration(TPermaCodeClass* oldClass, TPermaCodeClass* newClass)
{
    UpdateClassRegistration(oldClass, newClass, nullptr);
}

void TPermaCodeModifier::UpdateClassRegistration(TPermaCodeClass* oldClass, TPermaCodeClass* newClass,
                                                 TKnownClasses* known)
{
    const TTransaction transaction(*this);
    TPermaCodeSection* section = module_->FindSection(TPermaCodeInitializationSection::CodeClass());
    if (!section || !section->IsFiled()) {
        TPermaCodeSection* implementation = module_->ImplementationSection();
        const qint64 at = implementation->EndPos().Offset;
        insertMode_ = imAfter;
        SetCursorPos(at);
        InsertText(QStringLiteral("initialization\r\n\r\n"));
        section = module_->InitializationSection();
        section->SetStartPos({1, 1, at});
        section->SetEndPos({1, 1, cursor_});
    }
    SetCursorPos(section->StartPos().Offset);
    SkipLine();
    qint64 start = 0;
    qint64 end = 0;
    if (FindRegistration(start, end))
        DeleteLines(start, end, 1);
    QStringList names;
    if (known && known->Valid) {
        names = EditedClassNames(known->Names, known->Classes, oldClass, newClass);
    } else if (known) {
        bool readRegistration = false;
        QList<TPermaCodeClass*> classes = PersistentClasses(&readRegistration);
        QStringList current = PersistentClassNames(classes, nullptr, nullptr);
        names = EditedClassNames(current, classes, oldClass, newClass);
        // Classes found persistent by the registration just taken out may be found otherwise
        // once it is written again.
        if (!readRegistration)
            *known = {std::move(classes), std::move(current), true};
    } else {
        names = PersistentClassNames(oldClass, newClass);
    }
    if (known && known->Valid) {
        known->Edited = names;
        known->EditedOld = oldClass;
        known->EditedNew = newClass;
    }
    if (names.isEmpty())
        return;
    // The call's text, a line a name, made in one block.
    static constexpr QStringView head = u"  PermaRegisterClasses([\r\n    ";
    static constexpr QStringView separator = u",\r\n    ";
    static constexpr QStringView tail = u"\r\n  ]);\r\n";
    qsizetype size = head.size() + tail.size() + separator.size() * (names.size() - 1);
    for (const QString& name : std::as_const(names))
        size += name.size();
    QString call(size, Qt::Uninitialized);
    QChar* out = call.data();
    const auto put = [&](QStringView piece) { out = std::copy(piece.begin(), piece.end(), out); };
    put(head);
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0)
            put(separator);
        put(names.at(i));
    }
    put(tail);
    insertMode_ = imBefore;
    InsertText(call);
}

int TPermaCodeModifier::ForwardLinesLaidOut(TPermaCodeTypes* types, const TNameSet& current,
                                            TPermaCodeType* renamed) const
{
    // A forward or a class, the types met here, told by their class alone; others as they derive.
    const auto isForward = [](TPermaCodeType* type) {
        const TClass cls = type->ClassType();
        if (cls == &TPermaCodeClassForward::staticMetaObject || cls == &TPermaCodeClass::staticMetaObject)
            return cls == &TPermaCodeClassForward::staticMetaObject;
        return CodeCast<TPermaCodeClassForward>(type) != nullptr;
    };
    // The leading forwards of current names, in name order: the names are looked for in one walk
    // of the set. One out of order ends the run, and so the count, as a current one after it does.
    int count = 0;
    qsizetype from = 0;
    // The prior name was found by the set's walk, which then tells the order of the next one.
    bool priorWalked = false;
    for (QStringView prior; count < types->Count(); ++count) {
        TPermaCodeType* type = types->Items(count);
        const QStringView name = type->NameView();
        bool walked = false;
        if (type != renamed && !(isForward(type) && current.ContainsNext(name, from, walked)))
            break;
        if (count > 0 && !(priorWalked && walked) && CompareTextAscii(prior, name) >= 0)
            break;
        prior = name;
        priorWalked = walked;
    }
    for (int i = count; i < types->Count(); ++i) {
        TPermaCodeType* type = types->Items(i);
        if (type == renamed || (isForward(type) && current.Contains(type->NameView())))
            return 0;
    }
    if (count == 0)
        return 0;
    // The lines are read in the text as it stands, which is the text held edits leave before the
    // first of them: where the reading reaches that far, the edits are made and it reads again.
    qint64 reach = 0;
    const auto laidOut = [&]() -> int {
        const QStringView text(source_);
        // Whether piece (never empty) stands at at, compared in place: the blanks and the line
        // break character by character, the rest as a block.
        const auto read = [&](qint64 at, QStringView piece) {
            reach = qMax(reach, at + piece.size());
            if (at < 0 || at + piece.size() > text.size())
                return false;
            const QChar* here = text.data() + at;
            if (piece.size() <= 2)
                return here[0] == piece[0] && (piece.size() == 1 || here[1] == piece[1]);
            return std::memcmp(piece.data(), here, size_t(piece.size()) * sizeof(QChar)) == 0;
        };
        const qsizetype firstLineEnd = text.indexOf(u'\n', types->StartPos().Offset);
        reach = firstLineEnd < 0 ? text.size() : firstLineEnd + 1;
        if (firstLineEnd < 0)
            return 0;
        // One line a forward, from the paragraph's second line on.
        constexpr QStringView tail = TPermaCodeClassForward::Tail;
        static constexpr QStringView margin = u"  ";
        static constexpr QStringView crLf = u"\r\n";
        qint64 at = firstLineEnd + 1;
        for (int i = 0; i < count; ++i) {
            const QStringView name = types->Items(i)->NameView();
            const qint64 end = at + 2 + name.size() + tail.size();
            const qint64 lineEnd = end + lineBreak_.size();
            // A whole line within the text is compared in one go, which reads up to its end as
            // the pieces' reads would; one that differs is read again piece by piece.
            if (lineEnd <= text.size()) {
                const QChar* here = text.data() + at;
                const QChar* lineBreak = text.data() + end;
                if (here[0] == u' ' && here[1] == u' ' && SameCharsAt(here + 2, name) &&
                    std::memcmp(here + 2 + name.size(), tail.data(), sizeof(char16_t) * tail.size()) == 0 &&
                    lineBreak[0] == lineBreak_[0] && (lineBreak_.size() == 1 || lineBreak[1] == lineBreak_[1])) {
                    reach = qMax(reach, lineEnd);
                    at = lineEnd;
                    continue;
                }
            }
            if (!read(at, margin) || !read(at + 2, name) || !read(end - tail.size(), tail) || !read(end, lineBreak_))
                return 0;
            at = lineEnd;
        }
        // Then an empty line and a line that is not blank, which the full rewrite keeps.
        if (!read(at, lineBreak_))
            return 0;
        qint64 next = at + lineBreak_.size();
        while (next < text.size() && (text[next] == u' ' || text[next] == u'\t'))
            ++next;
        reach = qMax(reach, next + 1);
        if (next < text.size() && (text[next] == u'\n' || read(next, crLf)))
            return 0;
        return count;
    };
    const int laid = laidOut();
    if (held_.empty() || reach <= held_.front().Base)
        return laid;
    MakeHeld();
    return laidOut();
}

bool TPermaCodeModifier::UpdateForwardLines(TPermaCodeTypes* types, const TNameSet& current, const QStringList& names,
                                            TPermaCodeType* renamed, int laidOut)
{
    if (names.size() < 2)
        return false;
    int count = laidOut >= 0 ? laidOut : ForwardLinesLaidOut(types, current, renamed);
    if (count == 0)
        return false;
    // Read where ForwardLinesLaidOut read it, before any held edit.
    const qsizetype firstLineEnd = source_.indexOf(u'\n', types->StartPos().Offset);
    // A line's length but its name's.
    constexpr QStringView tail = TPermaCodeClassForward::Tail;
    const qsizetype lineSize = 2 + tail.size() + lineBreak_.size();

    // The lines of the names that go out or come in, and no others: a run of lines that go out
    // and the line that comes in after them are one change.
    insertMode_ = imAfter;
    qint64 at = firstLineEnd + 1;
    qint64 removed = 0;
    const auto change = [&](const QString& text, TPermaCodeObject* written) {
        if (removed == 0 && text.isEmpty() && putOff_.empty())
            return;
        const qsizetype from = shiftLog_.Count();
        Change(at, removed, text);
        if (written)
            written->SkipShifts(from);
        at += text.size();
        removed = 0;
    };
    int index = 0;
    for (int j = 0; index < count || j < names.size();) {
        TPermaCodeType* forward = index < count ? types->Items(index) : nullptr;
        const QStringView name = forward ? forward->NameView() : QStringView();
        // A line that stays, as most do, is told by its name spelt the same, compared in place.
        const bool same =
            forward && j < names.size() && name.size() == names[j].size() && SameCharsAt(name.data(), names[j]);
        const int order = same ? 0 : !forward ? 1 : j == names.size() ? -1 : CompareTextAscii(name, names[j]);
        if (same) {
            change({}, nullptr);
            at += name.size() + lineSize;
            ++index;
            ++j;
            continue;
        }
        if (order <= 0) {
            removed += name.size() + lineSize;
            types->DestroyObject(forward);
            --count;
        }
        if (order >= 0) {
            auto* added = new TPermaCodeClassForward();
            types->InsertObject(index, added);
            const QString& addedName = names[j];
            added->SetName(addedName);
            SetCursorPos(at);
            // The line as the forward writes itself one step in at a line's start, with its line
            // break, in one string; its span is where the writer would put it.
            QString line(lineSize + addedName.size(), Qt::Uninitialized);
            QChar* out = line.data();
            const auto put = [&](QStringView piece) { out = std::copy(piece.begin(), piece.end(), out); };
            put(u"  ");
            put(addedName);
            put(tail);
            put(lineBreak_);
            const qsizetype written = addedName.size() + tail.size();
            added->SetStartPos({3, 1, at + 2});
            added->SetEndPos({int(3 + written), 1, at + 2 + written});
            change(line, added);
            ++index;
            ++count;
            ++j;
        }
    }
    change({}, nullptr);
    SetCursorPos(at + lineBreak_.size());
    return true;
}

void TPermaCodeModifier::UpdateClassForward(TPermaCodeClass* oldClass, TPermaCodeClass* newClass)
{
    UpdateClassForward(oldClass, newClass, {});
}

void TPermaCodeModifier::UpdateClassForward(TPermaCodeClass* oldClass, TPermaCodeClass* newClass,
                                            const TKnownClasses& known)
{
    UpdateClassForward(oldClass, newClass, known, {});
}

void TPermaCodeModifier::UpdateClassForward(TPermaCodeClass* oldClass, TPermaCodeClass* newClass,
                                            const TKnownClasses& known, const TKnownClasses& putOff)
{
    const TTransaction transaction(*this);
    TPermaCodeSection* section = module_->FindSection(TPermaCodeInterfaceSection::CodeClass());
    TPermaCodeTypes* types = section ? section->FindTypes() : nullptr;
    if (!types)
        return;
    // The persistent classes before and after the edit, from one look at the unit: taking the
    // forwards out changes neither.
    const QList<TPermaCodeClass*> classes = known.Valid ? known.Classes : PersistentClasses();
    const TNameSet current(known.Valid ? known.Names : PersistentClassNames(classes, nullptr, nullptr));
    const QStringList names = known.Valid && known.Edited && known.EditedOld == oldClass && known.EditedNew == newClass
                                  ? *known.Edited
                                  : EditedClassNames(current.Names(), classes, oldClass, newClass);
    TPermaCodeType* renamed = nullptr;
    int renamedLaidOut = -1;
    if (putOff.Valid) {
        // The update put off by a rename is left out only where it would have changed the lines
        // to those of the same current names, from which this one changes them as it does now.
        const bool sameNames = putOff.Names == current.Names() && putOff.Names.size() >= 2 && names.size() >= 2;
        // The old forward's line goes with the others where taking it out alone would have left
        // the lines so laid out: one line with more after it.
        if (putOff.Forward && sameNames) {
            renamedLaidOut = ForwardLinesLaidOut(types, current, putOff.Forward);
            for (int i = 0; i + 1 < renamedLaidOut && !renamed; ++i)
                if (types->Items(i) == putOff.Forward)
                    renamed = putOff.Forward;
        }
        if (!renamed) {
            // The old forward would leave the unit uncompilable.
            if (putOff.Forward)
                DeleteObjectLines(putOff.Forward, 2);
            if (!sameNames || ForwardLinesLaidOut(types, current) == 0)
                UpdateClassForward(nullptr, nullptr, putOff);
        }
    }
    // Forwards laid out as this rewrite leaves them change line by line, to the same text; the
    // layout is the one just found with the old forward among them, as nothing has changed since.
    if (UpdateForwardLines(types, current, names, renamed, renamed ? renamedLaidOut : -1))
        return;
    for (int i = types->Count() - 1; i >= 0; --i) {
        TPermaCodeType* type = types->Items(i);
        if (CodeCast<TPermaCodeClassForward>(type) && current.Contains(type->NameView())) {
            DeleteObjectLines(type, 2);
        }
    }
    if (names.size() < 2)
        return;
    SetCursorPos(types->StartPos().Offset);
    SkipLine();
    insertMode_ = imAfter;
    for (int i = 0; i < names.size(); ++i) {
        auto* forward = new TPermaCodeClassForward();
        types->InsertObject(i, forward);
        forward->SetName(names[i]);
        InsertObjectText(forward, 1, {}, lineBreak_);
        cursor_ += lineBreak_.size();
    }
    InsertNewLine(1);
}

void TPermaCodeModifier::UpdateUnit()
{
    const TTransaction transaction(*this);
    UpdateClassForward(nullptr, nullptr);
    UpdateClassRegistration(nullptr, nullptr);
}

// --- Uses clauses -----------------------------------------------------------------------

TPermaCodeSection* TPermaCodeModifier::UsesSection(TPermaCodeScope scope)
{
    return scope == scInterface ? module_->InterfaceSection() : module_->ImplementationSection();
}

void TPermaCodeModifier::AdjustForUnitNamesInInterface(QStringList& unitNames)
{
    TPermaCodeSection* section = module_->FindSection(TPermaCodeInterfaceSection::CodeClass());
    TPermaCodeUsesClause* clause = section ? section->FindUsesClause() : nullptr;
    if (!clause)
        return;
    for (QString& name : unitNames)
        if (clause->Find(name))
            name.clear();
}

void TPermaCodeModifier::AddUses(const QStringList& unitNames, TPermaCodeScope scope)
{
    const TTransaction transaction(*this);
    TPermaCodeSection* section = UsesSection(scope);
    TPermaCodeUsesClause* clause = section->FindUsesClause();
    QStringList names;
    for (const QString& name : unitNames)
        if (!name.isEmpty() && !(clause && clause->Find(name)) && !names.contains(name, Qt::CaseInsensitive))
            names.append(name);
    if (names.isEmpty())
        return;
    qint64 from = 0;
    if (clause) {
        // Behind the last unit, whose span stays its name.
        insertMode_ = imAfter;
        SetCursorPos(clause->EndPos().Offset - 1);
        from = cursor_;
        InsertText(QStringLiteral(", ") + names.join(QStringLiteral(", ")), true);
    } else {
        insertMode_ = imAfter;
        SetCursorPos(section->StartPos().Offset);
        SkipLine();
        from = cursor_;
        InsertText(QStringLiteral("\r\nuses\r\n  ") + names.join(QStringLiteral(", ")) + QStringLiteral(";\r\n"));
        clause = new TPermaCodeUsesClause();
        section->InsertObject(0, clause);
        const qint64 start = source_.indexOf(QStringLiteral("uses"), from);
        clause->SetStartPos({1, 1, start});
        clause->SetEndPos({1, 1, source_.indexOf(u';', start) + 1});
    }
    for (const QString& name : names) {
        const qsizetype at = source_.indexOf(name, from);
        TPermaCodeUses* uses = clause->Add();
        uses->SetName(name);
        uses->SetStartPos({1, 1, at});
        uses->SetEndPos({1, 1, at + name.size()});
        from = at + name.size();
    }
}

void TPermaCodeModifier::DeleteUses(TPermaCodeUsesClause* clause, TPermaCodeUses* uses)
{
    const qint64 start = uses->StartPos().Offset;
    // The entry runs through its "in 'file'".
    reader_->Restore({1, 1, uses->EndPos().Offset});
    qint64 end = uses->EndPos().Offset;
    if (IsWord(reader_->ReadToken(), u"in")) {
        reader_->SkipSpace();
        if (!reader_->ReadString().isEmpty())
            end = reader_->Here().Offset;
    }
    const qint64 clauseStart = clause->StartPos().Offset;
    const qint64 clauseEnd = clause->EndPos().Offset;
    qint64 at = start;
    while (at > clauseStart && !TPermaCodeReader::IsIdentChar(source_.at(at - 1)) && source_.at(at - 1) != u',')
        --at;
    if (at > clauseStart && source_.at(at - 1) == u',') {
        SetCursorPos(at - 1);
        DeleteText(end - (at - 1));
    } else {
        at = end;
        while (at < clauseEnd && !TPermaCodeReader::IsIdentChar(source_.at(at)) && source_.at(at) != u',')
            ++at;
        if (at >= clauseEnd || source_.at(at) != u',')
            throw EPermaCodeError(QStringLiteral("Cannot remove unit %1 from its uses clause").arg(uses->Name()),
                                  uses->StartPos(), esFatal);
        ++at;
        while (at < clauseEnd && TPermaCodeReader::IsBlank(source_.at(at)))
            ++at;
        SetCursorPos(start);
        DeleteText(at - start);
    }
    delete uses;
}

void TPermaCodeModifier::RemoveUses(const QStringList& unitNames, TPermaCodeScope scope)
{
    const TTransaction transaction(*this);
    TPermaCodeSection* section = module_->FindSection(
        scope == scInterface ? TPermaCodeInterfaceSection::CodeClass() : TPermaCodeImplementationSection::CodeClass());
    TPermaCodeUsesClause* clause = section ? section->FindUsesClause() : nullptr;
    for (const QString& name : unitNames) {
        TPermaCodeUses* uses = clause && !name.isEmpty() ? clause->Find(name) : nullptr;
        if (!uses)
            continue;
        if (clause->Count() < 2) {
            DeleteObjectLines(clause, 2);
            return;
        }
        DeleteUses(clause, uses);
    }
}

// --- Members and routines ---------------------------------------------------------------

void TPermaCodeModifier::InsertMember(TPermaCodeClass* cls, TPermaCodeMember* member, TPermaCodeMember* prior,
                                      TPermaCodeMember* next)
{
    TPermaCodeDivision* division = CodeCast<TPermaCodeDivision>(member->Owner());
    // Put before a member of its own division, which starts at its visibility word, the member
    // lies within the division's span as the insertion moves it.
    bool within = false;
    if (next && next->IsFiled()) {
        within = division && next->Owner() == division && division->Visibility() != viDefault;
        insertMode_ = imBefore;
        const qint64 at = next->StartPos().Offset;
        SetCursorPos(at);
        qint64 column = 0;
        const QStringView blanks = LineBlanks(at, column);
        InsertObjectText(member, 2, cursor_ == at ? column : ColumnOf(cursor_), {}, {lineBreak_, blanks});
    } else if (prior && prior->IsFiled()) {
        insertMode_ = imAfter;
        SetCursorPos(prior->EndPos().Offset);
        qint64 column = 0;
        // Behind a line break: the object's column is the blanks'.
        const QStringView blanks = LineBlanks(prior->StartPos().Offset, column);
        InsertObjectText(member, 2, blanks.size(), {lineBreak_, blanks}, {});
    } else if (division && division->IsFiled() && division->Visibility() != viDefault) {
        // A division without members in the text: behind its visibility word.
        insertMode_ = imAfter;
        SetCursorPos(division->StartPos().Offset);
        ReadToken();
        InsertObjectText(member, 2, Lead(lineBreak_, IndentationAt(division->StartPos().Offset), u"  "), {});
    } else if (division) {
        // A new division: among the divisions in the text by visibility, else before "end".
        TPermaCodeDivision* priorFound = nullptr;
        TPermaCodeDivision* nextFound = nullptr;
        for (int i = 0; i < cls->DivisionCount(); ++i) {
            TPermaCodeDivision* other = cls->Divisions(i);
            if (other == division || !other->IsFiled())
                continue;
            if (other->Visibility() > division->Visibility() &&
                (!nextFound || other->StartPos().Offset < nextFound->StartPos().Offset))
                nextFound = other;
            if (other->Visibility() <= division->Visibility() &&
                (!priorFound || other->EndPos().Offset > priorFound->EndPos().Offset))
                priorFound = other;
        }
        const QString classIndent = IndentationAt(cls->StartPos().Offset);
        if (nextFound) {
            insertMode_ = imBefore;
            SetCursorPos(nextFound->StartPos().Offset);
            InsertObjectText(division, 1, {}, lineBreak_ + classIndent);
        } else if (priorFound) {
            insertMode_ = imAfter;
            SetCursorPos(priorFound->EndPos().Offset);
            InsertObjectText(division, 1, lineBreak_ + classIndent, {});
        } else {
            insertMode_ = imBefore;
            SetCursorPos(cls->EndPos().Offset);
            if (!FindText(QStringLiteral("end"), true) || cursor_ < cls->StartPos().Offset)
                throw EPermaCodeError(QStringLiteral("Expected 'end'"), cls->StartPos(), esFatal);
            InsertObjectText(division, 1);
            insertMode_ = imAfter;
            InsertText(lineBreak_ + classIndent);
        }
        return;
    }
    if (division && !within)
        Extend(division, member->StartPos().Offset, member->EndPos().Offset);
}

namespace {

// The neighbours of tmpl's kind found, or those among all members when neither of them is in
// the text. The next one is asked first: one in the text is where the member goes, whatever stands
// before it.
void NeighboursInText(TPermaCodeClass* cls, TPermaCodeMember* tmpl, TPermaCodeMember*& prior, TPermaCodeMember*& next)
{
    if (!(next && next->IsFiled()) && !(prior && prior->IsFiled()))
        cls->FindNearestMembers({}, tmpl, next, prior, {tmpl->Visibility()});
}

}  // namespace

TPermaCodeField* TPermaCodeModifier::AddField(TPermaCodeClass* cls, TPermaCodeField* tmpl)
{
    if (!cls || !tmpl)
        return nullptr;
    return AddFieldNear(cls, tmpl, nullptr, nullptr, false);
}

TPermaCodeField* TPermaCodeModifier::AddFieldNear(TPermaCodeClass* cls, TPermaCodeField* tmpl, TPermaCodeMember* prior,
                                                  TPermaCodeMember* next, bool found)
{
    const TTransaction transaction(*this);
    if (!found)
        cls->FindNearestFields(tmpl, prior, next);
    NeighboursInText(cls, tmpl, prior, next);
    TPermaCodeField* field = cls->AddField(tmpl->Visibility());
    field->Assign(tmpl);
    field->SetStartPos({});
    field->SetEndPos({});
    InsertMember(cls, field, prior, next);
    return field;
}

TPermaCodeProc* TPermaCodeModifier::AddProcNamed(TPermaCodeProc* tmpl, const QString& name)
{
    TPermaCodeSection* section = module_->ImplementationSection();
    TPermaCodeProcs* procs = section->FindProcs();
    if (!procs)
        procs = new TPermaCodeProcs(section);
    // Made whole before it joins the section, which then files it once, under its name.
    auto made = std::make_unique<TPermaCodeProc>(nullptr);
    made->Assign(tmpl);
    made->SetName(name);
    procs->AddObject(made.get());
    TPermaCodeProc* proc = made.release();
    // The neighbours by name among the routines in the text. The neighbours among all routines
    // are those in the text when they are in it, which spares asking each routine where it stands;
    // a next one in the text is the next one in the text, whatever stands before it.
    TPermaCodeProc* prior = nullptr;
    TPermaCodeProc* next = nullptr;
    section->InsertProc(proc, prior, next);
    proc->SetStartPos({});
    proc->SetEndPos({});
    if (next ? !next->IsFiled() : prior && !prior->IsFiled())
        section->FindProcNeighbours(proc, name, true, prior, next);
    if (prior && !next) {
        insertMode_ = imAfter;
        SetCursorPos(prior->EndPos().Offset);
        SkipLine();
        InsertObjectText(proc, 0, lineBreak_, lineBreak_);
        cursor_ += lineBreak_.size();
        return proc;
    }
    insertMode_ = imBefore;
    SetCursorPos(next ? next->StartPos().Offset : section->EndPos().Offset);
    InsertObjectText(proc, 0, ColumnOf(cursor_), {}, {lineBreak_, lineBreak_});
    return proc;
}

TPermaCodeProc* TPermaCodeModifier::AddProc(TPermaCodeProc* tmpl)
{
    if (!tmpl)
        return nullptr;
    const TTransaction transaction(*this);
    return AddProcNamed(tmpl, tmpl->Name());
}

TPermaCodeMethod* TPermaCodeModifier::AddMethod(TPermaCodeClass* cls, TPermaCodeMethod* tmpl)
{
    if (!cls || !tmpl)
        return nullptr;
    return AddMethodNear(cls, tmpl, cls->FindMethodsNear(tmpl));
}

TPermaCodeMethod* TPermaCodeModifier::AddMethodNear(TPermaCodeClass* cls, TPermaCodeMethod* tmpl,
                                                    const TPermaCodeClass::TMethodsNear& near)
{
    const TTransaction transaction(*this);
    TPermaCodeMember* prior = near.Prior;
    TPermaCodeMember* next = near.Next;
    NeighboursInText(cls, tmpl, prior, next);
    // Made whole before it joins its division, so that its routine's name, which takes the class's
    // name in front, is made once, when it has joined.
    auto made = std::make_unique<TPermaCodeMethod>(nullptr);
    made->Assign(tmpl);
    TPermaCodeDivision* division = cls->FindDivision(tmpl->Visibility());
    if (!division)
        division = cls->AddDivision(tmpl->Visibility());
    division->AddObject(made.get());
    TPermaCodeMethod* method = made.release();
    // Its host is cls, whose division it joined: its qualified name is made from cls's name.
    QString qualifiedName;
    AssignJoined(qualifiedName, {cls->NameView(), u".", method->NameView()});
    method->ProcLink()->SetName(qualifiedName);
    method->SetStartPos({});
    method->SetEndPos({});
    InsertMember(cls, method, prior, next);
    if (auto* templateProc = static_cast<TPermaCodeProc*>(tmpl->Proc())) {
        TPermaCodeProc* proc = AddProcNamed(templateProc, qualifiedName);
        method->ProcLink()->SetInstance(proc);
        // The class's only method: none was there before it.
        if (near.Count == 0) {
            insertMode_ = imBefore;
            const qint64 at = proc->StartPos().Offset;
            SetCursorPos(at);
            InsertNewLine(2);
            SetCursorPos(at);
            InsertText(cls->ImplementationComment());
        }
    }
    return method;
}

TPermaCodeProperty* TPermaCodeModifier::AddProperty(TPermaCodeClass* cls, TPermaCodeProperty* tmpl)
{
    if (!cls || !tmpl)
        return nullptr;
    return AddPropertyAndField(cls, tmpl, nullptr);
}

TPermaCodeProperty* TPermaCodeModifier::AddPropertyAndField(TPermaCodeClass* cls, TPermaCodeProperty* tmpl,
                                                            TPermaCodeField* field)
{
    const TTransaction transaction(*this);
    // The property and both its accessors are looked for in one pass. Each accessor takes the
    // class's method of its name, else a new one; the setter's findings then take in the getter's
    // method when it is added. Without methods, each accessor's are looked for when it is added.
    TPermaCodeMethod* getter = tmpl->Getter();
    TPermaCodeMethod* setter = tmpl->Setter();
    const QString getterName = getter ? getter->Name() : QString();
    const QString setterName = setter ? setter->Name() : QString();
    const TPermaCodeClass::TPropertyNear near =
        cls->FindPropertyNear(tmpl, getter, getterName, setter, setterName, field);
    // The field's neighbours are its kind's, which the property and the accessors are not.
    if (field)
        AddFieldNear(cls, field, near.FieldPrior, near.FieldNext, near.HasFields);
    TPermaCodeMember* prior = near.Prior;
    TPermaCodeMember* next = near.Next;
    if (!near.HasProperties)
        cls->FindNearestProperties(tmpl, prior, next);
    NeighboursInText(cls, tmpl, prior, next);
    TPermaCodeProperty* property = cls->AddProperty(tmpl->Visibility());
    property->Assign(tmpl);
    property->SetStartPos({});
    property->SetEndPos({});
    InsertMember(cls, property, prior, next);
    TPermaCodeClass::TMethodsNear setterNear = near.Setter;
    if (getter) {
        auto* method = static_cast<TPermaCodeMethod*>(near.Getter.Named);
        if (!method) {
            method =
                AddMethodNear(cls, getter, near.HasMethods ? near.Getter : cls->FindMethodsNear(getter, &getterName));
            if (setter && near.HasMethods)
                setterNear = cls->MethodsNearAfter(setterNear, setter, setterName, method);
        }
        property->SetGetter(method);
    }
    if (setter) {
        if (!near.HasMethods)
            setterNear = cls->FindMethodsNear(setter, &setterName);
        auto* method = static_cast<TPermaCodeMethod*>(setterNear.Named);
        if (!method)
            method = AddMethodNear(cls, setter, setterNear);
        // The same method as both accessors is the getter, as it was first.
        if (setter == getter)
            property->SetGetter(method);
        else
            property->SetSetter(method);
    }
    return property;
}

namespace {

// Whether a method stands next to method in its division, both counted as the class's methods
// are: then the class has more than one, told without walking its members.
bool MethodBeside(TPermaCodeMethod* method)
{
    const TClass methodClass = TPermaCodeMethod::CodeClass().Class;
    TPermaCodeObject* owner = method->Owner();
    if (!owner || method->ClassType() != methodClass)
        return false;
    const qsizetype at = owner->IndexOfObject(method);
    const auto isMethod = [&](qsizetype i) {
        return i >= 0 && i < owner->ObjectCount() && owner->Objects(int(i))->ClassType() == methodClass;
    };
    return at >= 0 && (isMethod(at - 1) || isMethod(at + 1));
}

}  // namespace

void TPermaCodeModifier::DeleteProc(TPermaCodeProc* proc)
{
    if (!proc)
        return;
    const TTransaction transaction(*this);
    DeleteObjectLines(proc, 2);
}

void TPermaCodeModifier::DeleteMember(TPermaCodeMember* member)
{
    if (!member)
        return;
    const TTransaction transaction(*this);
    RemoveMember(member);
}

void TPermaCodeModifier::DeleteField(TPermaCodeMember* field)
{
    DeleteMember(field);
}

void TPermaCodeModifier::DeleteMethod(TPermaCodeMethod* method)
{
    if (!method)
        return;
    const TTransaction transaction(*this);
    RemoveMethod(method);
}

void TPermaCodeModifier::DeleteProperty(TPermaCodeProperty* prop)
{
    if (!prop)
        return;
    const TTransaction transaction(*this);
    RemoveProperty(prop);
}

void TPermaCodeModifier::RemoveMember(TPermaCodeMember* member)
{
    if (!member)
        return;
    // Routines and accessors go with their text.
    if (auto* method = CodeCast<TPermaCodeMethod>(member); method && method->Proc()) {
        RemoveMethod(method);
        return;
    }
    if (auto* property = CodeCast<TPermaCodeProperty>(member)) {
        if (property->Getter() || property->Setter()) {
            RemoveProperty(property);
            return;
        }
        // Its names find no method: the property goes below without looking them up again.
        property->SetGetterName({});
        property->SetSetterName({});
    }
    RemoveMemberText(member, CodeCast<TPermaCodeField>(member) != nullptr);
}

void TPermaCodeModifier::RemoveMemberText(TPermaCodeMember* member, bool field)
{
    auto* division = CodeCast<TPermaCodeDivision>(member->Owner());
    // A name of "A, B: T" goes with one comma; the others keep the statement. Only fields are
    // declared so.
    TPermaCodeMember* sharing = nullptr;
    const qint64 memberStart = member->StartPos().Offset;
    for (int i = 0; field && division && memberStart != 0 && i < division->Count(); ++i)
        if (TPermaCodeMember* other = division->Items(i); other != member && other->StartPos().Offset == memberStart)
            sharing = other;
    if (sharing && member->IsFiled()) {
        MakeHeld();
        reader_->Restore({1, 1, member->StartPos().Offset});
        qint64 nameStart = -1;
        qint64 nameEnd = -1;
        for (QString token = reader_->ReadToken(); !token.isEmpty() && token != u':'; token = reader_->ReadToken())
            if (SameTextAscii(token, member->Name())) {
                nameStart = reader_->TokenPos().Offset;
                nameEnd = reader_->Here().Offset;
                break;
            }
        if (nameStart < 0)
            throw EPermaCodeError(QStringLiteral("Cannot find %1 in its declaration").arg(member->Name()),
                                  member->StartPos(), esFatal);
        reader_->Restore({1, 1, nameEnd});
        if (reader_->ReadToken() == u',') {
            reader_->SkipSpace();
            SetCursorPos(nameStart);
            DeleteText(reader_->Here().Offset - nameStart);
        } else {
            // The last name: the comma before it.
            const qint64 comma = source_.lastIndexOf(u',', nameStart);
            if (comma < member->StartPos().Offset)
                throw EPermaCodeError(QStringLiteral("Cannot find %1 in its declaration").arg(member->Name()),
                                      member->StartPos(), esFatal);
            SetCursorPos(comma);
            DeleteText(nameEnd - comma);
        }
        member->SetStartPos({});
        member->SetEndPos({});
        division->DestroyObject(member);
        return;
    }
    DeleteObjectLines(member, 1);
    if (division && division->Count() == 0)
        DeleteObjectLines(division, 1);
}

void TPermaCodeModifier::RemoveMethod(TPermaCodeMethod* method)
{
    if (!method)
        return;
    TPermaCodeClass* host = method->HostClass();
    // Each routine the link finds goes, the next of its name found once one has gone.
    while (auto* proc = static_cast<TPermaCodeProc*>(method->Proc())) {
        const bool only = host && !MethodBeside(method) && host->HasOneMethod();
        DeleteObjectLines(proc, 2);
        if (only)
            DeleteNamedCommentBefore(host->Name());
    }
    RemoveMemberText(method, false);
}

namespace {

// What deleting a property asks of its host class's members, found in one walk of them: the
// methods of the names its accessors' links keep (a link with no instance resolves to the first),
// and the class's other properties.
class TAccessorsFound {
public:
    TAccessorsFound(TPermaCodeClass* host, TPermaCodeProperty* prop)
        : getterName_(prop->GetterLink().KeptName()), setterName_(prop->SetterLink().KeptName())
    {
        const TClass methodClass = TPermaCodeMethod::CodeClass().Class;
        const TClass propertyClass = TPermaCodeProperty::CodeClass().Class;
        for (int d = 0; host && d < host->DivisionCount(); ++d) {
            const TPermaCodeDivision* division = host->Divisions(d);
            for (int i = 0; i < division->Count(); ++i) {
                TPermaCodeMember* member = division->Items(i);
                const TClass cls = member->ClassType();
                if (cls == methodClass) {
                    const QStringView name = member->NameView();
                    if (!getterName_.isEmpty() && SameTextAscii(name, getterName_))
                        named_[0].append(member);
                    if (!setterName_.isEmpty() && SameTextAscii(name, setterName_))
                        named_[1].append(member);
                } else if (cls == propertyClass && member != prop) {
                    others_.append(static_cast<TPermaCodeProperty*>(member));
                }
            }
        }
    }

    // The methods of the getter's (0) or the setter's (1) link's name, in the class's order.
    const QVarLengthArray<TPermaCodeMember*, 2>& Named(int link) const { return named_[link]; }
    TPermaCodeMethod* FirstNamed(int link) const
    {
        return named_[link].isEmpty() ? nullptr : static_cast<TPermaCodeMethod*>(named_[link].front());
    }
    // Whether another property of the class uses the accessor, as UsesAccessor tells.
    bool Shared(TPermaCodeMethod* accessor) const
    {
        return std::any_of(others_.begin(), others_.end(),
                           [&](TPermaCodeProperty* other) { return other->UsesAccessor(accessor); });
    }

private:
    QStringView getterName_;
    QStringView setterName_;
    QVarLengthArray<TPermaCodeMember*, 2> named_[2];
    QVarLengthArray<TPermaCodeProperty*, 16> others_;
};

}  // namespace

void TPermaCodeModifier::RemoveProperty(TPermaCodeProperty* prop)
{
    if (!prop)
        return;
    const TAccessorsFound found(prop->HostClass(), prop);
    // Getter() and Setter() as they answer, a link with no instance resolved as they resolve it.
    const TPermaCodeMethodLink& getterLink = prop->GetterLink();
    const TPermaCodeMethodLink& setterLink = prop->SetterLink();
    auto* getter = static_cast<TPermaCodeMethod*>(getterLink.LinkedInstance());
    if (!getter && (getter = found.FirstNamed(0)))
        prop->SetGetter(getter);
    auto* setter = static_cast<TPermaCodeMethod*>(setterLink.LinkedInstance());
    if (setter && setter->NameView().isEmpty())
        setter = nullptr;
    else if (!setter && (setter = found.FirstNamed(1)))
        prop->SetSetter(setter);
    // The methods of each link's name that stay once the accessors that go have gone, those
    // counted out as they go, asked before any goes.
    TPermaCodeMethod* const accessors[] = {getter, setter == getter ? nullptr : setter};
    qsizetype staying[] = {found.Named(0).size(), found.Named(1).size()};
    bool among[2][2] = {};
    for (int a = 0; a < 2; ++a)
        for (int link = 0; link < 2; ++link)
            among[a][link] = accessors[a] && found.Named(link).contains(accessors[a]);
    // The class's other properties, asked where they stand: deleting an accessor takes none of
    // them out of the class.
    for (int a = 0; a < 2; ++a) {
        if (!accessors[a] || found.Shared(accessors[a]))
            continue;
        staying[0] -= among[a][0];
        staying[1] -= among[a][1];
        RemoveMethod(accessors[a]);
    }
    prop->SetGetter(nullptr);
    prop->SetSetter(nullptr);
    // A link that still keeps its name finds a method of it that stays, which goes too as
    // RemoveMember takes it; else the names find none and are not looked up again.
    if ((staying[0] > 0 && !getterLink.KeptName().isEmpty()) || (staying[1] > 0 && !setterLink.KeptName().isEmpty())) {
        RemoveMember(prop);
        return;
    }
    prop->SetGetterName({});
    prop->SetSetterName({});
    RemoveMemberText(prop, false);
}

// --- Attributes -------------------------------------------------------------------------

void TPermaCodeModifier::AddAttributeMembers(TPermaCodeClass* cls, TPermaCodeAttribute* tmpl)
{
    if (!cls || !tmpl || !tmpl->HostClass())
        return;
    const TTransaction transaction(*this);
    auto* field = CodeCast<TPermaCodeField>(tmpl->FindField());
    if (auto* value = CodeCast<TPermaCodeProperty>(tmpl->FindValueProp())) {
        AddPropertyAndField(cls, value, field);
    } else {
        AddField(cls, field);
    }
    if (tmpl->IsContainer()) {
        AddProperty(cls, CodeCast<TPermaCodeProperty>(tmpl->FindCountProp()));
        for (const TPermaCodeContainerMethodType type : containerMethods)
            AddMethod(cls, CodeCast<TPermaCodeMethod>(tmpl->FindMethod(type)));
    }
}

TPermaCodeAttribute* TPermaCodeModifier::AddAttribute(TPermaCodeClass* cls, TPermaCodeAttribute* tmpl)
{
    if (!cls || !tmpl || !tmpl->HostClass())
        return nullptr;
    const TTransaction transaction(*this);
    AddAttributeMembers(cls, tmpl);
    TPermaCodeAttribute* attribute = cls->AddAttribute();
    attribute->Assign(tmpl);
    attribute->SetStartPos({});
    attribute->SetEndPos({});
    return attribute;
}

void TPermaCodeModifier::DeleteAttribute(TPermaCodeAttribute* attribute)
{
    if (!attribute)
        return;
    const TTransaction transaction(*this);
    // The field found is a member of neither kind that has routines or accessors.
    if (TPermaCodeMember* field = attribute->FindField())
        RemoveMemberText(field, CodeCast<TPermaCodeField>(field) != nullptr);
    RemoveProperty(CodeCast<TPermaCodeProperty>(attribute->FindValueProp()));
    if (attribute->IsContainer()) {
        RemoveProperty(CodeCast<TPermaCodeProperty>(attribute->FindCountProp()));
        for (const TPermaCodeContainerMethodType type : containerMethods)
            RemoveMethod(CodeCast<TPermaCodeMethod>(attribute->FindMethod(type)));
    }
}

void TPermaCodeModifier::ChangeAttribute(TPermaCodeClass* cls, const QString& name, TPermaCodeAttribute* tmpl)
{
    TPermaCodeAttribute* attribute = cls && tmpl ? cls->FindAttribute(name) : nullptr;
    if (!attribute)
        return;
    const TTransaction transaction(*this);
    // A renamed or retyped attribute gets the members of its new name and type.
    if (!SameTextAscii(attribute->Name(), tmpl->Name()) || attribute->AttributeType() != tmpl->AttributeType() ||
        attribute->PropTypeName() != tmpl->PropTypeName()) {
        DeleteAttribute(attribute);
        AddAttributeMembers(cls, tmpl);
        const TPermaTextPos start = attribute->StartPos();
        const TPermaTextPos end = attribute->EndPos();
        attribute->Assign(tmpl);
        attribute->SetStartPos(start);
        attribute->SetEndPos(end);
    } else {
        attribute->SetStorageName(tmpl->StorageName());
    }
    ReplaceObjectText(attribute);
}

// --- Classes ----------------------------------------------------------------------------

void TPermaCodeModifier::ChangeClassBase(TPermaCodeClass* cls, const QString& newBase)
{
    if (!cls || !cls->IsFiled())
        return;
    const TTransaction transaction(*this);
    SetCursorPos(cls->StartPos().Offset);
    for (QString token = ReadToken();; token = ReadToken()) {
        if (token.isEmpty() || token == u';')
            return;
        if (IsWord(token, u"class"))
            break;
    }
    insertMode_ = imAfter;
    const qint64 afterClass = cursor_;
    if (ReadToken() != u'(') {
        SetCursorPos(afterClass);
        InsertText(u'(' + newBase + u')');
    } else {
        SkipSpace();
        const qint64 at = cursor_;
        QString token = ReadToken();
        if (token == u')') {
            SetCursorPos(at);
            InsertText(newBase);
        } else {
            while (NextChar() == u'.') {
                MoveCursor(1);
                ReadToken();
            }
            const qint64 end = cursor_;
            SetCursorPos(at);
            ReplaceText(end - at, newBase);
        }
    }
    cls->SetBaseClassName(newBase);
    cls->Fixup();
}

void TPermaCodeModifier::ChangeClassName(TPermaCodeClass* cls, const QString& newName)
{
    ChangeClassName(cls, newName, nullptr);
}

void TPermaCodeModifier::ChangeClassName(TPermaCodeClass* cls, const QString& newName, TKnownClasses* putOff)
{
    if (!cls || !cls->IsFiled() || cls->Name() == newName)
        return;
    const TTransaction transaction(*this);
    const QString oldName = cls->Name();
    QList<TPermaCodeClass*> subClasses;
    for (int i = 0; i < module_->ClassCount(); ++i) {
        TPermaCodeClass* other = module_->Classes(i);
        // A base link finds a class of its name only, so only those of the old or the new name
        // are resolved here, before the rename, as the others resolve alike before and after it.
        const QStringView base = other->BaseClassNameView();
        if (other != cls && (SameTextAscii(base, oldName) || SameTextAscii(base, newName)) && other->BaseClass() == cls)
            subClasses.append(other);
    }
    // The old forward declaration would leave the unit uncompilable.
    bool hadForward = false;
    if (TPermaCodeObject* forward = FindForward(oldName)) {
        if (putOff)
            putOff->Forward = static_cast<TPermaCodeType*>(forward);
        else
            DeleteObjectLines(forward, 2);
        hadForward = true;
    }
    insertMode_ = imAfter;
    // The name in the heading, the comment and the routines' headings, all found in the text as
    // it is and changed in one pass.
    const QList<TPermaCodeMember*> methods = cls->Methods();
    // A class's few names and routines are kept at hand, on the stack.
    QVarLengthArray<qint64, 64> names;
    names.append(cls->StartPos().Offset);
    // The headings of the methods' routines in text order, the first one with the class's comment.
    QVarLengthArray<qint64, 64> headings;
    TPermaCodeProcLink::ResolveMethodProcs(methods, oldName);
    for (TPermaCodeMember* member : methods)
        if (TPermaCodeObject* proc = static_cast<TPermaCodeMethod*>(member)->ProcLink()->LinkedInstance())
            if (proc->IsFiled())
                headings.append(proc->StartPos().Offset);
    std::sort(headings.begin(), headings.end());
    if (!headings.isEmpty()) {
        SetCursorPos(headings.front());
        if (EnterComment(true)) {
            reader_->Restore({1, 1, cursor_});
            reader_->SkipBlanks();
            const qint64 nameAt = reader_->Here().Offset;
            if (NameStandsAt(source_, nameAt, oldName) || IsWord(reader_->ReadToken(), oldName))
                names.append(nameAt);
        }
    }
    QVarLengthArray<QChar, 64> qualifierChars(oldName.begin(), oldName.end());
    qualifierChars.append(u'.');
    const QStringView qualifier(qualifierChars.constData(), qualifierChars.size());
    for (const qint64 heading : headings) {
        // "TOld." on the heading's line; a name changed already is not found again.
        const qint64 at = QualifierOnLine(source_, heading, qMax(heading, names.last() + oldName.size()), qualifier);
        if (at >= 0)
            names.append(at);
    }
    ReplaceEach(names, oldName.size(), newName);
    cls->Rename(newName, methods);
    for (TPermaCodeClass* subClass : subClasses)
        ChangeClassBase(subClass, newName);
    if (!hadForward)
        return;
    if (!putOff) {
        UpdateClassForward(nullptr, nullptr);
        return;
    }
    // The classes found now, for the update put off to the end of the edit.
    putOff->Classes = PersistentClasses(&putOff->ReadRegistration);
    putOff->Names = PersistentClassNames(putOff->Classes, nullptr, nullptr);
    putOff->Valid = true;
}

void TPermaCodeModifier::ChangeClassMetadata(TPermaCodeClass* oldClass, TPermaCodeClass* newClass)
{
    if (!oldClass || !newClass)
        return;
    const TTransaction transaction(*this);
    TPermaCodeMetadataInfo* info = oldClass->MetadataInfo();
    if (info->IsFiled() && oldClass->HasMetadata()) {
        EraseObjectLines(info, 1);
    }
    info->Assign(newClass->MetadataInfo());
    oldClass->SetHasMetadata(newClass->HasMetadata());
    if (!oldClass->HasMetadata())
        return;
    insertMode_ = imAfter;
    const qint64 start = oldClass->StartPos().Offset;
    SetCursorPos(LineEndAt(start));
    // After the class's line, indented as it is, read before the class's name (where a rename
    // may be held).
    qint64 column = 0;
    const QStringView blanks = LineBlanks(start, column);
    InsertObjectText(info, 1, blanks.size(), {lineBreak_, blanks}, {});
}

void TPermaCodeModifier::AddClass(TPermaCodeClass* cls)
{
    if (!cls)
        return;
    const TTransaction transaction(*this);
    cls->Organize();
    TPermaCodeSection* section = module_->InterfaceSection();
    TPermaCodeTypes* types = section->FindTypes();
    QString opening = QStringLiteral("\r\n");
    if (types) {
        insertMode_ = imBefore;
        SetCursorPos(types->EndPos().Offset);
    } else {
        insertMode_ = imAfter;
        TPermaCodeUsesClause* uses = section->FindUsesClause();
        SetCursorPos(uses ? uses->EndPos().Offset : section->StartPos().Offset);
        opening = QStringLiteral("\r\ntype\r\n");
    }
    SkipLine();
    const qint64 from = cursor_;
    InsertText(opening);
    if (!types) {
        types = new TPermaCodeTypes();
        TPermaCodeUsesClause* uses = section->FindUsesClause();
        int index = 0;
        while (uses && index < section->ObjectCount() && section->Objects(index++) != uses) {
        }
        section->InsertObject(index, types);
        types->SetStartPos({1, 1, source_.indexOf(QStringLiteral("type"), from)});
    }
    const qint64 classAt = cursor_;
    InsertText(ObjectText(cls, 1));
    InsertNewLine(1);
    auto* codeClass = static_cast<TPermaCodeClass*>(ReadObjectAt(TPermaCodeClass::CodeClass(), types, classAt));
    codeClass->RegisterType();
    codeClass->Fixup();
    Extend(types, codeClass->StartPos().Offset, codeClass->EndPos().Offset);

    const QString implementation = cls->ImplementationString();
    if (!implementation.isEmpty()) {
        TPermaCodeSection* section = module_->ImplementationSection();
        TPermaCodeProcs* procs = nullptr;
        for (int i = section->ObjectCount() - 1; i >= 0 && !procs; --i)
            procs = dynamic_cast<TPermaCodeProcs*>(section->Objects(i));
        TPermaCodeUsesClause* uses = section->FindUsesClause();
        insertMode_ = imAfter;
        SetCursorPos(procs && procs->IsFiled() ? procs->EndPos().Offset
                     : uses                    ? uses->EndPos().Offset
                                               : section->StartPos().Offset);
        SkipLine();
        InsertText(QStringLiteral("\r\n") + cls->ImplementationComment() + QStringLiteral("\r\n"));
        const qint64 start = cursor_;
        InsertText(implementation);
        const qint64 end = cursor_;
        if (!procs) {
            procs = new TPermaCodeProcs(section);
        }
        reader_->Restore({1, 1, start});
        while (!reader_->SkipSpace() && reader_->Here().Offset < end &&
               TPermaCodeProc::CodeClass().AtInstance(*reader_)) {
            auto* proc = static_cast<TPermaCodeProc*>(TPermaCodeProc::CodeClass().Create(procs));
            proc->Read(*reader_);
            Extend(procs, proc->StartPos().Offset, proc->EndPos().Offset);
        }
    }
    TKnownClasses known;
    UpdateClassRegistration(nullptr, cls, &known);
    UpdateClassForward(nullptr, cls, known);
    AddBaseClassUnit(cls);
}

void TPermaCodeModifier::DeleteClass(TPermaCodeClass* cls)
{
    TPermaCodeClass* codeClass = cls ? FindClass(cls->Name()) : nullptr;
    if (!codeClass)
        return;
    const TTransaction transaction(*this);
    const QString base =
        codeClass->BaseClassName().isEmpty() ? QStringLiteral("TPermaObject") : codeClass->BaseClassName();
    QList<TPermaCodeClass*> subClasses;
    for (int i = 0; i < module_->ClassCount(); ++i)
        if (module_->Classes(i) != codeClass && module_->Classes(i)->BaseClass() == codeClass)
            subClasses.append(module_->Classes(i));
    for (TPermaCodeClass* subClass : subClasses)
        ChangeClassBase(subClass, base);
    TKnownClasses known;
    UpdateClassRegistration(codeClass, nullptr, &known);
    UpdateClassForward(codeClass, nullptr, known);
    const QString name = codeClass->Name();
    for (TPermaCodeMember* member : codeClass->Methods()) {
        auto* proc = static_cast<TPermaCodeProc*>(static_cast<TPermaCodeMethod*>(member)->Proc());
        if (!proc || !proc->IsFiled())
            continue;
        DeleteProc(proc);
        DeleteNamedCommentBefore(name);
    }
    auto* types = dynamic_cast<TPermaCodeTypes*>(codeClass->Owner());
    if (types && types->Count() == 1 && types->IsFiled())
        DeleteObjectLines(types, 2);
    else
        DeleteObjectLines(codeClass, 2);
}

void TPermaCodeModifier::ChangeClass(TPermaCodeClassChangeInfo& changeInfo, TPermaCodeClass* newClass)
{
    TPermaCodeClass* cls = newClass ? FindClass(changeInfo.OldName) : nullptr;
    if (!cls)
        return;
    const TTransaction transaction(*this);
    const bool keepsBase = SameTextAscii(cls->BaseClassName(), newClass->BaseClassName());
    const bool keepsMetadata = cls->HasMetadata() == newClass->HasMetadata();
    // The text of the rename's, the members' and the metadata comment's edits goes into the unit's
    // text in one pass at the end.
    HoldEdits(true);
    const auto make = Finally([&] {
        holdDepth_ = 0;
        MakeHeld();
    });
    // The forwards' update of a rename comes with the one at the end.
    TKnownClasses putOff;
    if (cls->Name() != newClass->Name())
        ChangeClassName(cls, newClass->Name(), &putOff);
    if (!keepsBase)
        ChangeClassBase(cls, newClass->BaseClassName());
    QList<TPermaCodeAttribute*> deleted;
    for (int i = 0; i < cls->AttributeCount(); ++i)
        if (changeInfo.IsDeletedAttribute(cls->Attributes(i), newClass->FindAttribute(cls->Attributes(i)->Name())))
            deleted.append(cls->Attributes(i));
    {
        // The deleted members' lines go out of the text together; a failure forgets them, as
        // the edit is undone.
        PutOffDeletions(true);
        const auto forget = Finally([&] {
            if (putOffDepth_ > 0) {
                putOffDepth_ = 0;
                putOff_.clear();
            }
        });
        for (TPermaCodeAttribute* attribute : deleted)
            DeleteAttribute(attribute);
        PutOffDeletions(false);
    }
    for (int i = 0; i < newClass->AttributeCount(); ++i) {
        QString oldName;
        if (changeInfo.IsChangedAttribute(newClass->Attributes(i), oldName))
            ChangeAttribute(cls, oldName, newClass->Attributes(i));
    }
    // The class's attributes are made afresh from newClass's by the metadata's change.
    for (int i = 0; i < newClass->AttributeCount(); ++i)
        if (changeInfo.IsNewAttribute(newClass->Attributes(i)))
            AddAttributeMembers(cls, newClass->Attributes(i));
    ChangeClassMetadata(cls, newClass);
    TKnownClasses known;
    // What decides the classes found by the rename without the registration is as it was: they
    // are the ones found once the registration is taken out.
    if (putOff.Valid && !putOff.ReadRegistration && keepsBase && keepsMetadata)
        known = {putOff.Classes, putOff.Names, true};
    UpdateClassRegistration(cls, newClass, &known);
    UpdateClassForward(cls, newClass, known, putOff);
    HoldEdits(false);
    AddBaseClassUnit(newClass);
}

// --- The class's entry --------------------------------------------------------------------

void TPermaCodeClass::ApplyToSource(QString& source, TPermaCodeClassChangeInfo& changeInfo)
{
    Organize();
    auto* modifier = dynamic_cast<TPermaCodeModifier*>(changeInfo.Modifier);
    std::unique_ptr<TPermaCodeModifier> own;
    if (!modifier) {
        TPermaCodeModule* module = Module();
        own = std::make_unique<TPermaCodeModifier>(source, module ? module->Project() : nullptr);
        modifier = own.get();
    }
    switch (changeInfo.ChangeType) {
    case ctNew: modifier->AddClass(this); break;
    case ctEdit: modifier->ChangeClass(changeInfo, this); break;
    case ctDelete: modifier->DeleteClass(this); break;
    }
    const QStringList persistence{QStringLiteral("PermaPersistence"), QStringLiteral("PermaTypes")};
    modifier->AddUses(persistence, scInterface);
    modifier->RemoveUses(persistence, scImplementation);
    QStringList metadata{QStringLiteral("PermaMetadata")};
    modifier->AdjustForUnitNamesInInterface(metadata);
    modifier->AddUses(metadata, scImplementation);
}

}  // namespace corvix
