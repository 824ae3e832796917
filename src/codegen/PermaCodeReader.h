#pragma once

#include "Exceptions.h"
#include "PermaTextFiler.h"
#include "TextBytes.h"

#include <QMetaEnum>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstring>
#include <initializer_list>
#include <span>

namespace corvix {

class TPermaCodeReader;

enum TPermaCodeErrorSeverity { esWarning, esFatal };

// An error of reading source text, at a position of that text.
class EPermaCodeError : public Exception {
public:
    EPermaCodeError(const QString& message, const TPermaTextPos& position, TPermaCodeErrorSeverity severity);
    // The message at the reader's position, with the reader's severity.
    EPermaCodeError(const QString& message, const TPermaCodeReader& reader);

    const TPermaTextPos& Position() const { return position_; }
    TPermaCodeErrorSeverity Severity() const { return severity_; }
    // The module's file, when the error comes from loading one.
    const QString& FileName() const { return fileName_; }
    void SetFileName(const QString& value) { fileName_ = value; }

    const char* ClassName() const override { return "EPermaCodeError"; }
    bool InheritsFrom(const char* name) const override
    {
        return qstrcmp(name, "EPermaCodeError") == 0 || Exception::InheritsFrom(name);
    }
    [[noreturn]] void Raise() const override { throw *this; }
    std::unique_ptr<Exception> Clone() const override { return std::make_unique<EPermaCodeError>(*this); }

private:
    TPermaTextPos position_;
    TPermaCodeErrorSeverity severity_;
    QString fileName_;
};

// Reads Object Pascal text. The whole text is decoded once into memory and the position is an
// index into it; comments are skipped while IgnoreComments is on. A line feed, alone or after a
// carriage return, starts column 1 of the next line.
class TPermaCodeReader : public TPermaTextFiler {
    Q_GADGET
    CORVIX_CLASS
public:
    // The text is the whole stream, read from its start as UTF-16LE.
    TPermaCodeReader(TStream* stream, bool freeStream);
    explicit TPermaCodeReader(const QString& text);

    const QString& Text() const { return text_; }
    // Reads text from here on (shared, not copied), the position kept within it; an editor
    // gives an empty text while it changes its own.
    void SetText(const QString& text);
    TPermaCodeErrorSeverity ErrorSeverity() const { return errorSeverity_; }
    void SetErrorSeverity(TPermaCodeErrorSeverity value) { errorSeverity_ = value; }
    bool IgnoreComments() const { return ignoreComments_; }
    void SetIgnoreComments(bool value) { ignoreComments_ = value; }

    bool Bof() override { return index_ == 0; }
    bool Eof() override { return index_ >= size_; }
    qint64 GetStreamPos() override { return index_ * 2; }
    void SetStreamPos(qint64 pos) override;
    void Reset() override;
    bool Finished() const { return index_ >= size_; }

    // The position without the stream arithmetic; Restore sets one taken from Here.
    const TPermaTextPos& Here() const { return pos_; }
    void Restore(const TPermaTextPos& pos);

    // One character; comments before it are skipped while IgnoreComments. A null character at
    // the end of the text.
    virtual QChar ReadChar();
    // One character, comments not skipped.
    QChar ReadTextChar();
    // The next character of the text, comments not skipped, without moving.
    QChar NextChar() const { return Finished() ? QChar() : QChar(data_[index_]); }
    // The next character as ReadChar would give it, without moving.
    QChar PeekChar();
    // Steps back over the previous character and returns it.
    QChar BackChar();
    // Skips white space and comments; true at the end of the text.
    bool SkipSpace();
    // Skips white space only, stopping at a comment.
    void SkipBlanks();
    // Consumes a "{" and the white space after it.
    bool EnterComment();

