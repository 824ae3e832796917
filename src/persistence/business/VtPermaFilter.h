#pragma once

// The business-object base of search criteria: attributes hold what a user enters to look for
// objects of a target class; subclasses turn them into the conditions of an object query.
// Named criteria sets are found again by their Description.

#include "VtPermaPersistence.h"

namespace corvix {

// The class operations of a criteria class.
class TVtSelectObjectInfo : public TVtPermaObjectInfo {
public:
    using TVtPermaObjectInfo::TVtPermaObjectInfo;

    // False unless the target class is a business class whose CanQuickSearch sets it.
    virtual bool IsQuickSearch(TPermaObjectClass targetClass) const;
    virtual bool IsFilterSearch(TPermaObjectClass targetClass) const { return true; }
    virtual void GetQuickSearchDesc(TPermaObjectClass targetClass, QString& description) const
    {
        description = GetClassDescription();
    }
    virtual QString GetSearchCondFilter(TPermaObjectClass targetClass) const { return {}; }
};

class TVtSelectObject : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
public:
    template <class T>
    static std::unique_ptr<TPermaClassInfo> MakeClassInfo()
    {
        return std::make_unique<TVtPermaObjectInfoOf<T, TVtSelectObjectInfo>>();
    }

    const TVtSelectObjectInfo& SelectInfo() const;

    virtual TVtPermaObjectClass GetDetailClass(TPermaObjectClass targetClass) { return nullptr; }
    virtual TVtPermaObject* GetMasterObject(TVtPermaObject* detailObject) { return nullptr; }
    // Raises ERR_SELECT unless a subclass builds the condition.
    virtual QString GetWhereCondition(TPermaObjectClass targetClass);
    virtual QString GetOrderByCondition(TPermaObjectClass targetClass) { return {}; }
    virtual void SetParamValues(TPermaObjectClass targetClass, TParams* paramValues) {}

    QString LastWhereCond() const { return WhereCond; }
    QString LastOrderByCond() const { return OrderByCond; }

    // Gets a GUID Id when it has none; in quick-search mode the Description is not required.
    void BeforePost() override;
    // Stores the trimmed value; a new, non-empty description that names a saved criteria set of
    // this class loads that set (its values and Id). A failed search leaves the description as
    // it was.
    void SetDescription(const QString& value) override;

    bool QuickSearchMode = false;
    bool NativeMode = false;

protected:
    void AfterCreate() override;

    QString WhereCond;
    QString OrderByCond;
};

}  // namespace corvix
