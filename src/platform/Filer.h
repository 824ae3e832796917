#pragma once

// The typed value encoding of binary object streams: each value is a one-byte tag followed by
// its little-endian payload. TAbstractReader and TAbstractWriter buffer the bytes of a stream
// and read and write these values.

#include "Currency.h"
#include "DateTime.h"
#include "Streams.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace corvix {

enum TValueType : quint8 {
    vaNull,
    vaList,
    vaInt8,
    vaInt16,
    vaInt32,
    vaExtended,
    vaString,
    vaIdent,
    vaFalse,
    vaTrue,
    vaBinary,
    vaSet,
    vaLString,
    vaNil,
    vaCollection,
    vaSingle,
    vaCurrency,
    vaDate,
    vaWString,
    vaInt64,
    vaUTF8String,
    vaDouble
};

// "vaInt8" and so on; the number in brackets for a byte that is no tag.
QString ValueTypeName(int value);

// Reads a stream through a read-ahead buffer. Destroying the reader (or FlushBuffer) moves the
// stream back to the first byte not consumed.
class TAbstractReader {
public:
    TAbstractReader(TStream* stream, int bufSize = 4096);
    TAbstractReader(const TAbstractReader&) = delete;
    TAbstractReader& operator=(const TAbstractReader&) = delete;
    virtual ~TAbstractReader();

    TStream* Stream() const { return stream_; }
    qint64 Position() const;
    void SetPosition(qint64 value);
    // Bytes left between the position and the end of the stream.
    qint64 Remaining() const;
    void FlushBuffer();

    // Exactly count bytes, else EReadError "Stream read error".
    void Read(void* buffer, qint64 count);
    // As Read, after checking that count bytes remain: a length read from the stream never
    // allocates more than the stream holds.
    QByteArray ReadBytes(qint64 count);
    quint8 ReadByte();

    TValueType ReadValue();
    TValueType NextValue();
    // True when the next tag is vaNull (which stays unread).
    bool EndOfList();
    // Consumes the end marker; any other tag raises "Invalid property value".
    void ReadListEnd();
    void CheckValue(TValueType value);

    // A name: one length byte and that many bytes of UTF-8.
    QString ReadStr();
    qint64 ReadInteger();     // vaInt8, vaInt16, vaInt32
    qint64 ReadInt64();       // also vaInt64
    double ReadFloat();       // vaExtended, vaDouble, vaSingle or an integer
    Currency ReadCurrency();  // vaCurrency or an integer
    TDateTime ReadDate();     // vaDate or an integer
    QString ReadString();     // vaString, vaLString, vaWString, vaUTF8String
    QString ReadIdent();      // vaIdent, vaFalse, vaTrue, vaNil, vaNull
    bool ReadBoolean();
    // vaSet: the member names.
    QStringList ReadSet();
    // The payload of a text tag already read.
    QString ReadStringOf(TValueType type);
    // Skips one whole value, its tag included.
    void SkipValue();
    void SkipBytes(qint64 count);

    [[noreturn]] static void PropValueError();

private:
    void Fill();
    void SkipValueAt(int depth);
    // Puts back the tag just read, then raises the read error.
    [[noreturn]] void UnreadValueError();

    TStream* stream_;
    QByteArray buffer_;
    qint64 bufPos_ = 0;
    qint64 bufEnd_ = 0;
};

// Writes a stream through a buffer that reaches it when full, on FlushBuffer and on destruction.
class TAbstractWriter {
public:
    TAbstractWriter(TStream* stream, int bufSize = 4096);
    TAbstractWriter(const TAbstractWriter&) = delete;
    TAbstractWriter& operator=(const TAbstractWriter&) = delete;
    virtual ~TAbstractWriter();

    TStream* Stream() const { return stream_; }
    qint64 Position() const;
    void SetPosition(qint64 value);
    void FlushBuffer();

    void Write(const void* buffer, qint64 count);
    void Write(const QByteArray& bytes) { Write(bytes.constData(), bytes.size()); }

    void WriteValue(TValueType value);
    void WriteListEnd() { WriteValue(vaNull); }
    // A name: one length byte and the UTF-8 bytes; EWriteError beyond 255 bytes.
    void WriteStr(const QString& name);
    // vaInt8, vaInt16 or vaInt32 by magnitude; vaInt64 outside the 32-bit range.
    void WriteInteger(qint64 value);
    void WriteFloat(double value);       // vaExtended
    void WriteCurrency(Currency value);  // vaCurrency
    void WriteDate(TDateTime value);     // vaDate
    // vaString, vaLString, vaUTF8String or vaWString, whichever is shortest (see the .cpp).
    void WriteString(const QString& value);
    // "False", "True", "Null" and "nil" become their tags; anything else vaIdent.
    void WriteIdent(const QString& ident);
    void WriteBoolean(bool value) { WriteValue(value ? vaTrue : vaFalse); }
    void WriteSet(const QStringList& names);

private:
    TStream* stream_;
    QByteArray buffer_;
    qint64 bufPos_ = 0;
    qint64 capacity_;
};

}  // namespace corvix
