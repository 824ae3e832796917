/*
 * Parses command texts of the object query language into a tree of nodes, writes trees back as
 * text and drives their translation into statements. A TPermaOQLReader splits the whole text into
 * tokens up front and tells, from each token and the one after it, which node classes it can
 * begin. ReadChild uses those start bits through each class's TestAt, creates the chosen child in
 * the reader's arena and calls its ReadContent, which reads its own children the same way. Every
 * node is linked to its owner, which frees it, and a node that runs Read gets an arena for its
 * subtree, recycled through one spare per thread. Writing goes through TPermaOQLWriter hooks,
 * which TPermaOQLStatementWriter offers to a translator before falling back to plain text.
 */
#include "PermaOQL.h"

#include "AsciiText.h"
#include "PermaMessages.h"
#include "PermaRegistry.h"
#include "PermaStringStream.h"
#include "PermaUtils.h"

#include <QScopeGuard>

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <bit>
#include <optional>
#include <utility>
#include <vector>

namespace corvix {

// Indexed by operator type and matched against tokens when reading. Each type's bit in the masks
// is 1u << type, so every type value must stay below 32.
const std::array<QLatin1String, PermaOQLOperatorTypeCount> OperatorWords = {
    QLatin1String("="),   QLatin1String(">"),   QLatin1String("<"),      QLatin1String("<>"),  QLatin1String("><"),
    QLatin1String("=>"),  QLatin1String(">="),  QLatin1String("<="),     QLatin1String("=<"),  QLatin1String("LIKE"),
    QLatin1String("IS"),  QLatin1String("IN"),  QLatin1String("NOT_IN"), QLatin1String("+"),   QLatin1String("-"),
    QLatin1String("OR"),  QLatin1String("XOR"), QLatin1String("*"),      QLatin1String("DIV"), QLatin1String("/"),
    QLatin1String("MOD"), QLatin1String("AND")};

// The spellings written out, by type. They differ from the read words only in NOT IN, which is
// read either as the single word NOT_IN or as the two words NOT and IN.
const std::array<QLatin1String, PermaOQLOperatorTypeCount> OperatorTexts = {
    QLatin1String("="),   QLatin1String(">"),   QLatin1String("<"),      QLatin1String("<>"),  QLatin1String("><"),
    QLatin1String("=>"),  QLatin1String(">="),  QLatin1String("<="),     QLatin1String("=<"),  QLatin1String("LIKE"),
    QLatin1String("IS"),  QLatin1String("IN"),  QLatin1String("NOT IN"), QLatin1String("+"),   QLatin1String("-"),
    QLatin1String("OR"),  QLatin1String("XOR"), QLatin1String("*"),      QLatin1String("DIV"), QLatin1String("/"),
    QLatin1String("MOD"), QLatin1String("AND")};

namespace {

const QString SelectWord = QStringLiteral("SELECT");
const QString DistinctWord = QStringLiteral("DISTINCT");
const QString FromWord = QStringLiteral("FROM");
const QString AnyWord = QStringLiteral("ANY");
const QString WhereWord = QStringLiteral("WHERE");
const QString OrderWord = QStringLiteral("ORDER");
const QString ByWord = QStringLiteral("BY");
const QString UsingWord = QStringLiteral("USING");
const QString NotWord = QStringLiteral("NOT");
const QString InWord = QStringLiteral("IN");
const QString AndWord = QStringLiteral("AND");
const QString AscWord = QStringLiteral("ASC");
const QString DescWord = QStringLiteral("DESC");
// "*" is also the multiply operator. It can therefore start a constant where a factor is expected
// and a multiplication after one.
const QStringList ConstantWords = {QStringLiteral("SELF"), QStringLiteral("*"),    QStringLiteral("NIL"),
                                   QStringLiteral("NULL"), QStringLiteral("TRUE"), QStringLiteral("FALSE")};
const QStringList SubqueryFunctionNames = {QStringLiteral("EXISTS")};
// Two tokens inside brackets that together are part of this text stay joined.
const QString JoinedSigns = QStringLiteral("><>>=<=!==");

[[noreturn]] void UnexpectedToken(QStringView found, const QString& expected)
{
    throw EPermaError(PermaMessage(permamsg::SUnexpectedToken, found.toString(), expected));
}

[[noreturn]] void InvalidToken(QStringView token)
{
    throw EPermaError(PermaMessage(permamsg::SInvalidToken, token.toString()));
}

// An operator, NOT or a parenthesis with nothing after it to work on.
[[noreturn]] void MissingExpression(TPermaOQLReader* reader)
{
    throw EPermaOQLError(PermaMessage(permamsg::SMissingExpression, reader->NextToken()));
}

// A quoted text closed by its own quote; quotes inside it are doubled.
bool IsTerminatedQuote(QStringView text)
{
    // Precondition: text is non-empty, and its first character is taken as the quote. 'it''s' is
    // terminated; 'abc and 'a'b are not.
    const QChar quote = text[0];
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] != quote)
            continue;
        // A quote that is the last character closes the text.
        if (i + 1 == text.size())
            return true;
        // A single quote before the end closes the text too early.
        if (text[i + 1] != quote)
            return false;
        // A doubled quote is skipped as one character of the content.
        ++i;
    }
    return false;
}

bool IsWord(QStringView token, const QString& word)
{
    return SameTextAscii(token, word);
}

// The token is that one character.
bool IsChar(QStringView token, char16_t ch)
{
    return token.size() == 1 && token[0] == ch;
}

bool IsOneOf(QStringView token, const QStringList& words)
{
    for (const QString& word : words)
        if (SameTextAscii(token, word))
            return true;
    return false;
}

void ExpectToken(TPermaOQLReader* reader, const QString& expected)
{
    // The token is consumed even when it does not match. The error reports both what was found and
    // what was expected.
    const QStringView token = reader->ReadToken();
    if (!IsWord(token, expected))
        UnexpectedToken(token, expected);
}

// Consumes the next token when it is the word; puts it back otherwise.
bool ReadWord(TPermaOQLReader* reader, const QString& word)
{
    if (IsWord(reader->ReadToken(), word))
        return true;
    reader->UnreadToken();
    return false;
}

// Whether the next token begins a node of one of the classes (TPermaOQLReader::Starts bits).
bool StartsAt(TPermaOQLReader* reader, quint32 classes)
{
    return (reader->Starts() & classes) != 0;
}

// The start bits of every factor alternative of a term. An expression may also start with a sign,
// and clauses, parameters and order specs use the expression's set.
constexpr quint32 TermStarts = TPermaOQLReader::StartsSubqueryFunction | TPermaOQLReader::StartsFunction |
                               TPermaOQLReader::StartsConstant | TPermaOQLReader::StartsPath |
                               TPermaOQLReader::StartsParam | TPermaOQLReader::StartsClauseFactor |
                               TPermaOQLReader::StartsNotFactor;
constexpr quint32 ExpressionStarts = TPermaOQLReader::StartsSignOp | TermStarts;

// Whether the text at the reader begins a node of class T; the position is kept.
template <class T>
bool AtInstance(TPermaOQLReader* reader)
{
    // A null reader tests false.
    return reader && T::TestAt(reader);
}

// Reads the first candidate class that is at the reader as a child of owner into field; false,
// with nothing consumed, when none is at. The field holds the child before it is read.
template <class T, class... Rest, class F>
bool ReadChild(TPermaOQLObject* owner, TPermaOQLReader* reader, F*& field)
{
    if (AtInstance<T>(reader)) {
        // The constructor appends the child to owner's children, so the owner frees it even when
        // its read throws.
        T* child = new (reader->Arena()) T(owner);  // owned by owner
        field = child;
        reader->ReadObject(child);
        return true;
    }
    // The candidates are tried left to right, so callers list the more specific classes first.
    if constexpr (sizeof...(Rest) > 0)
        return ReadChild<Rest...>(owner, reader, field);
    else
        return false;
}

