#pragma once

// Small business classes for the tests, with their class model: a master with a detail list
// and a reference, its details, a referenced class, a class with a multi-language string and
// a criteria class.

#include "PermaXMLBroker.h"
#include "VtPermaDeclare.h"
#include "VtPermaFilter.h"
#include "VtPermaPersistence.h"
#include "VtPermaStartup.h"

#include "../PermaComplexTestModel.h"
#include "TestUtils.h"

#include <functional>

namespace permatest {

// When set, the business test classes refuse to store the objects it answers true for.
inline std::function<bool(TPermaObject*)>& FailStore()
{
    static std::function<bool(TPermaObject*)> predicate;
    return predicate;
}

inline void CheckStore(TPermaObject* object)
{
    if (FailStore() && FailStore()(object))
        throw EPermaError(QStringLiteral("store refused: ") + object->Id());
}

// A plain business class with a code. It logs the framework steps that end in the update of its
// internal attributes, and each update with the state the steps left.
class TBizRef : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TBizRef, (TVtPermaString, Code))
public:
    QStringList StepLog;

protected:
    void BeforeCreateAttributes() override
    {
        TVtPermaObject::BeforeCreateAttributes();
        Code_ = new TVtPermaString();
        Code_->SetOwner(this);
    }
    void AfterCreateAttributes() override
    {
        StepLog << QStringLiteral("AfterCreateAttributes");
        TVtPermaObject::AfterCreateAttributes();
    }
    void AfterCreate() override
    {
        StepLog << QStringLiteral("AfterCreate");
        TVtPermaObject::AfterCreate();
    }
    void AfterRetrieve() override
    {
        StepLog << QStringLiteral("AfterRetrieve");
        TVtPermaObject::AfterRetrieve();
    }
    void DoUpdateInternalAttributes() override
    {
        StepLog << QStringLiteral("Update required=%1 description=%2")
                       .arg(Description_->Required() ? "yes" : "no", Description());
    }
};

// A child class without a model entry of its own.
class TQxBizRef : public TBizRef {
    Q_GADGET
    CORVIX_CLASS
};

class TBizMasterInfo : public TVtPermaObjectInfo {
public:
    using TVtPermaObjectInfo::TVtPermaObjectInfo;
    int DetailReferencesCount() const override { return 1; }
};

// Name (size 10), Count (1..10), Ref (a TBizRef), Details (references to TBizDetail, whose
// Master points back here). Its cloning takes the details.
class TBizMaster : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_VT_VALUE(corvix::TPermaObject*, Ref)
    CORVIX_ATTRIBUTES(TBizMaster, (TVtPermaString, Name), (TVtPermaInteger, Count), (TVtPermaReference, Ref),
                      (TVtPermaReferences, Details))
    CORVIX_VT_CLASS_INFO(TBizMasterInfo)
public:
    void GetDetailReference(int index, TVtPermaReferences*& references, QString& masterAttribName) override
    {
        references = Details_;
        masterAttribName = QStringLiteral("Master");
    }
    TPermaAttribute* GetAttribute(const QString& propertyName) override
    {
        TPermaAttribute* attribute = TVtPermaObject::GetAttribute(propertyName);
        return attribute ? attribute : FindAttribute(propertyName);
    }
    void CanCloneAttribute(TPermaAttribute* attribute, bool& accept) override
    {
        TVtPermaObject::CanCloneAttribute(attribute, accept);
        if (attribute == Details_)
            accept = CloneDetailsToo;
    }
    void CheckValues(TStringList* errorList) override
    {
        TVtPermaObject::CheckValues(errorList);
        Name_->CheckValid(errorList);
        Count_->CheckValid(errorList, QStringLiteral("Quantità"));
    }
    bool CloneDetailsToo = true;

protected:
    void BeforeStore() override
    {
        TVtPermaObject::BeforeStore();
        CheckStore(this);
    }
    void BeforeCreateAttributes() override
    {
        TVtPermaObject::BeforeCreateAttributes();
        Name_ = Own(new TVtPermaString());
        Count_ = Own(new TVtPermaInteger());
        Ref_ = Own(new TVtPermaReference());
        Details_ = Own(new TVtPermaReferences());
    }

private:
    template <class A>
    A* Own(A* attribute)
    {
        attribute->SetOwner(this);
        return attribute;
    }
};

// A child class of the master, as an application registers one ("TQx" + name).
class TQxBizMaster : public TBizMaster {
    Q_GADGET
    CORVIX_CLASS
};

// Master (a reference to TBizMaster listed in its Details) and Amount.
class TBizDetail : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TBizDetail, (TVtPermaReference, Master), (TVtPermaFloat, Amount))
public:
    int ReferenceToMasterCount() override { return 1; }
    void GetReferenceToMaster(int index, TVtPermaReference*& masterReference, QString& masterContainerName) override
    {
        masterReference = Master_;
        masterContainerName = QStringLiteral("Details");
    }

protected:
    void BeforeStore() override
    {
        TVtPermaObject::BeforeStore();
        CheckStore(this);
    }
    void BeforeCreateAttributes() override
    {
        TVtPermaObject::BeforeCreateAttributes();
        Master_ = new TVtPermaReference();
        Master_->SetOwner(this);
        Amount_ = new TVtPermaFloat();
        Amount_->SetOwner(this);
    }
};

// Title is multi-language, with the translations ITA_Title and ENG_Title; Ids are GUIDs.
class TBizLangInfo : public TVtPermaObjectInfo {
public:
    using TVtPermaObjectInfo::TVtPermaObjectInfo;
    int GetIDSize() const override { return 0; }
    bool HasMultiLanguageAttributes() const override { return true; }
};

