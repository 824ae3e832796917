// Structure comparison and SQL text helpers of the database library.

#include "VtDbLib.h"

#include "Exceptions.h"
#include "Formats.h"
#include "Object.h"
#include "VtMultiLanguage.h"
#include "VtStrUtils.h"

#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>

namespace corvix {

namespace {

// Carriage return plus line feed. It separates reported differences and the lines of generated
// SQL.
const QString kCrLf = QStringLiteral("\r\n");

QString LineOrEmpty(const TStrings* lines, int index)
{
    // A null list or an index out of range gives an empty string, so a missing or shorter
    // default-value list compares as empty defaults.
    return lines && index >= 0 && index < lines->Count() ? lines->Strings(index) : QString();
}

}  // namespace

TFieldDef* FindCollectionItemByName(const TFieldDefs& collection, const QString& name)
{
    // IndexOf does the name lookup. A missing name gives null instead of a negative index.
    const int index = collection.IndexOf(name);
    return index < 0 ? nullptr : collection[index];
}

TIndexDef* FindIndexDefByName(const TIndexDefs& indexDefs, const QString& name)
{
    const int index = indexDefs.IndexOf(name);
    return index < 0 ? nullptr : indexDefs[index];
}

TIndexDef* FindIndexDefByFields(const TIndexDefs& indexDefs, const QString& fields)
{
    // Linear scan that returns the first index whose field list matches ignoring case, e.g.
    // "ID;NAME" matches "id;name". The index name plays no part in the match.
    for (int i = 0; i < indexDefs.Count(); ++i)
        if (SameTextNoCase(indexDefs[i]->Fields, fields))
            return indexDefs[i];
    return nullptr;
}

QString IndexOptionsText(TIndexOptions options)
{
    // The option names in a fixed order, joined by "; ", e.g. Primary and Unique give "Primary;
    // Unique". An empty set gives an empty string.
    static const std::pair<TIndexOption, const char*> names[] = {
        {ixPrimary, "Primary"},       {ixUnique, "Unique"},
        {ixDescending, "Descending"}, {ixCaseInsensitive, "CaseInsensitive"},
        {ixExpression, "Expression"}, {ixNonMaintained, "NonMaintained"}};
    QStringList present;
    for (const auto& [option, name] : names)
        if (options.testFlag(option))
            present << QString::fromLatin1(name);
    return present.join(QStringLiteral("; "));
}

namespace {

// Letters outside single-quoted literals upper-cased.
QString DefaultValueKey(const QString& value)
{
    QString key = value;
    bool quoted = false;
    // Each apostrophe toggles the quoted state, e.g. 'abc' || upper becomes 'abc' || UPPER. A
    // doubled apostrophe inside a literal toggles twice and leaves the state as it was.
    for (QChar& c : key) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted)
            c = c.toUpper();
    }
    return key;
}

}  // namespace

bool SameDefaultValue(const QString& a, const QString& b)
{
    // Two defaults are equal when they differ only in the case of letters outside literals:
    // getdate() equals GETDATE(), but 'a' and 'A' differ.
    return DefaultValueKey(a) == DefaultValueKey(b);
}

