/*
 * Talks to a Firebird server through its C API. TFirebirdAttachment holds a database handle and an
 * optional connection transaction, and Prepare gives TFirebirdStatement objects that bind Qt
 * values as parameters and read rows back as QVariants. Without a connection transaction, a
 * statement runs in one of its own, committed after a non-select or when a select's cursor closes.
 * The transaction used for the prepare is reused for the first run, unless the connection has one
 * or any transaction of the process ended since, as counted by transactionsEnded. TDescriptor owns
 * the XSQLDA areas and their value buffers, and library failures are raised as EDatabaseError
 * carrying the library's message text.
 */
#include "FirebirdClient.h"

#include "Bcd.h"
#include "Currency.h"
#include "EventCount.h"
#include "Formats.h"
#include "Object.h"
#include "TerminationSignal.h"
#include "db/Params.h"
#include "dbx/FirebirdDatabase.h"

#include <ibase.h>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace corvix {

namespace {

// The day number of 1858-11-17, where the library counts its dates from.
constexpr qint64 kDateBase = 2400001;
// Time values count ten-thousandths of a second.
constexpr int kTimeUnitsPerMs = 10;
// Blobs are written and read in segments of this size, which stays within the unsigned short
// length a segment call takes.
constexpr int kSegmentSize = 32 * 1024;

// The transactions this process's attachments and statements have ended, counted: a transaction
// started before the last end may not see what that one committed.
TEventCount transactionsEnded;

ISC_STATUS EndTransaction(ISC_STATUS* status, isc_tr_handle* transaction, bool commit)
{
    // Counted before the call, so an end that fails is counted too.
    transactionsEnded.Count();
    return commit ? isc_commit_transaction(status, transaction) : isc_rollback_transaction(status, transaction);
}

QString StatusText(const ISC_STATUS* status)
{
    QStringList lines;
    char buffer[512];
    const ISC_STATUS* vector = status;
    // Each fb_interpret call writes one message and moves the vector on; the messages are joined
    // with CRLF.
    while (fb_interpret(buffer, sizeof buffer, &vector) > 0)
        lines << QString::fromLocal8Bit(buffer);
    return lines.join(QLatin1String("\r\n"));
}

// The library's message as the error of the data layer.
EDatabaseError StatusError(const ISC_STATUS* status)
{
    return EDatabaseError(StatusText(status));
}

[[noreturn]] void RaiseStatus(const ISC_STATUS* status)
{
    throw StatusError(status);
}

void Check(ISC_STATUS result, const ISC_STATUS* status)
{
    // Any non-zero API result raises the message held in status.
    if (result)
        RaiseStatus(status);
}

// A descriptor area of n variables with a buffer for each value.
class TDescriptor {
public:
    // At least one variable, so the area is never empty. sqld, filled in by the library, then
    // gives the count described.
    explicit TDescriptor(int count = 1) { Resize(count); }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;

    void Resize(int count)
    {
        // calloc zero-fills the new area, so a resize drops every variable's description and
        // buffer pointer; a describe must follow.
        area_.reset(static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(qMax(1, count)))));
        area_->version = SQLDA_VERSION1;
        area_->sqln = static_cast<ISC_SHORT>(qMax(1, count));
    }
    XSQLDA* Area() const { return area_.get(); }
    int Count() const { return area_->sqld; }
    XSQLVAR& Var(int index) const { return area_->sqlvar[index]; }
    // Gives every variable a value buffer of its described length and a null indicator.
    void AllocateBuffers()
    {
        buffers_.assign(Count(), {});
        indicators_.assign(Count(), 0);
        for (int i = 0; i < Count(); ++i)
            SetBuffer(i, Var(i).sqllen + ((Var(i).sqltype & ~1) == SQL_VARYING ? 2 : 0));
    }
    // A buffer of that size for the variable, which takes a null indicator; the value is not null
    // until told so (a statement run again must not keep the null of an earlier run).
    char* SetBuffer(int index, int size)
    {
        // At least one byte, so data() never returns null, even for a value of zero length.
        buffers_[index].assign(qMax(size, 1), 0);
        XSQLVAR& var = Var(index);
        var.sqldata = buffers_[index].data();
        indicators_[index] = 0;
        var.sqlind = &indicators_[index];
        // Setting the low bit of sqltype makes every variable with a buffer nullable, so the
        // library reads its indicator.
        var.sqltype |= 1;
        return var.sqldata;
    }

