// The dataset protocol suite over the platform's dataset classes.
#include "DataSetProtocolSuite.h"
#include "TestDatabase.h"

#include "db/DBClient.h"
#include "dbx/SimpleDataSet.h"

namespace corvix::test {

template <>
struct DataSetKind<TMemDataSet> {
    void Make(TMemDataSet& ds, const std::vector<QVariantList>& rows, bool nameRequired)
    {
        // The three definitions are reassigned on each call, so Make can rebuild the same dataset,
        // and nameRequired becomes the fourth member of the Name definition only.
        ds.defs = {{QStringLiteral("Id"), ftInteger},
                   {QStringLiteral("Name"), ftString, 10, nameRequired},
                   {QStringLiteral("Status"), ftString, 1}};
        // Clearing first makes the given rows the whole content; without it a second Make would
        // add to the rows of the first.
        ds.rows.clear();
        for (const QVariantList& row : rows)
            ds.AddRow(row);
    }
    // Column 1 is Name, read from the stored rows rather than from the current record, so the
    // suite sees what a post wrote.
    QStringList Names(const TMemDataSet& ds) const { return ds.Column(1); }
    void SetReadOnly(TMemDataSet& ds) { ds.readOnly = true; }
};

// The records of a client dataset as its packet holds them (changes go straight into them).
QStringList PacketNames(const TClientDataSet& ds)
{
    QStringList names;
    for (const TPacketRow& row : ds.GetPacket().Rows)
        names << row.Values.value(1).toString();
    return names;
}

// A client dataset opens its packet file.
template <>
struct DataSetKind<TClientDataSet> {
    // Builds a packet with the same three fields as the in-memory kind, marks Name faRequired when
    // asked, copies each row into it, writes it as XML and points the dataset at that file.
    void Make(TClientDataSet& ds, const std::vector<QVariantList>& rows, bool nameRequired)
    {
        TDataPacket packet;
        packet.Fields << TPacketField{QStringLiteral("Id"), ftInteger, 0, 0, {}}
                      << TPacketField{QStringLiteral("Name"), ftString, 10, 0,
                                      nameRequired ? TFieldAttributes(faRequired) : TFieldAttributes()}
                      << TPacketField{QStringLiteral("Status"), ftString, 1, 0, {}};
        for (const QVariantList& row : rows)
            packet.Rows.push_back(TPacketRow{QVector<QVariant>(row.begin(), row.end())});
        folder.Write(QStringLiteral("people.xml"), WriteXmlPacket(packet));
        ds.SetFileName(folder.File(QStringLiteral("people.xml")));
        // With change logging off, edits land in the packet rows that PacketNames reads.
        ds.SetLogChanges(false);
    }
    QStringList Names(const TClientDataSet& ds) const { return PacketNames(ds); }
    void SetReadOnly(TClientDataSet& ds) { ds.SetReadOnly(true); }

    // The folder lives as long as the kind, so the packet file stays in place while the dataset
    // reads it.
    TempFolder folder;
};

// A simple dataset reads the rows of a table of a Firebird database.
template <>
struct DataSetKind<TSimpleDataSet> {
    // Both tables are created once per kind; PEOPLE_NAMED differs only in its NOT NULL name, which
    // is how nameRequired reaches this dataset.
    DataSetKind()
    {
        db.Exec({"CREATE TABLE PEOPLE (ID INTEGER, NAME VARCHAR(10), STATUS CHAR(1))",
                 "CREATE TABLE PEOPLE_NAMED (ID INTEGER, NAME VARCHAR(10) NOT NULL, STATUS CHAR(1))"});
    }
    void Make(TSimpleDataSet& ds, const std::vector<QVariantList>& rows, bool nameRequired)
    {
        const QString table = nameRequired ? QStringLiteral("PEOPLE_NAMED") : QStringLiteral("PEOPLE");
        // The table is emptied first, so each Make leaves exactly the given rows.
        db.Exec({QStringLiteral("DELETE FROM %1").arg(table)});
        // Each row's three values are formatted as text into the insert, with Name and Status in
        // quotes.
        for (const QVariantList& row : rows)
            db.Exec({QStringLiteral("INSERT INTO %1 VALUES (%2, '%3', '%4')")
                         .arg(table, row[0].toString(), row[1].toString(), row[2].toString())});
        ds.SetConnection(&db.Connection());
        // The quoted aliases give the fields the same mixed-case names as the other kinds, and
        // ORDER BY ID keeps the rows in the order they were given.
        ds.SetCommandText(
            QStringLiteral("SELECT ID \"Id\", NAME \"Name\", STATUS \"Status\" FROM %1 ORDER BY ID").arg(table));
        ds.SetLogChanges(false);
    }
    // The simple dataset is passed to PacketNames as a client dataset, so its names come from its
    // packet rows as well.
    QStringList Names(const TSimpleDataSet& ds) const { return PacketNames(ds); }
    void SetReadOnly(TSimpleDataSet& ds) { ds.SetReadOnly(true); }

    TestDatabase db;
};

using PlatformDataSetClasses = ::testing::Types<TMemDataSet, TClientDataSet, TSimpleDataSet>;
// Runs every test of the dataset protocol suite once for each of the three classes.
INSTANTIATE_TYPED_TEST_SUITE_P(Platform, DataSetProtocolTest, PlatformDataSetClasses);

}  // namespace corvix::test