    // A string, a number, a run of identifier characters or one other character, after white
    // space; empty at the end of the text.
    QString ReadToken();
    // Moves past the token ReadToken would read without making it; false at the end of the text,
    // else first is the token's first character.
    bool SkipToken(QChar& first);
    QString NextToken();
    // Back to where the last token began; TokenPos is that place.
    void UnreadToken() { Restore(tokenPos_); }
    const TPermaTextPos& TokenPos() const { return tokenPos_; }
    // A quoted string with its quotes (comments not skipped), or empty with nothing consumed.
    QString ReadString();
    // ReadString without the outer quotes.
    QString ReadStringValue();
    // An identifier (letters, digits, "_", and "." when allowed), or empty with nothing consumed.
    QString ReadIdent(bool allowDots);
    // Consumes str when the text continues with exactly it.
    bool ReadMatching(const QString& str);
    // An integer token, a leading "-" taken; else "Expected integer value".
    int ReadInteger();
    // Up to and including the next ";" outside strings.
    QString ReadStatement();
    // Up to the next ";" outside strings, not consuming it.
    QString ReadRestOfStatement();
    // Consumes white space and a ";"; without one false, or "Expected ';'" when required.
    bool ReadEndOfStatement(bool required);
    // The next token, which must equal match (any case); else back before it and an error.
    QString ReadTokenMatching(const QString& match);
    // The first token that is not ignore (any case).
    QString ReadTokenIgnoring(const QString& ignore);
    // Macros holds pairs of name and replacement: the replacement of the name read, or a string.
    QString ReadMacro(const QStringList& macros);
    // A run of directives naming flags of typeInfo (Prefix + token), each statement read whole.
    bool ReadFlags(uint& flags, const QMetaEnum& typeInfo, const QString& prefix);
    // Moves to the next occurrence of text (any case); false, not moving, when there is none.
    bool Find(const QString& text);

    // Object Pascal blocks. Whether token, read after prev, opens a block that its own "end"
    // closes: begin, try, case (not inside a record), asm, record, object (not after "of"), and
    // class or interface after "=" unless a forward or "class of" declaration follows.
    bool OpensBlock(const QString& prev, const QString& token, bool inRecord);
    // After the opening token has been read: reads through the "end" that closes the block,
    // blocks inside skipped whole; the end of the text raises "Expected 'end'" at openerPos.
    // Text, when given, gets the tokens read.
    void SkipBlock(const QString& opener, const TPermaTextPos& openerPos, QString* text = nullptr);
    // The text up to the first of stops outside brackets and blocks (not consumed), tokens
    // joined by a blank where blanks or comments stood between them.
    // Prev is the token read before the text ("=" for a type's declaration).
    QString ReadDeclarationText(QStringView stops, const QString& prev = {});
    // Appends the token just read to text, after a blank when something stood before it.
    void AppendToken(QString& text, const QString& token);

    [[noreturn]] void ErrorExpected(const QString& expected, bool quote = true) const;
    [[noreturn]] void ErrorMessage(const QString& msg) const;
    // The error at another position of the text.
    [[noreturn]] void ErrorAt(const QString& msg, const TPermaTextPos& pos) const;

    // A..Z, a..z, 0..9, "_" and "#".
    static bool IsIdentChar(QChar ch)
    {
        const char16_t c = ch.unicode();
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
               c == u'#';
    }
    static bool IsBlank(QChar ch)
    {
        const char16_t c = ch.unicode();
        return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
    }
    static bool IsQuote(QChar ch) { return ch == u'\'' || ch == u'"'; }

private:
    void Init();
    void Advance();
    // Skips the comment that starts at the position, when one does.
    bool SkipComment();
    void SkipUntil(qsizetype end);
    // The quoted string that starts at the position.
    QString ReadQuoted();
    // The length of the number that starts at the position, 0 when none does.
    qsizetype NumberLength() const;
    // Moves past the run of identifier characters at the position, appended to token when given.
    void PassIdentifier(QString* token);
    QString ReadUpToSemicolon(bool consume);
    // The characters of the text at start as a string that shares a block with the other names
    // read, followed by a null as in a block of its own: a name kept from the text is no
    // allocation of its own, nor a free when it goes. The block goes with the last string of it.
    // The name read last is given again when it is read again.
    QString SharedName(qsizetype start, qsizetype length);

    QString text_;
    // The text's characters, read without Qt's detach checks.
    const char16_t* data_ = nullptr;
    qsizetype size_ = 0;
    qsizetype index_ = 0;
    TPermaTextPos tokenPos_;
    qint64 lastTokenEnd_ = -1;
    TPermaCodeErrorSeverity errorSeverity_ = esWarning;
    bool ignoreComments_ = true;
    // The room names are copied into while it has room for them.
    TSharedTexts names_;
    // The name read last and where it stands in the text (-1: none of this text).
    QString lastName_;
    qsizetype lastNameStart_ = -1;
    // Off while a block is skipped, whose tokens are not kept: they do not hold blocks of names.
    bool shareNames_ = true;
};

// to becomes the parts one after another, in the room it has when that is enough.
inline void AssignJoined(QString& to, std::initializer_list<QStringView> parts)
{
    qsizetype size = 0;
    for (const QStringView part : parts)
        size += part.size();
    // Made to size when the room is short: a resize would make room to grow as well.
    if (to.isDetached() && to.capacity() >= size)
        to.resize(size);
    else
        to = QString(size, Qt::Uninitialized);
    QChar* at = to.data();
    for (const QStringView part : parts) {
        if (!part.isEmpty())
            std::memcpy(at, part.data(), size_t(part.size()) * sizeof(QChar));
        at += part.size();
    }
}

// Writes Object Pascal text with a margin, onto a text that may start at Origin of a larger one.
class TPermaCodeWriter : public TPermaTextWriter {
    Q_GADGET
    CORVIX_CLASS
public:
    TPermaCodeWriter(TStream* stream, bool freeStream);
    // Onto a new string stream of its own.
    TPermaCodeWriter();

