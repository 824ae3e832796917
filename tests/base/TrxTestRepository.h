#pragma once

// A translation engine whose repository lives in a temporary folder, and translation files
// written for a test.

#include "Files.h"
#include "TestUtils.h"
#include "VtMessageTranslator.h"
#include "VtTrxClientDataSet.h"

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
