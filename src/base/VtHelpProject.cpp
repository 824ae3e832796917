/*
 * Reads and writes a help project kept as Windows-1252 text with one value per CRLF-ended line:
 * numbers as decimal lines, lists as a count line followed by that many lines. ReadOptions,
 * ReadTopic and ReadLink consume fields through TLineReader in a fixed order. HelpProjectText,
 * WriteTopic and WriteLink reproduce that order through TLineWriter, so a field added or moved
 * must change on both sides at the same place. Topics live in THelpPrjOptions.Topics with an ID
 * index rebuilt on demand; AddHelpTopic replaces or appends a topic by ID, and writing emits
 * topics sorted by ID. The Rtf constants give the header, colour table and styles for topic rows.
 */
#include "VtHelpProject.h"

#include "Exceptions.h"
#include "Files.h"
#include "Formats.h"
#include "TextCodecs.h"
#include "VtCommonMessages.h"

#include <QStringView>

#include <algorithm>
#include <numeric>

namespace corvix {

// In the font table, f1 is Arial and f4 is Times New Roman, the two fonts the styles below select.
const QString RtfHeader = QStringLiteral(
    "{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl"
    "{\\f0\\fswiss MS Sans Serif;}{\\f1\\fswiss\\fcharset2 Arial;}{\\f2\\fswiss\\fcharset1 Arial;}"
    "{\\f3\\fswiss\\fprq2 System;}{\\F4\\froman Times New Roman;}{\\f5\\froman\\fcharset2 Symbol;}"
    "{\\f6\\fswiss\\fcharset1 MS Sans Serif;}{\\f7\\fswiss\\fcharset0 Arial;}}");
// Sixteen colours indexed from 0: \cf2, used by the title style, is entry 2, pure blue, and \cf9
// is entry 9, pure red.
const QString RtfColorTable = QStringLiteral(
    "{\\colortbl\\red0\\green0\\blue0;\\red128\\green0\\blue0;\\red0\\green0\\blue255;\\red128\\green128\\blue0;"
    "\\red128\\green0\\blue128;\\red0\\green128\\blue128;\\red0\\green128\\blue0;\\red0\\green0\\blue128;"
    "\\red192\\green192\\blue192;\\red255\\green0\\blue0;\\red0\\green255\\blue0;\\red128\\green128\\blue128;"
    "\\red255\\green0\\blue255;\\red0\\green255\\blue255;\\red255\\green255\\blue0;\\red255\\green255\\blue255;}");
// \fs counts half-points, so the title is 14 point, the subtitle 12, bold 9, red bold 10 and
// normal text 8.
const QString RtfFmtTitle = QStringLiteral("\\plain\\f1\\fs28\\cf2\\b");
const QString RtfFmtSubtitle = QStringLiteral("\\plain\\f1\\fs24\\b\\i");
const QString RtfFmtBold = QStringLiteral("\\plain\\f1\\fs18\\b");
const QString RtfFmtRedBold = QStringLiteral("\\plain\\f1\\fs20\\cf9\\b");
const QString RtfFmtNormal = QStringLiteral("\\plain\\f1\\fs16");
const QString RtfFmtRedTimes = QStringLiteral("\\plain\\f4\\fs16\\cf9");
// Starts a paragraph in the small red Times style, then switches back to normal text.
const QString RtfSeparatorLine = QStringLiteral("\\par ") + RtfFmtRedTimes + QStringLiteral("\\cf9 ") + RtfFmtNormal;

// Second names bound by reference to the same strings, not copies.
const QString& RtfHeaderRow = RtfHeader;
const QString& RtfColorTableRow = RtfColorTable;
const QString& RtfTitleStyle = RtfFmtTitle;
const QString& RtfSubtitleStyle = RtfFmtSubtitle;
const QString& RtfLabelStyle = RtfFmtBold;
const QString& RtfSectionStyle = RtfFmtRedBold;
const QString& RtfNormalStyle = RtfFmtNormal;
const QString& RtfSmallStyle = RtfFmtRedTimes;
const QString& RtfFooterRow = RtfSeparatorLine;

namespace {

// --- reading ---------------------------------------------------------------------------------

class TLineReader {
public:
    // Keeps a reference, not a copy, so the text must outlive the reader; reading starts at the
    // first character.
    explicit TLineReader(const QString& text) : text_(text) {}