// "(", the node, ")".
void WriteParenthesized(TPermaOQLWriter* writer, TPermaOQLObject* object)
{
    writer->WriteChar(u'(');
    writer->WriteObject(object);
    writer->WriteChar(u')');
}

// Writes the node after one blank, when there is one.
void WriteAfterBlank(TPermaOQLWriter* writer, TPermaOQLObject* object)
{
    // Optional children are null when absent, so nothing is written for them, not even the blank.
    if (!object)
        return;
    writer->WriteSpace(1);
    writer->WriteObject(object);
}

std::optional<TPermaOQLOperatorType> FindOperator(QStringView word, const TPermaOQLOperatorTypes& types)
{
    // Only the given types are considered, so an operator word of another class is not found here.
    for (TPermaOQLOperatorType type : types)
        if (SameTextAscii(word, OperatorWords[type]))
            return type;
    return std::nullopt;
}

// One bit per type.
quint32 OperatorMask(const TPermaOQLOperatorTypes& types)
{
    quint32 mask = 0;
    for (TPermaOQLOperatorType type : types)
        mask |= 1u << type;
    return mask;
}

// "NOT" followed by "IN", consumed; the position is kept otherwise.
bool ReadNotIn(TPermaOQLReader* reader, quint32 types)
{
    // NOT IN is tried only when the accepted types include otNotIn and the next token is NOT.
    if (!(types & (1u << otNotIn)) || !IsWord(reader->PeekToken(), NotWord))
        return false;
    const qsizetype start = reader->TokenIndex();
    if (IsWord(reader->ReadToken(), NotWord) && IsWord(reader->ReadToken(), InWord))
        return true;
    // Anything but IN after NOT puts the position back at NOT.
    reader->SetTokenIndex(start);
    return false;
}

}  // namespace

// TPermaOQLArena

// Memory for the nodes of one node's reads, handed out in order from blocks; a reset takes it all
// back at once and keeps the first block for the next read. Memory not handed out is poisoned
// for the address sanitizer, so that a node used after its read was undone is reported.
class TPermaOQLArena {
public:
    // Every allocation is rounded up to this, so each header and node starts aligned for any type.
    static constexpr std::size_t Alignment = alignof(std::max_align_t);

    TPermaOQLArena() { ASAN_POISON_MEMORY_REGION(first_, sizeof first_); }
    TPermaOQLArena(const TPermaOQLArena&) = delete;
    TPermaOQLArena& operator=(const TPermaOQLArena&) = delete;
    ~TPermaOQLArena()
    {
        ASAN_UNPOISON_MEMORY_REGION(first_, sizeof first_);
        FreeBlocks();
    }

    void* Allocate(std::size_t size)
    {
        // Rounds up to a multiple of Alignment. With an alignment of 16, a 40-byte request takes
        // 48 bytes.
        size = (size + Alignment - 1) & ~(Alignment - 1);
        // A request that does not fit starts a new block. The rest of the current block stays
        // unused until Reset.
        if (size > static_cast<std::size_t>(end_ - next_))
            NewBlock(size);
        void* memory = next_;
        next_ += size;
        ASAN_UNPOISON_MEMORY_REGION(memory, size);
        return memory;
    }

    // Every node of the arena is gone.
    void Reset()
    {
        // The extra blocks are freed, but the inline first block is kept and reused.
        FreeBlocks();
        next_ = first_;
        end_ = first_ + sizeof first_;
        ASAN_POISON_MEMORY_REGION(first_, sizeof first_);
    }

private:
    // Enough for the nodes of a command of a few conditions.
    static constexpr std::size_t FirstBlockSize = 4096;

    void NewBlock(std::size_t size)
    {
        // Blocks are at least twice the size of the first block, or exactly the request when that
        // is larger.
        const std::size_t blockSize = std::max<std::size_t>(size, 2 * FirstBlockSize);
        blocks_.push_back(static_cast<char*>(::operator new(blockSize)));
        next_ = blocks_.back();
        end_ = next_ + blockSize;
        ASAN_POISON_MEMORY_REGION(next_, blockSize);
    }

    void FreeBlocks()
    {
        for (char* block : blocks_) {
            ASAN_UNPOISON_MEMORY_REGION(block, 2 * FirstBlockSize);
            ::operator delete(block);
        }
        blocks_.clear();
    }

    // An inline first block: a read whose nodes fit in it needs no heap allocation.
    alignas(Alignment) char first_[FirstBlockSize];
    // next_ to end_ is the free part of the current block.
    char* next_ = first_;
    char* end_ = first_ + FirstBlockSize;
    std::vector<char*> blocks_;
};

namespace {

// What lies in front of every node's memory: where it came from and, in an arena, its size.
struct alignas(TPermaOQLArena::Alignment) TNodeHeader {
    bool InArena = false;
    // The whole allocation, header included, so delete can poison exactly what was handed out.
    std::size_t Size = 0;
};

void* NewNode(std::size_t size, TPermaOQLArena* arena)
{
    // The header is placed in front, and the node gets the address just past it. Because the
    // header's alignment is Alignment, header + 1 stays aligned.
    const std::size_t total = sizeof(TNodeHeader) + size;
    void* memory = arena ? arena->Allocate(total) : ::operator new(total);
    auto* header = new (memory) TNodeHeader{arena != nullptr, total};
    return header + 1;
}

}  // namespace

void* TPermaOQLObject::operator new(std::size_t size)
{
    return NewNode(size, nullptr);
}

void* TPermaOQLObject::operator new(std::size_t size, TPermaOQLArena* arena)
{
    return NewNode(size, arena);
}

void TPermaOQLObject::operator delete(void* memory)
{
    if (!memory)
        return;
    // The header sits just before the node's address, where NewNode placed it.
    TNodeHeader* header = static_cast<TNodeHeader*>(memory) - 1;
    // An arena takes its memory back when it is reset; until then it stays poisoned.
    if (header->InArena)
        ASAN_POISON_MEMORY_REGION(header, header->Size);
    else
        ::operator delete(header);
}

void TPermaOQLObject::operator delete(void* memory, TPermaOQLArena*)
{
    // Runs when a constructor throws after an arena placement new. The header decides what
    // happens, as for a plain delete.
    operator delete(memory);
}

// TPermaOQLObject

namespace {

// One emptied arena kept per thread: commands made and read one after another take it in turn
// instead of each allocating its own.
std::unique_ptr<TPermaOQLArena>& SpareArena()
{
    thread_local std::unique_ptr<TPermaOQLArena> spare;
    return spare;
}

}  // namespace

TPermaOQLObject::TPermaOQLObject(TPermaOQLObject* owner) : owner_(owner)
{
    // Registering with the owner here is what lets FreeObjects and ReadChild rely on the owner for
    // cleanup.
    if (owner_)
        owner_->objects_.append(this);
}

TPermaOQLObject::~TPermaOQLObject()
{
    // Children go first, while the arena that may hold their memory still exists.
    FreeObjects();
    if (arena_) {
        std::unique_ptr<TPermaOQLArena>& spare = SpareArena();
        // Only one spare is kept per thread. When the spare slot is already filled, this arena is
        // destroyed with the node.
        if (!spare) {
            // The arena is reset before it is parked, so the next read on this thread starts from
            // an empty first block.
            arena_->Reset();
            spare = std::move(arena_);
        }
    }
    // Unlinks the node from a live owner's list. The node must be in that list, since it was
    // appended on construction.
    if (owner_)
        owner_->objects_.erase(std::find(owner_->objects_.begin(), owner_->objects_.end(), this));
}

