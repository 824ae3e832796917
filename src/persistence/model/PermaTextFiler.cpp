/*
 * Reads and writes text held in a stream as UTF-16LE, two bytes per character, while keeping line
 * and column beside the stream position. The filer owns or borrows the stream and stores a
 * TPermaTextPos; Position takes its offset from the stream's byte position halved, and SetPosition
 * restores both, which is how each look-ahead in the reader backs out. The reader builds tokens,
 * identifiers, quoted strings and numbers from ReadChar, NextChar and saved positions. The writer
 * appends code units and advances the same stored position.
 */
#include "PermaTextFiler.h"

#include "PermaBase.h"
#include "PermaMessages.h"
#include "PermaStringStream.h"
#include "PermaUtils.h"

namespace corvix {

namespace {

constexpr QChar LF(10);
constexpr QChar CR(13);

}  // namespace

void AdvanceTextPos(TPermaTextPos& pos, QChar ch)
{
    if (ch == LF)
        ++pos.Line;
    else if (ch == CR)
        pos.Column = 1;
    else
        ++pos.Column;
    ++pos.Offset;
}

void BackTextPos(TPermaTextPos& pos, QChar ch)
{
    if (ch == LF)
        --pos.Line;
    else if (ch == CR)
        pos.Column = 0;
    else
        --pos.Column;
    --pos.Offset;
}

// --- TPermaTextFiler --------------------------------------------------------------------

TPermaTextFiler::TPermaTextFiler(TStream* AStream, bool FreeStream) : stream_(AStream)
{
    // The check comes before ownership is taken, so a null stream is never owned; an owned stream
    // is freed with the filer through owned_.
    if (!AStream)
        throw EPermaError(PermaMessage(permamsg::SStreamNotAssigned));
    if (FreeStream)
        owned_.reset(AStream);
    Initialize();
    Reset();
}

TPermaTextFiler::TPermaTextFiler(const QString& AText) : TPermaTextFiler(new TPermaStringStream(AText), true) {}

TPermaTextFiler::~TPermaTextFiler() = default;

TPermaTextPos TPermaTextFiler::Position()
{
    TPermaTextPos result = pos_;
    // The stream position counts bytes, so a stream at byte 10 gives offset 5; only Column and
    // Line come from the stored pos_.
    result.Offset = GetStreamPos() / 2;
    return result;
}

void TPermaTextFiler::SetPosition(const TPermaTextPos& value)
{
    pos_ = value;
    SetStreamPos(value.Offset * 2);
}

bool TPermaTextFiler::Bof()
{
    return stream_->Size() == 0;
}

bool TPermaTextFiler::Eof()
{
    return stream_->Size() == 0;
}

qint64 TPermaTextFiler::GetStreamPos()
{
    return stream_->Position();
}

bool TPermaTextFiler::IsSpace(QChar Ch) const
{
    return Ch == QChar(9) || Ch == LF || Ch == CR || Ch == QChar(32);
}

bool TPermaTextFiler::IsTextChar(QChar Ch) const
{
    const char16_t c = Ch.unicode();
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'#' || c == u'_';
}

void TPermaTextFiler::SetStreamPos(qint64 Pos)
{
    stream_->SetPosition(Pos);
}

void TPermaTextFiler::Reset()
{
    SetStreamPos(0);
    pos_ = TPermaTextPos();
}

// --- TPermaTextReader -------------------------------------------------------------------

TPermaTextReader::TPermaTextReader(TStream* AStream, bool FreeStream) : TPermaTextFiler(AStream, FreeStream)
{
    Initialize();
    Reset();
}

TPermaTextReader::TPermaTextReader(const QString& AText) : TPermaTextFiler(AText)
{
    Initialize();
    Reset();
}

void TPermaTextReader::Initialize()
{
    TPermaTextFiler::Initialize();
    constAware_ = true;
}

bool TPermaTextReader::Bof()
{
    return GetStreamPos() == 0;
}

bool TPermaTextReader::Eof()
{
    // A dangling odd byte is no character.
    return Stream()->Size() - GetStreamPos() < 2;
}

QChar TPermaTextReader::ReadChar()
{
    if (Eof())
        return QChar();
    // Two bytes are read as one little-endian code unit, and pos_ is advanced so line and column
    // keep up with the stream.
    const QChar ch(Stream()->ReadLE<quint16>());
    AdvanceTextPos(pos_, ch);
    return ch;
}

QChar TPermaTextReader::NextChar()
{
    if (Eof())
        return QChar();
    // Only the stream position is put back; pos_ is never touched, so a peek needs no other
    // bookkeeping.
    const qint64 at = GetStreamPos();
    const QChar ch(Stream()->ReadLE<quint16>());
    SetStreamPos(at);
    return ch;
}

QChar TPermaTextReader::BackChar()
{
    if (GetStreamPos() < 2)
        return QChar();
    const qint64 at = GetStreamPos() - 2;
    SetStreamPos(at);
    const QChar ch(Stream()->ReadLE<quint16>());
    SetStreamPos(at);
    BackTextPos(pos_, ch);
    return ch;
}

bool TPermaTextReader::SkipSpace()
{
    while (!Eof()) {
        // The position is saved before each read so that the first non-blank character can be put
        // back, leaving the reader in front of it.
        const TPermaTextPos before = Position();
        if (!IsSpace(ReadChar())) {
            SetPosition(before);
            return false;
        }
    }
    return true;
}

bool TPermaTextReader::IsQuoteChar(QChar ch)
{
    return ch == u'"' || ch == u'\'';
}

bool TPermaTextReader::IsNumberStart(QChar ch)
{
    return (ch >= u'0' && ch <= u'9') || ch == u'.';
}

bool TPermaTextReader::ReadTokenStart(QChar& ch)
{
    do {
        // tokenPos_ is refreshed on every pass, so it ends in front of the first non-blank
        // character; UnreadToken goes back there.
        tokenPos_ = Position();
        if (Eof())
            return false;
        ch = ReadChar();
    } while (IsSpace(ch));
    return true;
}

QString TPermaTextReader::ReadToken()
{
    QChar ch;
    if (!ReadTokenStart(ch))
        return {};

    // Going back to the token start lets ReadString and ReadNumeric see the opening quote or first
    // digit themselves.
    if (constAware_ && IsQuoteChar(ch)) {
        SetPosition(tokenPos_);
        return ReadString();
    }
    if (constAware_ && IsNumberStart(ch)) {
        SetPosition(tokenPos_);
        return ReadNumeric();
    }
    QString token;
    TPermaTextPos before = tokenPos_;
    // Text characters are gathered until one that is not; for "ab+c" the token is "ab" and the
    // reader stops in front of '+', while for "+c" the '+' alone is returned and consumed.
    while (IsTextChar(ch)) {
        token += ch;
        if (Eof())
            return token;
        before = Position();
        ch = ReadChar();
    }
    if (token.isEmpty())
        return QString(ch);
    SetPosition(before);
    return token;
}

void TPermaTextReader::UnreadToken()
{
    SetPosition(tokenPos_);
}

QString TPermaTextReader::NextToken()
{
    const QString token = ReadToken();
    UnreadToken();
    return token;
}

// The opening quote and any doubled quote stay in the text: for 'it''s' the second quote is
// followed by a third, so both are kept and reading goes on; the quote after s ends it. Without a
// closing quote the rest of the text is returned.
QString TPermaTextReader::ReadQuotedRest(QChar quote)
{
    QString text(quote);
    while (!Eof()) {
        const QChar ch = ReadChar();
        text += ch;
        if (ch != quote)
            continue;
        if (Eof() || NextChar() != quote)
            break;
        text += ReadChar();
    }
    return text;
}

QString TPermaTextReader::ReadString()
{
    const TPermaTextPos start = Position();
    // SkipSpace returns true at the end of the text, so that case fails too; on any failure
    // restoring start gives back the skipped blanks.
    if (!SkipSpace() && constAware_ && IsQuoteChar(NextChar()))
        return ReadQuotedRest(ReadChar());
    SetPosition(start);
    return {};
}

QString TPermaTextReader::ReadNumberRest(QChar first)
{
    // Blanks end a number although the numeric test of the text would take trailing ones.
    QString text(first);
    while (!Eof()) {
        const QChar next = NextChar();
        // The number grows one character at a time, and only while the longer text still passes
        // IsNumericText; the character that would break it is left unread.
        if (IsSpace(next) || !IsNumericText(text + next))
            break;
        text += ReadChar();
    }
    return text;
}

QString TPermaTextReader::ReadNumeric()
{
    const TPermaTextPos start = Position();
    if (!SkipSpace() && constAware_ && IsNumberStart(NextChar())) {
        const QString number = ReadNumberRest(ReadChar());
        if (!number.isEmpty())
            return number;
    }
    SetPosition(start);
    return {};
}

QString TPermaTextReader::ReadIdent(bool AllowDots)
{
    QChar ch;
    if (!ReadTokenStart(ch))
        return {};
    // Unlike IsTextChar, letters and digits here are any Unicode ones. On failure the reader goes
    // back to tokenPos_, which lies after the skipped blanks.
    if (!ch.isLetter() && ch != u'_') {
        SetPosition(tokenPos_);
        return {};
    }
    QString ident(ch);
    while (!Eof()) {
        const TPermaTextPos before = Position();
        ch = ReadChar();
        if (!(ch.isLetter() || ch.isDigit() || ch == u'_' || (AllowDots && ch == u'.'))) {
            SetPosition(before);
            break;
        }
        ident += ch;
    }
    return ident;
}

bool TPermaTextReader::ReadMatching(const QString& Str)
{
    const TPermaTextPos start = Position();
    // Characters are compared exactly, case included; any mismatch or the end of the text restores
    // the start.
    for (const QChar expected : Str) {
        if (Eof() || ReadChar() != expected) {
            SetPosition(start);
            return false;
        }
    }
    return true;
}

QString TPermaTextReader::ReadNext(const QString& Str, bool StopBefore)
{
    if (Str.isEmpty())
        return {};
    QString text;
    // Where the characters read since the last quoted string begin, and the positions in
    // front of the last Str.size() of them.
    qsizetype plainStart = 0;
    QList<TPermaTextPos> recent;
    while (!Eof()) {
        const TPermaTextPos before = Position();
        const QChar ch = ReadChar();
        if (constAware_ && IsQuoteChar(ch)) {
            text += ReadQuotedRest(ch);
            plainStart = text.size();
            recent.clear();
            continue;
        }
        text += ch;
        recent.append(before);
        if (recent.size() > Str.size())
            recent.removeFirst();
        if (text.size() - plainStart >= Str.size() && TextsEqual(text.right(Str.size()), Str, true)) {
            if (StopBefore)
                SetPosition(recent.first());
            return text;
        }
    }
    return text;
}

bool TPermaTextReader::GotoToken(const QString& Token, bool Skip, bool IgnoreCase)
{
    for (;;) {
        // ReadToken gives the empty text only at the end of the text, which ends the search.
        const QString token = ReadToken();
        if (token.isEmpty())
            return false;
        if (TextsEqual(token, Token, IgnoreCase)) {
            if (!Skip)
                UnreadToken();
            return true;
        }
    }
}

// --- TPermaTextWriter -------------------------------------------------------------------

void TPermaTextWriter::WriteChar(QChar Ch)
{
    // The code unit goes to the stream's current position, and pos_ advances with it so Position
    // stays in step.
    Stream()->WriteLE<quint16>(Ch.unicode());
    AdvanceTextPos(pos_, Ch);
}

void TPermaTextWriter::WriteString(const QString& Str)
{
    for (const QChar ch : Str)
        WriteChar(ch);
}

}  // namespace corvix