    // Returns the text up to the next line feed with one trailing carriage return dropped, then
    // steps past the feed; the last line may lack a feed. E.g. "a\r\nb" gives "a" then "b", and a
    // third call raises because the position is past the end. A text ending in a line feed has no
    // empty line after it.
    QString Line()
    {
        if (position_ >= text_.size())
            throw EInOutError(QStringLiteral("Read beyond end of file"));
        qsizetype end = text_.indexOf(u'\n', position_);
        if (end < 0)
            end = text_.size();
        qsizetype length = end - position_;
        if (length > 0 && text_[end - 1] == u'\r')
            --length;
        const QString line = text_.mid(position_, length);
        position_ = end + 1;
        return line;
    }
    // Blanks around the digits are allowed; an empty line or any non-integer raises EInOutError.
    int Number()
    {
        bool ok = false;
        const int value = Line().trimmed().toInt(&ok);
        if (!ok)
            throw EInOutError(QStringLiteral("Invalid numeric input"));
        return value;
    }
    int Lines(QStringList& lines)
    {
        // Negative counts raise, so a list holds exactly the counted lines or the read fails.
        const int count = Number();
        if (count < 0)
            throw EInOutError(QStringLiteral("Invalid numeric input"));
        // A count larger than the text reserves no more than the lines the text can hold; the
        // reading runs out at its end.
        lines.reserve(std::min<qsizetype>(count, text_.size() - position_ + 1));
        for (int i = 0; i < count; ++i)
            lines << Line();
        return count;
    }

private:
    const QString& text_;
    qsizetype position_ = 0;
};

void ReadTopic(TLineReader& in, THelpTopic& t)
{
    // The field order here is the file order and must match WriteTopic.
    t.ID = in.Number();
    for (QString* field : {&t.Context, &t.Title, &t.Keywords, &t.Dummy1, &t.BuildTag, &t.BrowseSequence, &t.Status,
                           &t.Dummy2, &t.Dummy3, &t.A_Keywords, &t.Bool})
        *field = in.Line();
    // RowCount is the count read from the file, which equals Rows.size() after a successful read.
    t.RowCount = in.Lines(t.Rows);
}

void ReadLink(TLineReader& in, THelpLink& l)
{
    l.Title = in.Line();
    l.Number = in.Number();
    l.Font = in.Line();
    l.HelpLink1 = in.Number();
    l.FontSize = in.Number();
    l.HelpLink2 = in.Number();
    l.FontStyle = in.Line();
    for (int* field : {&l.HelpLink3, &l.HelpLink4, &l.HelpLink5, &l.HelpLink6, &l.HelpLink7, &l.HelpLink8})
        *field = in.Number();
}

// Reads every field in file order; a read that raises leaves the earlier fields set.
void ReadOptions(TLineReader& in, THelpPrjOptions& o)
{
    o.Project_File = in.Line();
    o.num_8 = in.Number();
    o.dots = in.Line();
    o.num_0 = in.Number();
    o.Tipo_Help = in.Number();
    for (QString* field :
         {&o.Title, &o.Build_Tag, &o.Citation, &o.Copyright, &o.Compress, &o.Locale_ID, &o.Bitmap_paths})
        *field = in.Line();
    o.Configuration_Count = in.Lines(o.Configuration_Lines);
    o.Baggage_Count = in.Lines(o.Baggage_Lines);
    for (QString* field : {&o.Generate_C_include, &o.OutPutDir, &o.ValoreBooleano, &o.Html_PNG_GIF})
        *field = in.Line();
    for (int* field : {&o.Html_Background, &o.Html_Text, &o.Html_Links, &o.Html_VisitedLinks, &o.Html_ActiveLinks})
        *field = in.Number();
    for (QString* field :
         {&o.HTML_dummy1, &o.Html_FullTextCompiled, &o.Html_EnableAdvancedFullTextSearch, &o.Html_ShowFavoriteTabs})
        *field = in.Line();
    for (int* field : {&o.HTML_Help_Win_Pos_X, &o.HTML_Help_Win_Pos_Y, &o.HTML_Help_Win_Pos_W, &o.HTML_Help_Win_Pos_H})
        *field = in.Number();
    o.HTML_Rememeber_user_position = in.Line();
    o.HTML_ConvertPopUp_To_regular = in.Line();
    o.HTML_OutPut_Format = in.Number();
    for (QString* field :
         {&o.HTML_Use_Style_Attributes, &o.HTML_Big_Font_Style, &o.HTML_Content, &o.HTML_Content_Of, &o.HTML_Index,
          &o.HTML_Index_Of, &o.HTML_Next_Page, &o.HTML_Prec_Page, &o.HTML_Use_Build_Tags, &o.HTML_dummy2})
        *field = in.Line();
    // Topic_Count and Link_Count keep the value read, but a negative value reads no entries.
    o.Topic_Count = in.Number();
    for (int i = 0; i < o.Topic_Count; ++i) {
        // Topics are appended after any already present; ReadHelpProjectText resets the options
        // first.
        ReadTopic(in, o.Topics.emplace_back());
    }
    o.Windows_count = in.Lines(o.Windows_Lines);
    o.Dummy1Count = in.Number();
    o.Dummy2Count = in.Number();
    o.Context_Count = in.Lines(o.Context_Lines);
    o.Link_Count = in.Number();
    for (int i = 0; i < o.Link_Count; ++i)
        ReadLink(in, o.Link_defs.emplace_back());
}

// --- writing ---------------------------------------------------------------------------------

bool IsLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// Builds the whole file text in memory; nothing reaches a file until a caller takes Text().
class TLineWriter {
public:
    // A single-line value: line breaks become blanks; a character Windows-1252 lacks is refused.
    void Line(const QString& value)
    {
        // Line breaks become blanks so the value takes one line, e.g. "a\r\nb" becomes "a  b";
        // otherwise the reader would split it and lose its place among the fields.
        QString line = value;
        if (std::any_of(line.cbegin(), line.cend(), IsLineBreak))
            std::replace_if(line.begin(), line.end(), IsLineBreak, QChar(u' '));
        if (!CanEncodeText(line, TEncoding::ANSI))
            throw EWriteError(QStringLiteral("The help project value \"%1\" holds a character that Windows-1252 "
                                             "cannot hold")
                                  .arg(line));
        Append(line);
    }
    void Number(int value) { Append(QString::number(value)); }
    void Lines(const QStringList& lines)
    {
        // Each element goes through Line, so breaks inside an element never change the count
        // written.
        Number(int(lines.size()));
        for (const QString& line : lines)
            Line(line);
    }
    // RTF rows: a row holding line breaks is written as several rows, characters Windows-1252
    // lacks as RTF \u escapes.
    void Rows(const QStringList& rows)
    {
        QStringList lines;
        lines.reserve(rows.size());
        // A row "a\r\nb" or "a\rb" becomes two lines, and "a\n" becomes "a" plus an empty line.
        // The count written can therefore exceed the list's size, and it matches the lines that
        // follow.
        for (const QString& row : rows) {
            if (std::none_of(row.cbegin(), row.cend(), IsLineBreak)) {
                lines << RtfEscaped(row);
                continue;
            }
            for (QStringView part : QStringView(row).split(u'\n')) {
                if (part.endsWith(u'\r'))
                    part.chop(1);
                for (QStringView piece : part.split(u'\r'))
                    lines << RtfEscaped(piece.toString());
            }
        }
        Number(int(lines.size()));
        // Rows are appended directly rather than through Line, so they are never refused;
        // RtfEscaped has already replaced the characters Windows-1252 lacks.
        for (const QString& line : lines)
            Append(line);
    }
    const QString& Text() const { return text_; }

private:
    static QString RtfEscaped(const QString& row)
    {
        if (CanEncodeText(row, TEncoding::ANSI))
            return row;
        QString escaped;
        escaped.reserve(row.size() + 16);
        for (QChar c : row) {
            if (CanEncodeText(QString(c), TEncoding::ANSI) && !c.isSurrogate())
                escaped += c;
            else
                escaped += QStringLiteral("\\u%1?").arg(qint16(c.unicode()));
        }
        return escaped;
    }
    // Every line ends in CRLF, the last one included.
    void Append(const QString& line)
    {
        text_ += line;
        text_ += QLatin1String("\r\n");
    }