private:
    struct TFree {
        void operator()(XSQLDA* area) const { std::free(area); }
    };
    std::unique_ptr<XSQLDA, TFree> area_;
    std::vector<std::vector<char>> buffers_;
    std::vector<ISC_SHORT> indicators_;
};

int BytesPerChar(int charSet)
{
    // Used to cut CHAR values to their declared length; any other character set id counts one byte
    // per character.
    switch (charSet) {
    case 3: return 3;  // UNICODE_FSS
    case 4: return 4;  // UTF8
    default: return 1;
    }
}

// The exact value of a parameter of an exact-numeric column.
TBcd ExactValue(const QVariant& value, int scale)
{
    // TBcd and Currency keep their exact digits, and a double is converted at the column's scale.
    // Integer and bool types have scale 0. Anything else is parsed as trimmed text, so " 12.50 "
    // reads 12.50, and text that fails to parse is raised.
    if (value.typeId() == qMetaTypeId<TBcd>())
        return value.value<TBcd>();
    if (value.typeId() == qMetaTypeId<Currency>())
        return TBcd::FromCurrency(value.value<Currency>());
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return TBcd::FromDouble(value.toDouble(), scale);
    case QMetaType::Bool: return TBcd::FromScaled(value.toBool() ? 1 : 0, 0);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort: return TBcd::FromScaled(value.toLongLong(), 0);
    default: break;
    }
    TBcd exact;
    if (!TBcd::TryParse(value.toString().trimmed(), exact))
        DatabaseError(QStringLiteral("'%1' is not a valid number").arg(value.toString()));
    return exact;
}

QDate DateValue(const QVariant& value)
{
    // A date-time sent to a DATE keeps only its date.
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
}

ISC_TIME TimeValue(const QTime& time)
{
    // For example, 00:00:01.500 is 1500 ms, stored as 15000 units.
    return static_cast<ISC_TIME>(time.msecsSinceStartOfDay()) * kTimeUnitsPerMs;
}

QTime TimeOf(ISC_TIME time)
{
    // Integer division drops the unit below a millisecond, so 15007 units read as 1500 ms.
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(time / kTimeUnitsPerMs));
}

QDate DateOf(ISC_DATE date)
{
    // ISC_DATE counts days from the base, so adding kDateBase gives the Julian day that QDate
    // takes; stored day 0 is Julian day 2400001.
    return QDate::fromJulianDay(date + kDateBase);
}

QByteArray TextBytes(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QByteArray: return value.toByteArray();
    // 17 significant digits, so a double sent as text reads back as the same value.
    case QMetaType::Double: return QByteArray::number(value.toDouble(), 'g', 17);
    case QMetaType::QDate: return value.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime: return value.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    default: break;
    }
    if (value.typeId() == qMetaTypeId<Currency>())
        return value.value<Currency>().ToString().toLatin1();
    if (value.typeId() == qMetaTypeId<TBcd>())
        return value.value<TBcd>().ToString().toLatin1();
    // Any other type goes as the UTF-8 of its toString text.
    return value.toString().toUtf8();
}

}  // namespace

// ---- attachment -------------------------------------------------------------------------------

struct TFirebirdAttachment::TData {
    isc_db_handle Handle = 0;
    isc_tr_handle Transaction = 0;
    int CharSet = 4;  // the connection's character set id (UTF8 unless told)
    ISC_STATUS_ARRAY Status{};
};

TFirebirdAttachment::TFirebirdAttachment(const QString& database, const QString& userName, const QString& password,
                                         const QString& charSet, const QString& role)
    : data_(std::make_unique<TData>())
{
    // The parameter buffer is a version byte followed by items of one code byte, one length byte
    // and the value. Empty values are left out, and a length byte cannot hold more than 255.
    QByteArray dpb(1, static_cast<char>(isc_dpb_version1));
    const auto add = [&dpb](char item, const QByteArray& value) {
        if (value.isEmpty())
            return;
        if (value.size() > 255)
            DatabaseError(QStringLiteral("Connection parameter too long"));
        dpb.append(item).append(static_cast<char>(value.size())).append(value);
    };
    add(isc_dpb_user_name, userName.toUtf8());
    add(isc_dpb_password, password.toUtf8());
    add(isc_dpb_lc_ctype, charSet.toUtf8());
    add(isc_dpb_sql_role_name, role.toUtf8());
    const QString set = charSet.toUpper();
    // Only UTF8 and UNICODE_FSS mark the connection as multi-byte. Any other name, empty included,
    // gives 0, which makes Text read Latin-1.
    data_->CharSet = set == QLatin1String("UTF8") ? 4 : (set == QLatin1String("UNICODE_FSS") ? 3 : 0);
    const QByteArray path = database.toUtf8();
    const ISC_STATUS attached = isc_attach_database(data_->Status, 0, path.constData(), &data_->Handle,
                                                    static_cast<short>(dpb.size()), dpb.constData());
    // Called right after the attach, whether it succeeded or not, and before Check can raise.
    ReclaimTerminationSignal();
    Check(attached, data_->Status);
}

