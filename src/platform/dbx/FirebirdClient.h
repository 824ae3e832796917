#pragma once

// A Firebird attachment, its transaction and its statements through the client library, so that
// exact numerics travel as the database holds them: NUMERIC and DECIMAL values are read as TBcd
// and parameters are written from TBcd, Currency or integers without passing through a double.

#include "dbx/SqlConnection.h"

#include <QString>
#include <memory>

namespace corvix {

class TFirebirdStatement;

class TFirebirdAttachment {
public:
    // Attaches to "path" (embedded) or "host[/port]:path" (a server); EDatabaseError with the
    // library's message when it fails.
    TFirebirdAttachment(const QString& database, const QString& userName, const QString& password,
                        const QString& charSet, const QString& role);
    ~TFirebirdAttachment();
    TFirebirdAttachment(const TFirebirdAttachment&) = delete;
    TFirebirdAttachment& operator=(const TFirebirdAttachment&) = delete;

    // One transaction at a time; statements outside it run each in a transaction of their own.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    std::unique_ptr<TSQLCommand> Prepare(const QString& sql);

private:
    friend class TFirebirdStatement;
    struct TData;
    std::unique_ptr<TData> data_;
};

}  // namespace corvix