    QString text_;
};

void WriteTopic(TLineWriter& out, const THelpTopic& t)
{
    out.Number(t.ID);
    for (const QString* field : {&t.Context, &t.Title, &t.Keywords, &t.Dummy1, &t.BuildTag, &t.BrowseSequence,
                                 &t.Status, &t.Dummy2, &t.Dummy3, &t.A_Keywords, &t.Bool})
        out.Line(*field);
    // Writes the count of lines actually produced rather than RowCount.
    out.Rows(t.Rows);
}

void WriteLink(TLineWriter& out, const THelpLink& l)
{
    out.Line(l.Title);
    out.Number(l.Number);
    out.Line(l.Font);
    out.Number(l.HelpLink1);
    out.Number(l.FontSize);
    out.Number(l.HelpLink2);
    out.Line(l.FontStyle);
    for (int field : {l.HelpLink3, l.HelpLink4, l.HelpLink5, l.HelpLink6, l.HelpLink7, l.HelpLink8})
        out.Number(field);
}

}  // namespace

// topicIndex_ is rebuilt whenever its size differs from Topics.size(), as after topics are
// appended directly. Only the count is compared, so the index holds the IDs as they were when it
// was last built. With duplicate IDs the map is smaller than the list, so every call rebuilds it
// and then scans; IDs 10, 20, 10 give 0 for 10.
int THelpPrjOptions::IndexOfTopic(int id) const
{
    if (topicIndex_.size() != Topics.size()) {
        topicIndex_.clear();
        for (int i = 0; i < Topics.size(); ++i)
            topicIndex_.insert(Topics[i].ID, i);
        if (topicIndex_.size() != Topics.size()) {  // equal IDs: the first one is taken, by a scan
            const auto found =
                std::find_if(Topics.cbegin(), Topics.cend(), [id](const THelpTopic& t) { return t.ID == id; });
            return found == Topics.cend() ? -1 : int(found - Topics.cbegin());
        }
    }
    return topicIndex_.value(id, -1);
}

// When no topic matches, appends a default topic with the ID and records its index, keeping the
// index's size equal to the list's.
THelpTopic& THelpPrjOptions::TopicOf(int id)
{
    int index = IndexOfTopic(id);
    if (index < 0) {
        index = int(Topics.size());
        Topics.append(THelpTopic());
        Topics[index].ID = id;
        topicIndex_.insert(id, index);
    }
    return Topics[index];
}

void InitHelpPrjOptions(THelpPrjOptions& options)
{
    options = THelpPrjOptions();
}

void FreeHelpPrjOptions(THelpPrjOptions& options)
{
    // Only the four string lists are emptied; topics, links and every other field are kept.
    options.Configuration_Lines.clear();
    options.Baggage_Lines.clear();
    options.Windows_Lines.clear();
    options.Context_Lines.clear();
}

void ReadHelpProjectText(THelpPrjOptions& options, const QString& text)
{
    // The options are reset before reading, so a read that raises leaves them partly filled from
    // the text.
    InitHelpPrjOptions(options);
    TLineReader in(text);
    ReadOptions(in, options);
}

void ReadHelpProject(THelpPrjOptions& options, const QString& fileName)
{
    // The whole file is read and decoded as Windows-1252 before parsing.
    ReadHelpProjectText(options, DecodeText(ReadFileBytes(fileName), TEncoding::ANSI));
}

QString HelpProjectText(const THelpPrjOptions& o)
{
    TLineWriter out;
    out.Line(o.Project_File);
    out.Number(o.num_8);
    out.Line(o.dots);
    out.Number(o.num_0);
    out.Number(o.Tipo_Help);
    for (const QString* field :
         {&o.Title, &o.Build_Tag, &o.Citation, &o.Copyright, &o.Compress, &o.Locale_ID, &o.Bitmap_paths})
        out.Line(*field);
    out.Lines(o.Configuration_Lines);
    out.Lines(o.Baggage_Lines);
    for (const QString* field : {&o.Generate_C_include, &o.OutPutDir, &o.ValoreBooleano, &o.Html_PNG_GIF})
        out.Line(*field);
    for (int field : {o.Html_Background, o.Html_Text, o.Html_Links, o.Html_VisitedLinks, o.Html_ActiveLinks})
        out.Number(field);
    for (const QString* field :
         {&o.HTML_dummy1, &o.Html_FullTextCompiled, &o.Html_EnableAdvancedFullTextSearch, &o.Html_ShowFavoriteTabs})
        out.Line(*field);
    for (int field : {o.HTML_Help_Win_Pos_X, o.HTML_Help_Win_Pos_Y, o.HTML_Help_Win_Pos_W, o.HTML_Help_Win_Pos_H})
        out.Number(field);
    out.Line(o.HTML_Rememeber_user_position);
    out.Line(o.HTML_ConvertPopUp_To_regular);
    out.Number(o.HTML_OutPut_Format);
    for (const QString* field :
         {&o.HTML_Use_Style_Attributes, &o.HTML_Big_Font_Style, &o.HTML_Content, &o.HTML_Content_Of, &o.HTML_Index,
          &o.HTML_Index_Of, &o.HTML_Next_Page, &o.HTML_Prec_Page, &o.HTML_Use_Build_Tags, &o.HTML_dummy2})
        out.Line(*field);

    // Topics are written in ascending ID order through a list of indexes, leaving o.Topics
    // untouched; stable_sort keeps equal IDs in their stored order. E.g. IDs 30, 10, 20 are
    // written as 10, 20, 30.
    std::vector<int> order(o.Topics.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return o.Topics[a].ID < o.Topics[b].ID; });
    // This count and the link count come from the actual sizes, not from Topic_Count or
    // Link_Count; Dummy1Count and Dummy2Count are written as stored.
    out.Number(int(order.size()));
    for (int index : order)
        WriteTopic(out, o.Topics[index]);

