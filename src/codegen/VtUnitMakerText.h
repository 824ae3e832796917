#pragma once

// The pieces the unit maker builds its texts from, shared by its source files.

#include "StringList.h"
#include "TextBytes.h"
#include "VtUnitMakerModel.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace corvix {
class TVtUnitMaker;
}  // namespace corvix

namespace corvix::unitmaker {

class TResourceNames;

inline const QString CRLF = QStringLiteral("\r\n");

// Nothing but blanks and control characters: what trimming leaves empty.
bool IsBlank(QStringView text);
inline bool IsBlank(QLatin1StringView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}
inline bool IsBlank(const QString& text)
{
    return IsBlank(QStringView(text));
}
inline bool IsBlank(const char* text)
{
    return IsBlank(QLatin1StringView(text));
}
inline bool IsBlank(char16_t c)
{
    return c <= u' ';
}

// Collects the bytes of one file, in Windows-1252, in one growing buffer: pieces (texts, ASCII
// literals, characters, numbers) are appended with <<, each encoded as it comes. Line writes the
// pieces given as one line, and skips it when they are all blank after trimming (the text itself,
// which may hold several lines, is kept as given); Empty always writes. With a sink, the bytes
// gathered go to the sink whole blocks at a time whenever Spill finds a block of them, so a large
// unit never lies whole in memory.
class TLineWriter {
public:
    using TSink = std::function<void(const char* data, qsizetype size)>;

    TLineWriter() = default;
    explicit TLineWriter(TSink sink) : sink_(std::move(sink)) { Reserve(kBlock + kBlock / 4); }
    TLineWriter(const TLineWriter&) = delete;
    TLineWriter& operator=(const TLineWriter&) = delete;

    template <class... Pieces>
    void Line(const Pieces&... pieces)
    {
        if ((IsBlank(pieces) && ...))
            return;
        ((*this << pieces), ...) << "\r\n";
    }
    void Empty() { *this << "\r\n"; }

    TLineWriter& operator<<(QStringView text)
    {
        // Each character copied as its byte, noting whether any is beyond ASCII, which then takes
        // the encoder.
        if (!NarrowAscii(Room(text.size()), text))
            return Encoded(text);
        used_ += text.size();
        return *this;
    }
    TLineWriter& operator<<(const QString& text) { return *this << QStringView(text); }
    TLineWriter& operator<<(QLatin1StringView ascii)
    {
        CopyShortBytes(Room(ascii.size()), ascii.data(), size_t(ascii.size()));
        used_ += ascii.size();
        return *this;
    }
    template <std::size_t N>
    TLineWriter& operator<<(const char (&ascii)[N])
    {
        std::memcpy(Room(N - 1), ascii, N - 1);
        used_ += N - 1;
        return *this;
    }
    // An ASCII text through a pointer (a literal picked by a condition); a literal itself takes
    // the overload above, which knows its length.
    template <class T>
    requires std::is_same_v<T, const char*> TLineWriter& operator<<(const T& ascii)
    {
        return *this << QLatin1StringView(ascii);
    }
    TLineWriter& operator<<(char ascii)
    {
        *Room(1) = ascii;
        ++used_;
        return *this;
    }
    TLineWriter& operator<<(QChar c) { return *this << QStringView(&c, 1); }
    TLineWriter& operator<<(char16_t c) { return *this << QChar(c); }
    // Several pieces (texts, ASCII literals and characters) at once: room made once for all of
    // them and each copied in turn; when a text holds a letter beyond ASCII, nothing is kept and
    // the pieces go one by one through <<, which encodes it.
    template <class... Pieces>
    TLineWriter& Put(const Pieces&... pieces)
    {
        const qsizetype size = (PieceSize(pieces) + ...);
        char* p = Room(size);
        bool ascii = true;
        ((p = CopyPiece(p, ascii, pieces)), ...);
        if (!ascii)
            return ((*this << pieces), ...);
        used_ += size;
        return *this;
    }
    // Room for `bytes` more, written straight through the pointer given; Advance keeps what was
    // written there, up to `end`.
    char* Space(qsizetype bytes) { return Room(bytes); }
    void Advance(const char* end) { used_ = end - data_.get(); }
    // The text as one Pascal literal in quotes, its quotes doubled; false, and nothing written,
    // when it holds a control character (which a literal writes outside quotes).
    bool TryQuoted(QStringView text);
    // The text in upper case when it is ASCII; false, and nothing written, otherwise.
    bool TryAsciiUpper(QStringView text);
    // An ASCII text in upper case.
    void AsciiUpper(QStringView ascii)
    {
        char* p = Room(ascii.size());
        for (const QChar c : ascii) {
            const auto a = static_cast<char>(c.unicode());
            *p++ = a >= 'a' && a <= 'z' ? char(a - 'a' + 'A') : a;
        }
        used_ = p - data_.get();
    }
    TLineWriter& operator<<(int number);

