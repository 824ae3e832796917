/*
 * Reads and writes Object Pascal source held as UTF-16 text. The reader keeps the whole text in
 * one QString and walks it with an index, moving a line, column and offset position alongside it.
 * Tokens, strings, numbers and comments are scanned straight from the characters, and the block
 * and declaration readers build on ReadToken to step over nested blocks ended by "end". Peeking
 * and unreading work by saving a position from Here and handing it back to Restore, and every
 * error is thrown as an EPermaCodeError that carries a position and a severity. The writer counts
 * its own line, column and offset as it writes and pads the start of each line to the margin. When
 * it owns its string stream, it appends runs of characters straight into the stream's byte array
 * rather than writing them one character at a time.
 */
#include "PermaCodeReader.h"

#include "AsciiText.h"
#include "Formats.h"
#include "PermaStringStream.h"

#include <QScopeGuard>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

using namespace Qt::StringLiterals;

namespace corvix {

namespace {

// Reads the whole stream from its start and takes the bytes as UTF-16 little-endian. The mask
// drops an odd last byte, so a 7-byte stream gives 3 characters.
QString DecodeStream(TStream* stream)
{
    stream->SetPosition(0);
    const QByteArray bytes = stream->ReadBytes(stream->Size() & ~qint64(1));
    QString text(bytes.size() / 2, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(bytes.constData(), text.size(), text.data());
    return text;
}

bool IsDigit(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}

}  // namespace

// --- EPermaCodeError --------------------------------------------------------------------

EPermaCodeError::EPermaCodeError(const QString& message, const TPermaTextPos& position,
                                 TPermaCodeErrorSeverity severity)
    : Exception(message), position_(position), severity_(severity)
{}

// The position and severity are the reader's at the moment of the throw, so errors raised through
// ErrorMessage point at Here().
EPermaCodeError::EPermaCodeError(const QString& message, const TPermaCodeReader& reader)
    : EPermaCodeError(message, reader.Here(), reader.ErrorSeverity())
{}

// --- TPermaCodeReader -------------------------------------------------------------------

TPermaCodeReader::TPermaCodeReader(TStream* stream, bool freeStream)
    : TPermaTextFiler(stream, freeStream), text_(DecodeStream(stream))
{
    // Init runs in the body, after text_ is initialized, because data_ and size_ are taken from
    // text_.
    Init();
}

TPermaCodeReader::TPermaCodeReader(const QString& text) : TPermaTextFiler(text), text_(text)
{
    Init();
}

// The raw pointer and size are taken again because the old pointer addressed the replaced string.
// Line and column keep their old values; only the offset follows the clamped index.
void TPermaCodeReader::SetText(const QString& text)
{
    text_ = text;
    data_ = reinterpret_cast<const char16_t*>(text_.constData());
    size_ = text_.size();
    // For example, an index of 50 on a new 20-character text becomes 20, the end.
    index_ = qMin(index_, size_);
    // Another text, or the same changed: the name read last stands in none of it.
    lastNameStart_ = -1;
    pos_.Offset = index_;
}

void TPermaCodeReader::Init()
{
    data_ = reinterpret_cast<const char16_t*>(text_.constData());
    size_ = text_.size();
    ignoreComments_ = true;
    Reset();
}

// The token position is reset too, so an UnreadToken before any read goes back to the start.
void TPermaCodeReader::Reset()
{
    index_ = 0;
    pos_ = TPermaTextPos();
    tokenPos_ = pos_;
}

// Stream positions count bytes, two per character, so byte 9 becomes index 4, and positions past
// the text clamp to its end. Only the offset is updated; line and column stay as they were.
void TPermaCodeReader::SetStreamPos(qint64 pos)
{
    index_ = qBound<qint64>(0, pos / 2, size_);
    pos_.Offset = index_;
}

// The whole position is taken, line and column included, so it must come from Here on this same
// text. Only the index is checked against the text's bounds.
void TPermaCodeReader::Restore(const TPermaTextPos& pos)
{
    pos_ = pos;
    index_ = qBound<qint64>(0, pos.Offset, size_);
}

// Requires index_ < size_, which is not checked here. For "\r\n", the CR sets column 1 and the LF
// then moves to the next line. A lone CR resets the column but stays on the same line.
void TPermaCodeReader::Advance()
{
    const char16_t c = data_[index_++];
    if (c == u'\n') {
        ++pos_.Line;
        pos_.Column = 1;
    } else if (c == u'\r') {
        pos_.Column = 1;
    } else {
        ++pos_.Column;
    }
    pos_.Offset = index_;
}

// Steps one character at a time so that any line ends crossed are counted in the position.
void TPermaCodeReader::SkipUntil(qsizetype end)
{
    while (index_ < end)
        Advance();
}

// Recognizes the three comment forms at the position: braces, "(*...*)", and "//" up to the line
// end. An unclosed brace or "(*" comment throws, and the error stands at the comment's start
// because nothing has moved yet.
bool TPermaCodeReader::SkipComment()
{
    const QChar ch = QChar(data_[index_]);
    const QChar next = index_ + 1 < size_ ? QChar(data_[index_ + 1]) : QChar();
    qsizetype end;
    if (ch == u'{') {
        end = text_.indexOf(u'}', index_ + 1);
        if (end < 0)
            ErrorExpected(QStringLiteral("}"));
        // end points one past the closing brace, so SkipUntil consumes the brace too.
        end += 1;
    } else if (ch == u'(' && next == u'*') {
        end = text_.indexOf(QStringLiteral("*)"), index_ + 2);
        if (end < 0)
            ErrorExpected(QStringLiteral("*)"));
        end += 2;
    } else if (ch == u'/' && next == u'/') {
        end = index_ + 2;
        // The line end itself is not part of the comment; it is left for blank skipping.
        while (end < size_ && QChar(data_[end]) != u'\r' && QChar(data_[end]) != u'\n')
            ++end;
    } else {
        return false;
    }
    SkipUntil(end);
    return true;
}

// Loops because one comment can follow another. If comments run to the end of the text, the null
// character is returned.
QChar TPermaCodeReader::ReadChar()
{
    while (index_ < size_) {
        if (ignoreComments_ && SkipComment())
            continue;
        const QChar ch = QChar(data_[index_]);
        Advance();
        return ch;
    }
    return QChar();
}

QChar TPermaCodeReader::ReadTextChar()
{
    if (Finished())
        return QChar();
    const QChar ch = QChar(data_[index_]);
    Advance();
    return ch;
}

// The whole position is saved and restored, so any comments ReadChar passed over are skipped again
// on the real read.
QChar TPermaCodeReader::PeekChar()
{
    const TPermaTextPos at = pos_;
    const QChar ch = ReadChar();
    Restore(at);
    return ch;
}

// Line goes down only when stepping back over a line feed. Column is recomputed by scanning back
// to the nearest CR or LF, so this costs up to the line's length. For example, on "ab\ncd" at
// index 4 it steps back to 'c' at index 3, column 1.
QChar TPermaCodeReader::BackChar()
{
    if (index_ == 0)
        return QChar();
    const QChar ch = QChar(data_[--index_]);
    if (ch == u'\n')
        --pos_.Line;
    // The column of the place stepped back to, counted from the line's start.
    qsizetype lineStart = index_;
    while (lineStart > 0 && QChar(data_[lineStart - 1]) != u'\n' && QChar(data_[lineStart - 1]) != u'\r')
        --lineStart;
    pos_.Column = int(index_ - lineStart) + 1;
    pos_.Offset = index_;
    return ch;
}

void TPermaCodeReader::SkipBlanks()
{
    while (index_ < size_ && IsBlank(QChar(data_[index_])))
        Advance();
}

// Blanks and comments can alternate, so it loops until the next character is neither, then returns
// false so the caller can read it. With comments not ignored, a comment start counts as ordinary
// text.
bool TPermaCodeReader::SkipSpace()
{
    for (;;) {
        SkipBlanks();
        if (Finished())
            return true;
        if (!ignoreComments_ || !SkipComment())
            return false;
    }
}

// Handles only the brace form. It leaves the reader inside the comment body for the caller to
// read.
bool TPermaCodeReader::EnterComment()
{
    if (NextChar() != u'{')
        return false;
    Advance();
    SkipBlanks();
    return true;
}

// A doubled quote stands for one quote inside the string. For "'a''b'", the first close at index 2
// is followed by another quote, so the search resumes at 4 and ends at 5, and all six characters
// are returned. An unclosed string throws at its opening quote.
QString TPermaCodeReader::ReadQuoted()
{
    const TPermaTextPos start = pos_;
    const QChar quote = QChar(data_[index_]);
    qsizetype end = index_ + 1;
    for (;;) {
        end = text_.indexOf(quote, end);
        if (end < 0)
            ErrorAt(QStringLiteral("Expected '%1'").arg(quote), start);
        ++end;
        if (end < size_ && QChar(data_[end]) == quote)
            ++end;
        else
            break;
    }
    const QString result = text_.mid(index_, end - index_);
    SkipUntil(end);
    return result;
}

// Scans without moving. Examples: "12.5e-3" gives 7, ".5" gives 2, "3." gives 2, "1..9" gives 1,
// "." gives 0, and "2e" gives 1, because an exponent is kept only when digits follow it.
qsizetype TPermaCodeReader::NumberLength() const
{
    const qsizetype size = size_;
    qsizetype i = index_;
    while (i < size && IsDigit(QChar(data_[i])))
        ++i;
    bool digits = i > index_;
    // "1..9" is a range: the number ends before the two points.
    if (i < size && QChar(data_[i]) == u'.' && !(i + 1 < size && QChar(data_[i + 1]) == u'.')) {
        qsizetype j = i + 1;
        while (j < size && IsDigit(QChar(data_[j])))
            ++j;
        if (digits || j > i + 1) {
            i = j;
            digits = true;
        }
    }
    if (!digits)
        return 0;
    if (i < size && (QChar(data_[i]) == u'e' || QChar(data_[i]) == u'E')) {
        qsizetype e = i + 1;
        if (e < size && (QChar(data_[e]) == u'+' || QChar(data_[e]) == u'-'))
            ++e;
        if (e < size && IsDigit(QChar(data_[e]))) {
            while (e < size && IsDigit(QChar(data_[e])))
                ++e;
            i = e;
        }
    }
    return i - index_;
}

// The order of tests matters. Quotes come first, and numbers are tried before identifiers because
// digits are also identifier characters. A '.' that starts no number becomes a one-character
// token. tokenPos_ is set after space is skipped, so UnreadToken leaves skipped comments behind.
// At the end of the text, tokenPos_ is the end.
QString TPermaCodeReader::ReadToken()
{
    if (SkipSpace()) {
        tokenPos_ = pos_;
        return {};
    }
    tokenPos_ = pos_;
    const QChar ch = QChar(data_[index_]);
    if (IsQuote(ch))
        return ReadQuoted();
    if (IsDigit(ch) || ch == u'.') {
        if (const qsizetype length = NumberLength()) {
            const QString number = text_.mid(index_, length);
            SkipUntil(index_ + length);
            return number;
        }
    }
    if (!IsIdentChar(ch)) {
        Advance();
        return QString(ch);
    }
    QString token;
    PassIdentifier(&token);
    return token;
}

// Strings and numbers go through ReadToken because finding their extent needs the same scanning.
// Identifiers are passed without building a string, and any other character is a single step.
bool TPermaCodeReader::SkipToken(QChar& first)
{
    if (SkipSpace()) {
        tokenPos_ = pos_;
        return false;
    }
    first = QChar(data_[index_]);
    if (IsQuote(first) || IsDigit(first) || first == u'.') {
        ReadToken();
        return true;
    }
    tokenPos_ = pos_;
    if (IsIdentChar(first))
        PassIdentifier(nullptr);
    else
        Advance();
    return true;
}

// Identifier characters are stepped over directly rather than through Advance, since none of them
// is a line end. The column and offset are then moved by the run's length.
void TPermaCodeReader::PassIdentifier(QString* token)
{
    // Comments inside the run vanish ("a{x}b" and "a{x}{y}b" are "ab").
    for (;;) {
        const qsizetype start = index_;
        while (index_ < size_ && IsIdentChar(QChar(data_[index_])))
            ++index_;
        if (token) {
            // Only the first run of a name comes from the shared name blocks. A run that follows a
            // comment is appended to it.
            if (token->isEmpty() && shareNames_)
                *token = SharedName(start, index_ - start);
            else
                *token += QStringView(text_).mid(start, index_ - start);
        }
        pos_.Column += int(index_ - start);
        pos_.Offset = index_;
        if (!ignoreComments_ || Finished())
            break;
        // If the comments reach the end of the text, or are followed by anything but an identifier
        // character, the position goes back before them. They are then skipped later as space
        // instead of ending the name: in "a{x} b" the name is "a" and the reader stands at "{x}".
        const TPermaTextPos beforeComment = pos_;
        if (!SkipComment())
            break;
        // Consecutive comments vanish together ("a{x}{y}b" is "ab").
        while (!Finished() && SkipComment()) {
        }
        if (Finished() || !IsIdentChar(QChar(data_[index_]))) {
            Restore(beforeComment);
            break;
        }
    }
}

// The cache is keyed by start and length, not by content, which is why SetText clears
// lastNameStart_. As a sizing example, with 10 places left a 20-character name starts a new block
// of max(512, 21) = 512, and a 600-character name gets a block of 601. The extra place holds the
// null that follows each name.
QString TPermaCodeReader::SharedName(qsizetype start, qsizetype length)
{
    // A name read again, as a test before reading restores where it began, costs no room.
    if (start == lastNameStart_ && length == lastName_.size())
        return lastName_;
    // Room for many names at once; a longer one has a block of its own size.
    constexpr qsizetype blockSize = 512;
    if (names_.Room() < length + 1)
        names_ = TSharedTexts(qMax(blockSize, length + 1));
    std::memcpy(names_.Next(), data_ + start, size_t(length) * sizeof(char16_t));
    lastName_ = names_.Made(length);
    lastNameStart_ = start;
    return lastName_;
}

// The position is restored, but tokenPos_ keeps the start of the token that was peeked.
QString TPermaCodeReader::NextToken()
{
    const TPermaTextPos at = pos_;
    const QString token = ReadToken();
    Restore(at);
    return token;
}

// Only blanks are skipped, not comments. If no quote follows, the blanks are given back as well.
QString TPermaCodeReader::ReadString()
{
    const TPermaTextPos at = pos_;
    SkipBlanks();
    if (!Finished() && IsQuote(QChar(data_[index_])))
        return ReadQuoted();
    Restore(at);
    return {};
}

// Only the outer quotes are cut; doubled quotes inside stay doubled, so "'a''b'" gives "a''b".
// Without a string the result is empty.
QString TPermaCodeReader::ReadStringValue()
{
    const QString text = ReadString();
    return text.size() >= 2 ? text.mid(1, text.size() - 2) : QString();
}

// Unlike tokens, this accepts any Unicode letter or digit through QChar's own tests and does not
// accept '#'. The first character must be a letter or '_'. With dots allowed, "System.Classes" is
// read whole. On failure, the skipped space is given back too.
QString TPermaCodeReader::ReadIdent(bool allowDots)
{
    const TPermaTextPos at = pos_;
    SkipSpace();
    if (Finished() || !(QChar(data_[index_]).isLetter() || QChar(data_[index_]) == u'_')) {
        Restore(at);
        return {};
    }
    const qsizetype start = index_;
    while (index_ < size_) {
        const QChar ch = QChar(data_[index_]);
        if (!(ch.isLetterOrNumber() || ch == u'_' || (allowDots && ch == u'.')))
            break;
        Advance();
    }
    return text_.mid(start, index_ - start);
}

// Compares case-sensitively at the exact index, with no space skipped first.
bool TPermaCodeReader::ReadMatching(const QString& str)
{
    if (!QStringView(text_).mid(index_).startsWith(str))
        return false;
    SkipUntil(index_ + str.size());
    return true;
}

// A lone "-" token is joined to the next one, so "- 42" reads as -42. Input such as "1.5", "abc"
// or a value outside int's range fails toInt, and the error stands after the token.
int TPermaCodeReader::ReadInteger()
{
    QString token = ReadToken();
    if (token == u'-')
        token += ReadToken();
    bool ok = false;
    const int value = token.toInt(&ok);
    if (!ok)
        ErrorMessage(QStringLiteral("Expected integer value"));
    return value;
}

// While comments are ignored they are left out of the result. Strings are copied whole, so a ';'
// inside one does not end the statement, and blanks and line ends are kept as written. With
// consume set, "x := 'a;b'; y" gives "x := 'a;b';". Reaching the end without a ';' returns what
// was gathered.
QString TPermaCodeReader::ReadUpToSemicolon(bool consume)
{
    QString text;
    while (!Finished()) {
        if (ignoreComments_ && SkipComment())
            continue;
        const QChar ch = QChar(data_[index_]);
        if (IsQuote(ch)) {
            text += ReadQuoted();
            continue;
        }
        if (ch == u';' && !consume)
            break;
        Advance();
        text += ch;
        if (ch == u';')
            break;
    }
    return text;
}

QString TPermaCodeReader::ReadStatement()
{
    return ReadUpToSemicolon(true);
}

QString TPermaCodeReader::ReadRestOfStatement()
{
    return ReadUpToSemicolon(false);
}

// When the ';' is missing, the error stands at the first character after the skipped space.
bool TPermaCodeReader::ReadEndOfStatement(bool required)
{
    SkipSpace();
    if (NextChar() == u';') {
        Advance();
        return true;
    }
    if (required)
        ErrorExpected(QStringLiteral(";"));
    return false;
}

// Unreading before the throw puts both the error and the reader at the token's start rather than
// after it.
QString TPermaCodeReader::ReadTokenMatching(const QString& match)
{
    const QString token = ReadToken();
    if (!SameTextAscii(token, match)) {
        UnreadToken();
        ErrorExpected(match);
    }
    return token;
}

// An empty token, which only comes at the end of the text, also ends the loop.
QString TPermaCodeReader::ReadTokenIgnoring(const QString& ignore)
{
    for (;;) {
        const QString token = ReadToken();
        if (token.isEmpty() || !SameTextAscii(token, ignore))
            return token;
    }
}

// Macros holds name and replacement pairs; a trailing odd element is never compared. With {"CRLF",
// "#13#10"}, reading a token that SameTextAscii matches to "CRLF" gives "#13#10". Otherwise the
// token is unread and ReadString decides.
QString TPermaCodeReader::ReadMacro(const QStringList& macros)
{
    SkipSpace();
    const QString token = ReadToken();
    for (qsizetype i = 0; i + 1 < macros.size(); i += 2)
        if (SameTextAscii(token, macros[i]))
            return macros[i + 1];
    UnreadToken();
    return ReadString();
}

// With prefix "fo" and an enumerator "foVisible" whose value is 3, the token "Visible" sets bit 8,
// and the rest of its statement is read through ';'. Only values 0 to 31 fit the uint. Flags are
// only added, never cleared. Reading stops, with the position restored, at the first token that
// names no flag.
bool TPermaCodeReader::ReadFlags(uint& flags, const QMetaEnum& typeInfo, const QString& prefix)
{
    bool result = false;
    while (!Finished()) {
        const TPermaTextPos at = pos_;
        const QString token = ReadToken();
        int ordinal = -1;
        for (int i = 0; i < typeInfo.keyCount() && ordinal < 0 && !token.isEmpty(); ++i)
            if (SameTextAscii(prefix + token, QString::fromLatin1(typeInfo.key(i))))
                ordinal = typeInfo.value(i);
        if (ordinal < 0 || ordinal > 31) {
            Restore(at);
            break;
        }
        flags |= 1u << ordinal;
        result = true;
        ReadStatement();
    }
    return result;
}

// The search ignores case. The reader moves to the start of the match, not past it, stepping so
// that lines are counted.
bool TPermaCodeReader::Find(const QString& text)
{
    const qsizetype at = text_.indexOf(text, index_, Qt::CaseInsensitive);
    if (at < 0)
        return false;
    SkipUntil(at);
    return true;
}

// Only identifier tokens can open a block. A "case" inside a record is its variant part, closed by
// the record's own "end". An "object" after "of" is a method pointer type, which has no body.
bool TPermaCodeReader::OpensBlock(const QString& prev, const QString& token, bool inRecord)
{
    if (token.isEmpty() || !IsIdentChar(token[0]))
        return false;
    static const QStringList statements{u"begin"_s, u"try"_s, u"asm"_s, u"record"_s};
    for (const QString& word : statements)
        if (SameTextAscii(token, word))
            return true;
    if (SameTextAscii(token, u"case"))
        return !inRecord;
    if (SameTextAscii(token, u"object"))
        return !SameTextAscii(prev, u"of");
    if (!SameTextAscii(token, u"class") && !SameTextAscii(token, u"interface") &&
        !SameTextAscii(token, u"dispinterface"))
        return false;
    // "class" and "interface" open a body only in a type declaration after "=", so "class
    // function" or a unit's "interface" section does not count.
    if (prev != u'=')
        return false;
    // "class;", "class of T", "class(TBase);" and "interface;" declare no body.
    const TPermaTextPos at = pos_;
    const auto restore = qScopeGuard([&] { Restore(at); });
    QString next = ReadToken();
    if (SameTextAscii(next, u"of"))
        return false;
    if (next == u'(') {
        int depth = 1;
        while (depth > 0 && !(next = ReadToken()).isEmpty())
            depth += next == u'(' ? 1 : next == u')' ? -1 : 0;
        next = ReadToken();
    }
    return next != u';';
}

// records holds one entry per open block. For "begin case x of 1: ; end; end", case pushes false
// and each end pops one entry. For "record case Integer of 0: (a: Integer); end", the case pushes
// nothing, so the single end closes the record. The guard restores shareNames_ even when ErrorAt
// throws.
void TPermaCodeReader::SkipBlock(const QString& opener, const TPermaTextPos& openerPos, QString* text)
{
    const bool shareNames = std::exchange(shareNames_, false);
    const auto restore = qScopeGuard([&] { shareNames_ = shareNames; });
    // Whether each open block is a record, whose "case" opens nothing.
    QList<bool> records{SameTextAscii(opener, u"record")};
    QString prev = opener;
    while (!records.isEmpty()) {
        const QString token = ReadToken();
        // The end of the text is reported at the opener, not where the text ran out.
        if (token.isEmpty())
            ErrorAt(QStringLiteral("Expected 'end'"), openerPos);
        if (text)
            AppendToken(*text, token);
        if (SameTextAscii(token, u"end"))
            records.removeLast();
        else if (OpensBlock(prev, token, records.last()))
            records.append(SameTextAscii(token, u"record"));
        prev = token;
    }
}

// With stops ";", the text "array [0..1] of Integer; x" gives "array [0..1] of Integer" and leaves
// the reader at ';'. A stop counts only as a one-character token at depth 0, so a ';' inside
// brackets or a skipped record does not end the text. The depth never goes below 0. Resetting
// lastTokenEnd_ keeps the first gap from being judged against an earlier read.
QString TPermaCodeReader::ReadDeclarationText(QStringView stops, const QString& prev)
{
    QString text;
    QString previous = prev;
    int depth = 0;
    lastTokenEnd_ = -1;
    for (;;) {
        const QString token = ReadToken();
        if (token.isEmpty())
            break;
        if (depth == 0 && token.size() == 1 && stops.contains(token[0])) {
            UnreadToken();
            break;
        }
        AppendToken(text, token);
        if (token == u'(' || token == u'[')
            ++depth;
        else if ((token == u')' || token == u']') && depth > 0)
            --depth;
        else if (OpensBlock(previous, token, false))
            SkipBlock(token, tokenPos_, &text);
        previous = token;
    }
    return text;
}

// Must be called right after the token is read, since it compares that token's start with the
// previous token's end. For "a  :=b" it gives "a :=b": the blanks before ':' produce one space,
// and the touching '=' and 'b' produce none.
void TPermaCodeReader::AppendToken(QString& text, const QString& token)
{
    if (!text.isEmpty() && tokenPos_.Offset > lastTokenEnd_)
        text += u' ';
    text += token;
    lastTokenEnd_ = index_;
}

// With quote set the result reads "Expected ';'"; otherwise the expected text follows "Expected "
// as given.
void TPermaCodeReader::ErrorExpected(const QString& expected, bool quote) const
{
    ErrorMessage(quote ? QStringLiteral("Expected '%1'").arg(expected) : QStringLiteral("Expected ") + expected);
}

void TPermaCodeReader::ErrorMessage(const QString& msg) const
{
    throw EPermaCodeError(msg, *this);
}

// Uses the reader's severity, like ErrorMessage, but at the given position.
void TPermaCodeReader::ErrorAt(const QString& msg, const TPermaTextPos& pos) const
{
    throw EPermaCodeError(msg, pos, errorSeverity_);
}

// --- TPermaCodeWriter -------------------------------------------------------------------

// The writer's own stream, where what is written mostly goes on at the end: appended there in
// one step, without the general write's checks and the zeros a resize puts in first.
class TPermaCodeWriter::TOwnStream : public TPermaStringStream {
public:
    // The stream's position in bytes.
    qint64 At() const { return position_; }
    const qint64* AtAddress() const { return &position_; }
    // Free space must exceed count strictly, so that a byte is left for the terminating zero Grown
    // writes. With 10 bytes free, a 10-byte put goes the slow way.
    void Put(const void* bytes, qint64 count)
    {
        QByteArray::DataPointer& data = data_.data_ptr();
        if (position_ != data.size || count <= 0 || data.needsDetach() || data.freeSpaceAtEnd() <= count) {
            PutElsewhere(bytes, count);
            return;
        }
        CopyShortBytes(data.data() + data.size, static_cast<const char*>(bytes), size_t(count));
        Grown(data, count);
    }

