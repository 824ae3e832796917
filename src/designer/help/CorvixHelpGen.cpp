/*
 * Builds help topics in RTF from the data dictionary. It writes a page for each table, field,
 * index, relation, trigger, stored procedure and view, a schema page that lists them, and
 * user-guide pages that walk a function's form and its detail tables. Each topic is a list of rows
 * of RTF text: it opens with the head rows, ends with the footer, and goes to AddHelpTopic with
 * its number, title and keywords, while AddHelpContext adds the contents entries.
 * GenerateModelHelp drives the model run: it reassigns every table's help id, lists the tables by
 * type (each with its topic), then the procedures, the views and the localized fields. The help
 * context prefix, the user-guide flag and the localized field list are shared by every call, and a
 * progress callback answering false stops a run, which then returns false.
 */
#include "CorvixHelpGen.h"

#include "CheckedMath.h"
#include "DictionaryObjects.h"
#include "Formats.h"
#include "MDictionary.h"
#include "PermaConnector.h"
#include "PermaQuery.h"
#include "VtStrUtils.h"
#include "db/DB.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <memory>

namespace corvix::CorvixHelpGen {

// ---- state ----------------------------------------------------------------------------------------

QString& HelpContextPrefix()
{
    // A function-local static: the whole program shares one prefix, which callers set through the
    // returned reference and AddTopic and the contents entries read.
    static QString prefix;
    return prefix;
}

bool& UserGuideHelp()
{
    // When set, RevisionLine returns an empty string and AddEndingRows and AddFormFieldDetails add
    // no revision row.
    static bool userGuide = false;
    return userGuide;
}

void TLocalizedFieldList::Clear()
{
    // The three containers are kept in step: index_ maps a class name to its position in names_
    // and values_.
    names_.clear();
    values_.clear();
    index_.clear();
}

// The first field of a class adds an entry at the end, and later fields of it are appended with ";
// ". Example: Record("A","x"), Record("B","y"), Record("A","z") gives names A, B with values "x;
// z" and "y", in order of first appearance.
void TLocalizedFieldList::Record(const QString& className, const QString& fieldName)
{
    const auto found = index_.constFind(className);
    if (found == index_.constEnd()) {
        index_.insert(className, int(names_.size()));
        names_.append(className);
        values_.append(fieldName);
        return;
    }
    values_[*found] += QStringLiteral("; ") + fieldName;
}

QString TLocalizedFieldList::ValueOf(const QString& className) const
{
    const auto found = index_.constFind(className);
    // A class never recorded gives an empty string.
    return found == index_.constEnd() ? QString() : values_[*found];
}

TLocalizedFieldList& LocalizedFieldList()
{
    // Filled by AddFieldTopic with each localized field. GenerateModelHelp clears it at the start
    // of a run and lists it on the schema page at the end.
    static TLocalizedFieldList list;
    return list;
}

// ---- constants ------------------------------------------------------------------------------------

const QString TabsFieldList =
    QStringLiteral("\\pard\\tx3000\\tx6000\\tx8000\\tx9000\\tx10000\\tx11000\\tx12000\\tx13000\\tx14000");
// The tab-stop rows of the columns of each kind of list. Each begins with \pard, so it also starts
// a fresh paragraph, and the relation and trigger lists use the same stops.
const QString TabsIndexList = QStringLiteral("\\pard\\tx3000\\tx4500\\tx6000\\tx75000");
const QString TabsRelationList = QStringLiteral("\\pard\\tx4000\\tx6000\\tx8000");
const QString TabsTriggerList = QStringLiteral("\\pard\\tx4000\\tx6000\\tx8000");
const QString TabsTwoColumns = QStringLiteral("\\pard\\tx3000\\tx3000\\tx4000");

// FormatLink fills the four %s in order with the style, the escaped text, the style again and the
// topic number. The text gets colour 6 and strike-through, and the braced linkID marker names the
// target that HideHelpMarkers later hides.
const QString JumpFormat = QStringLiteral("%s\\cf6\\strike %s\\plain%s\\cf1 \\{linkID=%s\\}");
// Has only three %s and no linkID marker. AddTableTopic uses it without detail, so names are
// coloured but carry no jump.
const QString ColoredNameFormat = QStringLiteral("%s\\cf6 %s\\plain%s");
// Ends a description row: it returns to plain text, then adds the braced keepn marker, one of the
// two markers HideHelpMarkers hides.
const QString KeepNonScrolling = QStringLiteral("\\plain\\f3\\fs20\\cf1 \\{keepn\\}");

namespace {

const QString Par = QStringLiteral("\\par ");
const QString Tab = QStringLiteral("\\tab ");
const QString TitleStart = QStringLiteral("\\deflang1040\\pard");

// The objects of an object query, one after the other; the walk stops when step answers false.
template <class T>
bool ForEachObject(TPermaConnector* connector, const QString& command, const std::function<bool(T*)>& step)
{
    // The query is owned here and freed on every return: at the end, on an early stop or on an
    // exception.
    const std::unique_ptr<TPermaQuery> query = connector->CreateQuery();
    query->SetCommand(command);
    query->Open();
    // Each object passes through CheckedCast to T before step sees it, and the walk stops at the
    // first step that answers false.
    for (int i = 0; i < query->ObjectCount(); ++i)
        if (!step(CheckedCast<T>(query->Objects(i))))
            return false;
    return true;
}

// A class's help number through the dictionary; 0 when the class is not there or has none.
int ClassHelpNumber(TPermaConnector* connector, const QString& className)
{
    // An empty class name answers 0 without asking the dictionary.
    if (className.isEmpty())
        return 0;
    int idHelp = 0;
    QString description;
    QString tabLgName;
    bool tabCache = false;
    // Only idHelp is used; the other outputs are dropped.
    return GetDictTableInfo(connector, className, idHelp, description, tabLgName, tabCache) ? idHelp : 0;
}

TPermaConnector* ConnectorOf(TPermaObject* object)
{
    return object->GetConnector();
}

// The names of a list separated by ";" (at most 255), as the index and relation rows take them.
QStringList NameList(const QString& names)
{
    // With Qt's default split, an empty string gives one empty name, so an empty key list still
    // yields one row with no name.
    QStringList parts = names.split(QLatin1Char(';'));
    // Lists longer than 255 names are cut to the first 255.
    if (parts.size() > 255)
        parts.resize(255);
    return parts;
}

QString TopicTitle(const QString& tabPhName, const QString& name)
{
    // Example: TopicTitle("CUST", "CODE") gives "CUST_CODE"; without an owner the title starts
    // with "_".
    return tabPhName + QLatin1Char('_') + name;
}

QString OwnerPhName(TDictTable* owner)
{
    // No owner gives an empty name, which TopicTitle still joins with "_".
    return owner ? owner->GetTabPhName() : QString();
}

void AddDialectRows(const TMessageFormat<QString, QString, QString>& heading, const QString& sql, QStringList& rows)
{
    // A dialect with no SQL adds nothing, not even its heading.
    if (sql.isEmpty())
        return;
    rows << heading(Par, RtfLabelStyle, Par);
    AddSqlTextRows(sql, rows);
    rows << Par;
}

}  // namespace

// ---- jump markers, texts and numbers -------------------------------------------------------------

QString FormatLink(const QString& linkFormat, const QString& style, const QString& text, int number)
{
    // Only the text is escaped; the style and the number go in as given.
    return Format(linkFormat, {style, RtfText(text), style, QString::number(number)});
}

QString HelpJump(const QString& text, int number)
{
    return FormatLink(JumpFormat, RtfNormalStyle, text, number);
}

QStringList HideHelpMarkers(QStringList rows)
{
    // Matches the literal markers \{linkID=digits\} and \{keepn\}, capturing what lies between the
    // braces. Each is wrapped in an RTF {\v ...} hidden-text group, so the marker stays in the
    // file without showing. Example: \{linkID=120000\} becomes {\v \{linkID=120000\}}. The rows
    // come in by value and the changed copy is returned.
    static const QRegularExpression marker(QStringLiteral(R"(\\\{(linkID=\d+|keepn)\\\})"));
    for (QString& row : rows)
        row.replace(marker, QStringLiteral(R"({\v \{\1\}})"));
    return rows;
}

QString RtfText(const QString& text)
{
    // Backslash and braces are RTF's special characters, and each one gets a backslash in front.
    const auto special = [](QChar c) {
        return c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}');
    };
    // Text with nothing to escape comes back as it is. Example: "a{b}" becomes "a\{b\}".
    if (std::none_of(text.cbegin(), text.cend(), special))
        return text;
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (special(c))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

QString PadRight(const QString& text, int width)
{
    // Never truncates: text already at least width long is returned whole. Example: PadRight("ab",
    // 4) gives "ab" followed by two spaces.
    return text.size() >= width ? text : text.leftJustified(width, QLatin1Char(' '));
}

QString YesNo(bool value)
{
    return BoolToYesNo(value);
}

QString KeywordText(const QString& description)
{
    // Keywords take at most the first 50 characters of a description.
    return description.left(50);
}

int TableTopicNumber(int tableHelpNumber)
{
    // Table topics are numbered by the table's help id times 10000. Example: id 12 gives topic
    // 120000. The product goes through CheckedMultiply instead of a plain multiplication.
    return CheckedMultiply(tableHelpNumber, 10000);
}

bool HelpProgress(const TVtProgressEvent& progressEvent, const QString& text)
{
    // Without a callback the run goes on; otherwise the callback's answer decides, and each call
    // reports one step.
    return !progressEvent || progressEvent(text, 1);
}

// ---- common rows ----------------------------------------------------------------------------------

void AddHeadRows(QStringList& rows)
{
    // Every topic opens with the header row and the colour table row.
    rows << RtfHeaderRow << RtfColorTableRow;
}

QString DescriptionLine(const QString& description, bool keepn)
{
    // The keepn marker goes last, after the escaped description. AddTableTopic asks for it only
    // when writing in detail.
    QString line = Par + RtfSubtitleStyle + QLatin1Char(' ') + RtfText(description);
    if (keepn)
        line += KeepNonScrolling;
    return line;
}

void AddOwnerTableRow(TDictTable* owner, QStringList& rows)
{
    // Without an owner table no row is added.
    if (!owner)
        return;
    // The owner's name jumps to its table topic (its help id times 10000), and its description
    // follows after a tab.
    rows << WexgGlobal::MsgCstAppartieneTabella()(Par, RtfNormalStyle) +
                HelpJump(owner->GetTabPhName(), TableTopicNumber(owner->GetId_help())) + Tab + RtfNormalStyle +
                RtfText(owner->GetDescription());
}

void AddNoteRows(const QString& note, bool heading, QStringList& rows)
{
    // An empty note adds nothing, not even the heading.
    if (note.isEmpty())
        return;
    if (heading)
        rows << WexgGlobal::MsgCstNote()(Par, RtfLabelStyle);
    // One row per note line. Form topics pass heading false and get the lines without the "Note"
    // label.
    for (const QString& line : SplitLines(note))
        rows << Par + RtfNormalStyle + QLatin1Char(' ') + RtfText(line);
}

void AddSqlTextRows(const QString& sql, QStringList& rows)
{
    // Unlike note rows, SQL rows have no space after the style, so the statement's own indentation
    // is kept.
    for (const QString& line : SplitLines(sql))
        rows << Par + RtfNormalStyle + RtfText(line);
}

QString RevisionLine(TDateTime updateTimeStamp)
{
    // In user-guide mode the revision line is empty.
    if (UserGuideHelp())
        return {};
    // Colour 2, in the small style, then the message filled with the update timestamp.
    return Par + RtfSmallStyle + QStringLiteral("\\cf2") +
           WexgGlobal::MsgCstUltimaVersione()(DateTimeToStr(updateTimeStamp));
}

void AddEndingRows(TDateTime updateTimeStamp, QStringList& rows)
{
    rows << Par;
    // RevisionLine is already empty in user-guide mode; testing here also keeps the empty row out.
    if (!UserGuideHelp())
        rows << RevisionLine(updateTimeStamp);
    rows << Par << RtfFooterRow;
}

void AddSystemRecordRows(TDictTable* table, QStringList& rows)
{
    // Only tables with system records text get this section.
    const QString records = table->GetTimRecords();
    if (records.isEmpty())
        return;
    rows << Par << WexgGlobal::MsgCstTitolettoTabMemoria()(Par, RtfSectionStyle);
    QString tabs = QStringLiteral("\\pard");
    qint64 width = 0;
    QString header = QStringLiteral(" ");
    // Tab stops add up column by column. A column is as wide as the larger of the field's length
    // and its name's length, and each unit of width is 170. Example: CODE with length 5, then NAME
    // with length 30, gives stops at 850 and 5950. Width is 64-bit, so the sum is not limited to
    // int before the multiplication.
    for (int i = 0; i < table->DictFieldCount(); ++i) {
        TDictField* field = table->GetDictFields(i);
        const QString name = field->GetFldPhName();
        width += std::max<qint64>(field->GetFldLen(), name.size());
        tabs += QStringLiteral("\\tx") + QString::number(width * 170);
        header += RtfText(name) + Tab;
    }
    rows << Par + tabs + RtfLabelStyle + header;
    // Each line of the records text is one record, its values split on "|" and capped at 255.
    // Values are written one per tab whatever the number of fields.
    for (const QString& record : SplitLines(records)) {
        QStringList values = record.split(QLatin1Char('|'));
        if (values.size() > 255)
            values.resize(255);
        QString line = QStringLiteral(" ");
        for (const QString& value : values)
            line += RtfText(value) + Tab;
        rows << Par + tabs + RtfNormalStyle + line;
    }
}

void AddClassReferenceRow(TPermaConnector* connector, QStringList& rows, const QString& label, const QString& className)
{
    int idHelp = 0;
    QString description;
    QString tabLgName;
    bool tabCache = false;
    // The class name is padded to 20 characters before escaping, so the description column starts
    // after it.
    const QString padded = RtfText(PadRight(className, 20));
    // A class unknown to the dictionary gives a row with only the label and the padded name.
    if (!GetDictTableInfo(connector, className, idHelp, description, tabLgName, tabCache)) {
        rows << Par + RtfNormalStyle + RtfText(label) + Tab + RtfNormalStyle + padded;
        return;
    }
    // A known class with a help number turns the label into a jump to its table topic; with number
    // 0 the label stays plain text.
    const QString shown = idHelp != 0 ? HelpJump(label, TableTopicNumber(idHelp)) : RtfText(label);
    rows << Par + RtfNormalStyle + shown + Tab + RtfNormalStyle + padded + Tab + RtfNormalStyle + RtfText(description);
}

void AddTableFieldRow(TDictTable* table, const QString& fieldName, QStringList& rows)
{
    // A null table, or no field of that physical name, gives a row with just the escaped name.
    TDictField* field = table ? table->GetFieldByPhName(fieldName) : nullptr;
    if (!field) {
        rows << Par + RtfNormalStyle + RtfText(fieldName);
        return;
    }
    const int number = field->GetId_help();
    // The jump goes to the field's own help number, not to a table topic number.
    const QString shown = number != 0 ? HelpJump(field->GetFldPhName(), number) : RtfText(field->GetFldPhName());
    rows << Par + RtfNormalStyle + shown + Tab + RtfNormalStyle + RtfText(field->GetDescription());
}

void AddTopic(int number, const QStringList& rows, THelpPrjOptions& project, const QString& title,
              const QString& keywords)
{
    // Every topic gets the shared context prefix; the two last arguments are passed as empty
    // strings.
    AddHelpTopic(number, rows, project, HelpContextPrefix(), title, keywords, QString(), QString());
}

// ---- element topics --------------------------------------------------------------------------------

void AddFieldTopic(TDictField* field, THelpPrjOptions& project)
{
    // The field topic: a title with the physical and logical names, the description, the owner,
    // one row per attribute, the note and the ending rows.
    TDictTable* owner = field->OwnerTable();
    TPermaConnector* connector = ConnectorOf(field);
    QStringList rows;
    AddHeadRows(rows);
    rows << WexgGlobal::MsgCstTitolettoPaginaField()(TitleStart, RtfTitleStyle, RtfText(field->GetFldPhName()),
                                                     RtfText(field->GetFldLgName()));
    rows << DescriptionLine(field->GetDescription()) << Par;
    AddOwnerTableRow(owner, rows);
    rows << Par << WexgGlobal::MsgCstTitolettoCampo()(Par, RtfSectionStyle);
    // Each attribute row fills the message with a paragraph, the field-list tab stops, the label
    // style, the normal style and the value.
    const auto row = [&rows](const TMessageFormat<QString, QString, QString, QString, QString>& message,
                             const QString& value) {
        rows << message(Par, TabsFieldList, RtfLabelStyle, RtfNormalStyle, value);
    };
    row(WexgGlobal::MsgCstNomeCampo(), RtfText(field->GetFldPhName()));
    row(WexgGlobal::MsgCstNomeProprieta(), RtfText(field->GetFldLgName()));
    // The reference row is written only when the lookup class has a help number. The jump shows
    // the lookup table's name and targets that class's table topic.
    if (!field->GetFldLkClass().isEmpty()) {
        const int referenced = ClassHelpNumber(connector, field->GetFldLkClass());
        if (referenced != 0)
            row(WexgGlobal::MsgCstRefCampo(), HelpJump(field->GetFldLkTable(), TableTopicNumber(referenced)));
    }
    row(WexgGlobal::MsgCstDescCampo(), RtfText(field->GetDescription()));
    row(WexgGlobal::MsgCstEditCaption(), RtfText(field->GetFldEditCap()));
    row(WexgGlobal::MsgCstColumnTitle(), RtfText(field->GetFldColTit()));
    // The size row shows the length, else the precision. Example: length 0 with precision 10 shows
    // "10"; when both are 0 there is no row.
    if (field->GetFldLen() != 0 || field->GetFldPrcsn() != 0)
        row(WexgGlobal::MsgCstDimCampo(),
            QString::number(field->GetFldLen() != 0 ? field->GetFldLen() : field->GetFldPrcsn()));
    if (field->GetFldDec() != 0)
        row(WexgGlobal::MsgCstDecCampo(), QString::number(field->GetFldDec()));
    if (!field->GetFldDspFmt().isEmpty())
        row(WexgGlobal::MsgCstDisplayFormat(), RtfText(field->GetFldDspFmt()));
    if (!field->GetFldEdtMask().isEmpty())
        row(WexgGlobal::MsgCstEditMask(), RtfText(field->GetFldEdtMask()));
    // The required and localized rows appear only when true, so "No" is never written for them.
    if (field->GetFldRqd())
        row(WexgGlobal::MsgCstCampoObblig(), YesNo(true));
    if (field->GetFldLocalized()) {
        row(WexgGlobal::MsgCstCampoTrad(), YesNo(true));
        // Records the owner's logical name (empty without an owner) and the field's logical name
        // for the schema page's list of localized fields.
        LocalizedFieldList().Record(owner ? owner->GetTabLgName() : QString(), field->GetFldLgName());
    }
    if (!field->GetFldDflVal().isEmpty())
        row(WexgGlobal::MsgCstValoreDefault(), RtfText(field->GetFldDflVal()));
    // Minimum and maximum appear together whenever either one is not 0.
    if (field->GetFldMinVal() != 0 || field->GetFldMaxVal() != 0) {
        row(WexgGlobal::MsgCstValoreMinimo(), FloatToStr(field->GetFldMinVal()));
        row(WexgGlobal::MsgCstValoreMassimo(), FloatToStr(field->GetFldMaxVal()));
    }
    AddNoteRows(field->GetNote(), true, rows);
    AddEndingRows(field->GetUpdateTimeStamp(), rows);
    // The title is owner_field, and the keywords are the field's physical name and the start of
    // its description.
    AddTopic(field->GetId_help(), rows, project, TopicTitle(OwnerPhName(owner), field->GetFldPhName()),
             field->GetFldPhName() + QLatin1Char(';') + KeywordText(field->GetDescription()));
}

void AddIndexTopic(TDictIndex* index, THelpPrjOptions& project)
{
    TDictTable* owner = index->OwnerTable();
    QStringList rows;
    AddHeadRows(rows);
    rows << WexgGlobal::MsgCstTitolettoIndice()(TitleStart, RtfTitleStyle, RtfText(index->GetKeyLgName()));
    rows << DescriptionLine(index->GetDescription()) << Par;
    AddOwnerTableRow(owner, rows);
    rows << Par << WexgGlobal::MsgCstDefinizioneIndice()(Par, RtfSectionStyle)
         << WexgGlobal::MsgCstDescrizioneIndice()(Par, TabsFieldList, RtfLabelStyle, Tab);
    // The key fields are a ";" list, and each is looked up in the owner table so it can jump to
    // its field topic.
    for (const QString& name : NameList(index->GetKeyFlds()))
        AddTableFieldRow(owner, name, rows);
    rows << Par << WexgGlobal::MsgCstAttributiIndice()(Par, TabsIndexList, RtfLabelStyle, Tab, Tab, Tab);
    // Four yes/no columns in the order primary, unique, descending and case-sensitive.
    rows << Par + TabsIndexList + RtfLabelStyle + QLatin1Char(' ') + YesNo(index->GetKeyPrimary()) + Tab +
                YesNo(index->GetKeyUnique()) + Tab + YesNo(index->GetKeyDscndg()) + Tab + YesNo(index->GetKeyCaseSen());
    AddNoteRows(index->GetNote(), true, rows);
    AddEndingRows(index->GetUpdateTimeStamp(), rows);
    AddTopic(index->GetId_Help(), rows, project, TopicTitle(OwnerPhName(owner), index->GetKeyLgName()),
             index->GetKeyLgName() + QLatin1Char(';') + KeywordText(index->GetDescription()));
}

void AddRelationTopic(TDictRelation* relation, THelpPrjOptions& project)
{
    TDictTable* owner = relation->OwnerTable();
    TPermaConnector* connector = ConnectorOf(relation);
    QStringList rows;
    AddHeadRows(rows);
    rows << WexgGlobal::MsgCstTitolettoRelazione()(TitleStart, RtfTitleStyle, RtfText(relation->GetRelName()));
    rows << DescriptionLine(relation->GetDescription()) << Par;
    rows << WexgGlobal::MsgCstDefinizioneRelazione()(Par, RtfSectionStyle)
         << WexgGlobal::MsgCstRelMainTab()(Par, RtfLabelStyle);
    if (owner)
        rows << Par + RtfNormalStyle + HelpJump(owner->GetTabPhName(), TableTopicNumber(owner->GetId_help())) + Tab +
                    RtfNormalStyle + RtfText(owner->GetDescription());
    rows << WexgGlobal::MsgCstRelMasterFields()(Par, TabsFieldList, RtfLabelStyle);
    for (const QString& name : NameList(relation->GetRelLgTFlds()))
        AddTableFieldRow(owner, name, rows);
    rows << Par << WexgGlobal::MsgCstTabRelazionata()(Par, TabsTwoColumns, RtfLabelStyle);
    // The related table is retrieved by physical name through the relation's connector and held in
    // TPermaHolder. With no connector, or no such table, the related part is left out.
    TPermaHolder<TDictTable> related(connector ? TDictTable::RetrieveByPhName(connector, relation->GetRelLookTab())
                                               : nullptr);
    if (related) {
        AddClassReferenceRow(connector, rows, relation->GetRelLookTab(), QString());
        rows << WexgGlobal::MsgCstCampiRelazionati()(Par, TabsTwoColumns, RtfLabelStyle);
        for (const QString& name : NameList(relation->GetRelLkTFlds()))
            AddTableFieldRow(related.Get(), name, rows);
    }
    rows << WexgGlobal::MsgCstRelazioneAttiva()(Par, TabsIndexList, RtfLabelStyle, Tab, Tab);
    // Three yes/no columns: active, update mode equal to "B", delete mode equal to "C".
    rows << Par + TabsIndexList + RtfLabelStyle + QLatin1Char(' ') + YesNo(relation->GetRelActive()) + Tab +
                YesNo(relation->GetRelUpdMode() == QLatin1String("B")) + Tab +
                YesNo(relation->GetRelDelMode() == QLatin1String("C")) + Tab;
    rows << Par;
    AddNoteRows(relation->GetNote(), true, rows);
    AddEndingRows(relation->GetUpdateTimeStamp(), rows);
    AddTopic(relation->GetId_Help(), rows, project, TopicTitle(OwnerPhName(owner), relation->GetRelName()),
             relation->GetRelName());
}

void AddTriggerTopic(TDictTrigger* trigger, THelpPrjOptions& project)
{
    TDictTable* owner = trigger->OwnerTable();
    QStringList rows;
    AddHeadRows(rows);
    // The trigger's title is its name with the auto description in parentheses.
    rows << WexgGlobal::MsgCstTitolettoTrigger()(
        TitleStart, RtfTitleStyle,
        RtfText(trigger->GetTrgName() + QStringLiteral(" (") + trigger->GetDesTrgAuto() + QLatin1Char(')')));
    rows << DescriptionLine(trigger->GetDescription()) << Par;
    AddOwnerTableRow(owner, rows);
    rows << Par;
    // Each dialect's SQL is listed only when it is not empty, in the fixed order of the four
    // calls.
    AddDialectRows(WexgGlobal::MsgCstTriggerSql(), trigger->GetTrgMsSql(), rows);
    AddDialectRows(WexgGlobal::MsgCstTriggerOracle(), trigger->GetTrgOracle(), rows);
    AddDialectRows(WexgGlobal::MsgCstTriggerDb2(), trigger->GetTrgDb2(), rows);
    AddDialectRows(WexgGlobal::MsgCstTriggerIb(), trigger->GetTrgIb(), rows);
    AddEndingRows(trigger->GetUpdateTimeStamp(), rows);
    AddTopic(trigger->GetId_Help(), rows, project, TopicTitle(OwnerPhName(owner), trigger->GetTrgName()),
             trigger->GetTrgName());
}

// The caller chooses the number; the title and the keywords are both the logical name.
void AddStoredProcTopic(TDictStoredProc* proc, int number, THelpPrjOptions& project)
{
    QStringList rows;
    AddHeadRows(rows);
    rows << WexgGlobal::MsgCstStoredProc()(TitleStart, RtfTitleStyle, RtfText(proc->GetSpLgName()));
    rows << DescriptionLine(proc->GetDescription()) << Par;
    AddDialectRows(WexgGlobal::MsgCstStoredProcSql(), proc->GetSpMsSql(), rows);
    AddDialectRows(WexgGlobal::MsgCstStoredProcOracle(), proc->GetSpOracle(), rows);
    AddDialectRows(WexgGlobal::MsgCstStoredProcDb2(), proc->GetSpDb2(), rows);
    AddDialectRows(WexgGlobal::MsgCstStoredProcIb(), proc->GetSpIB(), rows);
    AddEndingRows(proc->GetUpdateTimeStamp(), rows);
    AddTopic(number, rows, project, proc->GetSpLgName(), proc->GetSpLgName());
}

// Built the same way as the stored-procedure topic, with the view's four dialects.
void AddViewTopic(TDictView* view, int number, THelpPrjOptions& project)
{
    QStringList rows;
    AddHeadRows(rows);
    rows << WexgGlobal::MsgCstVistaLogica()(TitleStart, RtfTitleStyle, RtfText(view->GetViLgName()));
    rows << DescriptionLine(view->GetDescription()) << Par;
    AddDialectRows(WexgGlobal::MsgCstVistaLogicaSql(), view->GetViMsSql(), rows);
    AddDialectRows(WexgGlobal::MsgCstVistaLogicaOracle(), view->GetViOracle(), rows);
    AddDialectRows(WexgGlobal::MsgCstVistaLogicaDb2(), view->GetViDb2(), rows);
    AddDialectRows(WexgGlobal::MsgCstVistaLogicaIb(), view->GetViIb(), rows);
    AddEndingRows(view->GetUpdateTimeStamp(), rows);
    AddTopic(number, rows, project, view->GetViLgName(), view->GetViLgName());
}

// ---- the table topic --------------------------------------------------------------------------------

namespace {

// What a table topic lists of one index, relation or trigger: its help number (0: not listed),
// the jump's text and the first row's second column, then the second row after its tab stops and
// style.
struct TElementRows {
    int number = 0;
    QString name;
    QString first;
    QString second;
};

// The second row's two columns.
QString TwoColumns(const QString& left, const QString& right)
{
    // A leading space, the escaped left value, a tab, the normal style and the escaped right
    // value.
    return QLatin1Char(' ') + RtfText(left) + Tab + RtfNormalStyle + RtfText(right);
}

// A section of a table topic: nothing without elements; else a blank row, the heading rows, and
// per listed element its jump row, its second row and a blank row.
template <class Link, class Describe>
void AddElementSection(QStringList& rows, const QStringList& heading, const QString& tabs, int count, const Link& link,
                       const Describe& describe)
{
    // With no elements even the heading is skipped. If every element has number 0, the heading
    // still appears with no rows under it.
    if (count == 0)
        return;
    rows << Par << heading;
    for (int i = 0; i < count; ++i) {
        // describe runs for every element, including unlisted ones. In detail mode it writes the
        // element's topic before its rows are added.
        const TElementRows element = describe(i);
        if (element.number == 0)
            continue;
        rows << Par + tabs + RtfNormalStyle + QLatin1Char(' ') + link(element.name, element.number) + Tab +
                    RtfNormalStyle + RtfText(element.first);
        rows << Par + tabs + RtfNormalStyle + element.second;
        rows << Par;
    }
}

}  // namespace

void AddTableTopic(TDictTable* table, int number, THelpPrjOptions& project, TTableType tableType, bool detail,
                   const TWrittenTopics* written)
{
    TPermaConnector* connector = ConnectorOf(table);
    // In detail mode names are jumps; otherwise they are only coloured.
    const QString& linkFormat = detail ? JumpFormat : ColoredNameFormat;
    const QString caption = WexgGlobal::TableTypeCaption(tableType);
    const auto link = [&linkFormat](const QString& text, int target) {
        return FormatLink(linkFormat, RtfNormalStyle, text, target);
    };
    QStringList rows;
    AddHeadRows(rows);
    // The title row is the caption, the physical name and the logical name in parentheses.
    rows << TitleStart + RtfTitleStyle + QLatin1Char(' ') + caption + QLatin1Char(' ') +
                RtfText(table->GetTabPhName()) + QStringLiteral(" (") + RtfText(table->GetTabLgName()) +
                QLatin1Char(')');
    rows << DescriptionLine(table->GetDescription(), detail);

    // The fields.
    rows << Par << WexgGlobal::MsgCstTitolettoStruttura()(Par, RtfSectionStyle, caption);
    // The fields' column heading takes a paragraph, the tab stops, the label style and ten tabs.
    rows << Format(WexgGlobal::MsgCstStrutturaCampi(),
                   {Par, TabsFieldList, RtfLabelStyle, Tab, Tab, Tab, Tab, Tab, Tab, Tab, Tab, Tab, Tab});
    const QString blank = QStringLiteral(" ");
    for (int i = 0; i < table->DictFieldCount(); ++i) {
        TDictField* field = table->GetDictFields(i);
        const int fieldNumber = field->GetId_help();
        // Fields without a help number are left out of the list and get no topic.
        if (fieldNumber == 0)
            continue;
        const int fieldLen = field->GetFldLen();
        const int precision = field->GetFldPrcsn();
        // len is the length, else the precision, else a blank. dec appears only when the length is
        // 0 and the precision is not. Example: length 0, precision 12, 2 decimals gives "12" and
        // "2"; length 40 gives "40" and a blank.
        const QString len = fieldLen != 0    ? QString::number(fieldLen)
                            : precision != 0 ? QString::number(precision)
                                             : blank;
        const QString dec = fieldLen == 0 && precision != 0 ? QString::number(field->GetFldDec()) : blank;
        // In detail mode a field topic is written unless written (which may be null) already holds
        // its number.
        if (detail && !(written && written->contains(fieldNumber)))
            AddFieldTopic(field, project);
        // The reference column is " No " by default. A field with a lookup table shows " Yes ",
        // and that becomes a jump when the lookup class has a help number.
        QString ref = QStringLiteral(" ") + YesNo(false) + QStringLiteral(" ");
        if (!field->GetFldLkTable().isEmpty()) {
            const QString yes = QStringLiteral(" ") + YesNo(true) + QStringLiteral(" ");
            const int referenced = ClassHelpNumber(connector, field->GetFldLkClass());
            ref = referenced != 0 ? Format(JumpFormat, {RtfNormalStyle, yes, RtfNormalStyle,
                                                        QString::number(TableTopicNumber(referenced))})
                                  : yes;
        }
        // Columns: name link, logical name padded to 30, type padded to 12, reference, length,
        // display width, decimals, required, localized and description.
        rows << Par + TabsFieldList + RtfNormalStyle + QLatin1Char(' ') + link(field->GetFldPhName(), fieldNumber) +
                    Tab + RtfNormalStyle + RtfText(PadRight(field->GetFldLgName(), 30)) + Tab + RtfNormalStyle +
                    RtfText(PadRight(field->GetDesType(), 12)) + Tab + ref + RtfNormalStyle + Tab + PadRight(len, 3) +
                    Tab + PadRight(QString::number(field->GetFldDispWidth()), 3) + Tab + PadRight(dec, 3) + Tab +
                    YesNo(field->GetFldRqd()) + Tab + YesNo(field->GetFldLocalized()) + Tab +
                    RtfText(field->GetDescription());
    }
    rows << Par;
    // Cache and in-memory rows follow the field list when the table has those flags.
    if (table->GetTabCache())
        rows << WexgGlobal::MsgCstTabCache()(Par, RtfLabelStyle, RtfNormalStyle);
    if (table->GetTabInMem())
        rows << WexgGlobal::MsgCstTabMemoria()(Par, RtfLabelStyle, RtfNormalStyle);

    // The indexes, relations and triggers: each element with a help number gets its topic (with
    // detail) before its rows.
    AddElementSection(rows,
                      {WexgGlobal::MsgCstTitolettoIndici()(Par, RtfSectionStyle, caption),
                       // The heading's message has a placeholder less than its columns: the tab
                       // stops and the label style go in together, so that no control word
                       // swallows the second column.
                       WexgGlobal::MsgCstStruttIndiciCampi()(Par + TabsIndexList + RtfLabelStyle, QString(), Tab),
                       WexgGlobal::MsgCstStruttIndiciDesc()(Par, TabsIndexList, RtfLabelStyle, Tab)},
                      TabsIndexList, table->DictIndexeCount(), link, [&](int i) {
                          TDictIndex* index = table->GetDictIndexes(i);
                          if (detail && index->GetId_Help() != 0)
                              AddIndexTopic(index, project);
                          return TElementRows{index->GetId_Help(), index->GetKeyLgName(), index->GetKeyFlds(),
                                              Tab + RtfText(index->GetDescription())};
                      });
    AddElementSection(rows,
                      {WexgGlobal::MsgCstTitolettoRelazioni()(Par, RtfSectionStyle),
                       WexgGlobal::MsgCstStruttRelNome()(Par, TabsRelationList, RtfLabelStyle, Tab),
                       WexgGlobal::MsgCstStruttRelTabCampi()(Par, TabsRelationList, RtfLabelStyle, Tab)},
                      TabsRelationList, table->DictRelationCount(), link, [&](int i) {
                          TDictRelation* relation = table->GetDictRelations(i);
                          if (detail && relation->GetId_Help() != 0)
                              AddRelationTopic(relation, project);
                          return TElementRows{relation->GetId_Help(), relation->GetRelName(), relation->GetRelLgTFlds(),
                                              TwoColumns(relation->GetRelLookTab(), relation->GetRelLkTFlds())};
                      });
    AddElementSection(rows,
                      {WexgGlobal::MsgCstTitolettoTriggers()(Par, RtfSectionStyle),
                       WexgGlobal::MsgCstTriggersNomeDesc()(Par, TabsTriggerList, RtfLabelStyle, Tab),
                       WexgGlobal::MsgCstTriggersTabCampi()(Par, TabsTriggerList, RtfLabelStyle, Tab)},
                      TabsTriggerList, table->DictTriggerCount(), link, [&](int i) {
                          TDictTrigger* trigger = table->GetDictTriggers(i);
                          if (detail && trigger->GetId_Help() != 0)
                              AddTriggerTopic(trigger, project);
                          return TElementRows{trigger->GetId_Help(), trigger->GetTrgName(), trigger->GetDescription(),
                                              TwoColumns(trigger->GetTrgStLgTab(), trigger->GetTrgStFld())};
                      });

    // The system records come after the index, relation and trigger sections, and only for
    // in-memory tables.
    if (table->GetTabInMem())
        AddSystemRecordRows(table, rows);
    AddNoteRows(table->GetNote(), true, rows);
    rows << Par << Par << RtfFooterRow;
    // The title is the caption in upper case, "_", then the physical name.
    AddTopic(number, rows, project, caption.toUpper() + QLatin1Char('_') + table->GetTabPhName(),
             table->GetTabPhName() + QLatin1Char(';') + KeywordText(table->GetDescription()));
}

// ---- runs -----------------------------------------------------------------------------------------

bool ReassignHelpIds(TPermaConnector* connector, const TVtProgressEvent& progressEvent)
{
    // Each table's help id is recalculated and stored at once. A stop from the progress callback
    // leaves the tables before it already stored.
    return ForEachObject<TDictTable>(connector, QStringLiteral("SELECT * FROM TDictTable"), [&](TDictTable* table) {
        if (!HelpProgress(progressEvent, WexgGlobal::MsgAssegnaHelpId()(table->GetTabPhName())))
            return false;
        table->CalcIdHelp();
        table->Store();
        return true;
    });
}

bool ListTablesOfType(TPermaConnector* connector, TTableType tableType, const TMessageFormat<QString, QString>& heading,
                      const TVtProgressEvent& progressEvent, THelpPrjOptions& project, QStringList& schemaRows)
{
    // A level-2 contents entry for the table type, with number 0.
    AddHelpContext(project, 2, WexgGlobal::TableTypeCaption(tableType), HelpContextPrefix(), 0);
    // The heading goes onto the schema page even when no table of this type has a topic.
    schemaRows << Par
               << heading(Par, RtfSectionStyle)
               // As the index heading: one placeholder less than its columns.
               << WexgGlobal::MsgCstTabellaNomeClasseDes()(Par + TabsTwoColumns + RtfLabelStyle, QString(), Tab, Tab);
    return ForEachObject<TDictTable>(
        connector, QStringLiteral("SELECT * FROM TDictTable ORDER BY Description"), [&](TDictTable* table) {
            // Tables with no help id or of another type are skipped, and answering true lets the
            // walk go on.
            if (table->GetId_help() == 0 || table->GetTableType() != tableType)
                return true;
            if (!HelpProgress(progressEvent, WexgGlobal::MsgCreaHelpTabella()(table->GetTabPhName())))
                return false;
            const int number = TableTopicNumber(table->GetId_help());
            AddHelpContext(project, 3,
                           table->GetTabPhName() + QStringLiteral(" - ") + table->GetTabLgName() +
                               QStringLiteral(" - ") + table->GetDescription(),
                           HelpContextPrefix(), number);
            // Tables on the schema page get their topic without detail, so no field, index,
            // relation or trigger topics are written here.
            AddTableTopic(table, number, project, ttArchivio, false);
            // A schema row with the physical name as label and the logical name looked up as the
            // class.
            AddClassReferenceRow(connector, schemaRows, table->GetTabPhName(), table->GetTabLgName());
            return true;
        });
}

bool GenerateModelHelp(TPermaConnector* connector, int schemaTopic, const QString& helpName,
                       const TVtProgressEvent& progressEvent, THelpPrjOptions& project)
{
    // The list is emptied at the start of each run, so fields from an earlier run don't appear.
    LocalizedFieldList().Clear();
    const QString& prefix = HelpContextPrefix();
    // A level-1 contents root named after the help, then a level-2 schema entry pointing at
    // schemaTopic.
    AddHelpContext(project, 1, helpName, prefix, 0);
    AddHelpContext(project, 2, WexgGlobal::MsgStrSchema(), prefix, schemaTopic);

    QStringList rows;
    AddHeadRows(rows);
    rows << TitleStart + RtfTitleStyle + QLatin1Char(' ') + RtfText(helpName) + QLatin1Char(' ');
    rows << WexgGlobal::MsgCstDefSchemaDb()(Par, RtfSubtitleStyle, KeepNonScrolling);
    rows << Par;

    // Help ids are reassigned first, because the listing skips tables with id 0 and derives topic
    // numbers from the ids.
    if (!ReassignHelpIds(connector, progressEvent))
        return false;
    // The three table types are listed in this order onto the same schema rows; the first stop
    // ends the run.
    if (!ListTablesOfType(connector, ttArchivio, WexgGlobal::MsgCstTitolettoArchivi(), progressEvent, project, rows) ||
        !ListTablesOfType(connector, ttTabellaInCache, WexgGlobal::MsgCstTitolettoTabMem(), progressEvent, project,
                          rows) ||
        !ListTablesOfType(connector, ttTabellaDiSistema, WexgGlobal::MsgCstTitolettoTabSys(), progressEvent, project,
                          rows))
        return false;
    rows << Par;

    // Stored procedures, then views: a list on the schema page, a contents entry and a topic each.
    bool headed = false;
    const bool procsDone = ForEachObject<TDictStoredProc>(
        connector, QStringLiteral("SELECT * FROM TDictStoredProc"), [&](TDictStoredProc* proc) {
            if (!headed) {
                rows << WexgGlobal::MsgCstTitolettoStoredProc()(Par, RtfSectionStyle)
                     << WexgGlobal::MsgCstStoredProcDes()(Par, TabsTwoColumns, RtfLabelStyle, Tab);
                headed = true;
            }
            // Progress is reported for every procedure, even one with no help number, which gets
            // no entry or topic.
            if (!HelpProgress(progressEvent, WexgGlobal::MsgCreaHelpProcedure()(proc->GetSpLgName())))
                return false;
            const int number = proc->GetId_Help();
            if (number != 0) {
                AddHelpContext(project, 3, proc->GetSpLgName() + QStringLiteral(" - ") + proc->GetDescription(), prefix,
                               number);
                AddStoredProcTopic(proc, number, project);
                rows << Par + RtfNormalStyle + HelpJump(proc->GetSpLgName(), number) + Tab + RtfNormalStyle +
                            RtfText(proc->GetDescription());
            }
            return true;
        });
    if (!procsDone)
        return false;

    rows << Par;
    headed = false;
    const bool viewsDone =
        ForEachObject<TDictView>(connector, QStringLiteral("SELECT * FROM TDictView"), [&](TDictView* view) {
            if (!headed) {
                rows << WexgGlobal::MsgCstTitolettoVisteLogiche()(Par, RtfSectionStyle)
                     << WexgGlobal::MsgCstVisteNomeDescrizione()(Par, TabsTwoColumns, RtfLabelStyle, Tab);
                headed = true;
            }
            if (!HelpProgress(progressEvent, WexgGlobal::MsgCreaHelpVista()(view->GetViLgName())))
                return false;
            const int number = view->GetId_Help();
            if (number != 0) {
                AddHelpContext(project, 3, view->GetViLgName() + QStringLiteral(" - ") + view->GetDescription(), prefix,
                               number);
                AddViewTopic(view, number, project);
                rows << Par + RtfNormalStyle + HelpJump(view->GetViLgName(), number) + Tab + RtfNormalStyle +
                            RtfText(view->GetDescription());
            }
            return true;
        });
    if (!viewsDone)
        return false;

    const TLocalizedFieldList& localized = LocalizedFieldList();
    // The localized section appears only when fields were recorded during this run.
    if (!localized.isEmpty()) {
        rows << Par << WexgGlobal::MsgCstTitolettoCampiMultilingua()(Par, RtfSectionStyle)
             << WexgGlobal::MsgCstMultilinguaTabellaCampi()(Par, TabsTwoColumns, RtfLabelStyle, Tab);
        for (int i = 0; i < localized.Count(); ++i) {
            if (!HelpProgress(progressEvent, WexgGlobal::MsgCreaHelpMultilingua()(localized.Name(i) + QLatin1Char('.') +
                                                                                  localized.Value(i))))
                return false;
            rows << Par + RtfNormalStyle + RtfText(localized.Name(i)) + Tab + RtfNormalStyle +
                        RtfText(localized.Value(i));
        }
    }

    // The schema page's revision line uses the current time.
    AddEndingRows(Now(), rows);
    // The keywords are the help name and three fixed words, joined with ";".
    AddTopic(
        schemaTopic, rows, project, WexgGlobal::MsgDefaultDictionaryName(),
        QStringList{helpName, WexgGlobal::MsgStrArchivio(), WexgGlobal::MsgStrTabelle(), WexgGlobal::MsgStrSchema()}
            .join(QLatin1Char(';')));
    return true;
}

// ---- the user guide over the function menu ------------------------------------------------------

void AddFunctionOwnerRow(TDictTable* table, QStringList& rows)
{
    // The row jumps to the table's topic number, with the table's description as the link text.
    rows << WexgGlobal::MsgCstAppartieneFunzione()(Par, RtfSectionStyle) +
                FormatLink(JumpFormat, RtfSectionStyle, table->GetDescription(), TableTopicNumber(table->GetId_help()));
}

void AddFormFieldDetails(TDictField* field, QStringList& rows)
{
    AddNoteRows(field->GetNote(), false, rows);
    if (!field->GetFldLkTable().isEmpty()) {
        const int referenced = ClassHelpNumber(ConnectorOf(field), field->GetFldLkClass());
        if (referenced != 0) {
            const QString jump = HelpJump(WexgGlobal::MsgCstGo(), TableTopicNumber(referenced));
            // A field with no container uses the field message for the jump; one with a container
            // uses the owner message.
            rows << (field->GetFldContainer().isEmpty()
                         ? WexgGlobal::MsgCstFuncCampo()(Par, TabsFieldList, RtfNormalStyle, jump)
                         : WexgGlobal::MsgCstFuncOwner()(Par, TabsFieldList, RtfNormalStyle, jump));
        }
    }
    // The length (else the precision) is shown only when it is not 0 and the field is not
    // read-only.
    const int length = field->GetFldLen() != 0 ? field->GetFldLen() : field->GetFldPrcsn();
    if (length != 0 && !field->GetFldRdOnly())
        rows << WexgGlobal::MsgCstLunghezzaCampo()(Par, TabsFieldList, RtfNormalStyle, QString::number(length));
    if (field->GetFldRqd())
        rows << WexgGlobal::MsgCstCampoObbligatorio()(Par, TabsFieldList, RtfNormalStyle);
    if (field->GetFldLocalized())
        rows << WexgGlobal::MsgCstCampoTradotto()(Par, TabsFieldList, RtfNormalStyle);
    if (!field->GetFldDflVal().isEmpty())
        rows << WexgGlobal::MsgCstValoreCampoDefault()(Par, TabsFieldList, RtfNormalStyle,
                                                       RtfText(field->GetFldDflVal()));
    if (field->GetFldMinVal() != 0 || field->GetFldMaxVal() != 0)
        rows << WexgGlobal::MsgCstValoreCampoMinMax()(
            Par, TabsFieldList, RtfNormalStyle, FloatToStr(field->GetFldMinVal()), FloatToStr(field->GetFldMaxVal()));
    rows << Par;
    if (!UserGuideHelp())
        rows << RevisionLine(field->GetUpdateTimeStamp());
    rows << Par;
}

void AddFormFieldTopic(TDictField* field, int number, THelpPrjOptions& project)
{
    TDictTable* owner = field->OwnerTable();
    QStringList rows;
    AddHeadRows(rows);
    rows << WexgGlobal::MsgCstTitolettoPaginaCampo()(TitleStart, RtfTitleStyle, RtfText(field->GetDescription()));
    // The subtitle is the field's type and ends with the keepn marker.
    rows << Par + RtfSubtitleStyle + QLatin1Char(' ') + WexgGlobal::MsgCstTipoCampo()(RtfText(field->GetDesType())) +
                KeepNonScrolling;
    if (owner)
        AddFunctionOwnerRow(owner, rows);
    rows << Par;
    AddFormFieldDetails(field, rows);
    AddTopic(number, rows, project, TopicTitle(OwnerPhName(owner), field->GetFldPhName()),
             field->GetFldPhName() + QLatin1Char(';') + KeywordText(field->GetDescription()));
}

namespace {

// A form field's title row, and its description's when that differs from the caption.
void AddFormFieldTitleRows(TDictField* field, QStringList& rows)
{
    rows << Par << WexgGlobal::MsgCstTitoloCampo()(TitleStart, RtfSubtitleStyle, RtfText(field->GetFldEditCap()));
    // The description gets a second title only when it differs from the edit caption.
    if (field->GetDescription() != field->GetFldEditCap())
        rows << Par + WexgGlobal::MsgCstTitoloCampo()(TitleStart, RtfLabelStyle, RtfText(field->GetDescription()));
    AddFormFieldDetails(field, rows);
}

}  // namespace

void AddFunctionFormTopic(TDictTable* table, int number, THelpPrjOptions& project, TWrittenTopics& written,
                          TFunctionFormMode mode, const QString& subtitle)
{
    // A number already written returns at once, which also ends recursion when detail tables refer
    // to each other.
    if (written.contains(number))
        return;
    // In page mode the table's own topic is written; in the other mode only its field topics are
    // written, and its detail tables are still visited.
    const bool page = mode == ffmPage;
    QStringList rows;
    if (page) {
        // The number is marked before any recursion, so a detail table leading back here stops at
        // the check above.
        written.insert(number);
        AddHeadRows(rows);
        // The title begins with a braced bmct marker naming the image file, then the description
        // after a tab.
        rows << TitleStart +
                    Format(QStringLiteral("%s\\cf1\\{bmct %s\\}"), {RtfNormalStyle, QStringLiteral("TObject.gif")}) +
                    RtfTitleStyle + Tab + RtfText(table->GetDescription());
        rows << DescriptionLine(subtitle);
        AddNoteRows(table->GetNote(), false, rows);
        rows << Par << WexgGlobal::MsgCstTitolettoDati()(Par, RtfSectionStyle) << Par;
    }
    // Fields of dataset type are detail tables; they get a section and a recursive page instead of
    // a field topic.
    const auto isDetail = [](TDictField* field) { return field->FieldType() == int(ftDataSet); };
    for (int i = 0; i < table->DictFieldCount(); ++i) {
        TDictField* field = table->GetDictFields(i);
        const int fieldNumber = field->GetId_help();
        // Hidden fields, detail fields and fields without a help number are skipped. Every other
        // field's topic is written in either mode.
        if (field->GetFldHidden() || isDetail(field) || fieldNumber == 0)
            continue;
        AddFormFieldTopic(field, fieldNumber, project);
        written.insert(fieldNumber);
        if (page)
            AddFormFieldTitleRows(field, rows);
    }
    if (page) {
        rows << Par;
        if (table->GetTabInMem()) {
            rows << WexgGlobal::MsgCstTabSistema()(Par, RtfLabelStyle, RtfNormalStyle);
            AddSystemRecordRows(table, rows);
        }
    }
    QStringList details;
    for (int i = 0; i < table->DictFieldCount(); ++i) {
        TDictField* field = table->GetDictFields(i);
        if (!isDetail(field))
            continue;
        // The details heading is added once, before the first detail field.
        if (page && details.isEmpty())
            rows << WexgGlobal::MsgCstDettagli()(Par, RtfSectionStyle) << Par;
        // The detail table names are collected now and visited after the loop, so this page's rows
        // are complete first.
        details << field->GetFldLkTable();
        if (page)
            AddFormFieldTitleRows(field, rows);
    }
    for (const QString& name : details) {
        TPermaHolder<TDictTable> detail(TDictTable::RetrieveByPhName(ConnectorOf(table), name));
        // A missing detail table throws. Topics already added to the project stay there.
        if (!detail)
            throw EDictionaryError(WexgGlobal::MsgErrTabellaNonTrovata()(name));
        // Each detail is written as a full page numbered by its help id times 10000, with its
        // description as the subtitle, before this table's own topic is added.
        AddFunctionFormTopic(detail.Get(), TableTopicNumber(detail->GetId_help()), project, written, ffmPage,
                             detail->GetDescription());
    }
    // Outside page mode nothing more is written.
    if (!page)
        return;
    rows << Par << RtfFooterRow;
    AddTopic(number, rows, project, table->GetDescription(), table->GetDescription());
}

void AddMenuFunctionRow(TPermaConnector* connector, const QString& tableName, const QString& className,
                        const QString& indent, QStringList& rows, const QString& caption)
{
    int idHelp = 0;
    QString description;
    QString tabLgName;
    bool tabCache = false;
    // A class unknown to the dictionary gives the table name and a trailing tab. A class with a
    // help number gives the indent, a dash and a jump on the caption. Otherwise the caption is
    // plain text.
    if (!GetDictTableInfo(connector, className, idHelp, description, tabLgName, tabCache))
        rows << Par + RtfNormalStyle + RtfText(tableName) + Tab + RtfNormalStyle;
    else if (idHelp != 0)
        rows << Par + indent + QStringLiteral(" - ") + HelpJump(caption, TableTopicNumber(idHelp));
    else
        rows << Par + RtfNormalStyle + indent + QStringLiteral(" - ") + Tab + RtfNormalStyle + RtfText(caption);
}

}  // namespace corvix::CorvixHelpGen
