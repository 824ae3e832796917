/*
 * Defines the persistent test item TSelItem and adds its class metadata to the shared class model.
 * The item's attribute objects are created in BeforeCreateAttributes. AfterCreateAttributes then
 * links them: Notes is marked multi-language with ITA_Notes and ENG_Notes as its Italian and
 * English translations, and each translation points back to Notes. RegisterSelectorTestModel
 * registers the business test model first, so AddBusinessClass and the attribute helpers have it
 * to build on.
 */
#pragma once

// The business test class of the selectors and blob streams: a name, a count, a multi-language
// memo Notes with its translations ITA_Notes and ENG_Notes, a blob Data and a reference Owner,
// kept in a temporary XML repository.

#include "PermaBlobAttributes.h"
#include "business/BusinessTestModel.h"

namespace permatest {

class TSelItem : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TSelItem, (TVtPermaString, Name), (TVtPermaInteger, Count), (TVtPermaMemo, Notes),
                      (TVtPermaMemo, ITA_Notes), (TVtPermaMemo, ENG_Notes), (TPermaBlob, Data),
                      (TVtPermaReference, Owner))
    CORVIX_PUBLISHED(QString, Name)
    CORVIX_PUBLISHED(int, Count)
    CORVIX_PUBLISHED(QString, Notes)
    CORVIX_PUBLISHED(QString, ITA_Notes)
    CORVIX_PUBLISHED(QString, ENG_Notes)
    CORVIX_PUBLISHED(QString, Data)
    CORVIX_PUBLISHED_GET(permatest::TSelItem*, Owner)
public:
    QString Name() const { return Name_->Value(); }
    void SetName(const QString& value) { Name_->SetValue(value); }
    int Count() const { return Count_->Value(); }
    void SetCount(int value) { Count_->SetValue(value); }
    QString Notes() const { return Notes_->Value(); }
    void SetNotes(const QString& value) { Notes_->SetValue(value); }
    QString ITA_Notes() const { return ITA_Notes_->Value(); }
    void SetITA_Notes(const QString& value) { ITA_Notes_->SetValue(value); }
    QString ENG_Notes() const { return ENG_Notes_->Value(); }
    void SetENG_Notes(const QString& value) { ENG_Notes_->SetValue(value); }
    QString Data() const { return Data_->Value(); }
    void SetData(const QString& value) { Data_->SetValue(value); }
    TSelItem* GetOwner() const { return static_cast<TSelItem*>(Owner_->Value()); }
    void SetOwner(TSelItem* value) { Owner_->SetValue(value); }

    // Falls back to FindAttribute when the base lookup returns null, so attributes it does not
    // resolve are still found by name.
    TPermaAttribute* GetAttribute(const QString& propertyName) override
    {
        TPermaAttribute* attribute = TVtPermaObject::GetAttribute(propertyName);
        return attribute ? attribute : FindAttribute(propertyName);
    }

protected:
    void BeforeStore() override
    {
        TVtPermaObject::BeforeStore();
        // Runs the base class's pre-store steps before CheckStore sees the item.
        CheckStore(this);
    }
    void BeforeCreateAttributes() override
    {
        TVtPermaObject::BeforeCreateAttributes();
        Name_ = new TVtPermaString();
        Name_->SetOwner(this);
        Count_ = new TVtPermaInteger();
        Count_->SetOwner(this);
        // Going through pointers to the members lets one loop assign and own each of the three
        // memo attributes.
        for (TVtPermaMemo** memo : {&Notes_, &ITA_Notes_, &ENG_Notes_}) {
            *memo = new TVtPermaMemo();
            (*memo)->SetOwner(this);
        }
        Owner_ = new TVtPermaReference();
        Owner_->SetOwner(this);
    }
    void AfterCreateAttributes() override
    {
        TVtPermaObject::AfterCreateAttributes();
        // This runs after creation because the translation links need all three memo objects to
        // exist already.
        Notes_->SetIsMultiLanguage(true);
        Notes_->SetMultiLangTrxAttribute(mlItalian, ITA_Notes_);
        Notes_->SetMultiLangTrxAttribute(mlEnglish, ENG_Notes_);
        for (TVtPermaMemo* translation : {ITA_Notes_, ENG_Notes_}) {
            translation->SetIsTranslation(true);
            translation->SetOwnerMultiLangAttr(Notes_);
        }
    }
};

inline void RegisterSelectorTestModel()
{
    RegisterBusinessTestModel();
    // The static initialiser registers the C++ class once per process, even when every test's
    // set-up calls this function.
    static const bool registered = [] {
        PermaRegisterClassOf<TSelItem>();
        return true;
    }();
    (void)registered;
    // An earlier call may already have put the metadata in the class model, so it is added only
    // once and the function can be called again safely.
    if (GetClassModel()->ClassMetadatas()->Find(QStringLiteral("TSelItem")))
        return;
    TPermaClassMetadata* item = AddBusinessClass(QStringLiteral("TSelItem"), QStringLiteral("SelItems"));
    AddTestAttribute(item, QStringLiteral("Name"), atString)->SetSize(20);
    AddTestAttribute(item, QStringLiteral("Count"), atInteger);
    for (const char* name : {"Notes", "ITA_Notes", "ENG_Notes"})
        AddTestAttribute(item, QString::fromLatin1(name), atMemo);
    AddTestAttribute(item, QStringLiteral("Data"), atBlob);
    // Owner is a reference to another TSelItem.
    AddObjectAttribute(item, QStringLiteral("Owner"), atReference, QStringLiteral("TSelItem"));
}

}  // namespace permatest