TFirebirdAttachment::~TFirebirdAttachment()
{
    ISC_STATUS_ARRAY status{};
    // An open connection transaction is rolled back, not committed, when the attachment goes.
    // Errors in the destructor are ignored.
    if (data_->Transaction) {
        CountStatementRun();
        EndTransaction(status, &data_->Transaction, false);
    }
    isc_detach_database(status, &data_->Handle);
}

void TFirebirdAttachment::StartTransaction()
{
    // Starts a transaction on this one attached database. Its handle fills data_->Transaction,
    // which InTransaction and every statement then use.
    Check(isc_start_transaction(data_->Status, &data_->Transaction, 1, &data_->Handle, 0, nullptr), data_->Status);
}

void TFirebirdAttachment::Commit()
{
    Check(EndTransaction(data_->Status, &data_->Transaction, true), data_->Status);
}

void TFirebirdAttachment::Rollback()
{
    CountStatementRun();
    Check(EndTransaction(data_->Status, &data_->Transaction, false), data_->Status);
}

bool TFirebirdAttachment::InTransaction() const
{
    return data_->Transaction != 0;
}

// ---- statement --------------------------------------------------------------------------------

class TFirebirdStatement : public TSQLCommand {
public:
    TFirebirdStatement(TFirebirdAttachment::TData& db, const QString& sql);
    ~TFirebirdStatement() override;

    void Execute(const TParams* params) override;
    QList<TSQLColumn> Columns() const override;
    bool Next() override;
    QVariant Value(int index) const override;
    int RowsAffected() const override { return rowsAffected_; }
    void Close() override;

private:
    // The connection's transaction, or one of the statement's own for this execution: the one
    // the statement was prepared in, when it is the first execution and no transaction of this
    // process ended in between.
    isc_tr_handle* Transaction();
    void EndOwnTransaction(bool commit);
    // Closes the cursor and ends the own transaction of the last execution, not the prepare's.
    void CloseRun();
    void Bind(int index, const QVariant& value);
    void BindBlob(int index, const QByteArray& bytes);
    QVariant ReadBlob(const XSQLVAR& var) const;
    QString Text(const char* data, int size) const
    {
        return data_.CharSet ? QString::fromUtf8(data, size) : QString::fromLatin1(data, size);
    }
    int ReadRowsAffected();

    TFirebirdAttachment::TData& data_;
    isc_stmt_handle statement_ = 0;
    isc_tr_handle own_ = 0;
    // own_ is the transaction of the prepare, not yet used by an execution; the ended
    // transactions counted when the prepare was done.
    bool preparedIn_ = false;
    quint64 preparedAfter_ = 0;
    TDescriptor input_;
    TDescriptor output_;
    int type_ = 0;  // isc_info_sql_stmt_*
    bool open_ = false;
    bool singleton_ = false;  // an executed procedure's one row, not yet read
    int rowsAffected_ = 0;
    std::vector<bool> required_;      // the result columns that are never null
    std::vector<XSQLVAR> described_;  // the parameters as described, before a value changed their type
    mutable ISC_STATUS_ARRAY status_{};
};