    out.Lines(o.Windows_Lines);
    out.Number(o.Dummy1Count);
    out.Number(o.Dummy2Count);
    out.Lines(o.Context_Lines);
    out.Number(int(o.Link_defs.size()));
    for (const THelpLink& link : o.Link_defs)
        WriteLink(out, link);
    return out.Text();
}

void WriteHelpProject(THelpPrjOptions& options, const QString& fileName)
{
    // The text is built and encoded before the write call, so an unencodable value raises with no
    // write attempted and the options kept; after a write the options are reset.
    WriteFileAtomic(fileName, EncodeText(HelpProjectText(options), TEncoding::ANSI));
    InitHelpPrjOptions(options);
}

void AddHelpTopic(int id, const QStringList& rows, THelpPrjOptions& options, const QString& contextPrefix,
                  const QString& title, const QString& keywords, const QString& browseSequence,
                  const QString& aKeywords)
{
    // An empty row list raises before any topic is created or changed.
    if (rows.isEmpty())
        throw EStringListError(QStringLiteral("List index out of bounds (-1)"));
    THelpTopic& topic = options.TopicOf(id);
    // The whole topic is reset, so the fields not set here, such as BuildTag and the Dummy fields,
    // come back empty.
    topic = THelpTopic();
    topic.ID = id;
    // E.g. prefix "T" and id 42 give "T42".
    topic.Context = contextPrefix + QString::number(id);
    topic.Title = title;
    topic.Keywords = keywords;
    topic.BrowseSequence = browseSequence;
    topic.A_Keywords = aKeywords;
    topic.Status = QStringLiteral("Writing");
    topic.Bool = QStringLiteral("FALSE");
    topic.Rows = rows;
    // When the last row holds no closing brace, a normal-style paragraph ending in " }" is
    // appended, so one input row yields a RowCount of 2.
    if (!rows.last().contains(u'}'))
        topic.Rows << RtfFmtNormal + QStringLiteral("\\par ") + QStringLiteral(" }");
    topic.RowCount = int(topic.Rows.size());
}

void GetHelpTopicText(int id, const THelpPrjOptions& options, QStringList& rows)
{
    const int index = options.IndexOfTopic(id);
    // A missing ID raises with the ID in the message; otherwise rows is replaced by a copy of the
    // topic's rows.
    if (index < 0)
        throw EStringListError(Format(VtCommonMessages::ERR_TOPIC(), {id}));
    rows = options.Topics[index].Rows;
}

void AddHelpContext(THelpPrjOptions& options, int number, const QString& name, const QString& prefix, int contextNumber)
{
    // Number 5, name "Intro", prefix "H" and context 12 give "5 Intro=H12", and context 0 gives "5
    // Intro". Context_Count is not updated here; the writer counts the list itself.
    QString line = QString::number(number) + u' ' + name;
    if (contextNumber != 0)
        line += u'=' + prefix + QString::number(contextNumber);
    options.Context_Lines << line;
}

}  // namespace corvix