// Returns the differences between one dictionary field and its database field, concatenated
// without separators, or empty when they match. A name mismatch is returned alone and skips all
// other checks. For views and stored procedures only size, precision and type are compared. The
// required flag and the default value are compared only for tables.
QString CompareFieldDefs(const TFieldDef& dictDef, const TFieldDef& dbDef, int index, bool isView, bool isSP,
                         const QString& dictDefault, const QString& dbDefault)
{
    const QString& name = dictDef.Name;
    if (dictDef.Name.toUpper() != dbDef.Name.toUpper())
        return Format(VtDbLib::ERR_NOME_CAMPO_DIVERSO(), {index, name, dbDef.Name});
    QString result;
    if (dictDef.Size != dbDef.Size)
        result += Format(VtDbLib::ERR_DIM_CAMPO_DIVERSA(), {name, dictDef.Size, dbDef.Size});
    if (dictDef.Precision != dbDef.Precision)
        result += Format(VtDbLib::ERR_PREC_CAMPO_DIVERSA(), {name, dictDef.Precision, dbDef.Precision});
    if (dictDef.DataType != dbDef.DataType)
        result += Format(VtDbLib::ERR_TIPO_CAMPO_DIVERSO(),
                         {name, GetFieldTypeName(dictDef.DataType), GetFieldTypeName(dbDef.DataType)});
    if (isView || isSP)
        return result;
    if (dictDef.Required() != dbDef.Required())
        result += Format(VtDbLib::ERR_OBBL_CAMPO_DIVERSO(),
                         {name, BoolToYesNo(dictDef.Required()), BoolToYesNo(dbDef.Required())});
    if (!SameDefaultValue(dictDefault, dbDefault))
        result += Format(VtDbLib::ERR_DEFAULT_CAMPO_DIVERSO(), {name, dictDefault, dbDefault});
    return result;
}

bool CheckFieldDefsEqual(const TFieldDefs& dictDefs, const TFieldDefs& dbDefs, bool isView, bool isSP,
                         const TStrings* dictDefaults, const TStrings* dbDefaults, bool raiseError)
{
    // Differing counts fail at once, before any field is compared.
    if (dictDefs.Count() != dbDefs.Count()) {
        if (raiseError)
            DatabaseError(Format(VtDbLib::ERR_NUM_CAMPI_DIVERSI() + kCrLf, {dictDefs.Count(), dbDefs.Count()}));
        return false;
    }
    // Database fields by upper-cased name, the first of each name.
    QHash<QString, int> dbPositions;
    // Filling runs backwards, so for a duplicate name the lower position is inserted last and
    // wins.
    for (int i = dbDefs.Count() - 1; i >= 0; --i)
        dbPositions.insert(dbDefs[i]->Name.toUpper(), i);
    QString differences;
    for (int i = 0; i < dictDefs.Count(); ++i) {
        const TFieldDef& dictDef = *dictDefs[i];
        // Fields are matched by name, not by position, so reordered columns still compare. The i
        // passed on is the dictionary position used in the messages.
        const int position = dbPositions.value(dictDef.Name.toUpper(), -1);
        if (position < 0) {
            differences += Format(VtDbLib::ERR_CAMPO_NON_TROVATO() + kCrLf, {dictDef.Name});
            continue;
        }
        // Each default list is indexed by its own side's position: the dictionary list by i and
        // the database list by the position found.
        const QString text = CompareFieldDefs(dictDef, *dbDefs[position], i, isView, isSP, LineOrEmpty(dictDefaults, i),
                                              LineOrEmpty(dbDefaults, position));
        if (!text.isEmpty())
            differences += text + kCrLf;
    }
    if (differences.isEmpty())
        return true;
    // All differences are reported in one error under the heading message, one difference text per
    // line.
    if (raiseError)
        DatabaseError(VtDbLib::ERR_STRUTTURA_CAMPI_DIVERSA() + kCrLf + differences);
    return false;
}

QString CompareIndexDefs(const TIndexDef& dictDef, const TIndexDef& dbDef)
{
    // Names compare ignoring case. A name mismatch is returned alone, as with fields.
    if (!SameTextNoCase(dictDef.Name, dbDef.Name))
        return Format(VtDbLib::ERR_NOME_INDICE_DIVERSO(), {dictDef.Name, dbDef.Name});
    QString result;
    if (!SameTextNoCase(dictDef.Fields, dbDef.Fields))
        result += Format(VtDbLib::ERR_CAMPI_INDICE_DIVERSI(), {dictDef.Index(), dictDef.Fields, dbDef.Fields});
    if (dictDef.Options != dbDef.Options)
        result += Format(VtDbLib::ERR_OPZIONI_INDICE_DIVERSE(),
                         {dictDef.Name, IndexOptionsText(dictDef.Options), IndexOptionsText(dbDef.Options)});
    return result;
}