    // What has been written, for a writer on a string stream of its own.
    QString DataString() const { return DataString({}, {}); }
    // The same between before and after, made in one string.
    QString DataString(QStringView before, QStringView after) const;
    // The same between the parts of before and those of after.
    QString JoinedDataString(std::initializer_list<QStringView> before, std::initializer_list<QStringView> after) const;
    // A writer on a string stream of its own starts again as made: nothing written, no margin,
    // no origin, lines ended with carriage return and line feed.
    void Restart();
    // Restart, then SetLineBreak(lineBreak), SetMargin(margin) and SetOrigin(origin), in one step.
    void Restart(const QString& lineBreak, int margin, const TPermaTextPos& origin);

    int Margin() const { return margin_; }
    void SetMargin(int value) { margin_ = value; }
    void Indent() { margin_ += 2; }
    void Unindent() { margin_ -= 2; }
    const TPermaTextPos& Origin() const { return origin_; }
    // Position(), read in place for a writer on a string stream of its own.
    TPermaTextPos Here()
    {
        if (!ownAt_)
            return Position();
        TPermaTextPos pos = pos_;
        pos.Offset = (*ownAt_ + origin_.Offset * 2) / 2;
        return pos;
    }
    // What WriteLn ends a line with: carriage return and line feed unless set.
    const QString& LineBreak() const { return lineBreak_; }
    void SetLineBreak(const QString& value)
    {
        // The same string (shared) is the same kind.
        if (value.constData() == lineBreak_.constData() && value.size() == lineBreak_.size())
            return;
        lineBreak_ = value;
        breakKind_ = BreakKindOf(value);
    }
    // Places what follows at value of the target text.
    void SetOrigin(const TPermaTextPos& value);

    qint64 GetStreamPos() override;
    void SetStreamPos(qint64 pos) override;

    // Writes the margin first, unless ch is a line feed.
    void WriteChar(QChar ch) override;
    void WriteMargin();
    void Write(QStringView str);
    void Write(const QString& str) { Write(QStringView(str)); }
    // A literal: its length is told by its type, not by looking for its end where it is written.
    template <std::size_t N>
    void Write(const char16_t (&str)[N])
    {
        Write(QStringView(str, qsizetype(N - 1)));
    }
    // The parts one after another, as Write writes each; parts without line ends go in one step.
    void WriteParts(std::span<const QStringView> parts);
    void WriteParts(std::initializer_list<QStringView> parts)
    {
        WriteParts(std::span<const QStringView>(parts.begin(), parts.size()));
    }
    void WriteLn(QStringView str);
    void WriteLn(const QString& str = {}) { WriteLn(QStringView(str)); }
    // WriteLn(), the margin, then Write(run), in one step where run holds no line end: where run
    // starts.
    TPermaTextPos WriteOnNextLine(QStringView run);
    void WriteFmt(const QString& fmt, const QVariantList& args);
    void WriteLnFmt(const QString& fmt, const QVariantList& args);
    // " Name;" for every flag set, prefix dropped from the enumeration's names.
    void WriteFlags(uint flags, const QMetaEnum& typeInfo, const QString& prefix);

private:
    class TOwnStream;
    // count characters, as they stand, at the stream's position.
    void Put(const QChar* chars, qsizetype count);

    // The string stream of its own, when made with one, and where its position is kept.
    TOwnStream* ownStream_ = nullptr;
    const qint64* ownAt_ = nullptr;
    int margin_ = 0;
    TPermaTextPos origin_{0, 0, 0};
    QString lineBreak_ = QStringLiteral("\r\n");
    // Which of the usual line breaks lineBreak_ is, told once when it is set.
    enum TBreakKind { bkOther, bkLineFeed, bkCrLf };
    static TBreakKind BreakKindOf(const QString& lineBreak)
    {
        return lineBreak == u"\r\n" ? bkCrLf : lineBreak == u"\n" ? bkLineFeed : bkOther;
    }
    TBreakKind breakKind_ = bkCrLf;
};

}  // namespace corvix