void TPermaOQLObject::FreeObjects()
{
    // A child left without owner does not touch this list while it goes.
    while (!objects_.isEmpty()) {
        // Taken from the back, so children are deleted in reverse order of creation.
        TPermaOQLObject* object = objects_.back();
        objects_.removeLast();
        object->owner_ = nullptr;
        delete object;
    }
}

TPermaOQLObject* TPermaOQLObject::Root()
{
    // Climbs the owner links to the node that has no owner.
    TPermaOQLObject* node = this;
    while (node->owner_)
        node = node->owner_;
    return node;
}

QString TPermaOQLObject::GetText()
{
    TPermaStringStream stream;
    // A plain writer with no translator, so the result is the query language text itself. A
    // subquery in the tree makes this throw, because the plain writer cannot write its USING join.
    TPermaOQLWriter writer(&stream, false);
    Write(&writer);
    return stream.DataString();
}

void TPermaOQLObject::SetText(const QString& value)
{
    // Copied first, because the restore reads it after Read has already cleared readText_.
    const QString previous = readText_;
    // A failed parse reads the previous text again.
    auto restore = Finally([&] {
        Clear();
        TPermaOQLReader reader(previous);
        Read(&reader);
        readText_ = previous;
    });
    TPermaOQLReader reader(value);
    Read(&reader);
    restore.Dismiss();
    // readText_ changes only after a successful read.
    readText_ = value;
}

void TPermaOQLObject::Read(TPermaOQLReader* reader)
{
    // Clear also resets this node's arena, so the nodes of an earlier read are gone before new
    // ones are made.
    Clear();
    // A null reader, or SkipSpace answering true, leaves the node empty without taking an arena.
    if (!reader || reader->SkipSpace())
        return;
    // The arena is taken once, from this thread's spare when there is one, and kept for later
    // reads of this node.
    if (!arena_)
        arena_ = SpareArena() ? std::move(SpareArena()) : std::make_unique<TPermaOQLArena>();
    TPermaOQLArena* const outer = reader->Arena();
    // Children read below this node allocate from its arena. The guard restores the outer arena
    // even when the read throws, so an enclosing read goes on with its own.
    reader->SetArena(arena_.get());
    const auto restore = qScopeGuard([&] { reader->SetArena(outer); });
    reader->ReadObject(this);
}

void TPermaOQLObject::Write(TPermaOQLWriter* writer)
{
    if (writer)
        writer->WriteObject(this);
}

void TPermaOQLObject::Clear()
{
    readText_.clear();
    // Children are freed before the arena reset, since their memory is in it. ClearContent then
    // drops the fields that pointed at them.
    FreeObjects();
    ClearContent();
    if (arena_)
        arena_->Reset();
}

// Operators

void TPermaOQLOperator::ReadContent(TPermaOQLReader* reader)
{
    const TPermaOQLOperatorTypes& types = AcceptedOperatorTypes();
    // One bit per accepted type, compared with the token marks below.
    const quint32 mask = OperatorMask(types);
    // NOT carries no operator mark, so NOT IN is checked before the loop.
    if (ReadNotIn(reader, mask)) {
        operatorType_ = otNotIn;
        return;
    }
    // The operator words in a row, joined: "<" and ">" make "<>". No word is the word of two
    // types, so a single one names its type.
    quint32 single = 0;
    int count = 0;
    QStringView first;
    QVarLengthArray<QChar, 8> text;
    // Tokens are taken while each carries an accepted operator mark, and the first other token is
    // put back. Blanks do not matter: "< >" and "<>" both arrive as the tokens < and >, because
    // Split makes each sign its own token.
    for (;; ++count) {
        const QStringView token = reader->ReadToken();
        const quint32 operators = reader->TokenMarks() & mask;
        if (!operators) {
            reader->UnreadToken();
            break;
        }
        if (count == 0) {
            first = token;
            single = operators;
            continue;
        }
        if (count == 1)
            text.append(first.data(), first.size());
        text.append(token.data(), token.size());
    }
    // A lone "=" has only otEQ's bit, so countr_zero gives otEQ without a text lookup.
    if (count == 1) {
        operatorType_ = static_cast<TPermaOQLOperatorType>(std::countr_zero(single));
        return;
    }
    // "<" then ">" join into "<>", which is found as otNE. A run such as "= =" joins into a text
    // that is no operator word and raises InvalidToken.
    const QStringView joined(text.data(), text.size());
    const std::optional<TPermaOQLOperatorType> type = FindOperator(joined, types);
    if (!type)
        InvalidToken(joined);
    operatorType_ = *type;
}

void TPermaOQLOperator::WriteContent(TPermaOQLWriter* writer)
{
    // Written with OperatorTexts, so NOT_IN comes out as NOT IN.
    writer->WriteString(OperatorTexts[operatorType_]);
}

bool TPermaOQLRelOp::TestAt(TPermaOQLReader* reader)
{
    return StartsAt(reader, TPermaOQLReader::StartsRelOp);
}

const TPermaOQLOperatorTypes& TPermaOQLRelOp::OperatorTypes()
{
    // Relational types, including LIKE, IS, IN and NOT IN. A relational operator reads only these,
    // so a following + or - is left for the next expression.
    static const TPermaOQLOperatorTypes types = {otEQ, otGT, otLT,   otNE, otEN, otEG,   otGE,
                                                 otLE, otEL, otLike, otIs, otIn, otNotIn};
    return types;
}

bool TPermaOQLAddOp::TestAt(TPermaOQLReader* reader)
{
    return StartsAt(reader, TPermaOQLReader::StartsAddOp);
}

const TPermaOQLOperatorTypes& TPermaOQLAddOp::OperatorTypes()
{
    static const TPermaOQLOperatorTypes types = {otAdd, otSub, otOr, otXor};
    return types;
}

bool TPermaOQLMulOp::TestAt(TPermaOQLReader* reader)
{
    return StartsAt(reader, TPermaOQLReader::StartsMulOp);
}

const TPermaOQLOperatorTypes& TPermaOQLMulOp::OperatorTypes()
{
    static const TPermaOQLOperatorTypes types = {otMul, otDiv, otFDiv, otMod, otAnd};
    return types;
}

bool TPermaOQLSignOp::TestAt(TPermaOQLReader* reader)
{
    return StartsAt(reader, TPermaOQLReader::StartsSignOp);
}

const TPermaOQLOperatorTypes& TPermaOQLSignOp::OperatorTypes()
{
    // The sign types are also addition types, so + and - start both a sign and an addition.
    static const TPermaOQLOperatorTypes types = {otAdd, otSub};
    return types;
}

// TPermaOQLParameters

bool TPermaOQLParameters::TestAt(TPermaOQLReader* reader)
{
    return StartsAt(reader, ExpressionStarts);
}

void TPermaOQLParameters::ReadContent(TPermaOQLReader* reader)
{
    // Expressions separated by commas form a right-nested chain. A comma with no expression after
    // it raises MissingExpression, and no expression at all leaves the list empty.
    if (ReadChild<TPermaOQLExpression>(this, reader, expression_) && ReadWord(reader, QStringLiteral(",")) &&
        !ReadChild<TPermaOQLParameters>(this, reader, nextParameters_))
        MissingExpression(reader);
}

void TPermaOQLParameters::WriteContent(TPermaOQLWriter* writer)
{
    writer->WriteObject(expression_);
    if (nextParameters_) {
        writer->WriteString(QStringLiteral(", "));
        writer->WriteObject(nextParameters_);
    }
}

void TPermaOQLParameters::ClearContent()
{
    expression_ = nullptr;
    nextParameters_ = nullptr;
}

