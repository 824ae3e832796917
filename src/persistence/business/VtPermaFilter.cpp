/*
 * Implements the criteria classes' quick-search check and TVtSelectObject's record behaviour. A
 * criteria set needs no Description after creation. It gets a GUID Id on posting. Setting a new
 * Description first looks for a saved criteria set of the same class with that Description and, if
 * one is found, copies it into this object.
 */
#include "VtPermaFilter.h"

#include "PermaConnector.h"
#include "PermaQuery.h"
#include "VtPermaMessages.h"
#include "VtStrUtils.h"
#include "db/Params.h"

namespace corvix {

bool TVtSelectObjectInfo::IsQuickSearch(TPermaObjectClass targetClass) const
{
    bool quick = false;
    if (ClassInheritsFrom(targetClass, &TVtPermaObject::staticMetaObject))
        VtPermaObjectInfo(targetClass).CanQuickSearch(ClassType(), quick);
    return quick;
}

const TVtSelectObjectInfo& TVtSelectObject::SelectInfo() const
{
    return NearestPermaClassInfo<TVtSelectObjectInfo>(ClassType());
}

QString TVtSelectObject::GetWhereCondition(TPermaObjectClass targetClass)
{
    throw EPermaError(VtPermaMessages::ERR_SELECT());
}

void TVtSelectObject::AfterCreate()
{
    TVtPermaObject::AfterCreate();
    Description_->SetRequired(false);
}

void TVtSelectObject::BeforePost()
{
    // The Id is set before the base BeforePost runs, because that method's CheckValues reports an
    // empty Id on objects that are not owned.
    if (Id().isEmpty())
        SetId(CreateGuidString());
    // Required is dropped before the base check, so a quick-search criteria set posts without a
    // description.
    if (QuickSearchMode)
        Description_->SetRequired(false);
    TVtPermaObject::BeforePost();
}

void TVtSelectObject::SetDescription(const QString& value)
{
    const QString previous = Description();
    if (value == previous || value.trimmed().isEmpty()) {
        TVtPermaObject::SetDescription(value);
        return;
    }
    std::unique_ptr<TPermaQuery> query = Connector()->CreateQuery();
    query->SetCommand(QStringLiteral("SELECT * FROM %1 WHERE Description = :Description").arg(ClassName()));
    SetQueryParam(query.get(), QStringLiteral("Description"), value.trimmed());
    query->Open();
    TVtPermaObject::SetDescription(value);
    for (int i = 0; i < query->ObjectCount(); ++i) {
        auto* saved = dynamic_cast<TVtSelectObject*>(query->Objects(i));
        // The query can return this object itself when it is already stored under that
        // Description, so it is skipped.
        if (saved && saved != this) {
            // Assign copies the saved set's attributes and, for objects that are not owned, its
            // Id, so this object then stands for that saved set.
            Assign(saved);
            return;
        }
    }
}

}  // namespace corvix