    // The parts' characters at the end in one step, when they hold no line end (unless known to
    // hold none): how many they are, else -1, putting nothing (nor where Put would take another
    // way).
    qsizetype PutParts(std::span<const QStringView> parts, bool lookForLineEnds = true)
    {
        // Returns -1 when the total is empty.
        qsizetype size = 0;
        for (const QStringView part : parts)
            size += part.size();
        const qint64 bytes = size * qint64(sizeof(QChar));
        QByteArray::DataPointer& data = data_.data_ptr();
        if (position_ != data.size || bytes <= 0 || data.needsDetach() || data.freeSpaceAtEnd() <= bytes)
            return -1;
        // Copied first and looked through once where they stand together.
        char* const start = data.data() + data.size;
        char* at = start;
        for (const QStringView part : parts) {
            const size_t partBytes = size_t(part.size()) * sizeof(QChar);
            CopyShortBytes(at, reinterpret_cast<const char*>(part.data()), partBytes);
            at += partBytes;
        }
        if (lookForLineEnds && RunBeforeLineEnd(reinterpret_cast<const QChar*>(start), size) != size)
            return -1;
        Grown(data, bytes);
        return size;
    }

    // Nothing written and the position at the start, the room kept.
    void Empty()
    {
        // A shared array goes through SetSize. Otherwise the size drops in place, so the capacity
        // stays for the next writing.
        QByteArray::DataPointer& data = data_.data_ptr();
        if (data.needsDetach()) {
            SetSize(0);
        } else {
            data.size = 0;
            data.data()[0] = '\0';
        }
        position_ = 0;
    }

private:
    // Where the end has no room behind it, or the position is not at the end.
    // Room made ahead for a first object, and at least as much again whenever it runs out.
    Q_NEVER_INLINE void PutElsewhere(const void* bytes, qint64 count)
    {
        // When the position is not at the end or nothing is to be put, the stream's general write
        // is used.
        QByteArray::DataPointer& data = data_.data_ptr();
        if (position_ != data.size || count <= 0) {
            WriteBuffer(bytes, count);
            return;
        }
        // For example, capacity 1000 with size 990 and 20 bytes to add reserves max(2000, 1011,
        // 1024) = 2000. A first 10-byte put into an empty array reserves 1024. The +1 is for the
        // terminating zero.
        data_.reserve(std::max<qsizetype>({2 * data_.capacity(), data.size + count + 1, 1024}));
        // data refers to the array's own data pointer, so after reserve it addresses the new
        // block.
        std::memcpy(data.data() + data.size, bytes, size_t(count));
        Grown(data, count);
    }
    // Written at the end, into room the array has behind it (and its terminating zero after).
    void Grown(QByteArray::DataPointer& data, qint64 count)
    {
        // The caller must have room for count bytes plus the zero written after them.
        data.size += count;
        data.data()[data.size] = '\0';
        position_ = data.size;
    }
};

// ownStream_ stays null here, so every write goes through the outside stream's WriteBuffer.
TPermaCodeWriter::TPermaCodeWriter(TStream* stream, bool freeStream) : TPermaTextWriter(stream, freeStream) {}

TPermaCodeWriter::TPermaCodeWriter() : TPermaTextWriter(new TOwnStream(), true)
{
    ownStream_ = static_cast<TOwnStream*>(Stream());
    // Keeping the address of the stream's position lets Here read it without a call.
    ownAt_ = ownStream_->AtAddress();
}

void TPermaCodeWriter::Put(const QChar* chars, qsizetype count)
{
    // count characters become twice as many bytes, copied as the characters stand in memory.
    if (ownStream_)
        ownStream_->Put(chars, count * qint64(sizeof(QChar)));
    else
        Stream()->WriteBuffer(chars, count * qint64(sizeof(QChar)));
}

QString TPermaCodeWriter::DataString(QStringView before, QStringView after) const
{
    return JoinedDataString({before}, {after});
}

QString TPermaCodeWriter::JoinedDataString(std::initializer_list<QStringView> before,
                                           std::initializer_list<QStringView> after) const
{
    // With before {"("}, a written text of "abc" and after {")"}, the string is sized 5 and filled
    // in one pass.
    const auto* stream = ownStream_ ? ownStream_ : CheckedCast<TStringStream>(Stream());
    const QByteArray& bytes = stream->Bytes();
    QString decoded;
    QStringView text;
    // Decoding is needed unless the bytes are UTF-16 in this host's little-endian order with whole
    // characters; otherwise they are read in place without a copy.
    if (stream->Encoding() != TEncoding::Unicode || QSysInfo::ByteOrder != QSysInfo::LittleEndian ||
        bytes.size() % 2 != 0) {
        decoded = stream->DataString();
        text = decoded;
    } else {
        // The characters as they stand, but for a leading byte order mark, which decoding drops.
        text = QStringView(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
        if (!text.isEmpty() && text.front() == QChar(0xFEFF))
            text = text.mid(1);
    }
    qsizetype size = text.size();
    for (const QStringView part : before)
        size += part.size();
    for (const QStringView part : after)
        size += part.size();
    QString whole(size, Qt::Uninitialized);
    QChar* at = whole.data();
    // The parts are mostly a few characters each, and the text a line or a few.
    const auto put = [&at](QStringView part) {
        CopyShortBytes(reinterpret_cast<char*>(at), reinterpret_cast<const char*>(part.data()),
                       size_t(part.size()) * sizeof(QChar));
        at += part.size();
    };
    for (const QStringView part : before)
        put(part);
    put(text);
    for (const QStringView part : after)
        put(part);
    return whole;
}

void TPermaCodeWriter::Restart()
{
    // Without its own stream, the writer must be on a string stream.
    auto* stream = ownStream_ ? ownStream_ : CheckedCast<TStringStream>(Stream());
    margin_ = 0;
    origin_ = {0, 0, 0};
    // The break string and its kind are reset together so that they always agree.
    lineBreak_ = QStringLiteral("\r\n");
    breakKind_ = bkCrLf;
    if (ownStream_) {
        ownStream_->Empty();
    } else {
        stream->SetSize(0);
        stream->SetPosition(0);
    }
    pos_ = TPermaTextPos();
}

void TPermaCodeWriter::Restart(const QString& lineBreak, int margin, const TPermaTextPos& origin)
{
    if (!ownStream_) {
        Restart();
        SetLineBreak(lineBreak);
        SetMargin(margin);
        SetOrigin(origin);
        return;
    }
    // Nothing written: the origin is where the writer stands.
    ownStream_->Empty();
    SetLineBreak(lineBreak);
    margin_ = margin;
    origin_ = origin;
    pos_ = origin;
}

void TPermaCodeWriter::SetOrigin(const TPermaTextPos& value)
{
    const qint64 streamPos = Stream()->Position();
    origin_ = value;
    pos_.Column = value.Column;
    pos_.Line = value.Line;
    // The stream position is in bytes, so with origin offset 100 and the stream at byte 20 the
    // offset becomes 110.
    pos_.Offset = value.Offset + streamPos / 2;
}

qint64 TPermaCodeWriter::GetStreamPos()
{
    // With origin offset 100 and the stream at byte 20, this gives 220; SetStreamPos turns 220
    // back into 20. Neither moves pos_.
    return (ownStream_ ? ownStream_->At() : Stream()->Position()) + origin_.Offset * 2;
}

void TPermaCodeWriter::SetStreamPos(qint64 pos)
{
    Stream()->SetPosition(pos - origin_.Offset * 2);
}

void TPermaCodeWriter::WriteChar(QChar ch)
{
    // Any character but a line feed pads to the margin first, so with line-feed breaks an empty
    // line gets no blanks, while a carriage return does.
    if (ch != u'\n')
        WriteMargin();
    TPermaTextWriter::WriteChar(ch);
    // A line feed alone ends a line too.
    if (ch == u'\n')
        pos_.Column = 1;
}

void TPermaCodeWriter::WriteMargin()
{
    // Column up to margin_ means still inside the margin, and a margin of 0 or less writes
    // nothing. Column 1 with margin 4 writes 4 blanks and reaches column 5.
    if (pos_.Column > margin_)
        return;
    // On a big-endian host the blanks go one by one through the base writer rather than as raw
    // characters.
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian) {
        while (pos_.Column <= margin_)
            TPermaTextWriter::WriteChar(u' ');
        return;
    }
    // The blanks go in runs, each moving the column and the offset by its length.
    static constexpr int runLength = 32;
    static const QString blanks(runLength, u' ');
    while (pos_.Column <= margin_) {
        // Margin 70 from column 1 is written as runs of 32, 32 and 6.
        const int count = std::min(margin_ - pos_.Column + 1, runLength);
        Put(blanks.constData(), count);
        pos_.Column += count;
        pos_.Offset += count;
    }
}

void TPermaCodeWriter::Write(QStringView str)
{
    // A run without line ends goes whole: its margin comes before its first character, and it
    // moves the column and the offset by its length.
    const QChar* data = str.constData();
    const qsizetype size = str.size();
    for (qsizetype at = 0; at < size;) {
        // Line ends go through WriteChar so that the base writer counts the line. On a big-endian
        // host every character goes that way.
        if (data[at] == u'\r' || data[at] == u'\n' || QSysInfo::ByteOrder != QSysInfo::LittleEndian) {
            WriteChar(data[at++]);
            continue;
        }
        if (pos_.Column <= margin_)
            WriteMargin();
        // The run ends before the next CR or LF, which the loop then takes character by character.
        const qsizetype run = RunBeforeLineEnd(data + at, size - at);
        if (ownStream_)
            ownStream_->Put(data + at, run * qint64(sizeof(QChar)));
        else
            Put(data + at, run);
        pos_.Column += int(run);
        pos_.Offset += run;
        at += run;
    }
}

void TPermaCodeWriter::WriteParts(std::span<const QStringView> parts)
{
    // Past the margin, parts without line ends are one run, put at once.
    if (ownStream_ && QSysInfo::ByteOrder == QSysInfo::LittleEndian && pos_.Column > margin_) {
        if (const qsizetype size = ownStream_->PutParts(parts); size >= 0) {
            pos_.Column += int(size);
            pos_.Offset += size;
            return;
        }
    }
    for (const QStringView part : parts)
        Write(part);
}

void TPermaCodeWriter::WriteLn(QStringView str)
{
    // A text without line ends goes with the line break in one step, after the margin the text or
    // a carriage return takes.
    if (ownStream_ && breakKind_ != bkOther && QSysInfo::ByteOrder == QSysInfo::LittleEndian &&
        RunBeforeLineEnd(str.data(), str.size()) == str.size()) {
        // This matches the character-by-character path: a CR is padded to the margin like any
        // other character, while a lone LF after an empty text is not. lookForLineEnds is off
        // because str has already been checked and the break is made of line ends.
        if (pos_.Column <= margin_ && (!str.isEmpty() || breakKind_ == bkCrLf))
            WriteMargin();
        const QStringView parts[] = {str, lineBreak_};
        if (const qsizetype size = ownStream_->PutParts(parts, false); size >= 0) {
            pos_.Column = 1;
            ++pos_.Line;
            pos_.Offset += size;
            return;
        }
    }
    // If the one-step put refused after writing the margin, the column is already past it, so
    // Write does not pad again.
    Write(str);
    // Either of the usual line breaks goes whole, as its characters one by one would: the margin
    // before a carriage return, then the start of the next line.
    const bool crLf = breakKind_ == bkCrLf;
    if (breakKind_ != bkOther && QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        if (crLf)
            WriteMargin();
        Put(lineBreak_.constData(), lineBreak_.size());
        pos_.Column = 1;
        ++pos_.Line;
        pos_.Offset += lineBreak_.size();
        return;
    }
    // Any other break goes character by character through WriteChar.
    for (const QChar ch : lineBreak_)
        WriteChar(ch);
}

TPermaTextPos TPermaCodeWriter::WriteOnNextLine(QStringView run)
{
    // The line break, the margin's blanks and the run go to the writer's own stream at once, when
    // no margin comes before the line break and the blanks are at hand.
    static constexpr int blankCount = 64;
    static const QString blanks(blankCount, u' ');
    // A negative margin counts as 0 blanks, as WriteMargin would write none.
    const int margin = std::max(margin_, 0);
    // The column must already be past the margin because a CR at the start of a break would
    // otherwise be padded first. Only up to 64 margin blanks are at hand.
    if (ownStream_ && breakKind_ != bkOther && QSysInfo::ByteOrder == QSysInfo::LittleEndian && pos_.Column > margin_ &&
        margin <= blankCount && !run.isEmpty() && RunBeforeLineEnd(run.data(), run.size()) == run.size()) {
        const QStringView parts[] = {lineBreak_, QStringView(blanks).first(margin), run};
        if (const qsizetype size = ownStream_->PutParts(parts, false); size >= 0) {
            ++pos_.Line;
            // With margin 4 and run "Foo", the column becomes 8 and the returned start is column
            // 5, three characters back in offset.
            pos_.Column = 1 + margin + int(run.size());
            pos_.Offset += size;
            TPermaTextPos start = Here();
            start.Column = 1 + margin;
            start.Offset -= run.size();
            return start;
        }
    }
    WriteLn();
    WriteMargin();
    const TPermaTextPos start = Here();
    Write(run);
    return start;
}

void TPermaCodeWriter::WriteFmt(const QString& fmt, const QVariantList& args)
{
    // Format builds the text first, and any line ends in it are handled by Write.
    Write(Format(fmt, args));
}

void TPermaCodeWriter::WriteLnFmt(const QString& fmt, const QVariantList& args)
{
    WriteLn(Format(fmt, args));
}

void TPermaCodeWriter::WriteFlags(uint flags, const QMetaEnum& typeInfo, const QString& prefix)
{
    // With prefix "fo" and flags 8, "foVisible" of value 3 writes " Visible;", the form ReadFlags
    // reads back. The prefix is cut by its length alone and not compared, and only values 0 to 31
    // are tested.
    for (int i = 0; i < typeInfo.keyCount(); ++i) {
        const int ordinal = typeInfo.value(i);
        if (ordinal >= 0 && ordinal < 32 && (flags & (1u << ordinal)))
            Write(QLatin1Char(' ') + QLatin1StringView(typeInfo.key(i)).mid(prefix.size()) + QLatin1Char(';'));
    }
}

}  // namespace corvix

// The meta-objects of this unit compile here, apart from other units that share enumerator names.
#include "moc_PermaCodeReader.cpp"