bool CheckIndexDefsEqual(const TIndexDefs& dictDefs, const TIndexDefs& dbDefs, bool isView, bool isSP, bool raiseError)
{
    // Views and stored procedures have no indexes to compare. The database may hold more indexes
    // than the dictionary, but not fewer.
    if (isView || isSP)
        return true;
    if (dbDefs.Count() < dictDefs.Count()) {
        if (raiseError)
            DatabaseError(Format(VtDbLib::ERR_NUM_INDICI_DIVERSI() + kCrLf, {dictDefs.Count(), dbDefs.Count()}));
        return false;
    }
    bool result = true;
    for (int i = 0; i < dictDefs.Count(); ++i) {
        const TIndexDef& dictDef = *dictDefs[i];
        // The lookup is by field list, so an index under another name in the database is still
        // found and then reported for its name.
        const TIndexDef* dbDef = FindIndexDefByFields(dbDefs, dictDef.Fields);
        if (!dbDef) {
            if (raiseError)
                DatabaseError(Format(VtDbLib::ERR_INDICE_NON_TROVATO() + kCrLf, {dictDef.Name}));
            // A missing index ends the check at once. A structure difference lets the loop go on
            // to the next index.
            return false;
        }
        const QString text = CompareIndexDefs(dictDef, *dbDef);
        if (text.isEmpty())
            continue;
        if (raiseError)
            DatabaseError(VtDbLib::ERR_STRUTTURA_INDICI_DIVERSA() + kCrLf + text);
        result = false;
    }
    return result;
}

QString GetPrimaryKeyName(const QString& tableName)
{
    // e.g. table ORDERS gives PK_ORDERS.
    return QStringLiteral("PK_") + tableName;
}

QString BuildInsertStatement(const TFields& fields, const QString& tableName)
{
    QStringList names;
    QStringList params;
    for (const TField* field : fields) {
        names << field->FieldName();
        params << QLatin1Char(':') + field->FieldName();
    }
    const QString separator = QStringLiteral(",") + kCrLf;
    // Column names and :name parameters follow field order, one per line, e.g. fields A and B of
    // table T give INSERT INTO T, then (A, B) and VALUES (:A, :B), each item on its own line.
    return QStringLiteral("INSERT INTO ") + tableName + kCrLf + QStringLiteral("(") + kCrLf + names.join(separator) +
           kCrLf + QStringLiteral(")") + kCrLf + QStringLiteral("VALUES") + kCrLf + QStringLiteral("(") + kCrLf +
           params.join(separator) + kCrLf + QStringLiteral(")");
}

namespace {

// A localized column: a language code of the data languages followed by "_".
bool IsTranslationColumn(const QString& name)
{
    // A name such as XYZ_TEXT counts as localized only when its first three characters are found
    // in DataLanguages() and the fourth character is an underscore.
    return name.size() >= 4 && name.at(3) == QLatin1Char('_') && DataLanguages().contains(name.left(3));
}

}  // namespace