    qsizetype Size() const { return spilled_ + used_; }
    // The bytes written after the text had `size` bytes (never further back than the last Spill).
    QLatin1StringView WrittenSince(qsizetype size) const
    {
        return {data_.get() + (size - spilled_), spilled_ + used_ - size};
    }
    // Drops what was written after the text had `size` bytes (never further back than the last
    // Spill).
    void TakeBack(qsizetype size) { used_ = size - spilled_; }
    void Reserve(qsizetype bytes)
    {
        if (bytes > capacity_)
            Grow(bytes - used_);
    }
    // Hands the whole blocks gathered to the sink, keeping the rest; call it between lines, never
    // inside one that may still be taken back.
    void Spill()
    {
        if (sink_ && used_ >= kBlock)
            SpillBlocks();
    }
    // Hands the rest to the sink.
    void Flush();
    // The bytes gathered (with no sink: the whole text).
    QByteArray Take() { return QByteArray(data_.get(), used_); }

    // Blocks of 2 MB, each at an offset that is a multiple of 2 MB: the system's page cache takes
    // such a block in its largest pages, and writing, syncing and later freeing the file then
    // costs the least.
    static constexpr qsizetype kBlock = 2 * 1024 * 1024;

private:
    char* Room(qsizetype bytes)
    {
        if (capacity_ - used_ < bytes)
            Grow(bytes);
        return data_.get() + used_;
    }
    void Grow(qsizetype bytes);
    void SpillBlocks();
    TLineWriter& Encoded(QStringView text);

    template <std::size_t N>
    static constexpr qsizetype PieceSize(const char (&)[N])
    {
        return N - 1;
    }
    static qsizetype PieceSize(QStringView text) { return text.size(); }
    static qsizetype PieceSize(const QString& text) { return text.size(); }
    static qsizetype PieceSize(QLatin1StringView ascii) { return ascii.size(); }
    static constexpr qsizetype PieceSize(char) { return 1; }
    template <std::size_t N>
    static char* CopyPiece(char* p, bool&, const char (&ascii)[N])
    {
        std::memcpy(p, ascii, N - 1);
        return p + N - 1;
    }
    static char* CopyPiece(char* p, bool& ascii, QStringView text)
    {
        ascii &= NarrowAscii(p, text);
        return p + text.size();
    }
    static char* CopyPiece(char* p, bool& ascii, const QString& text) { return CopyPiece(p, ascii, QStringView(text)); }
    static char* CopyPiece(char* p, bool&, QLatin1StringView ascii)
    {
        CopyShortBytes(p, ascii.data(), size_t(ascii.size()));
        return p + ascii.size();
    }
    static char* CopyPiece(char* p, bool&, char ascii)
    {
        *p = ascii;
        return p + 1;
    }