TFirebirdStatement::TFirebirdStatement(TFirebirdAttachment::TData& db, const QString& sql) : data_(db)
{
    // Allocated on the connection. The prepare needs a transaction, which Transaction() gives: the
    // connection's one, or a new own_.
    Check(isc_dsql_allocate_statement(status_, &data_.Handle, &statement_), status_);
    const QByteArray text = sql.toUtf8();
    const ISC_STATUS failed =
        isc_dsql_prepare(status_, Transaction(), &statement_, 0, text.constData(), SQL_DIALECT_V6, output_.Area());
    // When the prepare fails, its own transaction is ended at once, before the statement is
    // dropped and the error raised.
    if (own_ && failed) {
        ISC_STATUS_ARRAY ignored{};
        EndTransaction(ignored, &own_, true);
    }
    // The prepare's own transaction is kept for the first execution (see Transaction).
    preparedIn_ = own_ != 0;
    // The count of ended transactions is taken now, so Transaction() can tell whether any
    // transaction of the process ended before the first run.
    preparedAfter_ = transactionsEnded.Value();
    if (failed) {
        const EDatabaseError error = StatusError(status_);
        ISC_STATUS_ARRAY ignored{};
        isc_dsql_free_statement(ignored, &statement_, DSQL_drop);
        throw error;
    }
    // A failure to describe the statement leaves no transaction open.
    auto endPrepared = Finally([this] {
        ISC_STATUS_ARRAY ignored{};
        // exchange clears preparedIn_, so the own transaction is ended at most once. The Dismiss
        // at the end keeps it for the first Execute.
        if (std::exchange(preparedIn_, false))
            EndTransaction(ignored, &own_, true);
    });
    // The prepare described into a one-variable area. More columns need a larger area and a second
    // describe, so 5 columns resize to 5 and describe again.
    if (output_.Area()->sqld > output_.Area()->sqln) {
        output_.Resize(output_.Area()->sqld);
        Check(isc_dsql_describe(status_, &statement_, SQL_DIALECT_V6, output_.Area()), status_);
    }
    for (int i = 0; i < output_.Count(); ++i)
        required_.push_back((output_.Var(i).sqltype & 1) == 0);
    output_.AllocateBuffers();
    // Parameters are described the same way: first into the one-variable area, then again when
    // more are needed.
    Check(isc_dsql_describe_bind(status_, &statement_, SQL_DIALECT_V6, input_.Area()), status_);
    if (input_.Area()->sqld > input_.Area()->sqln) {
        input_.Resize(input_.Area()->sqld);
        Check(isc_dsql_describe_bind(status_, &statement_, SQL_DIALECT_V6, input_.Area()), status_);
    }
    for (int i = 0; i < input_.Count(); ++i)
        described_.push_back(input_.Var(i));
    input_.AllocateBuffers();
    // The answer is a tag byte, a 2-byte little-endian length and the value. The type is read only
    // when the tag comes back.
    const char items[] = {isc_info_sql_stmt_type};
    char buffer[16]{};
    Check(isc_dsql_sql_info(status_, &statement_, sizeof items, items, sizeof buffer, buffer), status_);
    if (buffer[0] == isc_info_sql_stmt_type) {
        const short length = static_cast<short>(isc_vax_integer(buffer + 1, 2));
        type_ = static_cast<int>(isc_vax_integer(buffer + 3, length));
    }
    endPrepared.Dismiss();
}

TFirebirdStatement::~TFirebirdStatement()
{
    // Closes an open cursor, commits any own transaction, then drops the statement, ignoring
    // errors.
    ISC_STATUS_ARRAY ignored{};
    if (open_)
        isc_dsql_free_statement(ignored, &statement_, DSQL_close);
    if (own_)
        EndTransaction(ignored, &own_, true);
    isc_dsql_free_statement(ignored, &statement_, DSQL_drop);
}

isc_tr_handle* TFirebirdStatement::Transaction()
{
    // exchange lets the prepare's transaction serve one run at most. It is given up when the
    // connection has a transaction or when the end count moved, for example prepared at count 4
    // and run at count 5.
    if (std::exchange(preparedIn_, false) && (data_.Transaction || preparedAfter_ != transactionsEnded.Value())) {
        // A transaction ended since the prepare: what it committed must be seen, so the first
        // execution gets a transaction of its own as any other.
        ISC_STATUS_ARRAY ignored{};
        EndTransaction(ignored, &own_, true);
    }
    // A connection transaction always wins. Only without one does the statement start own_, which
    // lasts until EndOwnTransaction or CloseRun.
    if (data_.Transaction)
        return &data_.Transaction;
    if (!own_)
        Check(isc_start_transaction(status_, &own_, 1, &data_.Handle, 0, nullptr), status_);
    return &own_;
}

