/*
 * Builds the text of a table's system triggers by filling in template files that contain
 * placeholders. Each public builder first makes sure its templates are in the per-system cache
 * through LoadTemplates. It then expands a small per-field part for each qualifying field, joins
 * those parts into a body, and places the body and the trigger position into the outer template.
 * The template texts live in Cache() for the whole process and are emptied only by
 * ClearTriggerTemplates. Every expansion works on a copy, so the cached text keeps its
 * placeholders.
 */
#include "UTrgUtils.h"

#include "Formats.h"
#include "MDictionary.h"
#include "WexgGlobal.h"

#include <array>
#include <initializer_list>
#include <utility>

namespace corvix {

namespace {

// Indexes both kEndings and each system's row of the cache; tpCount must stay last, because it
// sizes both arrays.
enum TTemplate {
    tpAutoClassFields,
    tpAutoClassField,
    tpAudit,
    tpAuditCreation,
    tpAuditLastUpdate,
    tpAutoContainers,
    tpContainerInsert,
    tpContainerUpdate,
    tpContainerDelete,
    tpCount
};

// File name endings in TTemplate order; the full name is the system's SQLTypeToStr text followed
// by the ending, which FindTemplateFile then looks for.
constexpr std::array<const char*, tpCount> kEndings = {
    "_AutoClassFields_Template.txt",   "_AutoClassField.txt",
    "_ServerSideAudit_Template.txt",   "_ServerSideAudit_creation.txt",
    "_ServerSideAudit_lastUpdate.txt", "_AutoContainers_Template.txt",
    "_AutoContainer_insert.txt",       "_AutoContainer_update.txt",
    "_AutoContainer_delete.txt"};

using TSystemTemplates = std::array<QString, tpCount>;

// A function-local static, so the cache is built on first use; it holds one row per TSQLType value
// and one text per template.
std::array<TSystemTemplates, SQLTypeCount>& Cache()
{
    static std::array<TSystemTemplates, SQLTypeCount> cache;
    return cache;
}

// The texts of the templates, each read when still empty; false when one of them is missing.
bool LoadTemplates(TSQLType sqlType, std::initializer_list<TTemplate> templates, bool raiseIfMissing)
{
    bool complete = true;
    for (TTemplate which : templates) {
        QString& text = Cache()[sqlType][which];
        // An empty text means the file has not been read yet; a text that was found stays until
        // ClearTriggerTemplates, so later calls skip the file lookup.
        if (text.isEmpty())
            text = WexgGlobal::FindTemplateFile(SQLTypeToStr(sqlType) + QLatin1String(kEndings[which]), raiseIfMissing);
        // The loop keeps looking up the remaining templates after one is missing, so without
        // raiseIfMissing every text that was found still gets cached.
        complete = complete && !text.isEmpty();
    }
    return complete;
}

const QString& Template(TSQLType sqlType, TTemplate which)
{
    return Cache()[sqlType][which];
}

using TReplacements = std::initializer_list<std::pair<const char*, QString>>;

QString ReplaceAll(QString text, TReplacements replacements)
{
    for (const auto& [placeholder, value] : replacements)
        text.replace(QLatin1String(placeholder), value, Qt::CaseInsensitive);
    return text;
}

QString ReplaceFirst(QString text, TReplacements replacements)
{
    for (const auto& [placeholder, value] : replacements) {
        const QLatin1String name(placeholder);
        // Only the first occurrence, found without regard to case, is replaced; any further copy
        // of the same placeholder stays in the text.
        const qsizetype at = text.indexOf(name, 0, Qt::CaseInsensitive);
        if (at >= 0)
            text.replace(at, name.size(), value);
    }
    return text;
}

// Position 0 gives empty text, so the template's <POSITION> placeholder disappears; position 3
// gives "position 3".
QString PositionText(int position)
{
    return position == 0 ? QString() : QStringLiteral("position ") + QString::number(position);
}

}  // namespace

// Only forgets the texts; the next builder call reads the files again through LoadTemplates.
void ClearTriggerTemplates()
{
    for (TSystemTemplates& system : Cache())
        system.fill(QString());
}

// Example: field "Owner" referencing class "TCustomer", with CHILDPREFIX "Qx", gives "OwnerID",
// "OwnerCLASS" and the quoted "TQxCustomer" as the class column's default.
QString ExpandAutoClassField(const QString& part, const QString& fieldName, const QString& referencedClass)
{
    return ReplaceAll(part, {{"<FIELD_ID>", fieldName + QLatin1String("ID")},
                             {"<FIELD_CLASS>", fieldName + QLatin1String("CLASS")},
                             {"<FIELD_CLASS_DEFAULTVALUE>", QuotedStr(WexgGlobal::ChildClassName(referencedClass))}});
}

QString ExpandAuditPart(const QString& part, const QString& operation, const QString& timeStampField,
                        const QString& userIdField)
{
    return ReplaceAll(
        part, {{"<OPERATION>", operation}, {"<TIMESTAMP_FIELD>", timeStampField}, {"<USERID_FIELD>", userIdField}});
}

// The same field columns as the auto-class part, plus the owner table and owner container that the
// caller passes in.
QString ExpandAutoContainerField(const QString& part, const QString& fieldName, const QString& ownerTable,
                                 const QString& ownerContainer)
{
    return ReplaceAll(part, {{"<FIELD_ID>", fieldName + QLatin1String("ID")},
                             {"<FIELD_CLASS>", fieldName + QLatin1String("CLASS")},
                             {"<OWNER_TABLE>", ownerTable},
                             {"<OWNER_CONTAINER>", ownerContainer}});
}

bool IsAutoClassField(TDictField* field)
{
    return field->IsReferenceField() && !field->GetFldRqd() && !field->GetFldInherited();
}

bool IsAutoContainerField(TDictField* field)
{
    return field->IsMasterContainerField() && !field->GetFldInherited();
}

// Fields are taken in the table's field order; a table with no master-container field gives empty
// text, which the caller reads as having no part for that event.
QString BuildAutoContainerPart(const QString& part, TDictTable* table)
{
    QString body;
    for (int i = 0; i < table->GetDictFieldCount(); ++i) {
        TDictField* field = table->GetDictFields(i);
        if (IsAutoContainerField(field))
            body +=
                ExpandAutoContainerField(part, field->GetFldPhName(), field->GetFldLkTable(), field->GetFldContainer());
    }
    return body;
}

QString BuildAutoClassFieldsTrigger(TSQLType sqlType, TDictTable* table, int position, bool raiseIfMissing)
{
    if (!LoadTemplates(sqlType, {tpAutoClassFields, tpAutoClassField}, raiseIfMissing))
        return {};
    QString body;
    for (int i = 0; i < table->GetDictFieldCount(); ++i) {
        TDictField* field = table->GetDictFields(i);
        if (IsAutoClassField(field))
            body += ExpandAutoClassField(Template(sqlType, tpAutoClassField), field->GetFldPhName(),
                                         field->GetFldLkClass());
    }
    // When no field qualifies there is no trigger at all, rather than the outer template with an
    // empty body.
    if (body.isEmpty())
        return {};
    return ReplaceAll(Template(sqlType, tpAutoClassFields), {{"<BODY>", body}, {"<POSITION>", PositionText(position)}});
}

QString BuildServerSideAuditTrigger(TSQLType sqlType, int position, const QString& creationTimeStampField,
                                    const QString& creationUserIdField, const QString& lastUpdateTimeStampField,
                                    const QString& lastUpdateUserIdField, bool raiseIfMissing)
{
    if (!LoadTemplates(sqlType, {tpAudit, tpAuditCreation, tpAuditLastUpdate}, raiseIfMissing))
        return {};
    // Expanded into copies: the cache keeps the files' texts for the next call's field names.
    QString creation;
    // A pair with only one of its two names set is dropped just like an empty pair, so its body
    // placeholder becomes empty.
    if (!creationTimeStampField.isEmpty() && !creationUserIdField.isEmpty())
        creation = ExpandAuditPart(Template(sqlType, tpAuditCreation), QStringLiteral("Inserting"),
                                   creationTimeStampField, creationUserIdField);
    QString lastUpdate;
    if (!lastUpdateTimeStampField.isEmpty() && !lastUpdateUserIdField.isEmpty())
        lastUpdate = ExpandAuditPart(Template(sqlType, tpAuditLastUpdate), QStringLiteral("Updating OR Inserting"),
                                     lastUpdateTimeStampField, lastUpdateUserIdField);
    // Once the templates load, this builder never returns empty: with both pairs blank it still
    // gives the outer template with both bodies empty.
    return ReplaceFirst(Template(sqlType, tpAudit), {{"<CREATIONAUDIT_BODY>", creation},
                                                     {"<LASTUPDATEAUDIT_BODY>", lastUpdate},
                                                     {"<POSITION>", PositionText(position)}});
}

QString BuildAutoContainersTrigger(TSQLType sqlType, TDictTable* table, int position, bool raiseIfMissing)
{
    if (!LoadTemplates(sqlType, {tpAutoContainers, tpContainerInsert, tpContainerUpdate, tpContainerDelete},
                       raiseIfMissing))
        return {};
    const QString afterInsert = BuildAutoContainerPart(Template(sqlType, tpContainerInsert), table);
    const QString afterUpdate = BuildAutoContainerPart(Template(sqlType, tpContainerUpdate), table);
    const QString afterDelete = BuildAutoContainerPart(Template(sqlType, tpContainerDelete), table);
    // The result is empty only when none of the three events has a field; otherwise each event
    // without a field gets an empty body in the outer template.
    if (afterInsert.isEmpty() && afterUpdate.isEmpty() && afterDelete.isEmpty())
        return {};
    return ReplaceFirst(Template(sqlType, tpAutoContainers), {{"<BODY_AFTERINSERT>", afterInsert},
                                                              {"<BODY_AFTERUPDATE>", afterUpdate},
                                                              {"<BODY_AFTERDELETE>", afterDelete},
                                                              {"<POSITION>", PositionText(position)}});
}

}  // namespace corvix