    TSink sink_;
    std::unique_ptr<char[]> data_;
    qsizetype used_ = 0;
    qsizetype capacity_ = 0;
    qsizetype spilled_ = 0;
};

// Appends texts, literals, characters and numbers to a QString, as TLineWriter does to bytes:
// the same text builders serve both.
class TStringOut {
public:
    TStringOut& operator<<(QStringView text)
    {
        text_ += text;
        return *this;
    }
    TStringOut& operator<<(const QString& text)
    {
        text_ += text;
        return *this;
    }
    TStringOut& operator<<(QLatin1StringView ascii)
    {
        text_ += ascii;
        return *this;
    }
    template <std::size_t N>
    TStringOut& operator<<(const char (&ascii)[N])
    {
        text_ += QLatin1StringView(ascii, N - 1);
        return *this;
    }
    template <class T>
    requires std::is_same_v<T, const char*> TStringOut& operator<<(const T& ascii)
    {
        text_ += QLatin1StringView(ascii);
        return *this;
    }
    TStringOut& operator<<(char ascii)
    {
        text_ += QLatin1Char(ascii);
        return *this;
    }
    TStringOut& operator<<(QChar c)
    {
        text_ += c;
        return *this;
    }
    TStringOut& operator<<(char16_t c) { return *this << QChar(c); }
    template <class... Pieces>
    TStringOut& Put(const Pieces&... pieces)
    {
        return ((*this << pieces), ...);
    }
    void AsciiUpper(QStringView ascii) { text_ += ascii.toString().toUpper(); }
    TStringOut& operator<<(int number)
    {
        text_ += QString::number(number);
        return *this;
    }
    qsizetype Size() const { return text_.size(); }
    QString Take() { return std::move(text_); }

private:
    QString text_;
};

// The banner of a generated model or resource unit, in Italian when the interface is.
void Banner(TLineWriter& writer, bool model);

// A Pascal string literal holding the text exactly: quotes doubled, control characters as
// "#code" outside the quotes ('a'#13#10'b'); '' for an empty text.
QString PascalString(const QString& text);
// The shortest decimal that reads back to the same double, with a point and no exponent.
QString FormatLimit(double value);
// The unit name of a file name: without a final ".pas" in any letter case.
QString UnitNameOf(const QString& name);
// The attribute is written: a nameless one is left out of every text.
bool IsWritten(const TVtPOAttribute& attribute);
// The attribute's name is "ID" in any letter case.
bool IsIdAttribute(const TVtPOAttribute& attribute);
// The master attribute of a translation: the name without its four-character prefix.
QString TranslatedName(const TVtPOAttribute& attribute);
// The attribute class of the kind has a DisplaySize.
bool HasDisplaySize(vtunitmaker_enums::TPOAttributeType type);

// Texts of one attribute for the class members. The creation and validation lines, the field and
// the property declarations are the lines its class's unit writes for it (read back as text, a
// declaration without its four blanks), so the attribute needs its class.
QString CreationLine(const TVtPOAttribute& attribute);
QStringList SettingsLines(const TVtPOAttribute& attribute, int position);
QString ValidationLine(const TVtPOAttribute& attribute);
QString FieldDeclaration(const TVtPOAttribute& attribute);
QString PropertyDeclaration(const TVtPOAttribute& attribute);
QString CountPropertyDeclaration(const TVtPOAttribute& attribute);
// The attribute's metadata line for the given child prefix; empty for an inherited attribute.
QString MetadataLine(const TVtPOAttribute& attribute, const QString& childPrefix);

// The value type of a kind that names no class.
QLatin1StringView BaseValueType(vtunitmaker_enums::TPOAttributeType type);
// The class members' snippets and case branches written into a unit, each line ended by CR LF.
template <class Out>
void WriteMasterAttributes(Out& out, const TVtPOAttributes& list, vtunitmaker_enums::TContentOperation operation);
template <class Out>
void WriteReferencesToMaster(Out& out, const TVtPOAttributes& list);
template <class Out>
void WriteDetailReferences(Out& out, const TVtPOAttributes& list);

// A limit as FormatLimit writes it.
template <class Out>
void WriteLimit(Out& out, double value)
{
    // A whole number well within 64 bits has the same digits as its integer.
    if (value == std::trunc(value) && std::fabs(value) < 1e15 && (value != 0 || !std::signbit(value))) {
        char digits[64];
        const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(value)).ptr;
        out << QLatin1StringView(digits, end - digits);
        return;
    }
    // A value of at most six decimals under 2^30 is its integer value * 10^k with the point put
    // back: it reads back to the value, and no shorter decimal does, as its units in the last place
    // are finer than 10^-6.
    if (value != std::trunc(value) && std::fabs(value) < 1073741824.0) {
        long long scale = 1;
        for (int decimals = 1; decimals <= 6; ++decimals) {
            scale *= 10;
            const double scaled = value * double(scale);
            if (scaled != std::trunc(scaled) || scaled / double(scale) != value)
                continue;
            const long long whole = static_cast<long long>(std::fabs(scaled));
            char digits[40];
            char* end = std::to_chars(digits, digits + 20, whole / scale).ptr;
            *end++ = '.';
            long long fraction = whole % scale;
            for (long long unit = scale / 10; unit > 0 && fraction > 0; unit /= 10) {
                *end++ = char('0' + fraction / unit);
                fraction %= unit;
            }
            if (value < 0)
                out << '-';
            out << QLatin1StringView(digits, end - digits);
            return;
        }
    }
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    const QLatin1StringView text(buffer, result.ptr - buffer);
    out << text;
    // Integer literals stop at 64 bits; a larger whole number is written as a real.
    if (std::isfinite(value) && std::fabs(value) >= 1e18 && !text.contains(u'.'))
        out << ".0";
}