void TFirebirdStatement::EndOwnTransaction(bool commit)
{
    // Nothing to end when there is no own transaction, for example while running under the
    // connection's.
    if (!own_)
        return;
    // A failed commit is raised. A rollback happens on an error path, so its own failure is
    // ignored and the first error is kept.
    if (commit) {
        Check(EndTransaction(status_, &own_, true), status_);
    } else {
        CountStatementRun();
        ISC_STATUS_ARRAY ignored{};
        EndTransaction(ignored, &own_, false);
    }
}

void TFirebirdStatement::Execute(const TParams* params)
{
    // Ends the last run first: it closes an open cursor and commits that run's own transaction,
    // but not one kept from the prepare.
    CloseRun();
    CountStatementRun();
    isc_tr_handle* transaction = Transaction();
    try {
        for (int i = 0; i < input_.Count(); ++i)
            Bind(i, params && i < params->Count() ? ParamQtValue(*params->Items(i)) : QVariant());
        const bool select = type_ == isc_info_sql_stmt_select || type_ == isc_info_sql_stmt_select_for_upd;
        if (select) {
            Check(isc_dsql_execute(status_, transaction, &statement_, SQL_DIALECT_V6, input_.Area()), status_);
            open_ = true;
            return;  // the own transaction ends when the cursor closes
        }
        // A non-select with output columns returns its one row into output_ in the same call;
        // singleton_ lets Next hand that row out once.
        XSQLDA* out = output_.Count() > 0 ? output_.Area() : nullptr;
        Check(isc_dsql_execute2(status_, transaction, &statement_, SQL_DIALECT_V6, input_.Area(), out), status_);
        singleton_ = out != nullptr;
        rowsAffected_ = ReadRowsAffected();
    } catch (...) {
        // Any failure rolls the own transaction back before the error is raised again.
        EndOwnTransaction(false);
        throw;
    }
    // A non-select's own transaction commits right after it, so without a connection transaction
    // each statement is committed on its own.
    EndOwnTransaction(true);
}

int TFirebirdStatement::ReadRowsAffected()
{
    const char items[] = {isc_info_sql_records};
    char buffer[64]{};
    Check(isc_dsql_sql_info(status_, &statement_, sizeof items, items, sizeof buffer, buffer), status_);
    // The answer is the records tag and a 2-byte length, then items of a tag, a 2-byte length and
    // a value, up to isc_info_end. Insert, update and delete counts are summed, so an UPDATE of 3
    // rows answers 3; other counts are left out.
    if (buffer[0] != isc_info_sql_records)
        return 0;
    int count = 0;
    const char* p = buffer + 3;
    while (p < buffer + sizeof buffer && *p != isc_info_end) {
        const char item = *p++;
        const short length = static_cast<short>(isc_vax_integer(p, 2));
        p += 2;
        if (item == isc_info_req_insert_count || item == isc_info_req_update_count || item == isc_info_req_delete_count)
            count += static_cast<int>(isc_vax_integer(p, length));
        p += length;
    }
    return count;
}

bool TFirebirdStatement::Next()
{
    // The single row is already in the output buffers from execute2, so Next only reports it once.
    if (singleton_) {
        singleton_ = false;
        return true;
    }
    if (!open_)
        return false;
    const ISC_STATUS result = isc_dsql_fetch(status_, &statement_, SQL_DIALECT_V6, output_.Area());
    // A result of 100 ends the rows. The cursor closes, which commits an own transaction.
    if (result == 100) {
        Close();
        return false;
    }
    // The error is built before Close, while the status still holds the fetch's message.
    if (result) {
        const EDatabaseError error = StatusError(status_);
        Close();
        throw error;
    }
    return true;
}

void TFirebirdStatement::Close()
{
    // An explicit Close also gives up the prepare's transaction, so CloseRun ends it.
    preparedIn_ = false;
    CloseRun();
}

void TFirebirdStatement::CloseRun()
{
    singleton_ = false;
    if (open_) {
        open_ = false;
        ISC_STATUS_ARRAY ignored{};
        isc_dsql_free_statement(ignored, &statement_, DSQL_close);
    }
    // Skipped only while the prepare's transaction still waits for the first run.
    if (!preparedIn_)
        EndOwnTransaction(true);
}