// TPermaOQLClauseFactor

bool TPermaOQLClauseFactor::TestAt(TPermaOQLReader* reader)
{
    return StartsAt(reader, TPermaOQLReader::StartsClauseFactor);
}

void TPermaOQLClauseFactor::ReadContent(TPermaOQLReader* reader)
{
    // The parentheses are required. Empty parentheses raise MissingExpression.
    ExpectToken(reader, QStringLiteral("("));
    if (!ReadChild<TPermaOQLClause>(this, reader, clause_))
        MissingExpression(reader);
    ExpectToken(reader, QStringLiteral(")"));
}

void TPermaOQLClauseFactor::WriteContent(TPermaOQLWriter* writer)
{
    WriteParenthesized(writer, clause_);
}

void TPermaOQLClauseFactor::ClearContent()
{
    clause_ = nullptr;
}

// TPermaOQLNotFactor

bool TPermaOQLNotFactor::TestAt(TPermaOQLReader* reader)
{
    return StartsAt(reader, TPermaOQLReader::StartsNotFactor);
}

void TPermaOQLNotFactor::ReadContent(TPermaOQLReader* reader)
{
    const QStringView token = reader->ReadToken();
    if (!IsWord(token, NotWord))
        InvalidToken(token);
    // Only a further NOT, a constant, a path or a parenthesized clause may follow NOT. The
    // constant is tried before the path because words such as TRUE start both.
    if (!ReadChild<TPermaOQLNotFactor, TPermaOQLConstant, TPermaOQLPath, TPermaOQLClauseFactor>(this, reader, factor_))
        MissingExpression(reader);
}

void TPermaOQLNotFactor::WriteContent(TPermaOQLWriter* writer)
{
    writer->WriteKeyword(NotWord);
    writer->WriteObject(factor_);
}

void TPermaOQLNotFactor::ClearContent()
{
    factor_ = nullptr;
}

// TPermaOQLPath

QString TPermaOQLPath::SubPath(int index) const
{
    QString path;
    // Joins the first index + 1 attributes with dots: for a, b, c, SubPath(1) is "a.b". A negative
    // index gives an empty text, and an index past the end gives the whole path.
    for (qsizetype i = 0; i <= index && i < attributes_.size(); ++i) {
        if (i > 0)
            path += u'.';
        path += attributes_[i];
    }
    return path;
}

bool TPermaOQLPath::TestAt(TPermaOQLReader* reader)
{
    return StartsAt(reader, TPermaOQLReader::StartsPath);
}

void TPermaOQLPath::ReadContent(TPermaOQLReader* reader)
{
    for (;;) {
        const QStringView token = reader->ReadToken();
        // Every part must be an identifier, so a dot followed by anything else raises
        // InvalidToken.
        if (!reader->TokenIsIdentifier())
            InvalidToken(token);
        attributes_.append(token.toString());
        // A dot continues the path; any other token is put back by ReadWord.
        if (reader->Eof() || !ReadWord(reader, QStringLiteral(".")))
            return;
    }
}

void TPermaOQLPath::WriteContent(TPermaOQLWriter* writer)
{
    // AttributeCount() - 1 is the last index, so the whole path is written.
    writer->WriteString(SubPath(AttributeCount() - 1));
}

// TPermaOQLConstant

bool TPermaOQLConstant::IsSelf() const
{
    // "*" counts as SELF as well.
    return IsWord(value_, QStringLiteral("SELF")) || value_ == u'*';
}

bool TPermaOQLConstant::TestAt(TPermaOQLReader* reader)
{
    return StartsAt(reader, TPermaOQLReader::StartsConstant);
}

void TPermaOQLConstant::ReadContent(TPermaOQLReader* reader)
{
    const QStringView token = reader->ReadToken();
    // Split lets a quote that is never closed run to the end of the text. Such a token is refused
    // here, with the quote named as expected.
    if (!token.isEmpty() && (token[0] == u'"' || token[0] == u'\'') && !IsTerminatedQuote(token))
        UnexpectedToken(QString(), QString(token[0]));
    // Anything but "[" is a one-token constant: a quoted text, a number or a constant word.
    if (!IsChar(token, u'[')) {
        // A constant word as it is spelled in the list shares the list's text.
        const auto word = (reader->TokenMarks() & TPermaOQLReader::ConstantWordMark)
                              ? std::find(ConstantWords.begin(), ConstantWords.end(), token)
                              : ConstantWords.end();
        value_ = word != ConstantWords.end() ? *word : token.toString();
        return;
    }
    // A bracketed constant is rebuilt from the tokens up to the first "]", since brackets do not
    // nest. A blank goes between each pair of tokens, except for pairs found in JoinedSigns.
    QString value = token.toString();
    QStringView previous = token;
    for (;;) {
        const QStringView next = reader->ReadToken();
        // Reaching the end of the text before "]" raises UnexpectedToken.
        if (next.isEmpty())
            UnexpectedToken(next, QStringLiteral("]"));
        QString pair = previous.toString();
        pair += next;
        // "[a>=b]" is read as the tokens [, a, >, =, b, ] and becomes "[ a >= b ]", because only
        // the pair >= is in JoinedSigns.
        if (!JoinedSigns.contains(pair))
            value += u' ';
        value += next;
        if (IsChar(next, u']'))
            break;
        previous = next;
    }
    value_ = value;
}

void TPermaOQLConstant::WriteContent(TPermaOQLWriter* writer)
{
    writer->WriteString(value_);
}

// Functions

bool TPermaOQLBaseFunction::TestAt(TPermaOQLReader* reader)
{
    return StartsAt(reader, TPermaOQLReader::StartsFunction);
}

void TPermaOQLFunction::ReadContent(TPermaOQLReader* reader)
{
    const QStringView token = reader->ReadToken();
    // The name must be an identifier; StartsOf already required a "(" after it.
    if (!reader->TokenIsIdentifier())
        InvalidToken(token);
    SetFunctionName(token.toString());
    ExpectToken(reader, QStringLiteral("("));
    // Parameters are optional, so f() reads with none.
    ReadChild<TPermaOQLParameters>(this, reader, parameters_);
    ExpectToken(reader, QStringLiteral(")"));
}

void TPermaOQLFunction::WriteContent(TPermaOQLWriter* writer)
{
    writer->WriteString(FunctionName());
    WriteParenthesized(writer, parameters_);
}

void TPermaOQLFunction::ClearContent()
{
    TPermaOQLBaseFunction::ClearContent();
    parameters_ = nullptr;
}

bool TPermaOQLSubqueryFunction::TestAt(TPermaOQLReader* reader)
{
    return StartsAt(reader, TPermaOQLReader::StartsSubqueryFunction);
}

void TPermaOQLSubqueryFunction::ReadContent(TPermaOQLReader* reader)
{
    const QStringView token = reader->ReadToken();
    // Only names in SubqueryFunctionNames are accepted, and the error lists them joined by |.
    if (!IsOneOf(token, SubqueryFunctionNames))
        UnexpectedToken(token, SubqueryFunctionNames.join(QLatin1Char('|')));
    SetFunctionName(token.toString());
    ExpectToken(reader, QStringLiteral("("));
    // A subquery is required inside the parentheses.
    if (!ReadChild<TPermaOQLSubquery>(this, reader, subquery_))
        throw EPermaOQLError(PermaMessage(permamsg::SMissingSubquery));
    ExpectToken(reader, QStringLiteral(")"));
}

void TPermaOQLSubqueryFunction::WriteContent(TPermaOQLWriter* writer)
{
    writer->WriteString(FunctionName());
    WriteParenthesized(writer, subquery_);
}