// Resource identifiers: K = the class name without its first character, in upper case.
QString ClassResourceId(const QString& className);
QString AttributeResourceId(const QString& className, const QString& attributeName,
                            vtunitmaker_enums::TDescPropertyType type);

// The members of a class (Part of the class declaration and the implementation).
enum class TClassMember {
    BeforeCreateAttributes,
    BeforeDispose,
    AfterAssign,
    AfterCreateAttributes,
    CheckValues,
    BeforeContentChange,
    AfterContentChange,
    ReferenceToMasterCount,
    GetReferenceToMaster,
    DetailReferencesCount,
    ContainerCount,
    GetDetailReference,
    GetDetailContainer,
    GetClassDescription,
    GetPropHelpContext,
    GetDisplayLabel,
    GetEditCaption,
    GetColumnTitle,
    GetIDSize,
    isDictionarySystemClass,
    GetAttribute,
    HasMultiLanguageAttributes,
    HasDescriptionLocalized
};
// The member's declaration or implementation as a unit writes it (its bytes read back as text);
// empty when it is not generated.
QString ClassMemberText(const TVtPOClass& poClass, TClassMember member, bool isBody);

// The bytes of a name in a buffer that holds at least 16 more readable bytes after them, so that
// a short name is copied in one fixed-size move.
struct TNameBytes {
    const char* data = nullptr;
    qsizetype size = 0;

    QLatin1StringView View() const { return {data, size}; }
    bool isEmpty() const { return size == 0; }
};

// Writes the pieces (ASCII literals, name bytes, bytes, characters and numbers) in one go: room made once,
// with 16 bytes to spare for the names moved 16 bytes at a time.
template <class... Pieces>
void Emit(TLineWriter& out, const Pieces&... pieces);

// A written attribute of a class, with the bytes a unit writes for its names, made once per
// class.
struct TWrittenAttribute {
    const TVtPOAttribute* attribute;
    int position;           // in the class's attribute list
    TNameBytes name;        // the name's bytes
    TNameBytes reference;   // the reference class's bytes
    TNameBytes valueType;   // the value type's bytes, as WriteValueType writes it
    TNameBytes typeName;    // the attribute type's name, as POAttributeTypeLatin1 gives it
    TNameBytes resourceId;  // of a master's class: the resource identifiers' beginning and the name in
                            // upper case when both are ASCII, else empty
};

// What decides which members a class gets, counted once per class, with the bytes of its names.
struct TClassFacts {
    TClassFacts() = default;
    explicit TClassFacts(const TVtPOClass& poClass) { Fill(poClass); }
    TClassFacts(const TClassFacts&) = delete;
    TClassFacts& operator=(const TClassFacts&) = delete;
    // The facts of the class, in place of those held (their room kept for the next class); the
    // resource identifiers when asked.
    void Fill(const TVtPOClass& poClass, bool resourceIds = true);
    bool Generates(const TVtPOClass& poClass, TClassMember member) const;

    int written = 0;
    int details = 0;
    int containers = 0;
    int referenceContainers = 0;
    int ownAttributes = 0;
    int ownDetails = 0;
    int validated = 0;
    int idSize = 0;
    const TVtPOClass* masterClass = nullptr;                    // the class itself when its maker is a master
    qsizetype nameBytes = 0;                                    // the written attributes' names' bytes together
    qsizetype typeNameBytes = 0;                                // and their type names' bytes
    TNameBytes className;                                       // the class name's bytes
    std::vector<TWrittenAttribute> writtenAttributes;           // in order
    std::vector<const TWrittenAttribute*> containerAttributes;  // the written containers, in order

private:
    // Room for `bytes` more at `p`, in a larger block when the one in use is short (the blocks
    // given up kept until the next Fill, for the names written into them).
    char* Room(char* p, qsizetype bytes) { return bytes_.get() + size_ - p >= bytes ? p : Grow(bytes); }
    char* Grow(qsizetype bytes);

