#pragma once

#include "Object.h"
#include "Streams.h"

#include <QString>

#include <memory>

namespace corvix {

// A place in a text: column and line from 1, offset in characters from the start.
struct TPermaTextPos {
    int Column = 1;
    int Line = 1;
    qint64 Offset = 0;

    friend bool operator==(const TPermaTextPos&, const TPermaTextPos&) = default;
};

// Moves the position over ch: a line feed adds a line and keeps the column, a carriage return
// goes back to column 1, any other character adds a column.
void AdvanceTextPos(TPermaTextPos& pos, QChar ch);
// The reverse of AdvanceTextPos, except that stepping back over a carriage return gives
// column 0: the length of the line before is not known.
void BackTextPos(TPermaTextPos& pos, QChar ch);

// A character filer over a stream of UTF-16LE text, one two-byte code unit per character, that
// keeps the text position of its stream position.
//
// The constructor runs Initialize, then Reset. Virtual calls made by a constructor reach only
// the classes constructed so far, so a class that overrides Initialize calls Initialize and
// Reset again from its own constructor (Initialize must therefore bear being run twice).
class TPermaTextFiler : public TObject {
    Q_GADGET
    CORVIX_CLASS
public:
    // A null stream raises EPermaError; with freeStream the filer owns the stream.
    TPermaTextFiler(TStream* AStream, bool FreeStream);
    // A filer over a new string stream holding AText, owned.
    explicit TPermaTextFiler(const QString& AText);
    TPermaTextFiler(const TPermaTextFiler&) = delete;
    TPermaTextFiler& operator=(const TPermaTextFiler&) = delete;
    ~TPermaTextFiler() override;

    TStream* Stream() const { return stream_; }
    bool FreeStream() const { return owned_ != nullptr; }

    // The stored column and line, with the offset of the stream position.
    TPermaTextPos Position();
    // Stores the position and moves the stream to its offset.
    void SetPosition(const TPermaTextPos& value);

    // Both true while the stream is empty.
    virtual bool Bof();
    virtual bool Eof();
    // The stream's byte position.
    virtual qint64 GetStreamPos();
    virtual bool IsSpace(QChar Ch) const;
    // a-z, A-Z, 0-9, '#' and '_'.
    virtual bool IsTextChar(QChar Ch) const;
    virtual void SetStreamPos(qint64 Pos);
    // Back to the start of the stream and of the text.
    virtual void Reset();

protected:
    // Run by the constructor before Reset; nothing here.
    virtual void Initialize() {}

    TPermaTextPos pos_;

private:
    TStream* stream_ = nullptr;
    std::unique_ptr<TStream> owned_;
};

// Reads characters and tokens (quoted strings, numbers, words, single characters).
class TPermaTextReader : public TPermaTextFiler {
    Q_GADGET
    CORVIX_CLASS
public:
    TPermaTextReader(TStream* AStream, bool FreeStream);
    explicit TPermaTextReader(const QString& AText);

    // Quoted strings and numbers are single tokens while true (the initial value).
    bool ConstAware() const { return constAware_; }
    void SetConstAware(bool value) { constAware_ = value; }

    // At the start of the stream.
    bool Bof() override;
    // No whole character left.
    bool Eof() override;

    // The next character, moving over it; a null character at the end of the text.
    virtual QChar ReadChar();
    // The number at the position (after blanks), or the empty text with the position kept.
    virtual QString ReadNumeric();
    // The quoted string at the position (after blanks) with its quotes, or the empty text with
    // the position kept.
    virtual QString ReadString();

    // The next character without moving; a null character at the end of the text.
    QChar NextChar();
    // Steps back over the previous character and returns it; a null character at the start.
    QChar BackChar();
    bool AtSpace() { return IsSpace(NextChar()); }
    // Skips blanks; true when the end of the text was reached.
    bool SkipSpace();

    // The next token; the empty text at the end of the text.
    QString ReadToken();
    // Goes back to where the last token began (after the blanks before it).
    void UnreadToken();
    QString NextToken();

    // An identifier (a letter or '_', then letters, digits, '_' and, with allowDots, '.'),
    // after blanks; the empty text, with the position kept, when none begins there.
    QString ReadIdent(bool AllowDots);
    // Consumes Str when the text continues with exactly its characters.
    bool ReadMatching(const QString& Str);
    // The text up to and including the first occurrence of Str (letters compared without
    // regard to case; quoted strings are taken whole while quote-aware). With StopBefore the
    // reader stays in front of Str. Without an occurrence, the rest of the text.
    QString ReadNext(const QString& Str, bool StopBefore);
    // Reads tokens up to one equal to Token, which is put back unless Skip; false at the end.
    bool GotoToken(const QString& Token, bool Skip, bool IgnoreCase);

protected:
    void Initialize() override;

private:
    // Skips blanks and reads the first character after them into ch, noting where the token
    // begins; false at the end of the text.
    bool ReadTokenStart(QChar& ch);
    static bool IsQuoteChar(QChar ch);
    static bool IsNumberStart(QChar ch);
    // The rest of a quoted string whose opening quote has been read.
    QString ReadQuotedRest(QChar quote);
    QString ReadNumberRest(QChar first);

    bool constAware_ = false;
    TPermaTextPos tokenPos_;
};

// Appends characters.
class TPermaTextWriter : public TPermaTextFiler {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaTextFiler::TPermaTextFiler;

    virtual void WriteChar(QChar Ch);
    void WriteString(const QString& Str);
};

}  // namespace corvix