void TPermaOQLSubqueryFunction::ClearContent()
{
    TPermaOQLBaseFunction::ClearContent();
    subquery_ = nullptr;
}

// TPermaOQLParam

bool TPermaOQLParam::TestAt(TPermaOQLReader* reader)
{
    return StartsAt(reader, TPermaOQLReader::StartsParam);
}

void TPermaOQLParam::ReadContent(TPermaOQLReader* reader)
{
    reader->ReadToken();  // the ':'
    // A blank may stand between : and the name, because Split drops blanks between tokens.
    const QStringView name = reader->ReadToken();
    if (!reader->TokenIsIdentifier())
        InvalidToken(name);
    paramName_ = name.toString();
}

void TPermaOQLParam::WriteContent(TPermaOQLWriter* writer)
{
    writer->WriteChar(u':');
    writer->WriteString(paramName_);
}

// TPermaOQLTerm

bool TPermaOQLTerm::TestAt(TPermaOQLReader* reader)
{
    return StartsAt(reader, TermStarts);
}

void TPermaOQLTerm::ReadContent(TPermaOQLReader* reader)
{
    // The order matters where one token starts several classes. NOT comes before a path, EXISTS(
    // before an ordinary function, a function call before a path, and constant words before paths.
    if (!ReadChild<TPermaOQLNotFactor, TPermaOQLSubqueryFunction, TPermaOQLFunction, TPermaOQLConstant, TPermaOQLPath,
                   TPermaOQLParam, TPermaOQLClauseFactor>(this, reader, factor_))
        return;
    // Products are right-nested: a * b * c holds a, *, and a term for b * c. An operator with
    // nothing after it raises MissingExpression.
    if (ReadChild<TPermaOQLMulOp>(this, reader, mulOp_) && !ReadChild<TPermaOQLTerm>(this, reader, nextTerm_))
        MissingExpression(reader);
}

void TPermaOQLTerm::WriteContent(TPermaOQLWriter* writer)
{
    writer->WriteObject(factor_);
    WriteAfterBlank(writer, mulOp_);
    WriteAfterBlank(writer, nextTerm_);
}

void TPermaOQLTerm::ClearContent()
{
    factor_ = nullptr;
    mulOp_ = nullptr;
    nextTerm_ = nullptr;
}

// TPermaOQLExpression

bool TPermaOQLExpression::TestAt(TPermaOQLReader* reader)
{
    return StartsAt(reader, ExpressionStarts);
}

void TPermaOQLExpression::ReadContent(TPermaOQLReader* reader)
{
    // An optional leading + or -. A sign with no term after it raises MissingExpression.
    const bool hasSign = ReadChild<TPermaOQLSignOp>(this, reader, signOp_);
    if (!ReadChild<TPermaOQLTerm>(this, reader, term_)) {
        if (hasSign)
            MissingExpression(reader);
        return;
    }
    // Sums chain to the right, as terms do, and a trailing operator raises MissingExpression.
    if (ReadChild<TPermaOQLAddOp>(this, reader, addOp_) &&
        !ReadChild<TPermaOQLExpression>(this, reader, nextExpression_))
        MissingExpression(reader);
}

void TPermaOQLExpression::WriteContent(TPermaOQLWriter* writer)
{
    writer->WriteObject(signOp_);
    writer->WriteObject(term_);
    WriteAfterBlank(writer, addOp_);
    WriteAfterBlank(writer, nextExpression_);
}

void TPermaOQLExpression::ClearContent()
{
    addOp_ = nullptr;
    nextExpression_ = nullptr;
    signOp_ = nullptr;
    term_ = nullptr;
}

// TPermaOQLClause

bool TPermaOQLClause::TestAt(TPermaOQLReader* reader)
{
    return StartsAt(reader, ExpressionStarts);
}

void TPermaOQLClause::ReadContent(TPermaOQLReader* reader)
{
    if (!ReadChild<TPermaOQLExpression>(this, reader, expression_))
        return;
    // Comparisons chain to the right as well. A relational operator with nothing after it raises
    // MissingExpression.
    if (ReadChild<TPermaOQLRelOp>(this, reader, relOp_) && !ReadChild<TPermaOQLClause>(this, reader, nextClause_))
        MissingExpression(reader);
}

void TPermaOQLClause::WriteContent(TPermaOQLWriter* writer)
{
    writer->WriteObject(expression_);
    WriteAfterBlank(writer, relOp_);
    WriteAfterBlank(writer, nextClause_);
}

void TPermaOQLClause::ClearContent()
{
    expression_ = nullptr;
    nextClause_ = nullptr;
    relOp_ = nullptr;
}

// TPermaOQLOrderSpec

bool TPermaOQLOrderSpec::TestAt(TPermaOQLReader* reader)
{
    return StartsAt(reader, ExpressionStarts);
}

void TPermaOQLOrderSpec::ReadContent(TPermaOQLReader* reader)
{
    ReadChild<TPermaOQLExpression>(this, reader, expression_);
    // After the expression only a comma, ASC, DESC or the end may come. The comma is put back for
    // TPermaOQLOrder.
    const QStringView token = reader->ReadToken();
    if (IsChar(token, u','))
        reader->UnreadToken();
    else if (IsWord(token, DescWord))
        orderDirection_ = odDesc;
    else if (!token.isEmpty() && !IsWord(token, AscWord))
        InvalidToken(token);
}

void TPermaOQLOrderSpec::WriteContent(TPermaOQLWriter* writer)
{
    writer->WriteObject(expression_);
    // Ascending is the default and is not written, so "a ASC" comes back as "a".
    if (orderDirection_ == odDesc)
        writer->WriteString(QStringLiteral(" DESC"));
}

void TPermaOQLOrderSpec::ClearContent()
{
    expression_ = nullptr;
    orderDirection_ = odAsc;
}

// TPermaOQLOrder

bool TPermaOQLOrder::TestAt(TPermaOQLReader* reader)
{
    return StartsAt(reader, ExpressionStarts);
}

void TPermaOQLOrder::ReadContent(TPermaOQLReader* reader)
{
    ReadChild<TPermaOQLOrderSpec>(this, reader, orderSpec_);
    // Entries are separated by commas and nested to the right.
    if (ReadWord(reader, QStringLiteral(",")))
        ReadChild<TPermaOQLOrder>(this, reader, nextOrder_);
}

void TPermaOQLOrder::WriteContent(TPermaOQLWriter* writer)
{
    writer->WriteObject(orderSpec_);
    if (nextOrder_) {
        writer->WriteString(QStringLiteral(", "));
        writer->WriteObject(nextOrder_);
    }
}

void TPermaOQLOrder::ClearContent()
{
    orderSpec_ = nullptr;
    nextOrder_ = nullptr;
}

// TPermaOQLSpecifier

bool TPermaOQLSpecifier::IsPath() const
{
    return dynamic_cast<TPermaOQLPath*>(operand_) != nullptr;
}

bool TPermaOQLSpecifier::TestAt(TPermaOQLReader* reader)
{
    return StartsAt(reader, TPermaOQLReader::StartsConstant | TPermaOQLReader::StartsPath);
}

void TPermaOQLSpecifier::ReadContent(TPermaOQLReader* reader)
{
    // A constant such as * or SELF, or a path; the constant is tried first.
    ReadChild<TPermaOQLConstant, TPermaOQLPath>(this, reader, operand_);
}

void TPermaOQLSpecifier::WriteContent(TPermaOQLWriter* writer)
{
    writer->WriteObject(operand_);
}

// TPermaOQLClassRef

bool TPermaOQLClassRef::TestAt(TPermaOQLReader* reader)
{
    return StartsAt(reader, TPermaOQLReader::StartsPath);
}