QString BuildUpdateStatement(const TFields& fields, const QString& tableName, const QStringList& keyFields,
                             TVtAppendMode appendMode)
{
    // Key fields are required, so the WHERE clause gets at least one condition.
    Assert(!keyFields.isEmpty(), QStringLiteral("Primary key fields not specified for table ") + tableName);
    QStringList sets;
    for (const TField* field : fields) {
        const QString name = field->FieldName();
        // Key columns appear only in WHERE, never in SET. The match ignores case.
        if (keyFields.contains(name, Qt::CaseInsensitive))
            continue;
        // Other modes set every non-key column. In amTranslations mode only localized columns are
        // set, and COALESCE keeps a value already stored, so the parameter fills only a null
        // column.
        if (appendMode != amTranslations)
            sets << name + QStringLiteral(" = :") + name;
        else if (IsTranslationColumn(name))
            sets << name + QStringLiteral(" = COALESCE(") + name + QStringLiteral(",:") + name + QLatin1Char(')');
    }
    QStringList conditions;
    for (const QString& key : keyFields)
        conditions << QLatin1Char('(') + key + QStringLiteral(" = :") + key + QLatin1Char(')');
    // Example: keys ID and fields ID, NAME give UPDATE T SET NAME = :NAME, two line breaks, then
    // WHERE (ID = :ID). Several keys are joined with and.
    return QStringLiteral("UPDATE ") + tableName + QStringLiteral(" SET ") + sets.join(QStringLiteral(",") + kCrLf) +
           kCrLf + kCrLf + QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" and "));
}

void FieldsToParams(const TFields& fields, TParams& params)
{
    // Type and value go to the parameter of the same name. Fields without a parameter are skipped,
    // and parameters without a field keep their values.
    for (TField* field : fields) {
        TParam* param = params.FindParam(field->FieldName());
        if (!param)
            continue;
        param->SetDataType(field->DataType());
        param->SetValue(field->Value());
    }
}

// --- Script splitting ---------------------------------------------------------------------------

namespace {

// Cuts a script line by line. Comments are removed and, with a short separator, statements are
// cut at the separator; both only outside string literals and quoted identifiers, whose state
// carries over from line to line.
class TScriptSplitter {
public:
    // A separator longer than one character turns on line mode: it must stand alone on a line
    // (e.g. GO), and lines are never cut. The line is upper-cased before the comparison, so a
    // line-mode separator has to be given in upper case. A one-character separator such as ; is
    // searched for inside lines.
    TScriptSplitter(const QString& separator, TStrings& statements)
        : separator_(separator), lineMode_(separator.size() > 1), statements_(statements)
    {}

    void AddLine(const QString& line)
    {
        // The quote state from before the comments are stripped tells whether the line starts
        // inside a literal. Such a line is never dropped as blank or taken as a separator.
        const QChar quoteAtStart = quote_;
        const QString text = WithoutComments(line);
        if (quoteAtStart.isNull()) {
            const QString trimmed = text.trimmed();
            // Outside literals, blank lines and lines that start with -- are dropped. A -- later
            // in a line stays in the text.
            if (trimmed.isEmpty() || trimmed.startsWith(QStringLiteral("--")))
                return;
            if (lineMode_ && trimmed.toUpper() == separator_) {
                Emit();
                return;
            }
        }
        if (lineMode_)
            Append(text, false);
        else
            CutAtSeparators(text, quoteAtStart);
    }

    void Finish() { Emit(); }

private:
    // The line without its comments; quotes opened or closed on the line update quote_.
    QString WithoutComments(const QString& line)
    {
        QString result;
        for (int i = 0; i < line.size(); ++i) {
            const QChar c = line.at(i);
            if (inComment_) {
                if (QStringView(line).mid(i, 2) == u"*/") {
                    inComment_ = false;
                    ++i;
                }
                continue;
            }
            if (quote_.isNull() && QStringView(line).mid(i, 2) == u"/*") {
                inComment_ = true;
                ++i;
                continue;
            }
            UpdateQuote(c);
            result += c;
        }
        return result;
    }

    void UpdateQuote(QChar c)
    {
        // A single or double quote opens a literal, and only the same character closes it, so "
        // inside '...' is text. A doubled quote closes and reopens the literal, leaving the state
        // unchanged.
        if (quote_.isNull() && (c == QLatin1Char('\'') || c == QLatin1Char('"')))
            quote_ = c;
        else if (c == quote_)
            quote_ = QChar();
    }

