/*
 * Provides the business layer on top of the persistence framework: class-name and error helpers,
 * class operations on TVtPermaObjectInfo, integrity checks, and the TVtPermaObject instance
 * behaviour. Class operations cover display labels, filter parameters with symbolic values, and
 * lookups that build object queries by attribute. Integrity checks compare the stored details of
 * each detail reference against the master's in-memory containers. Instances own the Description
 * and UpdateTimeStamp attributes and keep master containers in step when their master reference
 * changes. They also remember details to dispose of or store after their own Store, clone
 * themselves with their details, and read and write XML or binary files. The framework hooks near
 * the end tie these steps to create, store, refresh and release.
 */
#include "VtPermaPersistence.h"

#include "DateTime.h"
#include "Files.h"
#include "Formats.h"
#include "PermaConnector.h"
#include "PermaMessages.h"
#include "PermaOQL.h"
#include "PermaObjectClasses.h"
#include "PermaQuery.h"
#include "PermaRegistry.h"
#include "PermaStreams.h"
#include "PermaXml.h"
#include "Reflection.h"
#include "Streams.h"
#include "StringList.h"
#include "VtAction.h"
#include "VtPermaMessages.h"
#include "VtStrUtils.h"
#include "db/Params.h"

#include <QScopedValueRollback>

#include <exception>

