#pragma once

// The XML packet written around its rows, for writers that lay the rows out themselves (a row a
// line) as they write them, with no second pass over the text.

#include "DataPacket.h"

#include <QByteArrayView>

namespace corvix {

// What an XML packet with rows holds before its ROW elements (up to and with the ROWDATA start
// tag) and after them: WriteXmlPacket gives Head, the rows and Tail. Raises what WriteXmlPacket
// raises for the fields.
struct TXmlPacketFrame {
    QByteArray Head;
    QByteArray Tail;
};
TXmlPacketFrame WriteXmlPacketFrame(const TDataPacket& packet);

// Appends the packet's ROW elements as WriteXmlPacket writes them, `separator` between one and
// the next. Raises EDatabaseError for a text that XML cannot hold.
void AppendXmlPacketRows(QByteArray& out, const TDataPacket& packet, QByteArrayView separator = {});

}  // namespace corvix
