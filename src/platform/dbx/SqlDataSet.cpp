/*
 * Keeps every row a statement returns in memory, in the form the record slots use, and serves
 * records, bookmarks and RecNo from that vector by row index. InternalOpen either reads Firebird
 * schema rows or runs the command through ExecCommand. ExecCommand reuses the prepared statement
 * or prepares a new one that the caller owns. DescribeFields then builds the field definitions
 * from the statement's columns, and OpenQuery reads all rows before the statement closes. Changing
 * the connection, command text or command type requires a closed dataset and drops the prepared
 * statement. Provider support derives the table name from the command text, reads its primary key
 * and holds one transaction at a time in transaction_.
 */
#include "SqlDataSet.h"

#include "Bcd.h"
#include "DateTime.h"
#include "FirebirdDatabase.h"

#include <QRegularExpression>

namespace corvix {

namespace {

const char* const SMissingConnection = "SQLConnection property required for this operation";
const char* const SNoCommand = "No SQL statement available";

// The exact value of a number of the statement: TBcd as Firebird's client gives NUMERIC and
// DECIMAL values, or a decimal text or a number of another driver.
TBcd ExactValue(const QVariant& value, int scale)
{
    if (value.typeId() == qMetaTypeId<TBcd>())
        return value.value<TBcd>();
    // A TBcd is returned as it is. Decimal text is parsed, integers are taken at scale 0, and any
    // other value goes through its double at the given scale.
    TBcd exact;
    if (value.typeId() == QMetaType::QString && TBcd::TryParse(value.toString(), exact))
        return exact;
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
        return TBcd::FromScaled(value.toLongLong(), 0);
    return TBcd::FromDouble(value.toDouble(), scale);
}

double TimeToDays(const QTime& time)
{
    // A time becomes the fraction of a day it has passed; 12:00 is 43200000 / 86400000 = 0.5.
    return time.msecsSinceStartOfDay() / 86400000.0;
}

// A value of the driver as the record slot of a field of that definition holds it.
QVariant SlotValue(const QVariant& value, const TFieldDef& def)
{
    // A null stays an empty QVariant whatever the field type, so null and zero are kept apart.
    if (value.isNull())
        return {};
    switch (def.DataType) {
    case ftDate: return QDateToDateTime(value.toDate());
    case ftTime: return TimeToDays(value.toTime());
    case ftDateTime:
    case ftTimeStamp:
        // A driver may hand a date-time field a plain date; that date is converted as a date.
        return value.typeId() == QMetaType::QDate ? QDateToDateTime(value.toDate())
                                                  : QDateTimeToDateTime(value.toDateTime());
    case ftCurrency:
    // Currency and BCD slots hold a currency, read at scale 4.
    case ftBCD: return QVariant::fromValue(ExactValue(value, 4).ToCurrency());
    // def.Size serves as the scale, both for the conversion and for the rounding.
    case ftFMTBcd: return QVariant::fromValue(ExactValue(value, def.Size).Rounded(def.Size));
    case ftFloat: return value.toDouble();
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: return value.toInt();
    case ftLargeint: return value.toLongLong();
    case ftBoolean: return value.toBool();
    case ftMemo:
    case ftFmtMemo:
    // Memo slots hold bytes, and text from the driver is stored UTF-8 encoded.
    case ftWideMemo: return value.typeId() == QMetaType::QString ? value.toString().toUtf8() : value.toByteArray();
    case ftBlob:
    case ftGraphic:
    case ftBytes:
    case ftVarBytes: return value.toByteArray();
    default: return value.toString();
    }
}

}  // namespace

TCustomSQLDataSet::TCustomSQLDataSet(TComponent* owner) : TDataSet(owner)
{
    // A bookmark holds the row index as an int.
    SetBookmarkSize(sizeof(int));
}

TCustomSQLDataSet::~TCustomSQLDataSet()
{
    // Exceptions from Close are swallowed so the destructor still drops the statement and
    // unregisters from the connection.
    try {
        Close();
    } catch (...) {
    }
    preparedQuery_.reset();
    if (connection_)
        connection_->UnregisterDataSet(this);
}

void TCustomSQLDataSet::SetSQLConnection(TSQLConnection* connection)
{
    // Setting the same connection again returns before CheckInactive, so it works while the
    // dataset is open.
    if (connection == connection_)
        return;
    CheckInactive();
    // The prepared statement belongs to the old connection, so it is dropped before the switch.
    SetPrepared(false);
    if (connection_)
        connection_->UnregisterDataSet(this);
    connection_ = connection;
    if (connection_)
        connection_->RegisterDataSet(this);
}

TSQLConnection* TCustomSQLDataSet::CheckConnection()
{
    if (!connection_)
        DatabaseError(QString::fromLatin1(SMissingConnection), this);
    // A closed connection is opened on demand here, not raised as an error.
    if (!connection_->Connected())
        connection_->Open();
    return connection_;
}

void TCustomSQLDataSet::SetCommandText(const QString& value)
{
    if (value == commandText_)
        return;
    CheckInactive();
    SetPrepared(false);
    commandText_ = value;
    // Marks the field definitions stale, so they are read again for the new text.
    FieldDefs().SetUpdated(false);
    // The old parameters are copied first, so values of names that survive the reparse are put
    // back.
    if (paramCheck_ && commandType_ == ctQuery) {
        const TParams old = params_;
        params_.ParseSQL(value, true);
        params_.AssignValues(old);
    }
}

void TCustomSQLDataSet::SetCommandType(TSQLCommandType value)
{
    if (value == commandType_)
        return;
    CheckInactive();
    commandType_ = value;
    const QString text = commandText_;
    // Clearing the text first makes SetCommandText see a change, which reparses the parameters
    // under the new type.
    commandText_.clear();
    SetCommandText(text);
}

void TCustomSQLDataSet::SetSchemaInfo(TSchemaType type, const QString& objectName, const QString& pattern,
                                      const QString&)
{
    CheckInactive();
    schemaType_ = type;
    schemaObject_ = objectName;
    schemaPattern_ = pattern;
    FieldDefs().SetUpdated(false);
}

QString TCustomSQLDataSet::SelectText() const
{
    switch (commandType_) {
    case ctTable:
    // Tables and stored procedures are read with a generated select; TableName "CUSTOMER" gives
    // "SELECT * FROM CUSTOMER".
    case ctStoredProc: return QStringLiteral("SELECT * FROM ") + commandText_;
    case ctQuery: break;
    }
    return commandText_;
}

std::unique_ptr<TSQLCommand> TCustomSQLDataSet::PrepareQuery(const QString& text)
{
    if (text.trimmed().isEmpty())
        DatabaseError(QString::fromLatin1(SNoCommand), this);
    TParams parsed;
    // Only the text ParseSQL returns is prepared. The parsed list is thrown away, and params_
    // supplies the values at execution.
    const QString statement = paramCheck_ ? parsed.ParseSQL(text, false) : text;
    return CheckConnection()->Prepare(statement);
}

TSQLCommand* TCustomSQLDataSet::ExecCommand(std::unique_ptr<TSQLCommand>& own)
{
    TSQLCommand* command = preparedQuery_.get();
    if (!command) {
        own = PrepareQuery(SelectText());
        command = own.get();
    }
    // Both paths bind the dataset's own parameters, in order.
    command->Execute(&params_);
    return command;
}

void TCustomSQLDataSet::SetPrepared(bool value)
{
    if (value == prepared_)
        return;
    if (value) {
        // Prepared now from the current SelectText. SetCommandText and SetSQLConnection drop it
        // again, so it never runs stale text.
        preparedQuery_ = PrepareQuery(SelectText());
        // Kept for runs to come: it holds no transaction of its prepare, so its first run sees
        // what others commit until then.
        preparedQuery_->Close();
    } else {
        preparedQuery_.reset();
    }
    prepared_ = value;
}

int TCustomSQLDataSet::ExecSQL(bool execDirect)
{
    CheckInactive();
    TSQLConnection* connection = CheckConnection();
    if (execDirect) {
        // The direct path sends the text without binding parameters.
        rowsAffected_ = connection->ExecuteDirect(SelectText());
        return rowsAffected_;
    }
    std::unique_ptr<TSQLCommand> own;
    TSQLCommand* command = ExecCommand(own);
    rowsAffected_ = corvix::RowsAffected(*command, SelectText());
    // The statement is closed here, but the prepared one stays for later runs; an own statement is
    // freed when the function returns.
    command->Close();
    return rowsAffected_;
}

// ---- opening ----------------------------------------------------------------------------------

void TCustomSQLDataSet::InternalOpen()
{
    rows_.clear();
    if (schemaType_ != stNoSchema)
        OpenSchema();
    else
        OpenQuery();
    FieldDefs().SetUpdated(true);
    // Default fields are created only when no persistent fields exist; InternalClose destroys only
    // default ones.
    if (FieldCount() == 0) {
        CreateFields();
        SetDefaultFields(true);
    }
    BindFields(true);
    // The cursor starts before the first row, at -1.
    cursor_ = -1;
    open_ = true;
    if (schemaType_ == stNoSchema)
        MarkKeyFields();
}

void TCustomSQLDataSet::OpenSchema()
{
    TSQLConnection* connection = CheckConnection();
    if (!connection->IsFirebird())
        DatabaseError(
            QStringLiteral("Schema information is not available for the driver \"%1\"").arg(connection->DriverName()),
            this);
    // Schema datasets use the fixed column layout of their schema type.
    InternalInitFieldDefs();
    rows_ = ReadFirebirdSchema(connection, schemaType_, schemaObject_, schemaPattern_);
}

void TCustomSQLDataSet::OpenQuery()
{
    std::unique_ptr<TSQLCommand> own;
    TSQLCommand* command = ExecCommand(own);
    // Declared after `own`, so the statement is closed even when reading throws, and closed before
    // `own` frees it.
    const auto close = Finally([command] { command->Close(); });
    DescribeFields(*command);
    TFieldDefs& defs = FieldDefs();
    const int count = defs.Count();
    while (command->Next()) {
        QVector<QVariant> row(count);
        for (int i = 0; i < count; ++i)
            row[i] = SlotValue(command->Value(i), *defs[i]);
        rows_.push_back(std::move(row));
    }
}

void TCustomSQLDataSet::DescribeFields(const TSQLCommand& command)
{
    TFieldDefs& defs = FieldDefs();
    defs.Clear();
    const QList<TSQLColumn> columns = command.Columns();
    for (int i = 0; i < columns.size(); ++i) {
        const TSQLColumn& column = columns[i];
        QString name = column.Name;
        // Duplicate column names get suffixes. Three "ID" columns become "ID", "ID_1" and "ID_2",
        // because each candidate is tested against the definitions added so far.
        for (int n = 1; defs.IndexOf(name) >= 0; ++n)
            name = column.Name + QLatin1Char('_') + QString::number(n);
        TFieldDef* def = defs.Add(name, column.DataType, column.Size, column.Required);
        def->Precision = column.Precision;
        // FieldNo counts from 1.
        def->FieldNo = i + 1;
    }
}

void TCustomSQLDataSet::InternalInitFieldDefs()
{
    if (schemaType_ != stNoSchema) {
        FieldDefs().Clear();
        int fieldNo = 0;
        for (const TSchemaColumn& column : SchemaColumns(schemaType_))
            FieldDefs().Add(QString::fromLatin1(column.Name), column.DataType, column.Size)->FieldNo = ++fieldNo;
        return;
    }
    // The driver describes the columns of a running query: a select runs, its rows unread.
    static const QRegularExpression select(QStringLiteral("^\\s*(SELECT|WITH)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    FieldDefs().Clear();
    // Only a SELECT or WITH text is run to describe its columns. Any other statement is never
    // executed here and leaves no field definitions.
    if (!select.match(SelectText()).hasMatch())
        return;
    std::unique_ptr<TSQLCommand> own;
    TSQLCommand* command = ExecCommand(own);
    const auto close = Finally([command] { command->Close(); });
    DescribeFields(*command);
}

void TCustomSQLDataSet::MarkKeyFields()
{
    if (!connection_ || !connection_->IsFirebird())
        return;
    const QString table = PSGetTableName();
    if (table.isEmpty())
        return;
    // Key names from the catalogue that match no field are skipped.
    for (const QString& name : ReadFirebirdPrimaryKey(connection_, CatalogueTableName(table)))
        if (TField* field = FindField(name))
            field->SetProviderFlags(field->ProviderFlags() | pfInKey);
}

void TCustomSQLDataSet::InternalClose()
{
    BindFields(false);
    if (DefaultFields())
        DestroyFields();
    rows_.clear();
    // Releases the row memory itself, not just the rows.
    rows_.shrink_to_fit();
    cursor_ = -1;
    open_ = false;
}

void TCustomSQLDataSet::DoAfterClose()
{
    TDataSet::DoAfterClose();
    // Runs after the base handler so the connection sees a fully closed dataset; without
    // KeepConnection this may close the connection.
    if (connection_)
        connection_->DataSetClosed();
}

// ---- records ----------------------------------------------------------------------------------

TGetResult TCustomSQLDataSet::GetRecord(TRecordBuffer buffer, TGetMode mode, bool)
{
    // GetListRecord moves the cursor over the row count, and the callback copies row i and its
    // bookmark into the buffer.
    return GetListRecord(cursor_, static_cast<int>(rows_.size()), mode, buffer, [this](int i, TRecordBuffer b) {
        b->Data = rows_[i];
        b->Bookmark = IdBookmark(i);
    });
}

int TCustomSQLDataSet::RecordCount() const
{
    return static_cast<int>(rows_.size());
}

int TCustomSQLDataSet::RecNo() const
{
    if (!open_ || IsEmpty() || !ActiveBuffer())
        return -1;
    // RecNo is the row index plus one, so the first row is 1; a closed or empty dataset answers
    // -1.
    return BookmarkId(ActiveBuffer()->Bookmark) + 1;
}

bool TCustomSQLDataSet::BookmarkValid(const TBookmark& bookmark)
{
    const int id = BookmarkId(bookmark);
    return id >= 0 && id < static_cast<int>(rows_.size());
}

int TCustomSQLDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b)
{
    const int x = BookmarkId(a);
    const int y = BookmarkId(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

void TCustomSQLDataSet::InternalGotoBookmark(const TBookmark& bookmark)
{
    if (!BookmarkValid(bookmark))
        DatabaseError(DbMessage(dbmsg::SBookmarkNotFound), this);
    cursor_ = BookmarkId(bookmark);
}

void TCustomSQLDataSet::DoSetRecNo(int value)
{
    // A RecNo outside 1..RecordCount is ignored without an error.
    if (value < 1 || value > static_cast<int>(rows_.size()))
        return;
    CheckBrowseMode();
    DoBeforeScroll();
    cursor_ = value - 1;
    Resync(TResyncModes(TResyncMode::rmExact) | TResyncMode::rmCenter);
    DoAfterScroll();
}

// ---- provider support -------------------------------------------------------------------------

QString TCustomSQLDataSet::PSGetTableName()
{
    if (commandType_ == ctTable)
        return commandText_.trimmed();
    // Stored procedures have no table name.
    if (commandType_ != ctQuery)
        return {};
    // The table of a plain "SELECT ... FROM name" over one table, the name plain or quoted, as
    // written.
    static const QRegularExpression single(
        QStringLiteral("^\\s*SELECT\\s.+?\\sFROM\\s+([A-Za-z_][A-Za-z0-9_$]*|\"(?:[^\"]|\"\")+\")"
                       "\\s*(?:$|WHERE\\s|ORDER\\s)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // "SELECT a, b FROM orders WHERE x = 1" gives "orders". A join or "FROM a, b" gives no match,
    // because only the end, WHERE or ORDER may follow the name.
    const QRegularExpressionMatch match = single.match(commandText_);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString CatalogueTableName(const QString& writtenName)
{
    // Quoted names keep their case: "\"Order\"\"s\"" becomes Order"s. Plain names are upper-cased,
    // so orders becomes ORDERS.
    if (writtenName.size() >= 2 && writtenName.startsWith(u'"') && writtenName.endsWith(u'"'))
        return writtenName.mid(1, writtenName.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    return writtenName.toUpper();
}

QStringList TCustomSQLDataSet::PSGetKeyFields()
{
    if (!connection_ || !connection_->IsFirebird())
        return {};
    const QString table = PSGetTableName();
    return table.isEmpty() ? QStringList() : ReadFirebirdPrimaryKey(CheckConnection(), CatalogueTableName(table));
}

int TCustomSQLDataSet::PSExecuteStatement(const QString& sql, const TParams& params)
{
    // Runs a statement of its own per call, separate from the dataset's command and prepared
    // statement.
    const std::unique_ptr<TSQLCommand> command = CheckConnection()->Prepare(sql);
    command->Execute(&params);
    const int rows = corvix::RowsAffected(*command, sql);
    command->Close();
    return rows;
}

bool TCustomSQLDataSet::PSIsReservedWord(const QString& name)
{
    return connection_ && connection_->IsFirebird() && IsFirebirdReservedWord(name);
}

bool TCustomSQLDataSet::PSInTransaction()
{
    return connection_ && connection_->InTransaction();
}

void TCustomSQLDataSet::PSStartTransaction()
{
    // The handle is kept so that PSEndTransaction can end this transaction.
    transaction_ = CheckConnection()->BeginTransaction();
}

void TCustomSQLDataSet::PSEndTransaction(bool commit)
{
    // Without a started transaction, or once the connection is gone, nothing is ended.
    if (!connection_ || !transaction_)
        return;
    if (commit)
        connection_->CommitFreeAndNil(transaction_);
    else
        connection_->RollbackFreeAndNil(transaction_);
}

// ---- TSQLTable --------------------------------------------------------------------------------

TSQLTable::TSQLTable(TComponent* owner) : TCustomSQLDataSet(owner)
{
    // The table name is stored as the command text, and SelectText turns it into a select.
    SetCommandType(ctTable);
}

void TSQLTable::SetTableName(const QString& value)
{
    SetCommandText(value);
    // Index definitions are marked stale along with the field definitions.
    IndexDefs().SetUpdated(false);
}

void TSQLTable::UpdateDefs()
{
    InternalInitFieldDefs();
    FieldDefs().SetUpdated(true);
    IndexDefs().SetUpdated(true);
}

void TSQLTable::InternalInitFieldDefs()
{
    TSQLConnection* connection = CheckConnection();
    // Other drivers take the columns from running the generated select and get no index
    // definitions.
    if (!connection->IsFirebird()) {
        TCustomSQLDataSet::InternalInitFieldDefs();
        IndexDefs().Clear();
        return;
    }
    ReadFirebirdTableDefs(connection, TableName(), FieldDefs(), IndexDefs());
}

void TSQLTable::DescribeFields(const TSQLCommand& command)
{
    // For Firebird the catalogue supplies the definitions in place of the statement's columns;
    // OpenQuery still reads values by position.
    if (SQLConnection()->IsFirebird())
        InternalInitFieldDefs();
    else
        TCustomSQLDataSet::DescribeFields(command);
}

}  // namespace corvix
