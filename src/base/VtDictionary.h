#pragma once

// The layout dictionary: the component through which data-aware controls ask an application's
// data dictionary for field presentation properties and stored layouts. It holds no dictionary
// data; a resolver does the work.

#include "Component.h"
#include "VtClasses.h"
#include "VtFields.h"

#include <QPointer>

#include <functional>

namespace corvix {

class TDataSet;
class TField;
class TStringList;

enum TNameType { ntClassName, ntPhisicalName };

struct TAttributeAndFieldProperties {
    QString ClassName;
    QString AttributeName;
    TExtFieldType ExtFieldType = xftNormal;
    TExtMemoFieldType ExtMemoFieldType = mftText;
    TMultiValueContentType MultiValueContentType = mcReference;
    bool OnlyAllowed = false;
    QString TableName;
    QString FieldName;
    QString Origin;
    QString EditCaption;
    QString ColumnTitle;
    QString DisplayFormat;
    QString DisplayLabel;
    int DisplayWidth = 0;
    bool Editable = false;
    QString EditFormat;
    QString EditMask;
    QString KeyFields;
    bool Required = false;
    bool Visible = false;
    bool ForColor = false;
};

struct TDictClassInfo {
    QString TableName;
    QString ClassName;
    QString Description;
    QString Notes;
};
using TDictionaryClassEvent = std::function<void(const TDictClassInfo& info)>;

// The storage behind a dictionary. A concrete resolver implements every operation. Made through
// CreateResolver, it runs InitResolver once it is whole and DoneResolver before any part of it
// is destroyed (a C++ constructor or destructor calls no override).
class TVtDictionaryResolver : public TComponent {
    Q_OBJECT
    CORVIX_QCLASS
public:
    virtual bool Connect(const QString& pathName, bool cacheDictionaryClasses) = 0;
    virtual bool Disconnect() = 0;
    virtual void InitResolver() = 0;
    virtual void DoneResolver() = 0;
    virtual bool GetAttributeAndFieldProperties(TAttributeAndFieldProperties& properties, const QString& className,
                                                const QString& name, TNameType nameType, TNameType fieldNameType,
                                                int reserved1, int reserved2) = 0;
    virtual bool GetStandardLayout(const QString& className, const QString& codiceLayout, QString& dictLayout) = 0;
    virtual void SaveStandardLayout(const QString& className, const QString& codiceLayout, const QString& dictLayout,
                                    const QString& layoutObj) = 0;
    virtual int GetHelpContext(const QString& className, const QString& propertyName) = 0;
    virtual bool AdjustClassName(QString& className) = 0;
    virtual void CheckPath() = 0;
    virtual QObject* GetConnectionObject() = 0;
    virtual void ComputeDictClasses(const TDictionaryClassEvent& handler) = 0;
    virtual void GetDictClasses(TStringList* classList) = 0;

    // A resolver of class R (owned by `owner` when given) whose InitResolver has run.
    template <class R>
    static R* CreateResolver(TComponent* owner = nullptr);

    ~TVtDictionaryResolver() override { Destroying(); }

protected:
    explicit TVtDictionaryResolver(TComponent* owner = nullptr) : TComponent(owner) {}
};

namespace detail {
// The most derived class of a made resolver: its destructor runs first, while R is whole.
template <class R>
class TMadeResolver final : public R {
public:
    explicit TMadeResolver(TComponent* owner) : R(owner) {}
    ~TMadeResolver() override
    {
        this->Destroying();
        this->DoneResolver();
    }
};
}  // namespace detail

template <class R>
R* TVtDictionaryResolver::CreateResolver(TComponent* owner)
{
    auto* resolver = new detail::TMadeResolver<R>(owner);  // the owner, or the caller, frees it
    try {
        resolver->InitResolver();
    } catch (...) {
        FreeComponent(resolver);
        throw;
    }
    return resolver;
}

class TVtDictionary : public TComponent {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED(QString, PathName)
    CORVIX_PUBLISHED(QString, Version)
    CORVIX_PUBLISHED(bool, Active, STORED false)
    CORVIX_PUBLISHED_DEFAULT(bool, isDefault, "False")
    CORVIX_PUBLISHED(corvix::TVtDictionaryResolver*, DictionaryResolver)
public:
    Q_INVOKABLE explicit TVtDictionary(TComponent* owner = nullptr);
    ~TVtDictionary() override;

    QString PathName() const { return pathName_; }
    // Keeps the folder of the value: a value naming an existing folder is kept whole, a file
    // path is cut after its last separator.
    void SetPathName(const QString& value);
    QString Version() const { return version_; }
    void SetVersion(const QString& value) { version_ = value; }
    bool Active() const { return active_; }
    void SetActive(bool value);
    bool isDefault() const;
    void SetisDefault(bool value);
    TVtDictionaryResolver* DictionaryResolver() const { return resolver_; }
    void SetDictionaryResolver(TVtDictionaryResolver* resolver);

    static TVtDictionary* GetDefaultDictionary();

    void Connect(bool cacheDictionaryClasses);
    void Disconnect();
    // Applies the dictionary's properties to each field; the number of fields it knew.
    int GetFieldsProperties(TDataSet* dataSet, const QString& className, TNameType nameType, TNameType fieldNameType);
    TAttributeAndFieldProperties GetAttributeProperties(const QString& className, const QString& attributeName);
    static TAttributeAndFieldProperties InitAttributeAndFieldProperties(TField* field);
    static void UpdateFieldProperties(TField* field, const TAttributeAndFieldProperties& properties);

    static QString GetCodiceLayoutElencoStd(const QString& className);
    static QString GetCodiceLayoutMappaStd(const QString& className);
    bool GetStandardLayout(const QString& className, const QString& codiceLayout, QString& dictLayout);
    void SaveStandardLayout(const QString& className, const QString& codiceLayout, const QString& dictLayout,
                            const QString& layoutObj);
    int GetHelpContext(const QString& className, const QString& propertyName);
    bool AdjustClassName(QString& className);
    void CheckPath();
    QObject* GetConnectionObject();
    void ComputeDictClasses(const TDictionaryClassEvent& handler);
    void GetDictClasses(TStringList* classList);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TVtDictionaryResolver* Resolver() const;

    QString pathName_;
    QString version_;
    bool active_ = false;
    TVtDictionaryResolver* resolver_ = nullptr;
};

}  // namespace corvix