    std::unique_ptr<char[]> bytes_;  // of the names, made once
    qsizetype size_ = 0;
    std::vector<std::unique_ptr<char[]>> retired_;
};

// A whole number's digits, as a piece of Emit.
struct TDecimal {
    [[gnu::always_inline]] explicit TDecimal(int value)
    {
        // Below 10^8, the digits two at a time from a table, their count found first; others
        // (negative or larger) through the library.
        if (value < 0 || value >= 100000000) {
            size = qsizetype(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
            return;
        }
        auto rest = unsigned(value);
        size = rest < 10         ? 1
               : rest < 100      ? 2
               : rest < 1000     ? 3
               : rest < 10000    ? 4
               : rest < 100000   ? 5
               : rest < 1000000  ? 6
               : rest < 10000000 ? 7
                                 : 8;
        char* end = digits + size;
        for (; rest >= 100; rest /= 100) {
            end -= 2;
            std::memcpy(end, kPairs + 2 * (rest % 100), 2);
        }
        if (rest >= 10)
            std::memcpy(end - 2, kPairs + 2 * rest, 2);
        else
            end[-1] = char('0' + rest);
    }

    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char digits[12];
    qsizetype size;
};

// The pieces Emit takes: their sizes and their copies.
namespace emitted {
template <std::size_t N>
constexpr qsizetype Size(const char (&)[N])
{
    return N - 1;
}
inline qsizetype Size(TNameBytes name)
{
    return name.size;
}
inline qsizetype Size(QLatin1StringView bytes)
{
    return bytes.size();
}
constexpr qsizetype Size(char)
{
    return 1;
}
inline qsizetype Size(const TDecimal& number)
{
    return number.size;
}
template <std::size_t N>
char* Copy(char* p, const char (&ascii)[N])
{
    std::memcpy(p, ascii, N - 1);
    return p + N - 1;
}
[[gnu::always_inline]] inline char* Copy(char* p, TNameBytes name)
{
    if (name.size <= 16)
        std::memcpy(p, name.data, 16);
    else
        std::memcpy(p, name.data, size_t(name.size));
    return p + name.size;
}
inline char* Copy(char* p, QLatin1StringView bytes)
{
    CopyShortBytes(p, bytes.data(), size_t(bytes.size()));
    return p + bytes.size();
}
inline char* Copy(char* p, char c)
{
    *p = c;
    return p + 1;
}
inline char* Copy(char* p, const TDecimal& number)
{
    std::memcpy(p, number.digits, sizeof number.digits);
    return p + number.size;
}
}  // namespace emitted

template <class... Pieces>
[[gnu::always_inline]] inline void Emit(TLineWriter& out, const Pieces&... pieces)
{
    char* p = out.Space((emitted::Size(pieces) + ...) + 16);
    ((p = emitted::Copy(p, pieces)), ...);
    out.Advance(p);
}

// Room made once for the lines of a loop, which Emit then writes through a pointer with no room
// check of its own: `bytes` covers every piece written into it, and 16 bytes to spare.
class TRoom {
public:
    TRoom(TLineWriter& out, qsizetype bytes) : out_(out), bytes_(bytes), p_(out.Space(bytes)), end_(p_ + bytes) {}
    TRoom(const TRoom&) = delete;
    TRoom& operator=(const TRoom&) = delete;
    ~TRoom() { Leave(); }

    template <class... Pieces>
    [[gnu::always_inline]] void Put(const Pieces&... pieces)
    {
        ((p_ = emitted::Copy(p_, pieces)), ...);
    }
    // Writes through `write`, which takes where to write and returns the end of what it wrote;
    // true when it wrote anything.
    template <class Write>
    [[gnu::always_inline]] bool Through(Write write)
    {
        char* const start = p_;
        p_ = write(p_);
        return p_ != start;
    }
    // The writer, for pieces written through it; Resume then makes the room anew, as large.
    TLineWriter& Writer()
    {
        Leave();
        return out_;
    }
    void Resume()
    {
        p_ = out_.Space(bytes_);
        end_ = p_ + bytes_;
    }

private:
    void Leave()
    {
        Q_ASSERT(end_ - p_ >= 16);
        out_.Advance(p_);
    }

