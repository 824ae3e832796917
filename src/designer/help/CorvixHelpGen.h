#pragma once

// The help generator: the data dictionary turned into RTF topics of a help project. One topic for
// the database schema, one per table, stored procedure and view and, when asked, one per field,
// index, relation and trigger of a table; with the lines of the table of contents. Reading the
// empty template and writing the project belong to the main window's help command.
//
// Every dictionary text pasted into an RTF row (names, descriptions, notes, SQL lines, record
// values, the dictionary's name) goes through RtfText, so a "\", "{" or "}" in it cannot break the
// topic; a text without them is pasted as it is.

#include "DateTime.h"
#include "FormatText.h"
#include "VtClasses.h"
#include "VtHelpProject.h"
#include "WexgGlobal.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace corvix {

class TDictField;
class TDictIndex;
class TDictRelation;
class TDictStoredProc;
class TDictTable;
class TDictTrigger;
class TDictView;
class TPermaConnector;

namespace CorvixHelpGen {

// ---- state ----------------------------------------------------------------------------------------

// The prefix of every topic's context string and of every contents target ("Scribble" from the
// main window: the topic 1000 has the context string Scribble1000). Kept between runs.
QString& HelpContextPrefix();
// True while the user guide over the function menu is written, false for the data-model help;
// it only decides whether topics end with the last-revision line. Kept between runs.
bool& UserGuideHelp();

// The localized fields met by the field topics: per class name (TabLgName), its fields
// (FldLgName) joined by "; " in the order met. Cleared by GenerateModelHelp.
class TLocalizedFieldList {
public:
    void Clear();
    // Appends the field to the class's entry, adding the entry at the end when it is new.
    void Record(const QString& className, const QString& fieldName);
    int Count() const { return int(names_.size()); }
    bool isEmpty() const { return names_.isEmpty(); }
    const QString& Name(int index) const { return names_[index]; }
    const QString& Value(int index) const { return values_[index]; }
    // The entry's value, empty when the class has none.
    QString ValueOf(const QString& className) const;

private:
    QStringList names_;
    QStringList values_;
    QHash<QString, int> index_;
};
TLocalizedFieldList& LocalizedFieldList();

// The topic numbers already written in one run of the user guide; a number in it is never
// written again by that run.
using TWrittenTopics = QSet<int>;

// ---- tab-stop headers ---------------------------------------------------------------------------

extern const QString TabsFieldList;     // "\pard\tx3000\tx6000...\tx14000"
extern const QString TabsIndexList;     // "\pard\tx3000\tx4500\tx6000\tx75000" (sic: 75000)
extern const QString TabsRelationList;  // "\pard\tx4000\tx6000\tx8000"
extern const QString TabsTriggerList;   // "\pard\tx4000\tx6000\tx8000"
extern const QString TabsTwoColumns;    // "\pard\tx3000\tx3000\tx4000"

// ---- jump markers -------------------------------------------------------------------------------

// A hotspot: style, shown text, style, target topic number.
extern const QString JumpFormat;  // "%s\cf6\strike %s\plain%s\cf1 \{linkID=%s\}"
// A coloured name without a jump (table topics without detail); the number is not shown.
extern const QString ColoredNameFormat;  // "%s\cf6 %s\plain%s"

// Format(linkFormat, [style, RtfText(text), style, number]); extra arguments are ignored, as the
// coloured-name format does with the number.
QString FormatLink(const QString& linkFormat, const QString& style, const QString& text, int number);
// A jump in the normal style: FormatLink(JumpFormat, RtfNormalStyle, text, number).
QString HelpJump(const QString& text, int number);

// The topic's rows as a reader of plain RTF is to show them: the help compiler's markers (a jump's
// "{linkID=n}", "{keepn}") become hidden text, so that they neither show nor push the columns after
// them to a later tab stop. The rows of the project keep them as written.
QStringList HideHelpMarkers(QStringList rows);

// ---- texts and numbers --------------------------------------------------------------------------

// The text with "\", "{" and "}" escaped for an RTF row; the same text when it has none.
QString RtfText(const QString& text);
// The text padded with blanks on the right to width characters (longer texts stay whole).
QString PadRight(const QString& text, int width);
// "Sì" / "No" (BoolToYesNo).
QString YesNo(bool value);
// The first 50 characters of a description, for keywords.
QString KeywordText(const QString& description);
// A table's topic number: its help number x 10000; EIntOverflow above 214748.
int TableTopicNumber(int tableHelpNumber);
// ProgressEvent(text, 1); true without a handler.
bool HelpProgress(const TVtProgressEvent& progressEvent, const QString& text);

// ---- common rows ----------------------------------------------------------------------------------

// RtfHeaderRow, RtfColorTableRow.
void AddHeadRows(QStringList& rows);
// "\par " + RtfSubtitleStyle + " " + description + the keep-non-scrolling marker (when keepn).
QString DescriptionLine(const QString& description, bool keepn = true);
// The keep-non-scrolling marker that ends a title region.
extern const QString KeepNonScrolling;  // "\plain\f3\fs20\cf1 \{keepn\}"
// The belongs-to row: a jump to the owner's topic and its description.
void AddOwnerTableRow(TDictTable* owner, QStringList& rows);
// One row per line of a non-empty note, after the heading when wanted.
void AddNoteRows(const QString& note, bool heading, QStringList& rows);
// One row per line of an SQL text.
void AddSqlTextRows(const QString& sql, QStringList& rows);
// The last-revision line of that time; empty while UserGuideHelp.
QString RevisionLine(TDateTime updateTimeStamp);
// "\par ", the revision line (when not UserGuideHelp), "\par ", RtfFooterRow.
void AddEndingRows(TDateTime updateTimeStamp, QStringList& rows);
// The system-class records block of a system table with records: heading, the field names on
// cumulative tab stops, one row per record line split at "|" (up to 255 values).
void AddSystemRecordRows(TDictTable* table, QStringList& rows);
// A row to a class: the label (a jump when the class has a help number), the class name padded
// to 20 and its description; label and padded name alone when the class is not in the dictionary.
void AddClassReferenceRow(TPermaConnector* connector, QStringList& rows, const QString& label,
                          const QString& className);
// A row of a field named in an index or relation: a jump to its topic and its description; the
// plain name when the table has no such field.
void AddTableFieldRow(TDictTable* table, const QString& fieldName, QStringList& rows);
// AddHelpTopic with the prefix, an empty browse sequence and empty A-keywords.
void AddTopic(int number, const QStringList& rows, THelpPrjOptions& project, const QString& title,
              const QString& keywords);

// ---- topics ---------------------------------------------------------------------------------------

// The table's topic numbered number, captioned with the table type's caption. With detail, the
// element names jump to their own topics, which are written first (a field topic whose number is
// in written is left as it is); without, they are coloured names.
void AddTableTopic(TDictTable* table, int number, THelpPrjOptions& project, TTableType tableType, bool detail,
                   const TWrittenTopics* written = nullptr);
void AddFieldTopic(TDictField* field, THelpPrjOptions& project);
void AddIndexTopic(TDictIndex* index, THelpPrjOptions& project);
void AddRelationTopic(TDictRelation* relation, THelpPrjOptions& project);
void AddTriggerTopic(TDictTrigger* trigger, THelpPrjOptions& project);
void AddStoredProcTopic(TDictStoredProc* proc, int number, THelpPrjOptions& project);
void AddViewTopic(TDictView* view, int number, THelpPrjOptions& project);

// ---- runs -----------------------------------------------------------------------------------------

// For every table in repository order: the progress text, then its help numbers recalculated and
// the table stored. False (at once) when the progress handler answered false.
bool ReassignHelpIds(TPermaConnector* connector, const TVtProgressEvent& progressEvent);
// The schema page's list of one table type and the topics of its tables; false when interrupted.
bool ListTablesOfType(TPermaConnector* connector, TTableType tableType, const TMessageFormat<QString, QString>& heading,
                      const TVtProgressEvent& progressEvent, THelpPrjOptions& project, QStringList& schemaRows);
// The whole data-model help into project: contents, the schema page numbered schemaTopic, every
// table, stored procedure and view. False when the progress handler answered false; then the
// schema topic is not added (topics added before stay). EIntOverflow for a table help number
// above 214748.
bool GenerateModelHelp(TPermaConnector* connector, int schemaTopic, const QString& helpName,
                       const TVtProgressEvent& progressEvent, THelpPrjOptions& project);

// ---- the user guide over the function menu ------------------------------------------------------
// The pages the help data module writes for the application's menu functions (the module walks the
// menu; these build the topics). Their texts follow UserGuideHelp as the other topics do.

// How a function's form is written: with its own page, or (a function with a help context of
// its own, whose page is written by hand) only its field topics and detail forms.
enum TFunctionFormMode { ffmPage = 0, ffmFieldsOnly = 1 };

// The form of a function over table, numbered number: nothing when number is in written; else
// its field topics (their numbers joining written) and, in ffmPage mode, its page listing the
// form fields, the system values and the details (number joining written). Each detail form
// (a container field's table, by physical name) is then written as a page of its own, numbered
// by its table; a detail table missing from the dictionary raises EDictionaryError
// ERR_TABELLA_NON_TROVATA. EIntOverflow for a detail table help number above 214748.
void AddFunctionFormTopic(TDictTable* table, int number, THelpPrjOptions& project, TWrittenTopics& written,
                          TFunctionFormMode mode, const QString& subtitle);
// The topic of a form field, numbered number: its description, type, owner form and details.
void AddFormFieldTopic(TDictField* field, int number, THelpPrjOptions& project);
// The rows telling a form field's note, reference, length, required and localized flags, default
// and limits.
void AddFormFieldDetails(TDictField* field, QStringList& rows);
// The row "Belongs to" with a jump to the form of table.
void AddFunctionOwnerRow(TDictTable* table, QStringList& rows);
// The menu page's row of a function without a help context of its own: a jump to its class's
// form, indented by indent; the plain caption when the class has no help number, the table name
// when the class is not in the dictionary.
void AddMenuFunctionRow(TPermaConnector* connector, const QString& tableName, const QString& className,
                        const QString& indent, QStringList& rows, const QString& caption);

}  // namespace CorvixHelpGen

}  // namespace corvix