void TPermaOQLClassRef::ReadContent(TPermaOQLReader* reader)
{
    QStringView token = reader->ReadToken();
    // ANY is an optional prefix before the class name.
    if (IsWord(token, AnyWord)) {
        any_ = true;
        token = reader->ReadToken();
    }
    // An empty name, as when ANY ends the text, is accepted and left empty.
    if (!token.isEmpty() && !reader->TokenIsIdentifier())
        InvalidToken(token);
    objectClassName_ = token.toString();
    // When GetClass finds no class, the name is kept as written.
    const TClass cls = token.isEmpty() ? nullptr : GetClass(objectClassName_);
    if (!cls)
        return;
    // The class's own spelling, when it differs.
    const QLatin1StringView name(cls->className());
    // Drops any namespace: a class named corvix::TPerson gives TPerson. A name without colons is
    // kept whole, since lastIndexOf answers -1.
    const QLatin1StringView spelled = name.sliced(name.lastIndexOf(u':') + 1);
    if (spelled != token)
        objectClassName_ = spelled;
}

void TPermaOQLClassRef::WriteContent(TPermaOQLWriter* writer)
{
    if (any_)
        writer->WriteKeyword(AnyWord);
    writer->WriteString(objectClassName_);
}

void TPermaOQLClassRef::ClearContent()
{
    any_ = false;
    objectClassName_.clear();
}

// Commands

namespace {

// SELECT [DISTINCT] specifier FROM classref, shared by the command and the subquery.
void ReadSelectFrom(TPermaOQLObject* statement, TPermaOQLReader* reader, bool& distinct, TPermaOQLSpecifier*& specifier,
                    TPermaOQLClassRef*& classRef)
{
    const QStringView token = reader->ReadToken();
    if (!IsWord(token, SelectWord))
        UnexpectedToken(token, SelectWord);
    // DISTINCT is optional and consumed only when present.
    distinct = ReadWord(reader, DistinctWord);
    if (!ReadChild<TPermaOQLSpecifier>(statement, reader, specifier))
        throw EPermaOQLError(PermaMessage(permamsg::SMissingSpecifier));
    ExpectToken(reader, FromWord);
    if (!ReadChild<TPermaOQLClassRef>(statement, reader, classRef))
        throw EPermaOQLError(PermaMessage(permamsg::SMissingClassRef));
}

void WriteSelectFrom(TPermaOQLWriter* writer, bool distinct, TPermaOQLSpecifier* specifier, TPermaOQLClassRef* classRef)
{
    writer->WriteKeyword(SelectWord);
    if (distinct)
        writer->WriteKeyword(DistinctWord);
    writer->WriteObject(specifier);
    // The specifier ends with no blank, while each keyword writes one after itself.
    writer->WriteSpace(1);
    writer->WriteKeyword(FromWord);
    writer->WriteObject(classRef);
}

}  // namespace

bool TPermaOQLCommand::Any() const
{
    return classRef_ && classRef_->Any();
}

QString TPermaOQLCommand::ObjectClassName() const
{
    return classRef_ ? classRef_->ObjectClassName() : QString();
}

bool TPermaOQLCommand::TestAt(TPermaOQLReader* reader)
{
    return StartsAt(reader, TPermaOQLReader::StartsStatement);
}

void TPermaOQLCommand::ReadContent(TPermaOQLReader* reader)
{
    ReadSelectFrom(this, reader, distinct_, specifier_, classRef_);
    // The clauses come in a fixed order, WHERE before ORDER BY.
    QStringView token = reader->ReadToken();
    if (IsWord(token, WhereWord)) {
        ReadChild<TPermaOQLClause>(this, reader, clause_);
        token = reader->ReadToken();
    }
    if (IsWord(token, OrderWord)) {
        const QStringView by = reader->ReadToken();
        if (!IsWord(by, ByWord))
            InvalidToken(by);
        ReadChild<TPermaOQLOrder>(this, reader, order_);
        token = reader->ReadToken();
    }
    // Any token left over raises InvalidToken. An empty view means the end of the text.
    if (!token.isEmpty())
        InvalidToken(token);
}

void TPermaOQLCommand::WriteContent(TPermaOQLWriter* writer)
{
    // An empty command writes nothing.
    if (!specifier_)
        return;
    WriteSelectFrom(writer, distinct_, specifier_, classRef_);
    if (clause_) {
        writer->WriteSpace(1);
        writer->WriteKeyword(WhereWord);
        writer->WriteObject(clause_);
    }
    if (order_) {
        writer->WriteSpace(1);
        // ORDER BY is one keyword, so a translator sees it in a single TranslateKeyword call.
        writer->WriteKeyword(QStringLiteral("ORDER BY"));
        writer->WriteObject(order_);
    }
}

void TPermaOQLCommand::ClearContent()
{
    classRef_ = nullptr;
    clause_ = nullptr;
    distinct_ = false;
    order_ = nullptr;
    specifier_ = nullptr;
}

// TPermaQueryCommand

TPermaAttributeMetadata* FindMemberMetadata(TPermaClassMetadata* cls, const QString& name)
{
    // A null class or an unknown member raises SAttributeNotFound, naming the member and, when
    // there is one, the class.
    TPermaAttributeMetadata* attribute = cls ? cls->MemberMap()->Find(name) : nullptr;
    if (!attribute)
        throw EPermaError(PermaMessage(permamsg::SAttributeNotFound, name, cls ? cls->GetName() : QString()));
    return attribute;
}

TPermaClassMetadata* TPermaQueryCommand::ObjectClassMetadata() const
{
    return GetModelClassMetadata(ObjectClassName());
}

TPermaAttributeMetadata* TPermaQueryCommand::ResolvePathMetadata(const QString& path) const
{
    TPermaClassMetadata* cls = ObjectClassMetadata();
    TPermaAttributeMetadata* attribute = nullptr;
    // Each dot-separated part is trimmed and looked up in turn. For "address.city", address is
    // found in the FROM class; as an element attribute, its object class becomes the one where
    // city is looked up.
    for (const QString& part : path.split(QLatin1Char('.'))) {
        // The path goes on inside the object of an element attribute.
        if (attribute && attribute->Category() == acElement)
            cls = GetModelClassMetadata(attribute->ObjectClassName());
        attribute = FindMemberMetadata(cls, part.trimmed());
    }
    return attribute;
}

QString TPermaQueryCommand::ResultClassName()
{
    // The result class differs from the FROM class only when the specifier is a path whose last
    // attribute is an element. SELECT address FROM ... gives address's object class, while SELECT
    // * gives the FROM class.
    auto* path = Specifier() ? dynamic_cast<TPermaOQLPath*>(Specifier()->Operand()) : nullptr;
    if (path && path->HasAttributes()) {
        TPermaAttributeMetadata* attribute = ResolvePathMetadata(path->SubPath(path->AttributeCount() - 1));
        if (attribute->Category() == acElement)
            return attribute->ObjectClassName();
    }
    return ObjectClassName();
}

// TPermaOQLSubquery

bool TPermaOQLSubquery::Any() const
{
    return classRef_ && classRef_->Any();
}

bool TPermaOQLSubquery::TestAt(TPermaOQLReader* reader)
{
    return StartsAt(reader, TPermaOQLReader::StartsStatement);
}