    TLineWriter& out_;
    qsizetype bytes_;
    char* p_;
    char* end_;
};

template <class... Pieces>
[[gnu::always_inline]] inline void Emit(TRoom& room, const Pieces&... pieces)
{
    room.Put(pieces...);
}

// Writes the member's declaration or implementation (no line end); false when it is not
// generated.
bool WriteClassMember(TLineWriter& out, const TVtPOClass& poClass, const TClassFacts& facts, TClassMember member,
                      bool isBody);
// Where a class member names a text: its resource identifier in a master, else the quoted text;
// `masterClass` is the attribute's class, or null when it belongs to no master.
void WriteClassDescriptionText(TLineWriter& out, const TVtPOClass& poClass);
void WriteAttributeCaptionText(TLineWriter& out, const TVtPOAttribute& attribute,
                               vtunitmaker_enums::TDescPropertyType type, const TVtPOClass* masterClass);
template <class Out>
void WritePascalString(Out& out, QStringView text);

// The accessors and container operations of the class's written attributes as WriteMethod writes
// them, from their bytes, in the order of an implementation, each ended by CR LF.
void WriteMethodImplementations(TLineWriter& out, const TClassFacts& facts, const QString& className);
// The written attributes' metadata lines, from their bytes, each after a line end and indent, or
// after a blank while none came before it (`appended` false); the child prefix as name bytes. An
// inherited attribute has none. True when anything was written before or now.
bool WriteMetadataLines(TLineWriter& out, const TClassFacts& facts, bool appended, TNameBytes childPrefix);
// The room either run of a class declaration's attribute lines below takes at most, and whether
// every name in them is under 16 bytes.
struct TDeclarationRoom {
    qsizetype bytes = 0;
    bool shortNames = false;
};
TDeclarationRoom DeclarationRoom(const TClassFacts& facts);
// The class declaration's lines of the written attributes, from their bytes, indented and ended by
// CR LF, in two runs around the class members, each in the room given: the fields (none for an
// inherited attribute), the private and protected headings and the accessors as WriteMethod
// declares them; then the container operations as WriteMethod declares them, each container's
// property and count property (none for an inherited attribute), the published heading and the
// properties of the others.
void WriteFieldsAndAccessors(TLineWriter& out, const TClassFacts& facts, TDeclarationRoom room);
void WriteOperationsAndProperties(TLineWriter& out, const TClassFacts& facts, TDeclarationRoom room);
// The class members' lines of the class's written attributes in turn, from their bytes, as the
// writers above give them, each ended by CR LF.
void WriteCreationLines(TLineWriter& out, const TClassFacts& facts);
void WriteSettingsLines(TLineWriter& out, const TClassFacts& facts);
void WriteValidationLines(TLineWriter& out, const TClassFacts& facts);

// The texts of the units, written into a writer, which may hand them on to its sink as they
// grow. The model unit adds the standard units to the maker's lists.
void WriteModelUnit(TLineWriter& writer, TVtUnitMaker& maker);
// The resource unit takes the names the check gathered when given.
void WriteResourceUnit(TLineWriter& writer, const TVtUnitMaker& maker, const TResourceNames* gathered = nullptr);
// A unit's text up to its types: its name, the banner when asked (a master's model unit),
// "interface", the uses clause of the units and the constants given.
void InterfaceHead(TLineWriter& writer, const QString& unitName, bool banner, const QStringList& units,
                   const TStringList& consts);
// "uses" and the units, on one line, when there are any.
void UsesClause(TLineWriter& writer, const QStringList& units);
// The uses clause entries: split at commas, trimmed, blanks and repeats dropped (letter case
// ignored), and those in `skip` left out.
QStringList UsesEntries(const TStrings& list, const QStringList& skip = {});
// Appends the units missing from the list (letter case ignored).
void AppendUnits(TStrings& list, const QStringList& units);
// Appends the seven units a master's interface uses.
void AppendMasterInterfaceUnits(TStrings& list);
// Appends the standard units every model unit's implementation uses.
void AppendImplementationUnits(TStrings& list);

// Every problem of the filling that would make a unit the compiler or the framework refuses,
// one line each, naming class and attribute; empty when there is none.
// When `names` is given, the names of a master's resource unit are gathered into it on the way.
QStringList CheckFilling(const TVtUnitMaker& maker, TResourceNames* names = nullptr);

}  // namespace corvix::unitmaker