QList<TSQLColumn> TFirebirdStatement::Columns() const
{
    QList<TSQLColumn> columns;
    for (int i = 0; i < output_.Count(); ++i) {
        const XSQLVAR& var = output_.Var(i);
        const int type = var.sqltype & ~1;
        // A text blob (subtype 1) passes scale 1 and other blobs pass 0. Numeric columns pass
        // their scale as a positive count of decimals.
        const int scale = type == SQL_BLOB ? (var.sqlsubtype == 1 ? 1 : 0) : -var.sqlscale;
        const TFirebirdColumnType column = FirebirdResultType(type, var.sqllen, scale);
        TSQLColumn result;
        result.Name = QString::fromUtf8(var.aliasname, var.aliasname_length);
        result.DataType = column.DataType;
        result.Size = column.Size;
        result.Precision = column.Precision;
        // A NUMERIC or DECIMAL of no decimals is exact too, not an integer.
        const bool integer = type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64;
        if (integer && scale == 0 && (var.sqlsubtype == 1 || var.sqlsubtype == 2)) {
            result.DataType = ftFMTBcd;
            // Each precision is the number of decimal digits the width always holds: 4 for 16-bit,
            // 9 for 32-bit, 18 for 64-bit.
            result.Precision = type == SQL_SHORT ? 4 : (type == SQL_LONG ? 9 : 18);
        }
        result.Required = required_[i];
        columns << result;
    }
    return columns;
}

void TFirebirdStatement::Bind(int index, const QVariant& value)
{
    XSQLVAR& var = input_.Var(index);
    // Restored from the description on every call, because an earlier Bind may have turned the
    // variable into INT64, DOUBLE or TEXT.
    var.sqltype = described_[index].sqltype;
    var.sqllen = described_[index].sqllen;
    var.sqlsubtype = described_[index].sqlsubtype;
    if (value.isNull()) {
        // A null gets a buffer of the described length and an indicator of -1; the type stays as
        // described.
        input_.SetBuffer(index, var.sqllen + 2);
        *var.sqlind = -1;
        return;
    }
    const int type = var.sqltype & ~1;
    switch (type) {
    case SQL_BLOB:
        // Bytes go as they are and anything else as UTF-8 text. The blob is written first, and the
        // variable carries its id.
        BindBlob(index, value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8());
        return;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        // Written as a scaled 64-bit integer of the column's scale; the database checks the range.
        const int scale = -var.sqlscale;
        qint64 scaled = 0;
        if (!ExactValue(value, scale).ToScaled(scale, scaled))
            DatabaseError(QStringLiteral("Arithmetic overflow: %1").arg(value.toString()));
        // Sent as a nullable INT64 that keeps the column's scale, so 12.34 at scale 2 is expected
        // to go as 1234. ToScaled answering false raises an overflow.
        var.sqltype = SQL_INT64 | 1;
        var.sqllen = sizeof(ISC_INT64);
        std::memcpy(input_.SetBuffer(index, sizeof(ISC_INT64)), &scaled, sizeof scaled);
        return;
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        const double number = value.typeId() == qMetaTypeId<Currency>() ? value.value<Currency>().ToDouble()
                              : value.typeId() == qMetaTypeId<TBcd>()   ? value.value<TBcd>().ToDouble()
                                                                        : value.toDouble();
        var.sqltype = SQL_DOUBLE | 1;
        var.sqllen = sizeof(double);
        std::memcpy(input_.SetBuffer(index, sizeof(double)), &number, sizeof number);
        return;
    }
    case SQL_BOOLEAN: {
        var.sqllen = 1;
        *input_.SetBuffer(index, 1) = value.toBool() ? 1 : 0;
        return;
    }
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TIMESTAMP: {
        const bool dated = value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime;
        const bool timed = value.typeId() == QMetaType::QTime || value.typeId() == QMetaType::QDateTime;
        // Only QDate, QTime and QDateTime are converted here. Any other type falls through to the
        // text path below.
        if (!dated && !timed)
            break;  // a text the database reads
        ISC_TIMESTAMP stamp{};
        if (dated)
            stamp.timestamp_date = static_cast<ISC_DATE>(DateValue(value).toJulianDay() - kDateBase);
        if (timed)
            stamp.timestamp_time =
                TimeValue(value.typeId() == QMetaType::QTime ? value.toTime() : value.toDateTime().time());
        // The sent type follows the value, not the column: a QDate goes as DATE, a QTime as TIME
        // and a QDateTime as TIMESTAMP.
        var.sqltype = (!timed ? SQL_TYPE_DATE : (!dated ? SQL_TYPE_TIME : SQL_TIMESTAMP)) | 1;
        var.sqllen = !timed ? sizeof(ISC_DATE) : (!dated ? sizeof(ISC_TIME) : sizeof(ISC_TIMESTAMP));
        // The buffer is sized for a full timestamp, and only the part matching the sent type is
        // copied in.
        char* buffer = input_.SetBuffer(index, sizeof stamp);
        if (!timed)
            std::memcpy(buffer, &stamp.timestamp_date, sizeof(ISC_DATE));
        else if (!dated)
            std::memcpy(buffer, &stamp.timestamp_time, sizeof(ISC_TIME));
        else
            std::memcpy(buffer, &stamp, sizeof stamp);
        return;
    }
    default: break;
    }
    // Texts, and anything else as the text the database converts.
    const QByteArray bytes = TextBytes(value);
    // Only text columns keep their subtype; for any other column it is reset to 0 as the variable
    // becomes TEXT.
    if (type != SQL_TEXT && type != SQL_VARYING)
        var.sqlsubtype = 0;
    var.sqltype = SQL_TEXT | 1;
    // Text longer than 32765 bytes is cut to that length.
    var.sqllen = static_cast<ISC_SHORT>(qMin<qsizetype>(bytes.size(), 32765));
    std::memcpy(input_.SetBuffer(index, var.sqllen), bytes.constData(), var.sqllen);
}