void TPermaOQLSubquery::ReadContent(TPermaOQLReader* reader)
{
    ReadSelectFrom(this, reader, distinct_, specifier_, classRef_);
    // WHERE is optional; USING and its attribute are required.
    if (ReadWord(reader, WhereWord))
        ReadChild<TPermaOQLClause>(this, reader, clause_);
    ExpectToken(reader, UsingWord);
    if (!ReadChild<TPermaOQLConstant, TPermaOQLPath>(this, reader, usingAttribute_))
        throw EPermaOQLError(PermaMessage(permamsg::SMissingUsingAttribute));
    // The closing ")" belongs to the enclosing function, so it is checked and put back for that
    // function's ExpectToken.
    const QStringView token = reader->ReadToken();
    if (!IsChar(token, u')'))
        InvalidToken(token);
    reader->UnreadToken();
}

void TPermaOQLSubquery::WriteContent(TPermaOQLWriter* writer)
{
    WriteSelectFrom(writer, distinct_, specifier_, classRef_);
    if (clause_) {
        writer->WriteSpace(1);
        writer->WriteKeyword(WhereWord);
        // The subquery's own condition is parenthesized, so the join added after it applies to the
        // whole condition.
        writer->WriteChar(u'(');
        writer->WriteObject(clause_);
        writer->WriteChar(u')');
    }
    if (usingAttribute_) {
        writer->WriteSpace(1);
        // The join is introduced by AND when there is a WHERE clause or the class reference is not
        // ANY. It is introduced by WHERE only when there is no clause and the reference is ANY.
        writer->WriteKeyword(clause_ || !Any() ? AndWord : WhereWord);
        // The plain writer always raises here, so such a subquery can be written only through a
        // translator that handles the join.
        writer->WriteUsingJoin(this);
    }
}

void TPermaOQLSubquery::ClearContent()
{
    classRef_ = nullptr;
    clause_ = nullptr;
    distinct_ = false;
    specifier_ = nullptr;
    usingAttribute_ = nullptr;
}

// TPermaOQLReader