    void CutAtSeparators(const QString& text, QChar quoteAtStart)
    {
        // WithoutComments already moved quote_ to the line's end. It is reset to the line's start
        // so the quotes are tracked again in step with the separator search.
        quote_ = quoteAtStart;
        int start = 0;
        // A line that starts inside a literal joins the previous text without an extra line break.
        bool continues = !quoteAtStart.isNull();
        for (int i = 0; !separator_.isEmpty() && i < text.size(); ++i) {
            // Example with ;: the line a; b emits a and keeps " b" pending.
            if (quote_.isNull() && QStringView(text).mid(i).startsWith(separator_)) {
                // Emit may switch the separator: skip what was matched.
                const qsizetype matched = separator_.size();
                current_ += text.mid(start, i - start);
                Emit();
                i += matched - 1;
                start = i + 1;
                continues = false;
                continue;
            }
            UpdateQuote(text.at(i));
        }
        // The text after the last separator stays pending, ending in a line break.
        Append(text.mid(start) + kCrLf, continues);
    }

    // Lines are joined with a line break; a line continuing a literal follows the line break
    // that ended the line before, so the literal keeps its text.
    void Append(const QString& text, bool continuesLiteral)
    {
        if (!current_.isEmpty() && !continuesLiteral)
            current_ += kCrLf;
        current_ += text;
    }

    void Emit()
    {
        // Trimming removes the line breaks that Append added. An empty statement, e.g. from ;;, is
        // not added.
        const QString statement = current_.trimmed();
        current_.clear();
        if (statement.isEmpty() || SwitchTerminator(statement))
            return;
        statements_.Add(statement);
    }

    // "SET TERM new": the separator becomes new; the command itself is no statement.
    bool SwitchTerminator(const QString& statement)
    {
        // Matched against the whole trimmed statement. In line mode the separator never changes.
        static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                                QRegularExpression::CaseInsensitiveOption);
        if (lineMode_)
            return false;
        const QRegularExpressionMatch match = setTerm.match(statement);
        if (!match.hasMatch())
            return false;
        // Example: SET TERM ^ ; emits SET TERM ^, after which ^ ends statements and ; is plain
        // text.
        separator_ = match.captured(1);
        return true;
    }

    QString separator_;
    bool lineMode_;
    TStrings& statements_;
    QString current_;
    bool inComment_ = false;
    QChar quote_;
};

}  // namespace

void SplitSQLScript(const QString& script, const QString& separator, TStrings& statements)
{
    // Statements are added in script order. Finish emits whatever follows the last separator.
    statements.Clear();
    TScriptSplitter splitter(separator, statements);
    for (const QString& line : SplitLines(script))
        splitter.AddLine(line);
    splitter.Finish();
}

// --- Field helpers ------------------------------------------------------------------------------

void SetFieldValueSilently(TField* field, const QVariant& value)
{
    // The guard restores both handlers and the read-only flag even when SetValue fails, so only
    // the value changes.
    const TFieldNotifyEvent onChange = field->OnChange;
    const TFieldNotifyEvent onValidate = field->OnValidate;
    const bool readOnly = field->ReadOnly();
    const auto restore = Finally([&] {
        field->OnChange = onChange;
        field->OnValidate = onValidate;
        field->SetReadOnly(readOnly);
    });
    field->OnChange = nullptr;
    field->OnValidate = nullptr;
    field->SetReadOnly(false);
    field->SetValue(value);
}

namespace {

QString TextWithoutGetText(TField* field, bool displayText)
{
    // The handler is restored by the guard even when reading the text fails.
    const TFieldGetTextEvent onGetText = field->OnGetText;
    const auto restore = qScopeGuard([&] { field->OnGetText = onGetText; });
    field->OnGetText = nullptr;
    return displayText ? field->DisplayText() : field->Text();
}

}  // namespace

QString GetFieldDisplayTextNoEvent(TField* field)
{
    return TextWithoutGetText(field, true);
}

QString GetFieldTextNoEvent(TField* field)
{
    return TextWithoutGetText(field, false);
}

}  // namespace corvix