void TFirebirdStatement::BindBlob(int index, const QByteArray& bytes)
{
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    // Created in the transaction the statement runs in, which Execute has already chosen.
    Check(isc_create_blob2(status_, &data_.Handle, Transaction(), &blob, &id, 0, nullptr), status_);
    // For example, 70000 bytes go as segments of 32768, 32768 and 4464. Empty bytes write no
    // segment and make an empty blob.
    for (qsizetype offset = 0; offset < bytes.size(); offset += kSegmentSize) {
        const auto length = static_cast<unsigned short>(qMin<qsizetype>(kSegmentSize, bytes.size() - offset));
        if (isc_put_segment(status_, &blob, length, bytes.constData() + offset)) {
            const EDatabaseError error = StatusError(status_);
            ISC_STATUS_ARRAY ignored{};
            isc_cancel_blob(ignored, &blob);
            throw error;
        }
    }
    Check(isc_close_blob(status_, &blob), status_);
    std::memcpy(input_.SetBuffer(index, sizeof id), &id, sizeof id);
}

QVariant TFirebirdStatement::ReadBlob(const XSQLVAR& var) const
{
    isc_blob_handle blob = 0;
    auto* id = reinterpret_cast<ISC_QUAD*>(var.sqldata);
    // Reads in the connection's transaction when there is one, otherwise in own_.
    isc_tr_handle* transaction = data_.Transaction ? &data_.Transaction : const_cast<isc_tr_handle*>(&own_);
    Check(isc_open_blob2(status_, &data_.Handle, transaction, &blob, id, 0, nullptr), status_);
    QByteArray bytes;
    char segment[kSegmentSize];
    for (;;) {
        unsigned short length = 0;
        const ISC_STATUS result = isc_get_segment(status_, &blob, &length, sizeof segment, segment);
        // isc_segment means only part of a longer segment fit, and it is appended like a full one;
        // isc_segstr_eof ends the read.
        if (result != 0 && result != isc_segment) {
            if (result == isc_segstr_eof)
                break;
            const EDatabaseError error = StatusError(status_);
            ISC_STATUS_ARRAY ignored{};
            isc_close_blob(ignored, &blob);
            throw error;
        }
        bytes.append(segment, length);
    }
    ISC_STATUS_ARRAY ignored{};
    isc_close_blob(ignored, &blob);
    // A subtype 1 blob comes back as text in the connection's encoding; any other comes back as
    // bytes.
    if (var.sqlsubtype == 1)
        return Text(bytes.constData(), static_cast<int>(bytes.size()));
    return bytes;
}