namespace corvix {

// --- the unit's state ----------------------------------------------------------------------------

TVtObjectStringList* LayoutList()
{
    // One list shared by every class info, built on first use; GetDictionaryAttributes adds class
    // names to it.
    static TVtObjectStringList list;
    return &list;
}

// --- errors and class names ----------------------------------------------------------------------

void RaisePermaError(const QString& message)
{
    throw EPermaError(message);
}

void RaisePermaErrorFmt(const QString& format, const QStringList& args)
{
    // Each text argument becomes one variant so Format can fill its placeholders in order.
    QVariantList values;
    for (const QString& arg : args)
        values << arg;
    throw EPermaError(Format(format, values));
}

QString VtChildClassName(const QString& name)
{
    // With ClassNamePrefix "T" and POClassPrefix "Ab", "TOrder" becomes "TAbOrder", while
    // "TAbOrder" and "tabOrder" are returned unchanged because the match ignores case. A name
    // shorter than the prefix never matches, so the prefix is added.
    const QString start = ClassNamePrefix + POClassPrefix();
    if (name.left(start.size()).compare(start, Qt::CaseInsensitive) == 0)
        return name;
    return start + name.mid(1);
}

QString VtResolveChildClassName(const QString& name)
{
    // The child name is tried before the plain name. The first candidate that is a registered
    // class decides the result: if it is not persistent, the result is empty even when the other
    // candidate would have qualified.
    for (const QString& candidate : {VtChildClassName(name), name}) {
        if (TClass cls = GetClass(candidate))
            return ClassInheritsFrom(cls, &TPermaObject::staticMetaObject) ? candidate : QString();
    }
    return {};
}

QString VtBaseClassName(const QString& name)
{
    // Only the first three characters are compared with ClassNamePrefix plus the first two of
    // POClassPrefix. With "T" and "Ab", "TAbOrder" becomes "TOrder". An empty POClassPrefix leaves
    // every name as it is.
    if (!POClassPrefix().isEmpty() && name.left(3) == ClassNamePrefix + POClassPrefix().left(2))
        return ClassNamePrefix + name.mid(3);
    return name;
}

QString VtBaseName(const QString& name)
{
    // The base class name without its first character, e.g. "TAbOrder" gives "Order" with the
    // prefixes above.
    return VtBaseClassName(name).mid(1);
}

TPermaObjectClass VtGetObjectClass(const QString& className)
{
    TClass cls = GetClass(className);
    // Two separate lookup errors: one for a name that is not registered, and one (with the
    // prefixed name) for a registered class that is not persistent.
    if (!cls)
        throw EVtLookupException(PermaMessage(permamsg::SLookupClassNotRegistered, className));
    if (!ClassInheritsFrom(cls, &TPermaObject::staticMetaObject))
        throw EVtLookupException(PermaMessage(permamsg::SLookupClassNotPersistent, AddClassPrefix(className)));
    return cls;
}

QString VtReformatObjectId(const QString& id, const QString& className)
{
    // Raises the same lookup errors as VtGetObjectClass before any reformatting takes place.
    return PermaObjectInfo(VtGetObjectClass(className)).ReformatID(id);
}

void DisposeReferences(TVtPermaReferences* references, TPermaConflictAction conflictAction)
{
    // The owner is held for the whole loop, so disposing of its details cannot release it while
    // its list is still in use.
    const auto keep = TPermaHolder<TPermaObject>::Share(references->Owner());
    // The loop runs backwards so Delete(i) never shifts an entry that has not been visited yet.
    // Null entries are skipped and remain in the list.
    for (int i = references->Count() - 1; i >= 0; --i) {
        TPermaObject* object = references->Items(i);
        if (!object)
            continue;
        const auto hold = TPermaHolder<TPermaObject>::Share(object);
        object->Dispose(conflictAction);
        references->Delete(i);
    }
}

// --- class operations ----------------------------------------------------------------------------

const TVtPermaObjectInfo& VtPermaObjectInfo(TPermaObjectClass cls)
{
    return NearestPermaClassInfo<TVtPermaObjectInfo>(cls);
}

namespace {

// The first class from cls up whose model entry describes attributes.
TPermaClassMetadata* DescribingMetadata(TClass cls)
{
    // The walk stops at the first class outside TVtPermaObject. If no class up to there has a
    // member map with entries, loading the metadata fails.
    for (TClass c = cls; c && ClassInheritsFrom(c, &TVtPermaObject::staticMetaObject); c = c->superClass()) {
        TPermaClassMetadata* metadata = FindModelClassMetadata(ClassNameOf(c));
        if (metadata && metadata->MemberMap() && metadata->MemberMap()->Count() > 0)
            return metadata;
    }
    throw Exception(PermaMessage(permamsg::SLoadMetadataFailed));
}

// Percent-encodes the characters that would end or add a query parameter.
QString EncodedQueryValue(const QString& value)
{
    QString result;
    for (QChar c : value) {
        // Only these five characters are encoded, in upper-case hex: "a&b?" becomes "a%26b%3F".
        // Everything else, spaces included, is copied unchanged.
        if (c == u'%' || c == u'&' || c == u'=' || c == u'#' || c == u'?')
            result += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            result += c;
    }
    return result;
}

QStringList EncodedQueryValues(const QStringList& values)
{
    QStringList result;
    for (const QString& value : values)
        result << EncodedQueryValue(value);
    return result;
}

TDateTime StartOfMonth(TDateTime day, int monthsBack)
{
    int year = 0;
    int month = 0;
    int d = 0;
    DecodeDate(day, year, month, d);
    // A single year wrap covers monthsBack of 0 or 1, which is how the callers below use it. A
    // January day with monthsBack 1 gives month 0, which becomes December of the previous year,
    // day 1.
    month -= monthsBack;
    if (month < 1) {
        month += 12;
        --year;
    }
    return EncodeDate(year, month, 1);
}

TDateTime EndOfMonth(TDateTime day, int monthsBack)
{
    // Adding 31 days to the first of any month always lands in the next month. Taking the start of
    // that month and subtracting one day gives the last day of the target month, e.g. the last day
    // of February in either kind of year.
    return StartOfMonth(StartOfMonth(day, monthsBack) + 31, 0) - 1;
}

}  // namespace

// The first call for a class name registers the name with no object and returns null. Later calls
// return whatever object is stored under that name, or null if it is not a TVtLayoutInfo; nothing
// here stores that object.
TVtLayoutInfo* TVtPermaObjectInfo::GetDictionaryAttributes(const QString& poClassName) const
{
    TVtObjectStringList* list = LayoutList();
    const int index = list->IndexOf(poClassName);
    if (index < 0) {
        list->Add(poClassName);
        return nullptr;
    }
    return dynamic_cast<TVtLayoutInfo*>(list->Objects(index));
}

QString TVtPermaObjectInfo::GetDisplayLabel(const QString& propertyName) const
{
    // Only Id and Description get labels here; any other property gets an empty label unless a
    // subclass overrides this.
    if (propertyName == u"Id")
        return VtPermaMessages::STR_ID_DESC();
    if (propertyName == u"Description")
        return VtPermaMessages::STR_DX_DESC();
    return {};
}

void TVtPermaObjectInfo::GetUserActionsOptions(TVtUserActionsOptions& options) const
{
    options.ExportFileFilter = VtPermaMessages::FILTER_XML();
    options.ImportFileFilter = VtPermaMessages::FILTER_XML();
    options.ExportTitle = VtPermaMessages::EXPORT_TITLE();
    options.ImportTitle = VtPermaMessages::IMPORT_TITLE();
    options.DefaultExt = QStringLiteral("*.xml");
}

// Every parameter gets its value. The names of hidden ones are collected with a leading semicolon
// each, e.g. ";Today;No".
void TVtPermaObjectInfo::SetFilterParams(TParams* params, QString& hiddenParams) const
{
    hiddenParams.clear();
    for (int i = 0; i < params->Count(); ++i) {
        TParam* param = params->Items(i);
        const bool hidden = IsFilterParamHidden(param->Name());
        SetFilterParamValue(param);
        if (hidden)
            hiddenParams += u';' + param->Name();
    }
}

void TVtPermaObjectInfo::SetFilterParamValue(TParam* param) const
{
    SetFilterParamValueAt(param, Now());
}

void SetFilterParamValueAt(TParam* param, TDateTime now)
{
    const QString name = param->Name().toUpper();
    // Matching ignores case, so "oggi", "TODAY" and "Today" are treated the same. A name that
    // matches none of the lists leaves the parameter unchanged.
    const auto is = [&name](std::initializer_list<const char16_t*> names) {
        for (const char16_t* n : names)
            if (name == QString::fromUtf16(n).toUpper())
                return true;
        return false;
    };
    // floor drops the time-of-day fraction, so Today and the month bounds are midnights, while Now
    // keeps the time.
    const TDateTime today = std::floor(now);
    if (is({u"No", u"False"}))
        param->SetAsBoolean(false);
    else if (is({u"Si", u"Yes", u"True"}))
        param->SetAsBoolean(true);
    else if (is({u"Oggi", u"Today"}))
        param->SetAsDateTime(today);
    else if (is({u"Adesso", u"Now"}))
        param->SetAsDateTime(now);
    else if (is({u"DataVuota", u"EmptyDate"}))
        param->SetAsDateTime(0);
    else if (is({u"DataNulla", u"NullDate"})) {
        // The type is set before Clear so the null parameter still carries a date-time type.
        // EmptyDate, by contrast, stores the zero date as a value.
        param->SetDataType(ftDateTime);
        param->Clear();
    } else if (is({u"InizioMese", u"StartOfMonth"}))
        param->SetAsDateTime(StartOfMonth(today, 0));
    else if (is({u"FineMese", u"EndOfMonth"}))
        param->SetAsDateTime(EndOfMonth(today, 0));
    else if (is({u"InizioMesePrec", u"StartOfPrecMonth"}))
        param->SetAsDateTime(StartOfMonth(today, 1));
    else if (is({u"FineMesePrec", u"EndOfPrecMonth"}))
        param->SetAsDateTime(EndOfMonth(today, 1));
}

bool TVtPermaObjectInfo::AcceptDocument(const QString& reportId, const QString& functionId, const QString& classId,
                                        const QString& formClassId) const
{
    // Documents are accepted for this exact class or for the generic TVtPermaObject, ignoring
    // case. The report, function and form ids are not used.
    return classId.compare(ClassName(), Qt::CaseInsensitive) == 0 ||
           classId.compare(u"TVtPermaObject", Qt::CaseInsensitive) == 0;
}

bool TVtPermaObjectInfo::CanManageMultiDoc(const QString& reportId, const QString& functionId, const QString& classId,
                                           const QString& formClassId) const
{
    return classId.compare(ClassName(), Qt::CaseInsensitive) == 0;
}

QString TVtPermaObjectInfo::GetMultiPartDesc(int index) const
{
    TPermaObjectClass cls = GetMultiPartClass(index);
    // An index with no part class gives an empty description.
    return cls ? VtPermaObjectInfo(cls).GetClassDescription() : QString();
}

void TVtPermaObjectInfo::AssignCustomAction(int customActionId, TVtAction* action) const
{
    // The category and tag let the action be matched back to this class and custom action id.
    action->SetCategory(ClassName());
    action->SetTag(customActionId);
}

QString TVtPermaObjectInfo::GetDocumentId(TPermaObject* singleObject, const QString& reportId, TDataSet* dataSet) const
{
    // "_" followed by the object's Id, or empty when there is no single object.
    return singleObject ? u'_' + singleObject->Id() : QString();
}

void TVtPermaObjectInfo::GetReferenceDesc(TPermaConnector* connector, TPermaObjectClass lookupClass, const QString& id,
                                          QString& description) const
{
    // The holder releases the retrieved object when the method returns. When the result is not a
    // TVtPermaObject, null included, the description is left empty.
    TPermaHolder<TPermaObject> object(
        static_cast<TPermaObject*>(PermaObjectInfo(lookupClass).Retrieve(id, false, false, connector, nullptr)));
    auto* business = dynamic_cast<TVtPermaObject*>(object.Get());
    description = business ? business->Description() : QString();
}

QString TVtPermaObjectInfo::BuildClassResourceURI(const QStringList& paramNames, const QStringList& paramValues) const
{
    // Only the values are percent-encoded; the parameter names go into the URL as they are.
    return BuildURL(QStringLiteral("model"), ClassName(), paramNames, EncodedQueryValues(paramValues), false);
}

// --- queries by attribute ------------------------------------------------------------------------

// Binds a text parameter of the query; a query that takes no parameters raises.
void SetQueryParam(TPermaQuery* query, const QString& name, const QString& value)
{
    TParams* params = query->Params();
    if (!params)
        throw EPermaError(PermaMessage(permamsg::SQueryTakesNoParameters, query->ClassName()));
    // An existing parameter is reused. Otherwise a string input parameter is created, so the value
    // is always bound as text.
    TParam* param = params->FindParam(name);
    if (!param)
        param = params->CreateParam(ftString, name, ptInput);
    param->SetAsString(value);
}

namespace {

// An attribute name of the class, else a clear error.
void CheckAttributeName(TPermaClassMetadata* metadata, const QString& attributeName)
{
    if (!metadata->MemberMap() || !metadata->MemberMap()->Find(attributeName))
        throw EPermaError(PermaMessage(permamsg::SAttributeNotFound, attributeName, metadata->GetName()));
}

// An ORDER BY list, else a clear error.
void CheckOrderBy(const QString& className, const QString& orderByCond)
{
    // The ORDER BY list is checked by parsing a throw-away statement. A parse error is re-raised
    // as an invalid-ORDER-BY error, with the parser's error attached.
    TPermaOQLCommand command;
    try {
        command.SetText(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(className, orderByCond));
    } catch (const Exception& e) {
        throw EPermaError(PermaMessage(permamsg::SInvalidOrderBy, orderByCond), &e);
    }
}

}  // namespace

TVtPermaObject* TVtPermaObjectInfo::FindByAttribute(const QString& attributeName, const QString& attributeValue,
                                                    TPermaConnector* connector, bool create, bool caseInsensitive,
                                                    const QString& orderByCond, bool first) const
{
    if (!connector)
        connector = GetDefaultConnector();
    // A value that is blank after trimming never queries or creates anything. The same holds when
    // no connector is available.
    const QString value = attributeValue.trimmed();
    if (!connector || value.isEmpty())
        return nullptr;
    // The attribute name and the ORDER BY text are spliced into the command text, unlike the
    // value, so both are checked before the query is built.
    CheckAttributeName(DescribingMetadata(ClassType()), attributeName);
    QString command =
        QStringLiteral("select * from %1 where ").arg(ClassName()) +
        (caseInsensitive ? QStringLiteral("Upper(%1) = :Value") : QStringLiteral("%1 = :Value")).arg(attributeName);
    if (!orderByCond.isEmpty()) {
        CheckOrderBy(ClassName(), orderByCond);
        command += QStringLiteral(" order by ") + orderByCond;
    }
    std::unique_ptr<TPermaQuery> query = connector->CreateQuery();
    query->SetCommand(command);
    SetQueryParam(query.get(), QStringLiteral("Value"), caseInsensitive ? value.toUpper() : value);
    query->Open();
    if (query->ObjectCount() > 0) {
        // When several objects match and first is false, the lookup is ambiguous and returns null.
        // When first is true, row 0 is returned, in the given ORDER BY order when there is one.
        if (!first && query->ObjectCount() != 1)
            return nullptr;
        auto* object = dynamic_cast<TVtPermaObject*>(query->Objects(0));
        // The extra reference belongs to the caller, so the object outlives the query.
        if (object)
            object->AddRef();
        return object;
    }
    if (!create)
        return nullptr;
    // The new object gets the trimmed value as its Description, whatever attribute was searched.
    // The holder frees it if SetDescription raises.
    auto* made = static_cast<TVtPermaObject*>(Create(connector));
    TPermaHolder<TVtPermaObject> holder(made);
    made->SetDescription(value);
    return holder.Release();
}

TVtPermaObject* TVtPermaObjectInfo::RetrieveByAttribute(const QString& attributeName, const QString& attributeValue,
                                                        TPermaConnector* connector, bool create,
                                                        bool caseInsensitive) const
{
    // Needs exactly one match; several matches give null.
    return FindByAttribute(attributeName, attributeValue, connector, create, caseInsensitive, {}, false);
}

TVtPermaObject* TVtPermaObjectInfo::RetrieveFirstByAttribute(const QString& attributeName,
                                                             const QString& attributeValue, TPermaConnector* connector,
                                                             bool create, bool caseInsensitive,
                                                             const QString& orderByCond) const
{
    // Takes the first of any number of matches, ordered by orderByCond.
    return FindByAttribute(attributeName, attributeValue, connector, create, caseInsensitive, orderByCond, true);
}

// --- integrity checks ----------------------------------------------------------------------------

namespace {

// The stored details of one detail class, by the Id of the master their master attribute holds
// (read without loading the master).
struct TDetailIndex {
    // The query is kept alive because the objects listed in byMaster belong to its result.
    std::unique_ptr<TPermaQuery> query;
    // Keyed by the Id that each detail's master reference holds.
    QHash<QString, QList<TPermaObject*>> byMaster;
};

std::unique_ptr<TDetailIndex> IndexDetails(TPermaConnector* connector, const QString& detailClassName,
                                           const QString& masterAttribName)
{
    auto index = std::make_unique<TDetailIndex>();
    index->query = connector->CreateQuery();
    index->query->SetCommand(QStringLiteral("SELECT * FROM Any ") + detailClassName);
    index->query->Open();
    for (int i = 0; i < index->query->ObjectCount(); ++i) {
        auto* detail = dynamic_cast<TPermaObject*>(index->query->Objects(i));
        auto* reference = detail ? dynamic_cast<TPermaReference*>(detail->FindAttribute(masterAttribName)) : nullptr;
        // Details without the master attribute, or with an empty reference, belong to no master
        // and are left out.
        if (reference && reference->HasReference())
            index->byMaster[reference->ObjectId()] << detail;
    }
    return index;
}

}  // namespace

// What CheckDetailsIntegrity reads: the details of each detail reference that point to a master
// (given by the caller for a whole class, or queried for one object).
class TVtDetailSource {
public:
    virtual ~TVtDetailSource() = default;
    // referenceIndex identifies the detail reference being checked, so an implementation can tell
    // the references apart.
    virtual QList<TPermaObject*> Details(TVtPermaObject* master, int referenceIndex, const QString& detailClassName,
                                         const QString& masterAttribName) = 0;
};

namespace {

// One query per detail reference, its condition held as a parameter.
class TQueriedDetails : public TVtDetailSource {
public:
    // Runs one query per master and reference. referenceIndex is not used.
    QList<TPermaObject*> Details(TVtPermaObject* master, int referenceIndex, const QString& detailClassName,
                                 const QString& masterAttribName) override
    {
        auto query = master->Connector()->CreateQuery();
        query->SetCommand(
            QStringLiteral("SELECT * FROM Any %1 WHERE %2.Id = :MasterId").arg(detailClassName, masterAttribName));
        SetQueryParam(query.get(), QStringLiteral("MasterId"), master->Id());
        query->Open();
        QList<TPermaObject*> details;
        for (int i = 0; i < query->ObjectCount(); ++i)
            if (auto* detail = dynamic_cast<TPermaObject*>(query->Objects(i))) {
                // Only what this master holds in the detail's master attribute.
                auto* reference = dynamic_cast<TPermaReference*>(detail->FindAttribute(masterAttribName));
                // The result is filtered again so that only details whose own master attribute
                // holds this master's Id count.
                if (reference && reference->ObjectId() == master->Id())
                    details << detail;
            }
        // The query is kept for the life of the source, because the returned pointers belong to
        // its result.
        queries_.push_back(std::move(query));
        return details;
    }

private:
    std::vector<std::unique_ptr<TPermaQuery>> queries_;
};

// Every detail of a class read once, by master.
class TIndexedDetails : public TVtDetailSource {
public:
    explicit TIndexedDetails(TPermaConnector* connector) : connector_(connector) {}
    QList<TPermaObject*> Details(TVtPermaObject* master, int referenceIndex, const QString& detailClassName,
                                 const QString& masterAttribName) override
    {
        // One index per reference index is built on its first request, so the class and attribute
        // names from that first call fix the index. Later masters are answered from memory.
        auto& index = indexes_[referenceIndex];
        if (!index)
            index = IndexDetails(connector_, detailClassName, masterAttribName);
        // A master with no stored details gets an empty list.
        return index->byMaster.value(master->Id());
    }

private:
    TPermaConnector* connector_;
    std::map<int, std::unique_ptr<TDetailIndex>> indexes_;
};

void ListWithCount(TList* list, TPermaObject* object)
{
    // An object is added once only, with a reference that whoever owns the list must release. A
    // null list is ignored.
    if (list && list->IndexOf(object) < 0) {
        object->AddRef();
        list->Add(object);
    }
}

}  // namespace

void TVtPermaObjectInfo::CheckDataIntegrity(TPermaConnector* connector, TList* objectList, bool cleanUp,
                                            const TVtProgressEvent& progressEvent) const
{
    // Classes without detail references have nothing to check, so not even the query runs.
    if (DetailReferencesCount() == 0)
        return;
    std::unique_ptr<TPermaQuery> query = connector->CreateQuery();
    query->SetCommand(QStringLiteral("SELECT * FROM Any ") + ClassName());
    query->Open();
    const int count = query->ObjectCount();
    // A negative count first announces the total number of steps; each object then reports a step
    // of 1.
    if (progressEvent && count > 0)
        progressEvent(PermaMessage(permamsg::SCheckingClass, ClassName()), -count);
    // With one index per detail class for the whole run, details are read once rather than queried
    // for every object.
    TIndexedDetails details(connector);
    for (int i = 0; i < count; ++i) {
        auto* object = dynamic_cast<TVtPermaObject*>(query->Objects(i));
        if (!object)
            continue;
        // The callback returning false stops the check after the objects already done.
        if (progressEvent &&
            !progressEvent(PermaMessage(permamsg::SCheckingDetails, object->Id(), object->Description()), 1))
            break;
        try {
            object->CheckDetails(objectList, cleanUp, details);
        } catch (const EPermaError&) {
            // The object is reported, never disposed for an error of the check.
            ListWithCount(objectList, object);
        }
    }
    // The query is closed only after the loop, because the checked objects come from its result.
    query->Close();
    // An empty message with 0 marks the end of the run.
    if (progressEvent)
        progressEvent(QString(), 0);
}

int TVtPermaObject::CheckDetailsIntegrity(TList* objectList, bool deleteOrphanObjects)
{
    // For one object, querying per reference avoids reading every detail of the class.
    TQueriedDetails details;
    return CheckDetails(objectList, deleteOrphanObjects, details);
}

int TVtPermaObject::CheckDetails(TList* objectList, bool deleteOrphanObjects, TVtDetailSource& source)
{
    int orphans = 0;
    for (int r = 0; r < VtInfo().DetailReferencesCount(); ++r) {
        TVtPermaReferences* container = nullptr;
        QString masterAttribName;
        GetDetailReference(r, container, masterAttribName);
        // The first reference that lacks a container, a required class or a master attribute name
        // ends the loop, so later references go unchecked.
        if (!container || container->RequiredClassName().isEmpty() || masterAttribName.isEmpty())
            break;
        for (TPermaObject* detail : source.Details(this, r, container->RequiredClassName(), masterAttribName)) {
            // A stored detail that points to this master but is missing from its container is an
            // orphan.
            if (container->IndexOf(detail) >= 0)
                continue;
            ++orphans;
            if (deleteOrphanObjects) {
                // The detail is held while it is disposed, so the dispose cannot release it
                // midway.
                const auto hold = TPermaHolder<TPermaObject>::Share(detail);
                detail->Dispose(caFail);
            } else
                ListWithCount(objectList, detail);
        }
        // The loop runs backwards so Delete keeps unvisited indexes stable. Empty slots are
        // deleted, or the master itself is listed, but they never add to the returned count.
        for (int i = container->Count() - 1; i >= 0; --i) {
            if (container->Items(i))
                continue;
            if (deleteOrphanObjects)
                container->Delete(i);
            else
                ListWithCount(objectList, this);
        }
    }
    // Stores the master only if something changed it, e.g. deleted slots.
    if (IsChanged())
        Store(caFail);
    return orphans;
}

// --- TVtPermaObject ------------------------------------------------------------------------------

TVtPermaObject::~TVtPermaObject()
{
    // Tells a running FreeInstance that releasing details destroyed this object, so it touches no
    // member afterwards.
    if (destroyed_)
        *destroyed_ = true;
}

const TVtPermaObjectInfo& TVtPermaObject::VtInfo() const
{
    return VtPermaObjectInfo(ClassType());
}

void TVtPermaObject::SetId(const QString& value)
{
    // Only ASCII a–z are upper-cased, so "ab-1é" becomes "AB-1é" before ReformatID.
    QString upper = value;
    for (QChar& c : upper)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    TPermaObject::SetId(ReformatID(upper));
}

TDateTime TVtPermaObject::GetUpdateTimeStamp() const
{
    // Gives 0 before the attributes exist.
    return UpdateTimeStamp_ ? UpdateTimeStamp_->Value() : 0;
}

void TVtPermaObject::SetUpdateTimeStamp(TDateTime value)
{
    UpdateTimeStamp_->SetValue(value);
}

QString TVtPermaObject::GetDescription() const
{
    return Description_ ? Description_->Value() : QString();
}

void TVtPermaObject::SetDescription(const QString& value)
{
    // Stores the trimmed value, so "  x " is kept as "x".
    Description_->SetValue(value.trimmed());
}

TStringList* TVtPermaObject::ErrorList()
{
    // Created on first use and dropped in Finalize.
    if (!errorList_)
        errorList_ = std::make_unique<TStringList>();
    return errorList_.get();
}

bool TVtPermaObject::isValidObject()
{
    // The errors stay in ErrorList for the caller to read.
    ErrorList()->Clear();
    CheckValues(ErrorList());
    return ErrorList()->Count() == 0;
}

void TVtPermaObject::GetAttributeList(const TPermaAttributeCategories& categories, TStringList* attributeList)
{
    attributeList->Clear();
    TPermaAttributeMap* members = LoadMetadata()->MemberMap();
    for (int i = 0; i < members->Count(); ++i) {
        TPermaAttributeMetadata* metadata = members->Items(i);
        // UpdateTimeStamp is left out whatever the categories. Each name carries its metadata as
        // the list object.
        if (categories.contains(metadata->Category()) &&
            metadata->GetName().compare(u"UpdateTimeStamp", Qt::CaseInsensitive) != 0)
            attributeList->AddObject(metadata->GetName(), metadata);
    }
}

TVtPermaReferences* TVtPermaObject::GetMasterReferences(const QString& containerName)
{
    for (int i = 0; i < VtInfo().DetailReferencesCount(); ++i) {
        TVtPermaReferences* references = nullptr;
        QString masterAttribName;
        GetDetailReference(i, references, masterAttribName);
        // References are found by their master attribute name, ignoring case. The first match
        // wins, and null means none matched.
        if (masterAttribName.compare(containerName, Qt::CaseInsensitive) == 0)
            return references;
    }
    return nullptr;
}

void TVtPermaObject::SetMultiPartOwner(TVtPermaObject* owner, int index)
{
    const TPropInfo* prop = GetPropInfo(this, owner->GetMultiPartOwnerProperty(index));
    // The owner names the property. It must exist and hold an object, otherwise a multi-part owner
    // error is raised.
    if (!prop || prop->Kind != tkClass)
        throw EPermaError(PermaMessage(permamsg::SMultiPartOwner));
    SetObjectProp(this, prop, owner);
}

void TVtPermaObject::SetParentReferencesReadOnly(const QString& masterContainerName)
{
    for (int i = 0; i < ReferenceToMasterCount(); ++i) {
        TVtPermaReference* reference = nullptr;
        QString containerName;
        GetReferenceToMaster(i, reference, containerName);
        // Every reference whose container name matches, ignoring case, becomes read-only.
        if (reference && containerName.compare(masterContainerName, Qt::CaseInsensitive) == 0)
            reference->SetReadOnly(true);
    }
}

void TVtPermaObject::ClearDetails(TPermaContainer* container)
{
    // The items are remembered before the container is emptied; after Clear they could no longer
    // be found.
    RememberContainerToDispose(container);
    container->Clear();
}

void TVtPermaObject::SetReferenceByValue(const QString& searchValue, const QString& propertyName,
                                         const QString& referenceClassName, TPermaConnector* connector,
                                         const QString& keyField)
{
    const TPropInfo* prop = GetPropInfo(this, propertyName);
    // An empty search value clears an object property without any lookup.
    if (searchValue.isEmpty()) {
        if (prop && prop->Kind == tkClass)
            SetObjectProp(this, prop, nullptr);
        return;
    }
    TPermaObjectClass cls = VtGetObjectClass(referenceClassName);
    TPermaHolder<TPermaObject> found;
    // An empty key or "Id" retrieves by Id. Any other key works only for business classes and
    // matches case-sensitively on the first hit; for other classes found stays empty and the
    // not-found error follows.
    if (keyField.isEmpty() || keyField.compare(u"Id", Qt::CaseInsensitive) == 0)
        found = TPermaHolder<TPermaObject>(
            static_cast<TPermaObject*>(PermaObjectInfo(cls).Retrieve(searchValue, false, false, connector, nullptr)));
    else if (ClassInheritsFrom(cls, &TVtPermaObject::staticMetaObject))
        found = TPermaHolder<TPermaObject>(
            VtPermaObjectInfo(cls).RetrieveFirstByAttribute(keyField, searchValue, connector, false, false, {}));
    if (!found)
        throw EVtLookupException(VtPermaMessages::ERR_ID_NOT_FOUND(), nullptr,
                                 {VtInfo().GetDisplayLabel(propertyName), searchValue});
    // The lookup and its error run even when the property is missing or does not hold an object;
    // in that case nothing is set.
    if (!prop || prop->Kind != tkClass)
        return;
    // The found class must descend from the property's declared class.
    if (!ClassInheritsFrom(cls, prop->PropClass))
        throw EVtLookupException(VtPermaMessages::ERR_CLASSE_RIF(), nullptr,
                                 {ClassNameOf(prop->PropClass), propertyName, referenceClassName});
    SetObjectProp(this, prop, found.Get());
}

TPermaClassMetadata* TVtPermaObjectInfo::LoadMetadata() const
{
    return DescribingMetadata(ClassType());
}

TPermaClassMetadata* TVtPermaObject::LoadMetadata() const
{
    return VtInfo().LoadMetadata();
}

void TVtPermaObject::CheckValues(TStringList* errorList)
{
    const QString required = VtPermaMessages::ERR_FIELD_REQUIRED();
    // Owned objects need no Id of their own. Description is required only while its Required flag
    // is set.
    if (Id().isEmpty() && !IsOwned())
        errorList->AddObject(Format(required, {VtInfo().GetDisplayLabel(QStringLiteral("Id"))}), this);
    if (Description().isEmpty() && Description_->Required())
        errorList->AddObject(Format(required, {VtInfo().GetDisplayLabel(QStringLiteral("Description"))}), this);
    // Runs after the checks, whatever they reported.
    DoUpdateInternalAttributes();
}

void TVtPermaObject::GetReferenceToMaster(int index, TVtPermaReference*& masterReference, QString& masterContainerName)
{
    // By default there are no master references; subclasses override this. The outputs are reset
    // so callers see null and an empty name.
    masterReference = nullptr;
    masterContainerName.clear();
}

void TVtPermaObject::GetDetailReference(int index, TVtPermaReferences*& references, QString& masterAttribName)
{
    // The detail-reference counterpart of the method above: null and empty unless a subclass
    // overrides it.
    references = nullptr;
    masterAttribName.clear();
}

int TVtPermaObject::CountDetailsInMemory(TVtPermaReferences* references, const QString& masterAttribName)
{
    return references->CountDetailsInMemory(this, masterAttribName);
}

void TVtPermaObject::RememberContainerToDispose(TPermaContainer* container)
{
    // Only items that are TVtPermaObject instances are remembered.
    for (int i = 0; i < container->Count(); ++i)
        if (auto* detail = dynamic_cast<TVtPermaObject*>(container->Items(i)))
            RememberDetailToDispose(detail);
}

bool TVtPermaObject::HoldsDetails(const TVtPermaReferences* references)
{
    for (int i = 0; i < VtInfo().DetailReferencesCount(); ++i) {
        TVtPermaReferences* detailReferences = nullptr;
        QString masterAttribName;
        GetDetailReference(i, detailReferences, masterAttribName);
        // The container is matched by pointer, not by name.
        if (detailReferences == references)
            return true;
    }
    return false;
}

void TVtPermaObject::DetailLeaving(TPermaObject* detail)
{
    if (auto* instance = dynamic_cast<TVtPermaObject*>(detail))
        RememberDetailToDispose(instance);
}

void TVtPermaObject::RememberDetailToDispose(TVtPermaObject* instance)
{
    // Once: clearing a detail list remembers what ClearDetails has already.
    if (DetailsToDispose().contains(instance))
        return;
    // The extra reference keeps the detail alive until it is processed or cleared.
    instance->AddRef();
    Remembered().ToDispose << instance;
}

void TVtPermaObject::RememberDetailToStore(TVtPermaObject* instance)
{
    if (DetailsToStore().contains(instance))
        return;
    instance->AddRef();
    Remembered().ToStore << instance;
}

const QList<TVtPermaObject*>& TVtPermaObject::NoDetails()
{
    // A single static empty list, returned by reference whenever nothing has been remembered.
    static const QList<TVtPermaObject*> none;
    return none;
}

TVtPermaObject::TRememberedDetails& TVtPermaObject::Remembered()
{
    // Created only when the first detail is remembered.
    if (!remembered_)
        remembered_ = std::make_unique<TRememberedDetails>();
    return *remembered_;
}

void TVtPermaObject::ProcessRemembered(QList<TVtPermaObject*>& list, void (TPermaObject::*step)(TPermaConflictAction))
{
    std::exception_ptr failure;
    QList<TVtPermaObject*> failed;
    // The list is taken over before the loop, so each object is processed once.
    const QList<TVtPermaObject*> todo = std::exchange(list, {});
    for (TVtPermaObject* object : todo) {
        try {
            (object->*step)(caFail);
            // Only after a successful step is the remembered reference released.
            object->Free();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
            failed << object;
        }
    }
    // Failed objects stay listed, with their references, for a later attempt. If the second of
    // three fails, the other two are freed, the second remains listed, and its error is raised
    // after all three were tried.
    list = failed;
    if (failure)
        std::rethrow_exception(failure);
}

void TVtPermaObject::DisposeRememberedDetails()
{
    if (remembered_)
        ProcessRemembered(remembered_->ToDispose, &TPermaObject::Dispose);
}

void TVtPermaObject::StoreRememberedDetails()
{
    if (remembered_)
        ProcessRemembered(remembered_->ToStore, &TPermaObject::Store);
}

void TVtPermaObject::ClearRemembered(QList<TVtPermaObject*>& list)
{
    const QList<TVtPermaObject*> held = std::exchange(list, {});
    // References are released last first, without disposing of or storing anything.
    for (qsizetype i = held.size() - 1; i >= 0; --i)
        held[i]->Free();
}

void TVtPermaObject::CanCloneAttribute(TPermaAttribute* attribute, bool& accept)
{
    // Only simple and reference attributes are cloned. The method only ever clears accept, so
    // subclasses can refuse more.
    if (!dynamic_cast<TPermaSimple*>(attribute) && !dynamic_cast<TPermaReference*>(attribute))
        accept = false;
}

bool TVtPermaObject::CanShowLanguageAttributes()
{
    return HasManyDataLanguages() && VtInfo().HasMultiLanguageAttributes();
}

namespace {

template <class Visit>
void ForEachMultiLanguageAttribute(TVtPermaObject* object, Visit visit)
{
    TPermaAttributeMap* members = object->LoadMetadata()->MemberMap();
    for (int i = 0; i < members->Count(); ++i)
        visit(object->GetAttribute(members->Items(i)->GetName()));
}

}  // namespace

bool TVtPermaObject::ShowMultiLanguageAttributes(bool showTranslations)
{
    if (showInProgress_)
        return false;
    // The guard, reset on exit even by exception, stops the recursion through references that lead
    // back to this object.
    QScopedValueRollback keep(showInProgress_, true);
    bool any = false;
    if (Description_->IsMultiLanguage())
        any = Description_->ShowTrxAttributes(showTranslations) || any;
    ForEachMultiLanguageAttribute(this, [&](TPermaAttribute* attribute) {
        if (auto* string = dynamic_cast<TVtPermaString*>(attribute); string && string->IsMultiLanguage())
            any = string->ShowTrxAttributes(showTranslations) || any;
        else if (auto* memo = dynamic_cast<TVtPermaMemo*>(attribute); memo && memo->IsMultiLanguage())
            any = memo->ShowTrxAttributes(showTranslations) || any;
        else if (auto* reference = dynamic_cast<TVtPermaReference*>(attribute))
            if (auto* target = dynamic_cast<TVtPermaObject*>(reference->Value()))
                any = target->ShowMultiLanguageAttributes(reference->Visible() && showTranslations) || any;
    });
    return any;
}

bool TVtPermaObject::TrxMultiLanguageAttributes()
{
    bool any = false;
    if (Description_->IsMultiLanguage())
        any = Description_->AutoTrxAttributes(false) || any;
    ForEachMultiLanguageAttribute(this, [&](TPermaAttribute* attribute) {
        // Description is skipped here because it was handled above. Referenced objects are not
        // visited.
        if (attribute == Description_)
            return;
        if (auto* string = dynamic_cast<TVtPermaString*>(attribute); string && string->IsMultiLanguage())
            any = string->AutoTrxAttributes(false) || any;
        else if (auto* memo = dynamic_cast<TVtPermaMemo*>(attribute); memo && memo->IsMultiLanguage())
            any = memo->AutoTrxAttributes(false) || any;
    });
    return any;
}

QString TVtPermaObject::GetShortDescription()
{
    const TPropInfo* prop = GetPropInfo(this, QStringLiteral("ShortDescription"));
    // Without a ShortDescription property the caption is used. An empty ShortDescription falls
    // back to the Id.
    if (!prop)
        return Caption();
    const QString value = GetPropValue(this, prop).toString();
    return value.isEmpty() ? Id() : value;
}

QString TVtPermaObject::GetMultiPartOwnerProperty(int index)
{
    // The index is ignored. The result is the base class name without its first character, as
    // VtBaseName gives.
    return VtBaseClassName(ClassName()).mid(1);
}

TPermaAttribute* TVtPermaObject::GetAttribute(const QString& propertyName)
{
    // Both names are matched ignoring case; every other name gives null here.
    if (propertyName.compare(u"Description", Qt::CaseInsensitive) == 0)
        return Description_;
    if (propertyName.compare(u"UpdateTimeStamp", Qt::CaseInsensitive) == 0)
        return UpdateTimeStamp_;
    return nullptr;
}

void TVtPermaObject::BeforePost()
{
    ErrorList()->Clear();
    CheckValues(ErrorList());
    if (ErrorList()->Count() == 0)
        return;
    QString message;
    // Each error ends with CRLF, and all of them are raised together as one error.
    for (int i = 0; i < ErrorList()->Count(); ++i)
        message += ErrorList()->Strings(i) + QStringLiteral("\r\n");
    throw EPermaError(message);
}

bool TVtPermaObject::CanMoveDetail(TPermaContainer* container, int curIndex)
{
    // Details of a virtual container cannot be moved.
    return !container->isVirtual();
}

// --- master containers ---------------------------------------------------------------------------

void TVtPermaObject::RememberData()
{
    // Records each current master so UpdateMasterObjects can later tell which ones changed.
    for (int i = 0; i < ReferenceToMasterCount(); ++i) {
        TVtPermaReference* reference = nullptr;
        QString containerName;
        GetReferenceToMaster(i, reference, containerName);
        if (reference)
            reference->SetOldReferencedObject(reference->Value());
    }
}

void TVtPermaObject::ForgetData()
{
    for (int i = 0; i < ReferenceToMasterCount(); ++i) {
        TVtPermaReference* reference = nullptr;
        QString containerName;
        GetReferenceToMaster(i, reference, containerName);
        if (reference)
            reference->SetOldReferencedObject(nullptr);
    }
}

void TVtPermaObject::UpdateMasterObjects(bool deleting)
{
    for (int i = 0; i < ReferenceToMasterCount(); ++i) {
        TVtPermaReference* reference = nullptr;
        QString containerName;
        GetReferenceToMaster(i, reference, containerName);
        if (!reference)
            continue;
        auto* current = dynamic_cast<TVtPermaObject*>(reference->Value());
        const QString newId = current ? current->Id() : QString();
        const QString oldId = reference->OldReferencedObject() ? reference->OldReferencedObject()->Id() : QString();
        // When deleting, this object is removed from its current masters' containers, whether or
        // not they changed.
        if (deleting) {
            UpdateMaster(reference, current, newId, containerName, false);
            continue;
        }
        if (newId == oldId)
            continue;
        // The new master is held while the old one is updated. If the master moves from A to B,
        // A's container drops this object and B's container gains it, and both are stored.
        const auto keep = TPermaHolder<TVtPermaObject>::Share(current);
        UpdateMaster(reference, nullptr, oldId, containerName, false);
        UpdateMaster(reference, current, newId, containerName, true);
    }
}

void TVtPermaObject::UpdateMaster(TVtPermaReference* reference, TVtPermaObject* master, const QString& masterId,
                                  const QString& containerName, bool add)
{
    // An empty Id, e.g. no master before or after, does nothing.
    if (masterId.isEmpty())
        return;
    TPermaHolder<TVtPermaObject> held;
    if (master)
        held = TPermaHolder<TVtPermaObject>::Share(master);
    else {
        // Without a master object, the master is retrieved by Id through the reference's class.
        TPermaObjectClass cls = reference->RequiredClass();
        if (ClassInheritsFrom(cls, &TVtPermaObject::staticMetaObject)) {
            // The application's child class when one is registered, else the reference's own.
            const TClass child = GetClass(VtChildClassName(ClassNameOf(cls)));
            if (child && ClassInheritsFrom(child, &TVtPermaObject::staticMetaObject))
                cls = child;
        }
        held = TPermaHolder<TVtPermaObject>(dynamic_cast<TVtPermaObject*>(
            static_cast<TPermaObject*>(PermaObjectInfo(cls).Retrieve(masterId, false, false, Connector(), nullptr))));
    }
    if (!held)
        return;
    // A master without that container is left untouched.
    auto* container = dynamic_cast<TPermaReferences*>(held->GetAttribute(containerName));
    if (!container)
        return;
    if (add) {
        // Adding is done only once, so a repeated change never lists this object twice.
        if (container->IndexOf(this) < 0)
            container->Add(this);
    } else
        container->Remove(this);
    // The master is stored and then refreshed, which drops any details it had remembered.
    held->Store(caFail);
    held->Refresh();
}

// --- cloning -------------------------------------------------------------------------------------

TVtPermaObject* TVtPermaObject::CloneMaster(TVtPermaObject* newMaster, const QString& masterAttributeName)
{
    // A new object of the same class on the same connector. The Description is copied separately
    // from the member loop.
    auto clone = TPermaHolder<TVtPermaObject>(static_cast<TVtPermaObject*>(ClassInfo().Create(Connector())));
    clone->SetDescription(Description());
    TPermaAttributeMap* members = LoadMetadata()->MemberMap();
    for (int i = 0; i < members->Count(); ++i) {
        const QString name = members->Items(i)->GetName();
        TPermaAttribute* attribute = AttributeByName(name);
        // Containers are cloned by CloneDetailsInto, not here.
        if (dynamic_cast<TPermaContainer*>(attribute))
            continue;
        bool accept = true;
        CanCloneAttribute(attribute, accept);
        if (!accept)
            continue;
        TPermaAttribute* target = clone->AttributeByName(name);
        target->Assign(attribute);
        // The master attribute of the copy points to the new master instead of the source's
        // master.
        if (newMaster && name == masterAttributeName)
            if (auto* reference = dynamic_cast<TPermaReference*>(target))
                reference->SetValue(newMaster);
    }
    return clone.Release();
}

void TVtPermaObject::CloneDetailsInto(TVtPermaObject* clone, QList<TVtPermaObject*>& stored)
{
    TPermaAttributeMap* members = LoadMetadata()->MemberMap();
    for (int i = 0; i < members->Count(); ++i) {
        const QString name = members->Items(i)->GetName();
        auto* container = dynamic_cast<TPermaReferences*>(AttributeByName(name));
        if (!container)
            continue;
        bool accept = true;
        CanCloneAttribute(container, accept);
        if (!accept)
            continue;
        auto* target = CheckedCast<TPermaContainer>(clone->AttributeByName(name));
        QString masterAttribName;
        // The clone's detail reference whose container is this same attribute supplies the name
        // that each detail's copy uses for its master.
        for (int r = 0; r < clone->VtInfo().DetailReferencesCount() && masterAttribName.isEmpty(); ++r) {
            TVtPermaReferences* references = nullptr;
            QString attribName;
            clone->GetDetailReference(r, references, attribName);
            if (references == target)
                masterAttribName = attribName;
        }
        if (masterAttribName.isEmpty())
            throw Exception(PermaMessage(permamsg::SCloneMasterAttribute, target->Name()));
        for (int j = 0; j < container->Count(); ++j) {
            auto* detail = dynamic_cast<TVtPermaObject*>(container->Items(j));
            if (!detail)
                continue;
            TPermaHolder<TVtPermaObject> detailClone(detail->CloneInto(clone, masterAttribName, stored));
            // The container takes the copy, and the holder then drops the reference that CloneInto
            // returned.
            target->Add(detailClone.Get());
        }
    }
}

TVtPermaObject* TVtPermaObject::CloneInto(TVtPermaObject* newMaster, const QString& masterAttributeName,
                                          QList<TVtPermaObject*>& stored)
{
    TPermaHolder<TVtPermaObject> clone(CloneMaster(newMaster, masterAttributeName));
    // The copy is stored before its details, so each detail copy refers to a stored master.
    clone->Store(caFail);
    // This reference is for the stored list, which the caller uses to undo or release.
    clone->AddRef();
    stored << clone.Get();
    CloneDetailsInto(clone.Get(), stored);
    // A second store picks up the containers that filling the details changed.
    if (clone->IsChanged())
        clone->Store(caFail);
    return clone.Release();
}

TVtPermaObject* TVtPermaObject::CloneWithDetails(TVtPermaObject* newMaster, const QString& masterAttributeName)
{
    QList<TVtPermaObject*> stored;
    // Releases the stored list's references on every path, after the returned clone already holds
    // its own.
    auto release = Finally([&stored] {
        for (TVtPermaObject* object : stored)
            object->Free();
    });
    try {
        return CloneInto(newMaster, masterAttributeName, stored);
    } catch (...) {
        // Undo what was stored, last first; the first error passes on.
        for (qsizetype i = stored.size() - 1; i >= 0; --i) {
            try {
                // Only objects that were actually stored are disposed of, and errors while undoing
                // are ignored.
                if (stored[i]->IsPersistent())
                    stored[i]->Dispose(caIgnore);
            } catch (const Exception&) {
            }
        }
        throw;
    }
}

TVtPermaObject* TVtPermaObject::CloneDetails(TVtPermaObject* master, TVtPermaObject* newMaster,
                                             const QString& masterAttributeName)
{
    QList<TVtPermaObject*> stored;
    auto release = Finally([&stored] {
        for (TVtPermaObject* object : stored)
            object->Free();
    });
    // This object's details are cloned into master's containers. newMaster and masterAttributeName
    // are not used, and nothing is undone if cloning fails.
    CloneDetailsInto(master, stored);
    return master;
}

void TVtPermaObject::CloneContainer(TPermaContainer* source, TPermaContainer* target, TVtPermaObject* newMaster)
{
    QList<TVtPermaObject*> stored;
    auto release = Finally([&stored] {
        for (TVtPermaObject* object : stored)
            object->Free();
    });
    QString masterAttribName;
    // Finds newMaster's detail reference whose container is target; the copies need its master
    // attribute name.
    for (int r = 0; r < newMaster->VtInfo().DetailReferencesCount() && masterAttribName.isEmpty(); ++r) {
        TVtPermaReferences* references = nullptr;
        QString attribName;
        newMaster->GetDetailReference(r, references, attribName);
        if (references == target)
            masterAttribName = attribName;
    }
    if (masterAttribName.isEmpty())
        throw Exception(PermaMessage(permamsg::SCloneMasterAttribute, target->Name()));
    for (int j = 0; j < source->Count(); ++j)
        if (auto* detail = dynamic_cast<TVtPermaObject*>(source->Items(j))) {
            TPermaHolder<TVtPermaObject> clone(detail->CloneInto(newMaster, masterAttribName, stored));
            target->Add(clone.Get());
        }
}

// --- files of one object -------------------------------------------------------------------------

namespace {

// Every character outside 7-bit ASCII as an XML character reference.
QByteArray SevenBitXml(const QByteArray& utf8)
{
    QByteArray result;
    result.reserve(utf8.size());
    const QString text = QString::fromUtf8(utf8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is combined into one code point and its second unit skipped: "é"
        // becomes "&#233;" and U+1F600 becomes "&#128512;".
        const char32_t c = text.at(i).isHighSurrogate() && i + 1 < text.size()
                               ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                               : text.at(i).unicode();
        if (c > 0xFFFF)
            ++i;
        if (c < 128)
            result += char(c);
        else
            result += "&#" + QByteArray::number(uint(c)) + ';';
    }
    return result;
}

}  // namespace

void TVtPermaObject::SaveToFileXML(const QString& fileName, bool useUtf8)
{
    TMemoryStream stream;
    WriteObjectInFormat(&stream, sfXML, this);
    // Both bodies go under a declaration that names UTF-8. The 7-bit form is also valid UTF-8,
    // since it holds only ASCII.
    const QByteArray body = useUtf8 ? stream.Memory() : SevenBitXml(stream.Memory());
    try {
        WriteFileAtomic(fileName, QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") + body);
    } catch (const Exception& e) {
        // Any write error is replaced by a store error that names the class, Id and description.
        throw EWriteError(PermaMessage(permamsg::SStoreError, ClassName(), Id(), Description()));
    }
}

void TVtPermaObject::LoadFromFileXML(const QString& fileName)
{
    TFileStream stream(fileName, fmOpenRead);
    ReadObjectInFormat(&stream, sfXML, this);
}

void TVtPermaObject::SaveToFileBinary(const QString& fileName)
{
    // fmCreate writes the file from scratch.
    TFileStream stream(fileName, fmCreate);
    WriteObjectInFormat(&stream, sfBinary, this);
}

void TVtPermaObject::LoadFromFileBinary(const QString& fileName)
{
    TFileStream stream(fileName, fmOpenRead);
    ReadObjectInFormat(&stream, sfBinary, this);
}

QString TVtPermaObject::BuildResourceURI(const QStringList& paramNames, const QStringList& paramValues)
{
    // The Id comes first; the given parameters follow with their values percent-encoded.
    QString uri = VtInfo().BuildClassResourceURI({QStringLiteral("Id")}, {Id()});
    BuildQueryString(paramNames, EncodedQueryValues(paramValues), true, uri);
    return uri;
}

// --- framework hooks -----------------------------------------------------------------------------

void TVtPermaObject::Assign(const TPersistent* source)
{
    TPermaObject::Assign(source);
    // The Id is copied only into objects that are not owned. It goes through SetId, so it is
    // upper-cased and reformatted.
    if (auto* object = dynamic_cast<const TPermaObject*>(source); object && !IsOwned())
        SetId(object->Id());
    DoUpdateInternalAttributes();
}

void TVtPermaObject::BeforeCreateAttributes()
{
    // Description and UpdateTimeStamp are created before the base creates the other attributes.
    ReserveAttributeBlock();
    Description_ = MakeBlockAttribute<TVtPermaString>();
    Description_->SetOwner(this);
    UpdateTimeStamp_ = MakeBlockAttribute<TVtPermaDateTime>();
    UpdateTimeStamp_->SetOwner(this);
    TPermaObject::BeforeCreateAttributes();
}

void TVtPermaObject::AfterCreateAttributes()
{
    TPermaObject::AfterCreateAttributes();
    // Description is required by default; subclasses such as TVtSelectObject can relax this later.
    Description_->SetRequired(true);
    UpdateTimeStamp_->SetVisible(false);
    DoUpdateInternalAttributes();
}

void TVtPermaObject::AfterCreate()
{
    TPermaObject::AfterCreate();
    // A class whose ID size is 0 gets a GUID Id at creation.
    if (VtInfo().GetIDSize() == 0)
        SetId(CreateGuidString());
    DoUpdateInternalAttributes();
}

void TVtPermaObject::AfterRetrieve()
{
    TPermaObject::AfterRetrieve();
    DoUpdateInternalAttributes();
}

void TVtPermaObject::BeforeStore()
{
    TPermaObject::BeforeStore();
    // The timestamp changes only when something else changed.
    if (IsChanged())
        SetUpdateTimeStamp(Now());
    // Records whether the object was already stored before this store.
    wasPersistent_ = IsPersistent();
}

void TVtPermaObject::AfterStore()
{
    TPermaObject::AfterStore();
    // Remembered details are disposed of before the pending ones are stored, and both happen only
    // after this object was stored.
    if (!DetailsToDispose().isEmpty())
        DisposeRememberedDetails();
    if (!DetailsToStore().isEmpty())
        StoreRememberedDetails();
}

void TVtPermaObject::AfterRefresh()
{
    TPermaObject::AfterRefresh();
    // A refresh drops pending remembered details and releases them without processing.
    if (remembered_) {
        ClearRemembered(remembered_->ToDispose);
        ClearRemembered(remembered_->ToStore);
    }
}

void TVtPermaObject::BeforeDispose()
{
    TPermaObject::BeforeDispose();
}

void TVtPermaObject::Finalize()
{
    // Owned state is dropped only once no references remain.
    if (RefCount() == 0) {
        errorList_.reset();
        if (remembered_) {
            ClearRemembered(remembered_->ToDispose);
            ClearRemembered(remembered_->ToStore);
        }
    }
    TPermaObject::Finalize();
}

QString TVtPermaObject::GetCaption() const
{
    const QString description = GetDescription();
    return description.isEmpty() ? GetId() : description;
}

void TVtPermaObject::GetDetailsStatementValues(QString& fromClause, QString& sequenceNoFieldName,
                                               QString& orderByClause)
{
    // Keeps the base FROM clause and sequence field, but always orders by "DX".
    TPermaObject::GetDetailsStatementValues(fromClause, sequenceNoFieldName, orderByClause);
    orderByClause = QStringLiteral("DX");
}

void TVtPermaObject::FreeInstance()
{
    // Only with a count besides the one being released can details be what keeps it alive.
    if (!ReleasingDetails && RefCount() > 1 && VtInfo().DetailReferencesCount() > 0) {
        const int count = VtInfo().DetailReferencesCount();
        // Changes are disabled while the details held in memory are counted.
        const int inMemory = WithChangesDisabled(this, [&] {
            int sum = 0;
            for (int i = 0; i < count; ++i) {
                TVtPermaReferences* references = nullptr;
                QString masterAttribName;
                GetDetailReference(i, references, masterAttribName);
                if (references)
                    sum += CountDetailsInMemory(references, masterAttribName);
            }
            return sum;
        });
        // Details are released only when they hold every reference but the one being released now.
        // With RefCount 3 and two details in memory, 3 == 2 + 1, so the details are released.
        if (inMemory > 0 && RefCount() == inMemory + 1) {
            bool destroyed = false;
            destroyed_ = &destroyed;
            ReleasingDetails = true;
            // The flags are reset only if this object survived; after destruction its members must
            // not be touched.
            auto clear = Finally([&] {
                if (!destroyed) {
                    ReleasingDetails = false;
                    destroyed_ = nullptr;
                }
            });
            for (int i = 0; i < count && !destroyed; ++i) {
                TVtPermaReferences* references = nullptr;
                QString masterAttribName;
                GetDetailReference(i, references, masterAttribName);
                // A reference that reports true has finished the release, so the base FreeInstance
                // must not run again.
                if (references && references->ReleaseDetailsInMemory(this, masterAttribName))
                    return;
            }
            // If releasing details destroyed this object, nothing more may run on it.
            if (destroyed)
                return;
        }
    }
    TPermaObject::FreeInstance();
}

}  // namespace corvix
