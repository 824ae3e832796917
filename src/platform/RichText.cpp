/*
 * Converts between RTF bytes and a QTextDocument. TRtfReader scans the bytes once with a stack of
 * group states and sends each character to the current destination: paragraphs of formatted runs,
 * the font table, the colour table, list numbering, or nowhere. TDocumentBuilder then turns those
 * paragraphs into blocks, lists and cached character formats, so Read must finish before Build.
 * TRtfWriter goes the other way: it writes each block and fragment into a body while collecting
 * fonts and colours, then puts the font and colour tables in front of that body.
 */
#include "RichText.h"

#include "TextCodecs.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace corvix {

namespace {

// --- shared ------------------------------------------------------------------------------------

enum class TListKind { None, Bullet, Numbered };

// The character properties of a run.
struct TCharState {
    int font = -1;  // number in the font table; -1 none
    // Size in half points, as \fs gives it; 24 is 12 points.
    int halfPoints = 24;
    int colour = -1;  // index in the colour table; -1 automatic
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;  // \v: read and not shown

    // Equal states share a run and a cached format; qHash below combines the same fields so that
    // equal states hash alike.
    bool operator==(const TCharState&) const = default;
};

size_t qHash(const TCharState& s, size_t seed = 0)
{
    return qHashMulti(seed, s.font, s.halfPoints, s.colour, s.bold, s.italic, s.underline, s.strike, s.hidden);
}

// The paragraph properties, in twips.
struct TParaState {
    Qt::Alignment alignment = Qt::AlignLeft;
    int firstIndent = 0;
    int leftIndent = 0;
    int rightIndent = 0;
    // Tab stop positions in twips, in the order \tx gave them.
    QList<int> tabs;
    TListKind list = TListKind::None;
};

struct TRun {
    QString text;
    TCharState format;
};

struct TParagraph {
    TParaState para;
    TCharState mark;  // the paragraph mark's characters, which give an empty line its height
    std::vector<TRun> runs;
};

// Positions in messages count from 1: byte 0 is reported as "1".
QString PositionText(qsizetype position)
{
    return QString::number(position + 1);
}

[[noreturn]] void RaiseNotRtf(qsizetype position)
{
    throw ERtfError(
        QStringLiteral("The text is not RTF: \"{\\rtf\" expected at position %1").arg(PositionText(position)));
}

// --- reading -----------------------------------------------------------------------------------

enum class TDestination { Text, Skip, FontTable, ColourTable, Numbering };

// The state a group works in. A new group starts as a copy of its parent's, so closing it restores
// the parent's formatting and destination.
struct TGroupState {
    TCharState chars;
    TParaState para;
    TDestination destination = TDestination::Text;
    int unicodeSkip = 1;   // \ucN
    qsizetype opened = 0;  // the position of its brace
};

// Kinds of control word. Several words share one kind, as sect and page do with par.
enum class TWord {
    Unknown,
    // destinations
    Rtf,
    FontTable,
    ColourTable,
    Numbering,
    Skipped,
    // document
    Ansi,
    AnsiCodePage,
    Mac,
    Pc,
    Pca,
    DefaultFont,
    UnicodeSkip,
    Unicode,
    // font and colour tables
    Font,
    FontCharset,
    Red,
    Green,
    Blue,
    // characters
    Plain,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    Hidden,
    FontSize,
    Colour,
    // paragraphs
    Par,
    Pard,
    Line,
    Tab,
    TabStop,
    Left,
    Centre,
    Right,
    Justify,
    FirstIndent,
    LeftIndent,
    RightIndent,
    Cell,
    Row,
    ListOverride,
    // numbering
    BulletLevel,
    NumberedLevel,
    // special characters
    Bullet,
    LeftQuote,
    RightQuote,
    LeftDoubleQuote,
    RightDoubleQuote,
    EnDash,
    EmDash,
    EnSpace,
    EmSpace,
};

// Built once on first use. Lookup is by exact, case-sensitive word, and a word not listed is
// Unknown.
const QHash<QByteArray, TWord>& Words()
{
    static const QHash<QByteArray, TWord> words = [] {
        const std::pair<const char*, TWord> named[] = {
            {"rtf", TWord::Rtf},
            {"fonttbl", TWord::FontTable},
            {"colortbl", TWord::ColourTable},
            {"pn", TWord::Numbering},
            {"ansi", TWord::Ansi},
            {"ansicpg", TWord::AnsiCodePage},
            {"mac", TWord::Mac},
            {"pc", TWord::Pc},
            {"pca", TWord::Pca},
            {"deff", TWord::DefaultFont},
            {"uc", TWord::UnicodeSkip},
            {"u", TWord::Unicode},
            {"f", TWord::Font},
            {"fcharset", TWord::FontCharset},
            {"red", TWord::Red},
            {"green", TWord::Green},
            {"blue", TWord::Blue},
            {"plain", TWord::Plain},
            {"b", TWord::Bold},
            {"i", TWord::Italic},
            {"ulnone", TWord::UnderlineNone},
            {"strike", TWord::Strike},
            {"v", TWord::Hidden},
            {"fs", TWord::FontSize},
            {"cf", TWord::Colour},
            {"par", TWord::Par},
            {"sect", TWord::Par},
            {"page", TWord::Par},
            {"pard", TWord::Pard},
            {"line", TWord::Line},
            {"tab", TWord::Tab},
            {"tx", TWord::TabStop},
            {"ql", TWord::Left},
            {"qc", TWord::Centre},
            {"qr", TWord::Right},
            {"qj", TWord::Justify},
            {"fi", TWord::FirstIndent},
            {"li", TWord::LeftIndent},
            {"ri", TWord::RightIndent},
            {"cell", TWord::Cell},
            {"row", TWord::Row},
            {"ls", TWord::ListOverride},
            {"pnlvlblt", TWord::BulletLevel},
            {"pnlvlbody", TWord::NumberedLevel},
            {"pnlvl", TWord::NumberedLevel},
            {"bullet", TWord::Bullet},
            {"lquote", TWord::LeftQuote},
            {"rquote", TWord::RightQuote},
            {"ldblquote", TWord::LeftDoubleQuote},
            {"rdblquote", TWord::RightDoubleQuote},
            {"endash", TWord::EnDash},
            {"emdash", TWord::EmDash},
            {"enspace", TWord::EnSpace},
            {"emspace", TWord::EmSpace},
        };
        QHash<QByteArray, TWord> w;
        for (const auto& [name, word] : named)
            w.insert(name, word);
        // A group started by any of these words is dropped with everything inside it.
        for (const char* skipped : {"stylesheet",
                                    "info",
                                    "pict",
                                    "object",
                                    "header",
                                    "headerl",
                                    "headerr",
                                    "headerf",
                                    "footer",
                                    "footerl",
                                    "footerr",
                                    "footerf",
                                    "footnote",
                                    "annotation",
                                    "pntext",
                                    "listtext",
                                    "listtable",
                                    "listoverridetable",
                                    "revtbl",
                                    "rsidtbl",
                                    "generator",
                                    "themedata",
                                    "colorschememapping",
                                    "datastore",
                                    "latentstyles",
                                    "xmlnstbl",
                                    "filetbl",
                                    "fldinst",
                                    "xe",
                                    "tc",
                                    "txe",
                                    "bkmkstart",
                                    "bkmkend",
                                    "nonshppict",
                                    "template",
                                    "userprops",
                                    "docvar",
                                    "pgdsctbl",
                                    "pntxta",
                                    "pntxtb",
                                    "falt",
                                    "panose",
                                    "fname",
                                    "atnid",
                                    "atnauthor"})
            w.insert(skipped, TWord::Skipped);
        // Every underline style reads as a plain underline.
        for (const char* underline : {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulth", "ulw", "ulwave"})
            w.insert(underline, TWord::Underline);
        return w;
    }();
    return words;
}

using TCodePage = std::array<QChar, 256>;

// The characters of the bytes 0-255 in a single-byte code page; Windows-1252 unless the code
// page is another one Qt knows.
TCodePage CodePageTable(int codePage)
{
    // Decodes the bytes 0 to 255 in one pass, so position b of the result is the character of byte
    // b.
    QByteArray bytes(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        bytes[b] = char(b);
    QString decoded;
    if (codePage != 1252 && codePage > 0) {
        QByteArray name = "windows-" + QByteArray::number(codePage);
        // 10000 is named "macintosh", a number below 1000 such as 850 gives "IBM850", and others
        // give names like "windows-1251".
        if (codePage == 10000)
            name = "macintosh";
        else if (codePage < 1000)
            name = "IBM" + QByteArray::number(codePage);
        QStringDecoder decoder(name.constData());
        if (decoder.isValid()) {
            decoded = decoder.decode(bytes);
            // The decoder must give exactly one character per byte and no error; otherwise the
            // table falls back.
            if (decoder.hasError() || decoded.size() != 256)
                decoded.clear();
        }
    }
    if (decoded.isEmpty())
        decoded = DecodeText(bytes, TEncoding::ANSI);
    TCodePage table;
    for (int b = 0; b < 256; ++b)
        table[b] = decoded[b];
    return table;
}

// The single-byte code page of a font's character set; 0 for the document's own (the western,
// default and symbol sets, and those of more than one byte a character).
int CharsetCodePage(int charset)
{
    switch (charset) {
    case 77: return 10000;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 0;
    }
}

// Reads an RTF text into paragraphs, a font table and a colour table. Paragraphs, Fonts and
// Colours are complete only after Read returns. Read raises ERtfError when the text doesn't start
// with "{\rtf" or its braces don't balance. The input is referenced, so it must outlive the
// reader.
class TRtfReader {
public:
    // The document's code page stays Windows-1252 until \ansicpg, \mac, \pc or \pca changes it.
    explicit TRtfReader(const QByteArray& rtf) : rtf_(rtf), codePage_(CodePageTable(1252)) {}

    // Skips leading blanks, then dispatches one byte at a time. The close brace that empties the
    // stack ends the document: only blanks may follow it, and Finish keeps the text after the last
    // \par. Running out of bytes first means a group was never closed. The stack can't be empty
    // then, since it empties only at that return.
    void Read()
    {
        qsizetype start = 0;
        while (start < rtf_.size() && IsBlank(rtf_[start]))
            ++start;
        if (!rtf_.mid(start, 5).startsWith("{\\rtf"))
            RaiseNotRtf(start);
        position_ = start;
        const qsizetype size = rtf_.size();
        while (position_ < size) {
            const char c = rtf_[position_];
            switch (c) {
            case '{': OpenGroup(); break;
            case '}':
                CloseGroup();
                if (stack_.empty()) {
                    ++position_;
                    CheckTail();
                    Finish();
                    return;
                }
                break;
            // ControlAt moves position_ past the whole control itself, so the increment below is
            // skipped.
            case '\\': ControlAt(); continue;
            // Line ends and NUL bytes in the source carry no text.
            case '\r':
            case '\n':
            case '\0': break;
            case '\t': Tab(); break;
            default: Byte(static_cast<unsigned char>(c)); break;
            }
            ++position_;
        }
        throw ERtfError(QStringLiteral("Unbalanced braces in the RTF text: the \"{\" at position %1 is never closed")
                            .arg(PositionText(State().opened)));
    }

    const std::vector<TParagraph>& Paragraphs() const { return paragraphs_; }
    const QHash<int, QString>& Fonts() const { return fonts_; }
    const QList<QColor>& Colours() const { return colours_; }

private:
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    static int HexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    TGroupState& State() { return stack_.back(); }

    void OpenGroup()
    {
        skipPending_ = 0;
        TGroupState state = stack_.empty() ? TGroupState() : State();
        if (state.destination == TDestination::Numbering)
            state.destination = TDestination::Skip;  // \pntxtb and the like
        state.opened = position_;
        stack_.push_back(std::move(state));
        starred_ = false;
        groupStart_ = true;
    }

    // Before popping, three things happen. A closing font-table group commits its pending entry. A
    // closing \pn group hands the list kind it found to the paragraph state of the group around
    // it. The outer group leaves its paragraph and character state for Finish.
    void CloseGroup()
    {
        if (stack_.empty())
            throw ERtfError(
                QStringLiteral("Unbalanced braces in the RTF text: the \"}\" at position %1 closes no group")
                    .arg(PositionText(position_)));
        skipPending_ = 0;
        if (State().destination == TDestination::FontTable)
            CommitFont();
        if (State().destination == TDestination::Numbering && stack_.size() >= 2)
            stack_[stack_.size() - 2].para.list = numbering_;
        if (stack_.size() == 1) {
            lastPara_ = State().para;
            lastMark_ = State().chars;
        }
        stack_.pop_back();
        starred_ = false;
    }

    // Only blanks may follow the document's last brace; another brace unbalances them.
    void CheckTail()
    {
        for (qsizetype p = position_; p < rtf_.size(); ++p)
            if (rtf_[p] == '}' || rtf_[p] == '{')
                throw ERtfError(
                    QStringLiteral("Unbalanced braces in the RTF text: the \"%1\" at position %2 stands after the "
                                   "document's end")
                        .arg(QLatin1Char(rtf_[p]))
                        .arg(PositionText(p)));
    }

    // Parses one control: a letter word with an optional signed number and one eaten space, or a
    // control symbol. "\fs-5x" gives fs with -5 and leaves x as text, and "\b0 " gives b with 0.
    // "\li-" gives li without a parameter and leaves the "-" as text. A backslash ending the input
    // is passed over.
    void ControlAt()
    {
        const qsizetype size = rtf_.size();
        qsizetype p = position_ + 1;
        if (p >= size) {
            position_ = p;
            return;
        }
        const char c = rtf_[p];
        if (std::isalpha(static_cast<unsigned char>(c))) {
            const qsizetype wordStart = p;
            while (p < size && std::isalpha(static_cast<unsigned char>(rtf_[p])))
                ++p;
            const QByteArray word = QByteArray::fromRawData(rtf_.constData() + wordStart, p - wordStart);
            bool hasParameter = false;
            bool negative = false;
            long long parameter = 0;
            if (p < size && rtf_[p] == '-' && p + 1 < size && std::isdigit(static_cast<unsigned char>(rtf_[p + 1]))) {
                negative = true;
                ++p;
            }
            while (p < size && std::isdigit(static_cast<unsigned char>(rtf_[p]))) {
                hasParameter = true;
                // Digits beyond the cap are read but dropped, which keeps the value bounded before
                // the clamp. "\fs99999999999999" clamps to the int maximum, which FontSize then
                // limits to 3276.
                if (parameter < 100000000000LL)
                    parameter = parameter * 10 + (rtf_[p] - '0');
                ++p;
            }
            if (p < size && rtf_[p] == ' ')
                ++p;
            position_ = p;
            if (negative)
                parameter = -parameter;
            parameter =
                std::clamp<long long>(parameter, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
            Word(word, hasParameter, int(parameter));
            return;
        }
        // A control symbol is the one character after the backslash.
        position_ = p + 1;
        switch (c) {
        case '\'': {
            int value = 0;
            int digits = 0;
            // Takes up to two hex digits: "\'e9" is byte 0xE9 through the code page, while "\'7z"
            // takes byte 0x07 and leaves z as text.
            for (; digits < 2 && position_ < size; ++digits, ++position_) {
                const int digit = HexDigit(rtf_[position_]);
                if (digit < 0)
                    break;
                value = value * 16 + digit;
            }
            if (digits > 0)  // a bare \' is no character
                Byte(value);
            break;
        }
        // Marks the next control word as an optional destination.
        case '*': starred_ = true; break;
        case '\\':
        case '{':
        case '}': Byte(static_cast<unsigned char>(c)); break;
        case '~': Character(QChar(0x00A0)); break;
        case '_': Character(QChar(0x2011)); break;
        case '\r':
        case '\n': Paragraph(); break;
        case '\t': Tab(); break;
        default: break;  // \- optional hyphen, \| and \: formula and index marks
        }
    }

    // Outside any group, nothing is read.
    bool Skipping() const
    {
        const TDestination d = stack_.empty() ? TDestination::Skip : stack_.back().destination;
        return d == TDestination::Skip;
    }

    void Word(const QByteArray& word, bool hasParameter, int parameter)
    {
        const bool starred = std::exchange(starred_, false);
        const bool groupStart = std::exchange(groupStart_, false);
        skipPending_ = 0;
        if (word == "bin") {  // binary data, skipped in any destination
            position_ = std::min(rtf_.size(), position_ + std::max(0, parameter));
            return;
        }
        if (stack_.empty() || Skipping())
            return;
        const auto found = Words().constFind(word);
        const TWord kind = found == Words().cend() ? TWord::Unknown : *found;
        TGroupState& s = State();
        TCharState& ch = s.chars;
        TParaState& para = s.para;
        // A flag word is on when it has no parameter or a non-zero one: \b turns it on, \b0 turns
        // it off.
        const bool on = !hasParameter || parameter != 0;
        switch (kind) {
        case TWord::Unknown:
            // An unknown word right after "{\*" drops its group; any other unknown word is
            // ignored.
            if (starred && groupStart)
                s.destination = TDestination::Skip;
            else if (s.destination == TDestination::FontTable && word == "F" && hasParameter) {
                fontNumber_ = parameter;  // written so by older help projects
                fontName_.clear();
            }
            break;
        case TWord::Rtf: break;
        case TWord::Skipped: s.destination = TDestination::Skip; break;
        case TWord::FontTable:
            s.destination = TDestination::FontTable;
            fontNumber_ = -1;
            fontName_.clear();
            break;
        case TWord::ColourTable:
            s.destination = TDestination::ColourTable;
            colour_ = {};
            colourGiven_ = false;
            break;
        case TWord::Numbering:
            s.destination = TDestination::Numbering;
            // A \pn group means a bullet list until a level word says numbered.
            numbering_ = TListKind::Bullet;
            break;
        case TWord::Ansi: SetCodePage(1252); break;
        case TWord::AnsiCodePage: SetCodePage(parameter); break;
        case TWord::Mac: SetCodePage(10000); break;
        case TWord::Pc: SetCodePage(437); break;
        case TWord::Pca: SetCodePage(850); break;
        case TWord::DefaultFont:
            defaultFont_ = parameter;
            // \deff also sets the font of the group it appears in.
            ch.font = parameter;
            break;
        case TWord::UnicodeSkip: s.unicodeSkip = std::max(0, parameter); break;
        case TWord::Unicode:
            Character(QChar(char16_t(parameter < 0 ? parameter + 65536 : parameter)));
            skipPending_ = s.unicodeSkip;
            break;
        case TWord::Font:
            // Inside the font table, \fN starts a new entry and drops any name gathered without
            // its ";".
            if (s.destination == TDestination::FontTable) {
                fontNumber_ = parameter;
                fontName_.clear();
            } else if (hasParameter)
                ch.font = parameter;
            break;
        case TWord::FontCharset:
            // Only character sets with a code page of their own are recorded; text bytes in that
            // font then decode through it.
            if (s.destination == TDestination::FontTable && fontNumber_ >= 0 && CharsetCodePage(parameter) != 0)
                fontCodePage_.insert(fontNumber_, CharsetCodePage(parameter));
            break;
        case TWord::Red:
            colour_.setRed(std::clamp(parameter, 0, 255));
            colourGiven_ = true;
            break;
        case TWord::Green:
            colour_.setGreen(std::clamp(parameter, 0, 255));
            colourGiven_ = true;
            break;
        case TWord::Blue:
            colour_.setBlue(std::clamp(parameter, 0, 255));
            colourGiven_ = true;
            break;
        // Resets the characters but keeps the default font set by \deff.
        case TWord::Plain: ch = TCharState{.font = defaultFont_}; break;
        case TWord::Bold: ch.bold = on; break;
        case TWord::Italic: ch.italic = on; break;
        case TWord::Underline: ch.underline = on; break;
        case TWord::UnderlineNone: ch.underline = false; break;
        case TWord::Strike: ch.strike = on; break;
        case TWord::Hidden: ch.hidden = on; break;
        // \fs without a positive size returns to 24 half points; larger sizes are capped at 3276.
        case TWord::FontSize: ch.halfPoints = hasParameter && parameter > 0 ? std::min(parameter, 3276) : 24; break;
        // Not checked here; the builder ignores an index outside the colour table.
        case TWord::Colour: ch.colour = parameter; break;
        case TWord::Par: Paragraph(); break;
        // Resets every paragraph property, tab stops and list kind included.
        case TWord::Pard: para = TParaState(); break;
        case TWord::Line: Character(QChar::LineSeparator); break;
        case TWord::Tab: Tab(); break;
        case TWord::TabStop: para.tabs.append(parameter); break;
        case TWord::Left: para.alignment = Qt::AlignLeft; break;
        case TWord::Centre: para.alignment = Qt::AlignHCenter; break;
        case TWord::Right: para.alignment = Qt::AlignRight; break;
        case TWord::Justify: para.alignment = Qt::AlignJustify; break;
        case TWord::FirstIndent: para.firstIndent = parameter; break;
        case TWord::LeftIndent: para.leftIndent = parameter; break;
        case TWord::RightIndent: para.rightIndent = parameter; break;
        // Tables are flattened: a cell ends with a tab and a row with a paragraph.
        case TWord::Cell: Tab(); break;
        case TWord::Row: Paragraph(); break;
        // Any \ls list reads as a bullet list.
        case TWord::ListOverride: para.list = TListKind::Bullet; break;
        case TWord::BulletLevel:
            if (s.destination == TDestination::Numbering)
                numbering_ = TListKind::Bullet;
            break;
        case TWord::NumberedLevel:
            if (s.destination == TDestination::Numbering)
                numbering_ = TListKind::Numbered;
            break;
        case TWord::Bullet: Character(QChar(0x2022)); break;
        case TWord::LeftQuote: Character(QChar(0x2018)); break;
        case TWord::RightQuote: Character(QChar(0x2019)); break;
        case TWord::LeftDoubleQuote: Character(QChar(0x201C)); break;
        case TWord::RightDoubleQuote: Character(QChar(0x201D)); break;
        case TWord::EnDash: Character(QChar(0x2013)); break;
        case TWord::EmDash: Character(QChar(0x2014)); break;
        case TWord::EnSpace: Character(QChar(0x2002)); break;
        case TWord::EmSpace: Character(QChar(0x2003)); break;
        }
    }

    // A byte of text, through the code page.
    void Byte(int b) { Take(QChar(char16_t(b & 0xFF)), b & 0xFF); }
    // A character that needs no code page.
    void Character(QChar c) { Take(c, -1); }

    // A character for the current destination: a byte (b >= 0) goes through the code page.
    void Take(QChar c, int b)
    {
        // Text ends any "{\*" state, so a word after text is never taken for an optional
        // destination.
        starred_ = false;
        groupStart_ = false;
        if (skipPending_ > 0) {
            --skipPending_;
            return;
        }
        if (stack_.empty())
            return;
        switch (State().destination) {
        case TDestination::Text:
            // Hidden text is dropped, and a byte is decoded through the code page of the run's
            // font.
            if (!State().chars.hidden)
                Append(b >= 0 ? FontCodePage(State().chars.font)[b] : c);
            break;
        case TDestination::FontTable:
            // A ";" ends a font entry; bytes of the name use the document's code page.
            if (c == u';')
                CommitFont();
            else
                fontName_ += b >= 0 ? codePage_[b] : c;
            break;
        case TDestination::ColourTable:
            // Each ";" ends one colour. An entry without any component stays an invalid QColor,
            // the automatic colour, as the empty first entry of
            // "{\colortbl;\red255\green0\blue0;}" does.
            if (c == u';') {
                colours_.append(colourGiven_ ? colour_ : QColor());
                colour_ = {};
                colourGiven_ = false;
            }
            break;
        case TDestination::Numbering:
        case TDestination::Skip: break;
        }
    }

    void Tab() { Character(u'\t'); }

    void SetCodePage(int codePage)
    {
        codePage_ = CodePageTable(codePage);
        // Resets the font cache so that the next byte looks its table up again.
        cachedFont_ = std::numeric_limits<int>::min();
    }

    // The code page of the font's character set, else the document's.
    const TCodePage& FontCodePage(int font)
    {
        // A one-entry cache of the last lookup, keyed by font number.
        if (font == cachedFont_)
            return *cachedTable_;
        cachedFont_ = font;
        const int codePage = fontCodePage_.value(font, 0);
        if (codePage == 0)
            return *(cachedTable_ = &codePage_);
        // std::map keeps its elements' addresses across later inserts, which cachedTable_ relies
        // on.
        auto found = tables_.find(codePage);
        if (found == tables_.end())
            found = tables_.emplace(codePage, CodePageTable(codePage)).first;
        return *(cachedTable_ = &found->second);
    }

    void Append(QChar c)
    {
        const TCharState& format = State().chars;
        // Consecutive characters with equal formatting share one run.
        if (current_.runs.empty() || !(current_.runs.back().format == format))
            current_.runs.push_back({QString(), format});
        current_.runs.back().text += c;
    }

    void Paragraph()
    {
        groupStart_ = false;
        skipPending_ = 0;
        // Only a paragraph in text counts. The paragraph and character state at the \par become
        // the paragraph's properties and mark.
        if (stack_.empty() || State().destination != TDestination::Text)
            return;
        current_.para = State().para;
        current_.mark = State().chars;
        paragraphs_.push_back(std::move(current_));
        current_ = TParagraph();
    }

    void CommitFont()
    {
        const QString name = fontName_.trimmed();
        // The first name given for a font number wins; entries without a number or a name are
        // dropped.
        if (fontNumber_ >= 0 && !name.isEmpty() && !fonts_.contains(fontNumber_))
            fonts_.insert(fontNumber_, name);
        fontName_.clear();
    }

    // The text after the last \par is the last paragraph; when the text ends with \par, that
    // \par was the document's last paragraph mark.
    void Finish()
    {
        // Also adds an empty paragraph when there is none, so the document always gets at least
        // one.
        if (!current_.runs.empty() || paragraphs_.empty()) {
            current_.para = lastPara_;
            current_.mark = current_.runs.empty() ? lastMark_ : current_.runs.back().format;
            paragraphs_.push_back(std::move(current_));
        }
    }

    const QByteArray& rtf_;
    qsizetype position_ = 0;
    std::vector<TGroupState> stack_;
    TCodePage codePage_;
    QHash<int, int> fontCodePage_;
    std::map<int, TCodePage> tables_;
    // The font number cachedTable_ belongs to; the int minimum marks an empty cache.
    int cachedFont_ = std::numeric_limits<int>::min();
    const TCodePage* cachedTable_ = nullptr;
    int defaultFont_ = -1;
    bool starred_ = false;
    bool groupStart_ = false;
    int skipPending_ = 0;
    // tables
    QHash<int, QString> fonts_;
    int fontNumber_ = -1;
    QString fontName_;
    QList<QColor> colours_;
    QColor colour_;
    bool colourGiven_ = false;
    // The list kind of the \pn group being read.
    TListKind numbering_ = TListKind::None;
    // text
    std::vector<TParagraph> paragraphs_;
    TParagraph current_;
    // The outer group's state when it closed, for Finish.
    TParaState lastPara_;
    TCharState lastMark_;
};

// Builds the document from what the reader found.
class TDocumentBuilder {
public:
    TDocumentBuilder(const TRtfReader& reader) : reader_(reader) {}

    // Replaces the document's content in one edit block with undo turned off, then restores the
    // undo setting and clears the modified flag. The first paragraph reuses the single block that
    // clear() leaves; each later one inserts a block with its block format and mark.
    void Build(QTextDocument& document)
    {
        const bool undo = document.isUndoRedoEnabled();
        document.setUndoRedoEnabled(false);
        document.clear();
        {
            QTextCursor cursor(&document);
            cursor.beginEditBlock();
            QTextList* list = nullptr;
            TListKind listKind = TListKind::None;
            bool first = true;
            for (const TParagraph& paragraph : reader_.Paragraphs()) {
                const QTextCharFormat mark = CharFormat(paragraph.mark);
                if (first) {
                    cursor.setBlockFormat(BlockFormat(paragraph.para));
                    cursor.setBlockCharFormat(mark);
                    first = false;
                } else {
                    cursor.insertBlock(BlockFormat(paragraph.para), mark);
                }
                // Consecutive paragraphs of the same list kind join one QTextList. A paragraph
                // outside lists ends the list, and a change of kind starts a new one. createList
                // puts the current block in the new list, and add() puts the later ones in.
                if (paragraph.para.list == TListKind::None) {
                    list = nullptr;
                } else if (list && listKind == paragraph.para.list) {
                    list->add(cursor.block());
                } else {
                    QTextListFormat format;
                    format.setStyle(paragraph.para.list == TListKind::Bullet ? QTextListFormat::ListDisc
                                                                             : QTextListFormat::ListDecimal);
                    // A paragraph with its own left indent gets list indent 0; otherwise it gets
                    // 1.
                    format.setIndent(paragraph.para.leftIndent > 0 ? 0 : 1);
                    list = cursor.createList(format);
                    listKind = paragraph.para.list;
                }
                for (const TRun& run : paragraph.runs)
                    cursor.insertText(run.text, CharFormat(run.format));
            }
            cursor.endEditBlock();
        }
        document.setUndoRedoEnabled(undo);
        document.setModified(false);
    }

private:
    // Converts twips to pixels through TwipsPerPixel. Zero values are left unset so the block
    // keeps its defaults, and every tab stop becomes a left tab.
    static QTextBlockFormat BlockFormat(const TParaState& para)
    {
        QTextBlockFormat format;
        format.setAlignment(para.alignment);
        if (para.leftIndent != 0)
            format.setLeftMargin(double(para.leftIndent) / TwipsPerPixel);
        if (para.firstIndent != 0)
            format.setTextIndent(double(para.firstIndent) / TwipsPerPixel);
        if (para.rightIndent != 0)
            format.setRightMargin(double(para.rightIndent) / TwipsPerPixel);
        if (!para.tabs.isEmpty()) {
            QList<QTextOption::Tab> tabs;
            tabs.reserve(para.tabs.size());
            for (int twips : para.tabs)
                tabs.append(QTextOption::Tab(double(twips) / TwipsPerPixel, QTextOption::LeftTab));
            format.setTabPositions(tabs);
        }
        return format;
    }

    // Formats are cached by character state. A font is set only when its number is in the font
    // table, and the size is half points over two, so 24 gives 12 points. A colour is set only for
    // a valid table entry, so index 0 or an automatic entry keeps the default colour.
    const QTextCharFormat& CharFormat(const TCharState& state)
    {
        const auto found = formats_.constFind(state);
        if (found != formats_.cend())
            return *found;
        QTextCharFormat format;
        const auto font = reader_.Fonts().constFind(state.font);
        if (font != reader_.Fonts().cend())
            format.setFontFamilies({*font});
        format.setFontPointSize(state.halfPoints / 2.0);
        if (state.bold)
            format.setFontWeight(QFont::Bold);
        if (state.italic)
            format.setFontItalic(true);
        if (state.underline)
            format.setFontUnderline(true);
        if (state.strike)
            format.setFontStrikeOut(true);
        if (state.colour >= 0 && state.colour < reader_.Colours().size() && reader_.Colours()[state.colour].isValid())
            format.setForeground(reader_.Colours()[state.colour]);
        return *formats_.insert(state, format);
    }

    const TRtfReader& reader_;
    QHash<TCharState, QTextCharFormat> formats_;
};

// --- writing -----------------------------------------------------------------------------------

// The Windows-1252 byte of a character beyond ASCII; -1 when the code page has none.
int AnsiByte(char16_t c)
{
    // Windows-1252 and Unicode agree on 0xA0 to 0xFF.
    if (c >= 0xA0 && c <= 0xFF)
        return c;
    // Built once by decoding the bytes 0x80 to 0x9F and inverting the result, character to byte.
    static const QHash<char16_t, int> high = [] {
        QByteArray bytes;
        for (int b = 0x80; b < 0xA0; ++b)
            bytes += char(b);
        const QString decoded = DecodeText(bytes, TEncoding::ANSI);
        QHash<char16_t, int> table;
        for (int i = 0; i < decoded.size(); ++i)
            table.insert(decoded[i].unicode(), 0x80 + i);
        return table;
    }();
    return high.value(c, -1);
}

// Writes a document as RTF. Fonts and colours get their table indices while the body is written,
// so Write builds the body first and then puts the header with both tables in front of it.
class TRtfWriter {
public:
    explicit TRtfWriter(const QTextDocument& document) : document_(document)
    {
        const QFont font = document.defaultFont();
        defaultFamily_ = font.family();
        // A font sized in pixels has no point size and falls back to 24 half points.
        defaultHalfPoints_ = font.pointSizeF() > 0 ? qRound(font.pointSizeF() * 2) : 24;
        // The default family takes index 0, matching \deff0 in the header.
        FontIndex(defaultFamily_);
    }

    QByteArray Write()
    {
        body_.reserve(document_.characterCount() * 2 + 256);
        for (QTextBlock block = document_.begin(); block.isValid(); block = block.next())
            Block(block);

        QByteArray out;
        out.reserve(body_.size() + 512);
        out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
        for (qsizetype i = 0; i < fonts_.size(); ++i) {
            out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
            Text(out, fonts_[i]);
            out += ";}";
        }
        // The colour table starts with an empty entry, the automatic colour 0, so colours_[i] is
        // written as entry i + 1.
        out += "}\r\n{\\colortbl;";
        for (const QColor& colour : colours_)
            out += "\\red" + QByteArray::number(colour.red()) + "\\green" + QByteArray::number(colour.green()) +
                   "\\blue" + QByteArray::number(colour.blue()) + ';';
        out += "}\r\n";
        out += body_;
        out += "}\r\n";
        return out;
    }

private:
    // Each block starts with \pard, so no paragraph property leaks from the block before it. Left
    // alignment is the default and writes nothing, and zero indents are skipped.
    void Block(const QTextBlock& block)
    {
        const QTextBlockFormat format = block.blockFormat();
        body_ += "\\pard";
        if (const QTextList* list = block.textList())
            ListItem(*list, block);
        const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
        if (alignment & Qt::AlignHCenter)
            body_ += "\\qc";
        else if (alignment & Qt::AlignRight)
            body_ += "\\qr";
        else if (alignment & Qt::AlignJustify)
            body_ += "\\qj";
        Twips("\\fi", format.textIndent());
        Twips("\\li", format.leftMargin());
        Twips("\\ri", format.rightMargin());
        for (const QTextOption::Tab& tab : format.tabPositions())
            body_ += "\\tx" + QByteArray::number(qRound(tab.position * TwipsPerPixel));
        // After "\pard" or "\li720" a space follows; after the "}" of a list item none is needed.
        if (std::isalnum(static_cast<unsigned char>(body_.back())))
            body_ += ' ';  // ends the control word
        bool empty = true;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            CharState(fragment.charFormat());
            Text(body_, fragment.text());
            empty = false;
        }
        // An empty block still writes its block character format, so the reader's paragraph mark
        // gives the empty line its height.
        if (empty)
            CharState(block.charFormat());
        // Every block ends with \par, the last one too. The reader's Finish takes a closing \par
        // as the last paragraph mark, so reading the text back adds no empty paragraph.
        body_ += "\\par\r\n";
    }

    // The item's text for readers without numbering, then the numbering itself.
    void ListItem(const QTextList& list, const QTextBlock& block)
    {
        // Bullet styles, undefined included, write \pnlvlblt, and other styles write \pnlvlbody.
        // The reader maps these to bullet and numbered lists and skips the \pntext group.
        // itemNumber counts from 0, so the third item is written "3.".
        switch (list.format().style()) {
        case QTextListFormat::ListDisc:
        case QTextListFormat::ListCircle:
        case QTextListFormat::ListSquare:
        case QTextListFormat::ListStyleUndefined:
            body_ += "{\\pntext \\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'b7}}";
            break;
        default:
            body_ += "{\\pntext " + QByteArray::number(list.itemNumber(block) + 1) + ".\\tab}";
            body_ += "{\\*\\pn\\pnlvlbody\\pndec\\pnstart1\\pnindent0{\\pntxta .}}";
            break;
        }
    }

    void Twips(const char* word, double pixels)
    {
        // Pixels to twips, rounded; a zero is omitted.
        const int twips = qRound(pixels * TwipsPerPixel);
        if (twips != 0)
            body_ += word + QByteArray::number(twips);
    }

    int FontIndex(const QString& family)
    {
        auto found = fontIndex_.constFind(family);
        if (found != fontIndex_.cend())
            return *found;
        // Indices follow first use, so an index is the family's position in fonts_.
        const int index = int(fonts_.size());
        fonts_.append(family);
        fontIndex_.insert(family, index);
        return index;
    }

    int ColourIndex(const QColor& colour)
    {
        // Keyed by RGB, so colours that differ only in alpha share an entry.
        const QRgb rgb = colour.rgb();
        auto found = colourIndex_.constFind(rgb);
        if (found != colourIndex_.cend())
            return *found;
        colours_.append(colour);
        const int index = int(colours_.size());  // 0 is the automatic colour
        colourIndex_.insert(rgb, index);
        return index;
    }

    // Writes the control words that change the run's characters from the last run's.
    void CharState(const QTextCharFormat& format)
    {
        TCharState state;
        const QStringList families = format.fontFamilies().toStringList();
        state.font = FontIndex(families.isEmpty() ? defaultFamily_ : families.first());
        const double points = format.fontPointSize();
        state.halfPoints = points > 0 ? qRound(points * 2) : defaultHalfPoints_;
        // Without an explicit weight, the document's default font decides bold.
        state.bold = format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() >= QFont::DemiBold
                                                                 : document_.defaultFont().bold();
        state.italic = format.fontItalic();
        state.underline = format.fontUnderline();
        state.strike = format.fontStrikeOut();
        const QBrush brush = format.foreground();
        // A format without a brush writes the automatic colour 0.
        state.colour = brush.style() == Qt::NoBrush ? 0 : ColourIndex(brush.color());
        if (written_ && state == last_)
            return;
        const qsizetype before = body_.size();
        // The first run writes \plain and is compared against a state whose font and size no real
        // state has, so both are always written; the remaining fields match what \plain sets.
        // After that, only changed properties are written. Character state carries across \pard,
        // which resets paragraph properties only.
        if (!written_) {
            body_ += "\\plain";
            last_ = TCharState{.font = -1, .halfPoints = -1, .colour = 0};
            written_ = true;
        }
        if (state.font != last_.font)
            body_ += "\\f" + QByteArray::number(state.font);
        if (state.halfPoints != last_.halfPoints)
            body_ += "\\fs" + QByteArray::number(state.halfPoints);
        if (state.bold != last_.bold)
            body_ += state.bold ? "\\b" : "\\b0";
        if (state.italic != last_.italic)
            body_ += state.italic ? "\\i" : "\\i0";
        if (state.underline != last_.underline)
            body_ += state.underline ? "\\ul" : "\\ulnone";
        if (state.strike != last_.strike)
            body_ += state.strike ? "\\strike" : "\\strike0";
        if (state.colour != last_.colour)
            body_ += "\\cf" + QByteArray::number(state.colour);
        // A space ends the control words only when some were written.
        if (body_.size() != before)
            body_ += ' ';
        last_ = state;
    }

    // The text escaped: braces and backslashes, tabs and line breaks as control words, characters
    // beyond ASCII through Windows-1252, or as \uN? where it has none.
    static void Text(QByteArray& out, const QString& text)
    {
        static const char hex[] = "0123456789abcdef";
        for (QChar qc : text) {
            const char16_t c = qc.unicode();
            if (c >= 0x20 && c < 0x7F) {
                if (c == u'\\' || c == u'{' || c == u'}')
                    out += '\\';
                out += char(c);
            } else if (c == u'\t') {
                out += "\\tab ";
            } else if (c == QChar::LineSeparator || c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator) {
                out += "\\line ";
            } else if (c == 0x00A0) {
                out += "\\~";
            } else if (c < 0x20 || c == 0x7F || c == QChar::ObjectReplacementCharacter) {
                // controls and embedded objects are not text
            } else if (const int b = AnsiByte(c); b >= 0) {
                out += "\\'";
                out += hex[b >> 4];
                out += hex[b & 15];
            } else {
                out += "\\u" + QByteArray::number(qint16(c)) + '?';
            }
        }
    }

    const QTextDocument& document_;
    QString defaultFamily_;
    int defaultHalfPoints_ = 24;
    QList<QString> fonts_;
    QHash<QString, int> fontIndex_;
    QList<QColor> colours_;
    QHash<QRgb, int> colourIndex_;
    QByteArray body_;
    TCharState last_;
    // Whether any character state has been written yet.
    bool written_ = false;
};

}  // namespace

// The same test as the start of Read, without raising: blanks first, then "{\rtf".
bool IsRtfText(const QByteArray& bytes)
{
    qsizetype start = 0;
    while (start < bytes.size() &&
           (bytes[start] == ' ' || bytes[start] == '\t' || bytes[start] == '\r' || bytes[start] == '\n'))
        ++start;
    return QByteArrayView(bytes).sliced(start).startsWith("{\\rtf");
}

void RtfToDocument(const QByteArray& rtf, QTextDocument& document)
{
    TRtfReader reader(rtf);
    // Read raises before Build runs, so text that fails to read leaves the document as it was.
    reader.Read();
    TDocumentBuilder(reader).Build(document);
}

QByteArray DocumentToRtf(const QTextDocument& document)
{
    return TRtfWriter(document).Write();
}

}  // namespace corvix