QVariant TFirebirdStatement::Value(int index) const
{
    const XSQLVAR& var = output_.Var(index);
    // A nullable column with a negative indicator reads as a null QVariant.
    if ((var.sqltype & 1) && *var.sqlind < 0)
        return {};
    const char* data = var.sqldata;
    // memcpy reads the value whatever the buffer's alignment.
    const auto read = [data]<class T>(T value) {
        std::memcpy(&value, data, sizeof value);
        return value;
    };
    const int scale = -var.sqlscale;
    switch (var.sqltype & ~1) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const qint64 number = (var.sqltype & ~1) == SQL_SHORT  ? read(ISC_SHORT{})
                              : (var.sqltype & ~1) == SQL_LONG ? read(ISC_LONG{})
                                                               : read(ISC_INT64{});
        // Scaled integers become TBcd, so NUMERIC(9,2) holding 1234 reads 12.34. An unscaled INT64
        // becomes qlonglong, and the smaller widths become int.
        if (scale > 0)
            return QVariant::fromValue(TBcd::FromScaled(number, scale));
        if ((var.sqltype & ~1) == SQL_INT64)
            return QVariant::fromValue<qlonglong>(number);
        return static_cast<int>(number);
    }
    case SQL_FLOAT: return static_cast<double>(read(float{}));
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return read(double{});
    case SQL_BOOLEAN: return read(FB_BOOLEAN{}) != 0;
    case SQL_TYPE_DATE: return DateOf(read(ISC_DATE{}));
    case SQL_TYPE_TIME: return TimeOf(read(ISC_TIME{}));
    case SQL_TIMESTAMP: {
        const auto stamp = read(ISC_TIMESTAMP{});
        return QDateTime(DateOf(stamp.timestamp_date), TimeOf(stamp.timestamp_time));
    }
    case SQL_TEXT: {
        if ((var.sqlsubtype & 0xff) == 1)  // OCTETS
            return QByteArray(data, var.sqllen);
        // CHAR values are padded to sqllen bytes, and sqllen divided by bytes per character keeps
        // the declared length. A UTF8 CHAR(5) has 20 bytes and gives at most 5 characters.
        const int chars = var.sqllen / BytesPerChar(var.sqlsubtype & 0xff);
        return Text(data, var.sqllen).left(chars);
    }
    case SQL_VARYING: {
        // A VARYING value starts with its 2-byte length, followed by that many bytes.
        const auto length = read(ISC_SHORT{});
        if ((var.sqlsubtype & 0xff) == 1)
            return QByteArray(data + 2, length);
        return Text(data + 2, length);
    }
    case SQL_BLOB: return ReadBlob(var);
    default: return {};
    }
}

std::unique_ptr<TSQLCommand> TFirebirdAttachment::Prepare(const QString& sql)
{
    // The statement keeps a reference to the attachment's data, so it must not outlive the
    // attachment.
    return std::make_unique<TFirebirdStatement>(*data_, sql);
}

void CreateFirebirdDatabase(const QString& database, const QString& userName, const QString& password,
                            const QString& charSet, int pageSize)
{
    // The character set goes into the statement unquoted, so only letters, digits and underscores
    // are let through.
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!word.match(charSet).hasMatch())
        DatabaseError(QStringLiteral("Invalid character set \"%1\"").arg(charSet));
    // Path, user and password go as quoted string literals; an empty user or password is left out.
    QString sql = QStringLiteral("CREATE DATABASE ") + QuotedStr(database);
    if (!userName.isEmpty())
        sql += QStringLiteral(" USER ") + QuotedStr(userName);
    if (!password.isEmpty())
        sql += QStringLiteral(" PASSWORD ") + QuotedStr(password);
    sql += QStringLiteral(" PAGE_SIZE %1 DEFAULT CHARACTER SET %2").arg(pageSize).arg(charSet);

    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = 0;
    isc_tr_handle transaction = 0;
    const QByteArray statement = sql.toUtf8();
    // Run on a zero handle, CREATE DATABASE creates the database and attaches to it; the new
    // handle is detached right after.
    const ISC_STATUS created =
        isc_dsql_execute_immediate(status, &handle, &transaction, 0, statement.constData(), SQL_DIALECT_V6, nullptr);
    ReclaimTerminationSignal();
    if (created)
        DatabaseError(QStringLiteral("Cannot create the database \"%1\": %2").arg(database, StatusText(status)));
    // The status of the detach is not checked.
    isc_detach_database(status, &handle);
}

}  // namespace corvix
