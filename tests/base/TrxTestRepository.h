#pragma once

// A translation engine whose repository lives in a temporary folder, and translation files
// written for a test.

#include "Files.h"
#include "TestUtils.h"
#include "VtMessageTranslator.h"
#include "VtTrxClientDataSet.h"

#include <QMap>

#include <gtest/gtest.h>

namespace corvix::test {

struct TrxRecord {
    QString Type, ComponentName, PropertyName, OriginalValue, Translation, Status;
};

inline void AddRecord(TCDSTranslator& t, const TrxRecord& r)
{
    t.Append();
    t.FieldByName(QStringLiteral("Type"))->SetAsString(r.Type);
    t.FieldByName(QStringLiteral("ComponentName"))->SetAsString(r.ComponentName);
    t.FieldByName(QStringLiteral("PropertyName"))->SetAsString(r.PropertyName);
    t.FieldByName(QStringLiteral("OriginalValue"))->SetAsString(r.OriginalValue);
    t.FieldByName(QStringLiteral("Translation"))->SetAsString(r.Translation);
    t.FieldByName(QStringLiteral("Status"))->SetAsString(r.Status);
    t.FieldByName(QStringLiteral("Deleted"))->SetAsBoolean(false);
    t.Post();
}

// A message record.
inline TrxRecord Msg(const QString& key, const QString& original, const QString& translation,
                     const QString& status = QStringLiteral("*"))
{
    return {QStringLiteral("M"), QStringLiteral("Message"), key, original, translation, status};
}
// A form property record.
inline TrxRecord Prop(const QString& component, const QString& property, const QString& original,
                      const QString& translation)
{
    return {QStringLiteral("F"), component, property, original, translation, QStringLiteral("*")};
}

// Writes a translation file with the records, outside update mode (forced save).
inline void WriteTranslationFile(const QString& fileName, TAppLanguage language, const QList<TrxRecord>& records)
{
    auto t = TCDSTranslator::CreateCDSTranslator(nullptr, fileName, language);
    t->OpenCDS();
    for (const TrxRecord& r : records)
        AddRecord(*t, r);
    t->SaveReformatXMLUTF8(true);
}

// The packet of a translation file as another writer may leave it: every column but the dropped
// one, and each row's values by column (a column a row leaves out is NULL; memos as plain texts).
inline QByteArray TranslationPacket(const QList<QMap<QString, QString>>& rows, const QString& dropped = {})
{
    const std::pair<const char*, const char*> columns[] = {
        {"Type", R"(fieldtype="string.uni" required="true" WIDTH="4")"},
        {"ComponentName", R"(fieldtype="string.uni" required="true" WIDTH="200")"},
        {"PropertyName", R"(fieldtype="string.uni" required="true" WIDTH="200")"},
        {"OriginalValue", R"(fieldtype="bin.hex" required="true" SUBTYPE="WideText")"},
        {"Translation", R"(fieldtype="bin.hex" SUBTYPE="WideText")"},
        {"Status", R"(fieldtype="string.uni" required="true" WIDTH="2")"},
        {"Deleted", R"(fieldtype="boolean" required="true")"},
        {"ClassName", R"(fieldtype="string.uni" WIDTH="100")"},
        {"OriginalStr", R"(fieldtype="string.uni" WIDTH="60")"},
        {"TranslationStr", R"(fieldtype="string.uni" WIDTH="60")"},
    };
    QByteArray packet = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                        "\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>\n";
    for (const auto& [name, attributes] : columns)
        if (dropped != QLatin1String(name))
            packet += QByteArray("<FIELD attrname=\"") + name + "\" " + attributes + "/>\n";
    packet += "</FIELDS><PARAMS/></METADATA><ROWDATA>\n";
    for (const QMap<QString, QString>& row : rows) {
        packet += "<ROW";
        for (const auto& [name, attributes] : columns) {
            const QString column = QString::fromLatin1(name);
            if (column == dropped || !row.contains(column))
                continue;
            const QString value = row.value(column);
            const QByteArray text =
                QByteArray(attributes).contains("bin.hex")
                    ? QByteArray(reinterpret_cast<const char*>(value.utf16()), value.size() * 2).toBase64()
                    : value.toHtmlEscaped().toUtf8();
            packet += " " + column.toLatin1() + "=\"" + text + "\"";
        }
        packet += "/>\n";
    }
    return packet + "</ROWDATA></DATAPACKET>\n";
}

// A fresh engine whose translation repository lives in a temporary folder.
class TrxRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FinalizeMultiLanguage();
        InitializeMultiLanguage();
        InitializeMessageTranslator();
        RegisterTrxDataSets();
        repo = IncludeTrailingPathDelimiter(folder.Path());
    }
    void TearDown() override
    {
        FinalizeMultiLanguage();
        InitializeMultiLanguage();
    }
    QString File(const QString& relative) const { return repo + relative; }

    // RegisterTrxDataSets sets these; they go back when the test ends.
    Override<TMessageFileOpener> opener{MessageFileOpener, SetMessageFileOpener};
    Override<TTrxPropListHooks> hooks{TrxPropListHooks, SetTrxPropListHooks};
    TempFolder folder;
    QString repo;
};

}  // namespace corvix::test
