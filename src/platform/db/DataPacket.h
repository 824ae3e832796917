#pragma once

// Data packets: the field definitions, rows and change log of a client dataset as one unit,
// written to and read from the XML packet format and from our own binary layout.

#include "DB.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>
#include <vector>

namespace corvix {

// Row states of a packet row (bit flags, as the packet format stores them).
enum TPacketRowState { prsUnmodified = 0, prsOriginal = 1, prsDeleted = 2, prsInserted = 4, prsModified = 8 };

struct TPacketField {
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;       // characters for strings, bytes for byte fields, decimals for BCD
    int Precision = 0;  // digits of BCD fields
    TFieldAttributes Attributes;
};

struct TPacketRow {
    QVector<QVariant> Values;  // one per field; slot types as the fields store them
    int State = prsUnmodified;
    int OriginalRow = -1;  // for a modified row: the index of its original row
};

struct TPacketIndex {
    QString Name;
    QString Fields;
    TIndexOptions Options;
    QString DescFields;
    QString CaseInsFields;
};

struct TDataPacket {
    QList<TPacketField> Fields;
    std::vector<TPacketRow> Rows;
    QList<TPacketIndex> Indexes;  // the primary key (PRIMARY_KEY) and our own index list
    int Lcid = 0;
};

enum TDataPacketFormat { dfBinary, dfXML, dfXMLUTF8 };

// The XML packet: one line, UTF-8. Raises EDatabaseError for a field type without a code.
QByteArray WriteXmlPacket(const TDataPacket& packet);
// Reads an XML packet in UTF-8, UTF-16 or a declared 8-bit encoding; raises EDatabaseError
// for a broken or foreign packet.
TDataPacket ReadXmlPacket(const QByteArray& bytes);

// The text of an XML packet file: UTF-8 and UTF-16 detected, 8-bit encodings as declared (the
// declaration's encoding is dropped from the text). Raises EDatabaseError for an unknown encoding.
QString XmlPacketText(const QByteArray& bytes);

// Our own binary layout (see docs/architecture.md).
QByteArray WriteBinaryPacket(const TDataPacket& packet);
TDataPacket ReadBinaryPacket(const QByteArray& bytes);

// Picks the reader by the first bytes.
TDataPacket ReadDataPacket(const QByteArray& bytes);
bool IsBinaryPacket(const QByteArray& bytes);

// Date-time values as days since 1899-12-30 to and from the packet texts.
QString PacketDateText(double value);
QString PacketTimeText(double value);
QString PacketDateTimeText(double value);
bool ParsePacketDateTime(const QString& text, TFieldType type, double& value);

namespace dbmsg {
inline const char* const SInvalidDataPacket = "Invalid data packet: %1";
inline const char* const SMissingDataPacket = "Missing data provider or data packet";
inline const char* const SKeyViolation = "Key violation.";
inline const char* const SFieldTypeNotInPacket = "Field '%1' has a type that data packets cannot hold";
inline const char* const SNotXmlText = "Field '%1' holds a character that XML data packets cannot hold";
inline const char* const SNoIndexFields = "No index currently active";
inline const char* const SCannotOpenFile = "Cannot open file \"%1\": %2";
}  // namespace dbmsg

}  // namespace corvix
