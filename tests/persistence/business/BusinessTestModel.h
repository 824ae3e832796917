#pragma once

// Small business classes for the tests, with their class model: a master with a detail list
// and a reference, its details, a referenced class, a class with a multi-language string and
// a criteria class.

#include "PermaXMLBroker.h"
#include "VtPermaFilter.h"
#include "VtPermaPersistence.h"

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

// A plain business class with a code.
class TBizRef : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
public:
    static void DeclareAttributeFields(TPermaAttributeFieldTable& table)
    {
        table.Add(QStringLiteral("Code"), &TBizRef::_Code);
    }
    TVtPermaString* _Code = nullptr;

protected:
    void BeforeCreateAttributes() override
    {
        TVtPermaObject::BeforeCreateAttributes();
        _Code = new TVtPermaString();
        _Code->SetOwner(this);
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
    Q_PROPERTY(corvix::TPermaObject* Ref READ GetRef WRITE SetRef)
public:
    template <class T>
    static std::unique_ptr<TPermaClassInfo> MakeClassInfo()
    {
        return std::make_unique<TVtPermaObjectInfoOf<T, TBizMasterInfo>>();
    }
    static void DeclareAttributeFields(TPermaAttributeFieldTable& table)
    {
        table.Add(QStringLiteral("Name"), &TBizMaster::_Name);
        table.Add(QStringLiteral("Count"), &TBizMaster::_Count);
        table.Add(QStringLiteral("Ref"), &TBizMaster::_Ref);
        table.Add(QStringLiteral("Details"), &TBizMaster::_Details);
    }
    TVtPermaString* _Name = nullptr;
    TVtPermaInteger* _Count = nullptr;
    TVtPermaReference* _Ref = nullptr;
    TVtPermaReferences* _Details = nullptr;

    TPermaObject* GetRef() const { return _Ref->Value(); }
    void SetRef(TPermaObject* value) { _Ref->SetValue(value); }

    void GetDetailReference(int index, TVtPermaReferences*& references, QString& masterAttribName) override
    {
        references = _Details;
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
        if (attribute == _Details)
            accept = CloneDetailsToo;
    }
    void CheckValues(TStringList* errorList) override
    {
        TVtPermaObject::CheckValues(errorList);
        _Name->CheckValid(errorList);
        _Count->CheckValid(errorList, QStringLiteral("Quantità"));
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
        _Name = Own(new TVtPermaString());
        _Count = Own(new TVtPermaInteger());
        _Ref = Own(new TVtPermaReference());
        _Details = Own(new TVtPermaReferences());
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
public:
    static void DeclareAttributeFields(TPermaAttributeFieldTable& table)
    {
        table.Add(QStringLiteral("Master"), &TBizDetail::_Master);
        table.Add(QStringLiteral("Amount"), &TBizDetail::_Amount);
    }
    TVtPermaReference* _Master = nullptr;
    TVtPermaFloat* _Amount = nullptr;

    int ReferenceToMasterCount() override { return 1; }
    void GetReferenceToMaster(int index, TVtPermaReference*& masterReference, QString& masterContainerName) override
    {
        masterReference = _Master;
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
        _Master = new TVtPermaReference();
        _Master->SetOwner(this);
        _Amount = new TVtPermaFloat();
        _Amount->SetOwner(this);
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
public:
    template <class T>
    static std::unique_ptr<TPermaClassInfo> MakeClassInfo()
    {
        return std::make_unique<TVtPermaObjectInfoOf<T, TBizLangInfo>>();
    }
    static void DeclareAttributeFields(TPermaAttributeFieldTable& table)
    {
        table.Add(QStringLiteral("Title"), &TBizLang::_Title);
        table.Add(QStringLiteral("ITA_Title"), &TBizLang::_ITA_Title);
        table.Add(QStringLiteral("ENG_Title"), &TBizLang::_ENG_Title);
    }
    TVtPermaString* _Title = nullptr;
    TVtPermaString* _ITA_Title = nullptr;
    TVtPermaString* _ENG_Title = nullptr;

protected:
    void BeforeCreateAttributes() override
    {
        TVtPermaObject::BeforeCreateAttributes();
        for (TVtPermaString** field : {&_Title, &_ITA_Title, &_ENG_Title}) {
            *field = new TVtPermaString();
            (*field)->SetOwner(this);
        }
    }
    void AfterCreateAttributes() override
    {
        TVtPermaObject::AfterCreateAttributes();
        _Title->SetIsMultiLanguage(true);
        _Title->MultiLangTrxAttributes[mlItalian] = _ITA_Title;
        _Title->MultiLangTrxAttributes[mlEnglish] = _ENG_Title;
        for (TVtPermaString* translation : {_ITA_Title, _ENG_Title}) {
            translation->SetIsTranslation(true);
            translation->OwnerMultiLangAttr = _Title;
        }
    }
};

// A criteria class with one value.
class TBizSelect : public TVtSelectObject {
    Q_GADGET
    CORVIX_CLASS
public:
    static void DeclareAttributeFields(TPermaAttributeFieldTable& table)
    {
        table.Add(QStringLiteral("MinCount"), &TBizSelect::_MinCount);
    }
    TVtPermaInteger* _MinCount = nullptr;

protected:
    void BeforeCreateAttributes() override
    {
        TVtSelectObject::BeforeCreateAttributes();
        _MinCount = new TVtPermaInteger();
        _MinCount->SetOwner(this);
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