namespace {

// The blanks and the characters of words of the text reader.
bool IsBlank(QChar ch)
{
    // Only these four characters are blanks; any other whitespace becomes a token.
    return ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == u' ';
}

bool IsDigitChar(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}

bool IsLetterChar(QChar ch)
{
    const char16_t c = ch.unicode();
    // ASCII letters only; other letters are not word characters.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsWordChar(QChar ch)
{
    return IsLetterChar(ch) || IsDigitChar(ch) || ch == u'#' || ch == u'_';
}

}  // namespace

namespace {

// The reader reads no characters: every reader shares an empty stream of its thread.
TStream* NoCharacters()
{
    thread_local TPermaStringStream empty;
    return &empty;
}

}  // namespace

// The base gets the shared empty stream, which false keeps from being freed. Split builds every
// token at once.
TPermaOQLReader::TPermaOQLReader(const QString& AText) : TPermaTextReader(NoCharacters(), false), text_(AText)
{
    Split();
}

void TPermaOQLReader::Split()
{
    // Tokens are views into text_, which the reader keeps for its lifetime.
    const QStringView text = text_;
    const qsizetype n = text.size();
    for (qsizetype i = 0;;) {
        while (i < n && IsBlank(text[i]))
            ++i;
        if (i >= n)
            return;
        const QChar ch = text[i];
        qsizetype end = i + 1;
        // A quoted text is one token and never numeric. An unclosed quote runs to the end of the
        // text.
        if (ch == u'"' || ch == u'\'') {
            // To the closing quote; doubled quotes stay inside.
            while (end < n) {
                if (text[end++] != ch)
                    continue;
                if (end >= n || text[end] != ch)
                    break;
                ++end;
            }
            tokens_.append({text.sliced(i, end - i), TToken::NotNumeric, false});
            i = end;
            continue;
        }
        // A token starting with a digit or a full stop grows one character at a time while the
        // longer text still passes the numeric test. "12)" takes 1 and 2 on the digit path and
        // stops at ")", giving the numeric token "12".
        if (IsDigitChar(ch) || ch == u'.') {
            // As long as it stays a number; blanks end it although the numeric test would take
            // trailing ones. Digits after digits alone stay a number up to 300 of them.
            bool digits = ch != u'.';
            bool numeric = false;  // known from the test that took the last character
            while (end < n && !IsBlank(text[end])) {
                const bool digit = IsDigitChar(text[end]);
                if (!(digits && digit && end + 1 - i <= 300) && !IsNumericText(text.sliced(i, end + 1 - i).toString()))
                    break;
                digits = digits && digit;
                numeric = true;
                ++end;
            }
            const QStringView number = text.sliced(i, end - i);
            // A lone character with nothing taken after it stays Unknown. IsNumeric decides and
            // records its kind when first asked.
            tokens_.append({number, numeric ? TToken::Numeric : TToken::Unknown, false});
            i = end;
            continue;
        }
        // Only a digit or a full stop begins a number: no token begins with a blank or a sign.
        bool identifier = IsLetterChar(ch) || ch == u'_';
        // A run of word characters is one token, and any other character, such as < or (, is a
        // token by itself. An identifier starts with a letter or _ and holds no #: _x1 is one,
        // while a#b is a word but not an identifier.
        if (IsWordChar(ch)) {
            for (; end < n && IsWordChar(text[end]); ++end)
                identifier = identifier && text[end] != u'#';
        }
        tokens_.append({text.sliced(i, end - i), TToken::NotNumeric, identifier});
        i = end;
    }
}

quint32 TPermaOQLReader::MarksOf(QStringView text)
{
    struct TMarkedWord {
        QString Word;
        quint32 Mark;
    };
    // The words with a mark by their first character, folded (all begin with an ASCII one).
    static const auto words = [] {
        std::array<std::vector<TMarkedWord>, 128> byFirst;
        const auto add = [&](const QString& word, quint32 mark) {
            // Folding the first character puts the lower- and upper-case spellings of a word in
            // one bucket.
            byFirst[FoldAscii(word[0]).unicode()].push_back({word, mark});
        };
        for (int type = 0; type < PermaOQLOperatorTypeCount; ++type)
            add(OperatorWords[type], 1u << type);
        for (const QString& word : ConstantWords)
            add(word, ConstantWordMark);
        add(NotWord, NotMark);
        add(SelectWord, SelectMark);
        for (const QString& word : SubqueryFunctionNames)
            add(word, SubqueryFunctionMark);
        return byFirst;
    }();
    // An empty text, or one starting beyond ASCII, gets no marks.
    const char16_t first = text.isEmpty() ? 0 : FoldAscii(text[0]).unicode();
    quint32 marks = 0;
    if (first < words.size())
        for (const TMarkedWord& word : words[first])
            if (SameTextAscii(text, word.Word))
                marks |= word.Mark;
    return marks;
}

bool TPermaOQLReader::TokenIsNumeric()
{
    return tokenStart_ < tokens_.size() && IsNumeric(tokens_[tokenStart_]);
}

bool TPermaOQLReader::IsNumeric(TToken& token)
{
    // The kind is decided once and stored in the token, so later calls skip the numeric test.
    if (token.Kind == TToken::Unknown)
        token.Kind = IsNumericText(token.Text.toString()) ? TToken::Numeric : TToken::NotNumeric;
    return token.Kind == TToken::Numeric;
}

quint32 TPermaOQLReader::StartsOf(qsizetype index)
{
    // The operator words of each operator class, a bit per type as in the marks.
    static const struct {
        quint32 Sign, Add, Mul, Rel;
    } operators = {OperatorMask(TPermaOQLSignOp::OperatorTypes()), OperatorMask(TPermaOQLAddOp::OperatorTypes()),
                   OperatorMask(TPermaOQLMulOp::OperatorTypes()), OperatorMask(TPermaOQLRelOp::OperatorTypes())};
    TToken& token = tokens_[index];
    const quint32 marks = MarksOf(token);
    // The next token decides calls and NOT IN; past the last token it is empty.
    const QStringView after = index + 1 < tokens_.size() ? tokens_[index + 1].Text : QStringView();
    const bool call = IsChar(after, u'(');
    // The class's bit where the token begins one.
    const auto when = [](bool begins, quint32 bit) { return begins ? bit : 0u; };
    quint32 starts = 0;
    if (marks) {
        // Examples: - gives StartsSignOp and StartsAddOp, * gives StartsMulOp and StartsConstant,
        // and SELECT gives StartsStatement.
        starts |= when(marks & operators.Sign, StartsSignOp) | when(marks & operators.Add, StartsAddOp) |
                  when(marks & operators.Mul, StartsMulOp) | when(marks & operators.Rel, StartsRelOp) |
                  when(marks & ConstantWordMark, StartsConstant) | when(marks & SelectMark, StartsStatement);
        // NOT is no operator word; NOT IN is one.
        if (marks & NotMark)
            starts |= StartsNotFactor | when(IsWord(after, InWord), StartsRelOp);
        // EXISTS counts as a subquery function only when "(" follows it.
        starts |= when((marks & SubqueryFunctionMark) && call, StartsSubqueryFunction);
    }
    // Identifiers start a path, and also a function when "(" follows: count( gives StartsPath and
    // StartsFunction. Words such as NOT or TRUE are identifiers and start a path too, which is why
    // the readers try those classes first.
    if (token.Identifier)
        starts |= StartsPath | when(call, StartsFunction);
    else if (IsChar(token.Text, u':'))
        starts |= StartsParam;
    else if (IsChar(token.Text, u'('))
        starts |= StartsClauseFactor;
    // Split makes no empty token, so the first character exists. Quoted, bracketed and numeric
    // tokens start a constant.
    const QChar first = token.Text[0];
    if (first == u'"' || first == u'\'' || first == u'[' || IsNumeric(token))
        starts |= StartsConstant;
    return starts;
}

QString TPermaOQLReader::NextToken()
{
    // Reads the token and gives it back, leaving the position unchanged; it is used for error
    // messages.
    const QString token = ReadToken().toString();
    UnreadToken();
    return token;
}

void TPermaOQLReader::ReadObject(TPermaOQLObject* object)
{
    if (!object)
        return;
    // The hooks let a subclass see each node before and after its own read.
    BeforeReadObject(object);
    object->ReadContent(this);
    AfterReadObject(object);
}

// TPermaOQLWriter

void TPermaOQLWriter::WriteKeyword(const QString& keyword)
{
    BeforeWriteKeyword(keyword);
    WriteKeywordText(keyword);
    AfterWriteKeyword(keyword);
}

void TPermaOQLWriter::WriteObject(TPermaOQLObject* object)
{
    // A null child writes nothing, so optional children need no checks.
    if (!object)
        return;
    BeforeWriteObject(object);
    WriteObjectContent(object);
    AfterWriteObject(object);
}

void TPermaOQLWriter::WriteSpace(int count)
{
    for (int i = 0; i < count; ++i)
        WriteChar(u' ');
}

void TPermaOQLWriter::WriteUsingJoin(TPermaOQLSubquery* subquery)
{
    const QString text = subquery->UsingAttribute() ? subquery->UsingAttribute()->GetText() : QString();
    // Always raises, because the plain writer has no metadata for the join. The message carries
    // the text of the USING attribute.
    throw EPermaOQLError(PermaMessage(permamsg::SUsingAttributeMetadata, text));
}

void TPermaOQLWriter::WriteKeywordText(const QString& keyword)
{
    WriteString(keyword);
    // Every keyword is followed by one blank.
    WriteChar(u' ');
}

void TPermaOQLWriter::WriteObjectContent(TPermaOQLObject* object)
{
    object->WriteContent(this);
}

// TPermaOQLCommandTranslator

TPermaOQLCommandTranslator::TPermaOQLCommandTranslator() = default;
TPermaOQLCommandTranslator::~TPermaOQLCommandTranslator() = default;

void TPermaOQLCommandTranslator::SetCommandText(const QString& value)
{
    // Setting the same text again keeps the current translation.
    if (value == commandText_)
        return;
    // Captures the translation state. It is dismissed only after success, so it puts the state
    // back when parsing or translating throws.
    auto restore = qScopeGuard(SaveTranslation());
    // Never dismissed: the parsed command exists only during these steps, and Command() throws
    // SCommandNotAssigned once SetCommandText returns.
    const auto freeCommand = qScopeGuard([this] { command_.reset(); });
    command_ = CreateCommand();
    // The text is parsed before TranslationStarting, so a parse error ends the call before any
    // translation step runs.
    command_->SetText(value);
    TranslationStarting();
    ResetTranslation();
    TranslateCommand();
    TranslationFinished();
    restore.dismiss();
    // commandText_ is updated only on success, so the same text can be retried after a failure.
    commandText_ = value;
}

TPermaOQLCommand* TPermaOQLCommandTranslator::Command() const
{
    if (!command_)
        throw EPermaError(PermaMessage(permamsg::SCommandNotAssigned));
    return command_.get();
}

std::unique_ptr<TPermaOQLCommand> TPermaOQLCommandTranslator::CreateCommand()
{
    return std::make_unique<TPermaOQLCommand>();
}

std::function<void()> TPermaOQLCommandTranslator::SaveTranslation()
{
    // Saves only actualLoadMode_; subclasses chain their own state onto this.
    return [this, saved = actualLoadMode_] { actualLoadMode_ = saved; };
}

// TPermaOQLTranslator

void TPermaOQLTranslator::WriteNode(TPermaOQLObject* object, TPermaOQLWriter* writer)
{
    // Calls WriteContent directly, bypassing the writer's hooks. A translator can thus write a
    // node's plain form from inside TranslateObject without being asked about that node again,
    // while its children still pass through the hooks.
    if (object && writer)
        object->WriteContent(writer);
}

void TPermaOQLTranslator::TranslateCommand()
{
    TPermaStringStream stream;
    // The statement writer lets the translator replace keywords, nodes and the USING join.
    TPermaOQLStatementWriter writer(this, &stream, false);
    Command()->Write(&writer);
    statementText_ = stream.DataString();
}

std::function<void()> TPermaOQLTranslator::SaveTranslation()
{
    // Runs the base restore first, then brings back statementText_.
    return [this, inherited = TPermaOQLCommandTranslator::SaveTranslation(), saved = statementText_] {
        inherited();
        statementText_ = saved;
    };
}

// TPermaOQLStatementWriter

TPermaOQLStatementWriter::TPermaOQLStatementWriter(TPermaOQLTranslator* translator, TStream* stream, bool freeStream)
    : TPermaOQLWriter(stream, freeStream), translator_(translator)
{
    // A statement writer needs a translator; without one it raises at once.
    if (!translator_)
        throw EPermaOQLError(PermaMessage(permamsg::STranslatorNotAssigned));
}

void TPermaOQLStatementWriter::WriteUsingJoin(TPermaOQLSubquery* subquery)
{
    // A translator that answers false leaves the join to the base writer, which raises.
    if (!translator_->TranslateUsingJoin(subquery, this))
        TPermaOQLWriter::WriteUsingJoin(subquery);
}

void TPermaOQLStatementWriter::WriteKeywordText(const QString& keyword)
{
    // A keyword the translator declines is written as plain text followed by a blank.
    if (!translator_->TranslateKeyword(keyword, this))
        TPermaOQLWriter::WriteKeywordText(keyword);
}

void TPermaOQLStatementWriter::WriteObjectContent(TPermaOQLObject* object)
{
    // A node the translator declines is written by its own WriteContent.
    if (!translator_->TranslateObject(object, this))
        TPermaOQLWriter::WriteObjectContent(object);
}

}  // namespace corvix
