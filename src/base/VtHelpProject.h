#pragma once

// The text project file of the help authoring tool (".hsc"): options, topics with their RTF rows,
// contents lines and link definitions, in Windows-1252 lines ending in CR LF. Also the RTF pieces
// the help generators paste into topics.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace corvix {

struct THelpTopic {
    int ID = 0;
    QString Context;
    QString Title;
    QString Keywords;
    QString Dummy1;
    QString BuildTag;
    QString BrowseSequence;
    QString Status;
    QString Dummy2;
    QString Dummy3;
    QString A_Keywords;
    QString Bool;
    int RowCount = 0;
    QStringList Rows;

    bool operator==(const THelpTopic&) const = default;
};

struct THelpLink {
    QString Title;
    int Number = 0;
    QString Font;
    int HelpLink1 = 0;
    int FontSize = 0;
    int HelpLink2 = 0;
    QString FontStyle;
    int HelpLink3 = 0;
    int HelpLink4 = 0;
    int HelpLink5 = 0;
    int HelpLink6 = 0;
    int HelpLink7 = 0;
    int HelpLink8 = 0;

    bool operator==(const THelpLink&) const = default;
};

// A help project in memory. The counts read from a file are the file's; the writer writes the
// sizes of the lists.
struct THelpPrjOptions {
    QString Project_File;
    int num_8 = 0;
    QString dots;
    int num_0 = 0;
    int Tipo_Help = 0;
    QString Title;
    QString Build_Tag;
    QString Citation;
    QString Copyright;
    QString Compress;
    QString Locale_ID;
    QString Bitmap_paths;
    int Configuration_Count = 0;
    QStringList Configuration_Lines;
    int Baggage_Count = 0;
    QStringList Baggage_Lines;
    QString Generate_C_include;
    QString OutPutDir;
    QString ValoreBooleano;
    QString Html_PNG_GIF;
    int Html_Background = 0;
    int Html_Text = 0;
    int Html_Links = 0;
    int Html_VisitedLinks = 0;
    int Html_ActiveLinks = 0;
    QString HTML_dummy1;
    QString Html_FullTextCompiled;
    QString Html_EnableAdvancedFullTextSearch;
    QString Html_ShowFavoriteTabs;
    int HTML_Help_Win_Pos_X = 0;
    int HTML_Help_Win_Pos_Y = 0;
    int HTML_Help_Win_Pos_W = 0;
    int HTML_Help_Win_Pos_H = 0;
    QString HTML_Rememeber_user_position;
    QString HTML_ConvertPopUp_To_regular;
    int HTML_OutPut_Format = 0;
    QString HTML_Use_Style_Attributes;
    QString HTML_Big_Font_Style;
    QString HTML_Content;
    QString HTML_Content_Of;
    QString HTML_Index;
    QString HTML_Index_Of;
    QString HTML_Next_Page;
    QString HTML_Prec_Page;
    QString HTML_Use_Build_Tags;
    QString HTML_dummy2;
    int Topic_Count = 0;
    QList<THelpTopic> Topics;
    int Windows_count = 0;
    QStringList Windows_Lines;
    int Dummy1Count = 0;
    int Dummy2Count = 0;
    int Context_Count = 0;
    QStringList Context_Lines;
    int Link_Count = 0;
    QList<THelpLink> Link_defs;

    // The place of the first topic with this ID in Topics, -1 when none; from a hash rebuilt
    // whenever the number of topics changed (change IDs of listed topics through AddHelpTopic).
    int IndexOfTopic(int id) const;
    // The topic with this ID, appended (empty) when there is none.
    THelpTopic& TopicOf(int id);

private:
    mutable QHash<int, int> topicIndex_;
};

// Empties the record: zero counts and empty lists.
void InitHelpPrjOptions(THelpPrjOptions& options);
// Empties the configuration, baggage, window and contents lines.
void FreeHelpPrjOptions(THelpPrjOptions& options);

// Reads the project file into the record (emptied first). A number line that is no integer, or
// the end of the file before the last field, raises EInOutError; the record keeps what was read.
void ReadHelpProject(THelpPrjOptions& options, const QString& fileName);
void ReadHelpProjectText(THelpPrjOptions& options, const QString& text);
// Writes the record with its topics sorted by ID, whole, through a temporary file that replaces
// the old one only at the end; the record is emptied afterwards. A single-line value holding a
// character Windows-1252 lacks raises EWriteError before anything is written; in RTF rows such a
// character becomes an RTF \u escape. Line breaks inside a value become blanks; a row holding
// line breaks is written as several rows.
void WriteHelpProject(THelpPrjOptions& options, const QString& fileName);
QString HelpProjectText(const THelpPrjOptions& options);

// Replaces the rows and fields of the topic with this ID, or appends a new topic; a closing row
// is added when the last row holds no "}". An empty row list raises EStringListError and changes
// nothing.
void AddHelpTopic(int id, const QStringList& rows, THelpPrjOptions& options, const QString& contextPrefix,
                  const QString& title, const QString& keywords, const QString& browseSequence,
                  const QString& aKeywords);
// The rows of the topic; EStringListError ERR_TOPIC when the project has no such topic.
void GetHelpTopicText(int id, const THelpPrjOptions& options, QStringList& rows);
// Appends a contents line "<number> <name>[=<prefix><contextNumber>]".
void AddHelpContext(THelpPrjOptions& options, int number, const QString& name, const QString& prefix,
                    int contextNumber);

// RTF pieces of topic texts (two names each: the library's and the generators').
extern const QString RtfHeader;
extern const QString RtfColorTable;
extern const QString RtfFmtTitle;
extern const QString RtfFmtSubtitle;
extern const QString RtfFmtBold;
extern const QString RtfFmtRedBold;
extern const QString RtfFmtNormal;
extern const QString RtfFmtRedTimes;
extern const QString RtfSeparatorLine;

extern const QString& RtfHeaderRow;
extern const QString& RtfColorTableRow;
extern const QString& RtfTitleStyle;
extern const QString& RtfSubtitleStyle;
extern const QString& RtfLabelStyle;
extern const QString& RtfSectionStyle;
extern const QString& RtfNormalStyle;
extern const QString& RtfSmallStyle;
extern const QString& RtfFooterRow;

}  // namespace corvix