class TBizLang : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TBizLang, (TVtPermaString, Title), (TVtPermaString, ITA_Title), (TVtPermaString, ENG_Title))
    CORVIX_VT_CLASS_INFO(TBizLangInfo)

protected:
    void BeforeCreateAttributes() override
    {
        TVtPermaObject::BeforeCreateAttributes();
        for (TVtPermaString** field : {&Title_, &ITA_Title_, &ENG_Title_}) {
            *field = new TVtPermaString();
            (*field)->SetOwner(this);
        }
    }
    void AfterCreateAttributes() override
    {
        TVtPermaObject::AfterCreateAttributes();
        Title_->SetIsMultiLanguage(true);
        Title_->SetMultiLangTrxAttribute(mlItalian, ITA_Title_);
        Title_->SetMultiLangTrxAttribute(mlEnglish, ENG_Title_);
        for (TVtPermaString* translation : {ITA_Title_, ENG_Title_}) {
            translation->SetIsTranslation(true);
            translation->SetOwnerMultiLangAttr(Title_);
        }
    }
};

// A criteria class with one value.
class TBizSelect : public TVtSelectObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TBizSelect, (TVtPermaInteger, MinCount))
public:
protected:
    void BeforeCreateAttributes() override
    {
        TVtSelectObject::BeforeCreateAttributes();
        MinCount_ = new TVtPermaInteger();
        MinCount_->SetOwner(this);
    }
};

inline TPermaClassMetadata* AddBusinessClass(const QString& name, const QString& storageName)
{
    TPermaClassMetadata* cls = GetClassModel()->ClassMetadatas()->Add();
    cls->SetName(name);
    cls->SetParentName(QStringLiteral("TVtPermaObject"));
    cls->SetPersistence(peStored);
    cls->SetStorageName(storageName);
    return cls;
}

// The classes above and their model entries (again whenever another test replaced the model).
inline void RegisterBusinessTestModel()
{
    static const bool registered = [] {
        RegisterComplexTestModel();
        InitializeVtPermaPersistence();
        PermaRegisterClassOf<TBizRef>();
        PermaRegisterClassOf<TQxBizRef>();
        PermaRegisterClassOf<TBizMaster>();
        PermaRegisterClassOf<TQxBizMaster>();
        PermaRegisterClassOf<TBizDetail>();
        PermaRegisterClassOf<TBizLang>();
        PermaRegisterClassOf<TBizSelect>();
        return true;
    }();
    (void)registered;
    RegisterVtPermaObjectMetadata();
    if (GetClassModel()->ClassMetadatas()->Find(QStringLiteral("TBizMaster")))
        return;
    TPermaClassMetadata* ref = AddBusinessClass(QStringLiteral("TBizRef"), QStringLiteral("Refs"));
    AddTestAttribute(ref, QStringLiteral("Code"), atString);
    TPermaClassMetadata* master = AddBusinessClass(QStringLiteral("TBizMaster"), QStringLiteral("Masters"));
    AddTestAttribute(master, QStringLiteral("Name"), atString)->SetSize(10);
    AddTestAttribute(master, QStringLiteral("Count"), atInteger);
    AddObjectAttribute(master, QStringLiteral("Ref"), atReference, QStringLiteral("TBizRef"));
    AddObjectAttribute(master, QStringLiteral("Details"), atReferences, QStringLiteral("TBizDetail"), skExternal);
    TPermaClassMetadata* child = AddBusinessClass(QStringLiteral("TQxBizMaster"), QStringLiteral("QxMasters"));
    child->SetParentName(QStringLiteral("TBizMaster"));
    TPermaClassMetadata* detail = AddBusinessClass(QStringLiteral("TBizDetail"), QStringLiteral("Details"));
    AddObjectAttribute(detail, QStringLiteral("Master"), atReference, QStringLiteral("TBizMaster"));
    AddTestAttribute(detail, QStringLiteral("Amount"), atFloat);
    TPermaClassMetadata* lang = AddBusinessClass(QStringLiteral("TBizLang"), QStringLiteral("Langs"));
    for (const char* name : {"Title", "ITA_Title", "ENG_Title"})
        AddTestAttribute(lang, QString::fromLatin1(name), atString);
    TPermaClassMetadata* select = AddBusinessClass(QStringLiteral("TBizSelect"), QStringLiteral("Selects"));
    select->SetParentName(QStringLiteral("TVtSelectObject"));
    AddTestAttribute(select, QStringLiteral("MinCount"), atInteger);
}

// A temporary XML repository and its connector.
class TBusinessRepository {
public:
    TBusinessRepository()
    {
        RegisterBusinessTestModel();
        accessor.SetRootFolder(folder.Path());
        connector.SetConnection(&accessor);
        connector.Connect();
    }

    // A fresh connector's view of the stored object (null when there is none).
    template <class T>
    bool IsStored(const QString& id)
    {
        TXMLFilesAccessor otherFiles;
        otherFiles.SetRootFolder(folder.Path());
        TPermaXMLConnector other;
        other.SetConnection(&otherFiles);
        TPermaHolder<TPermaObject> object(static_cast<TPermaObject*>(
            PermaObjectInfo(&T::staticMetaObject).Retrieve(id, false, false, &other, nullptr)));
        return object.Get() != nullptr;
    }

    corvix::test::TempFolder folder;
    TXMLFilesAccessor accessor;
    TPermaXMLConnector connector;
};

}  // namespace permatest
