/*
 * Turns an OQL command into SQL for a relational query. A translation context resolves attribute
 * paths into table paths and field names. It also gathers the tables that each path crosses, with
 * their join clauses, and the implicit criteria. The relational translator builds the root context
 * in ResetTranslation. TranslateObject then sends each OQL node to a handler that writes the
 * select list, the joined tables, the criteria, qualified fields or literals. A subquery function
 * makes a child context while it is written, and NodeContext finds that context again by walking
 * up the node's owners. Root aliases read t1, t2, …, and child aliases carry their level and
 * position.
 */
#include "PermaTranslation.h"

#include "AsciiText.h"
#include "PermaMessages.h"
#include "PermaRegistry.h"
#include "PermaRelational.h"

#include <QRegularExpression>
#include <QScopeGuard>

namespace corvix {

namespace {

// The key columns that every join here pairs and that the select list uses as its output aliases.
const QString ClassField = QStringLiteral("Class");
const QString IdField = QStringLiteral("Id");

// The comparison ignores ASCII case, so "id" and "CLASS" both match.
bool IsClassOrId(const QString& text)
{
    return SameTextAscii(text, ClassField) || SameTextAscii(text, IdField);
}

// "Class" or "Id" in this spelling.
QString ClassOrIdField(const QString& text)
{
    // Any text other than some spelling of "Class" gives "Id", so callers test IsClassOrId first;
    // "ID" becomes "Id".
    return SameTextAscii(text, ClassField) ? ClassField : IdField;
}

[[noreturn]] void TablePathNotFound(const QString& tablePath)
{
    throw EPermaError(PermaMessage(permamsg::STablePathNotFound, tablePath));
}

// The parts of a command or a subquery; nulls for any other node.
struct TStatementParts {
    TPermaOQLClassRef* ClassRef = nullptr;
    TPermaOQLSpecifier* Specifier = nullptr;
    TPermaOQLClause* Clause = nullptr;
    bool IsStatement = false;
};

// IsStatement lets callers tell a command or subquery from other nodes, since its three parts may
// be null anyway.
TStatementParts PartsOf(TPermaOQLObject* statement)
{
    if (auto* command = dynamic_cast<TPermaOQLCommand*>(statement))
        return {command->ClassRef(), command->Specifier(), command->Clause(), true};
    if (auto* subquery = dynamic_cast<TPermaOQLSubquery*>(statement))
        return {subquery->ClassRef(), subquery->Specifier(), subquery->Clause(), true};
    return {};
}

// Every path below the node, depth-first in node order, not entering subqueries.
template <class T>
void CollectObjects(TPermaOQLObject* node, QList<T*>& list)
{
    // A subquery child is skipped together with its whole subtree, because its paths belong to a
    // child context. A matching node is appended before its own children are searched.
    for (int i = 0; i < node->ObjectCount(); ++i) {
        TPermaOQLObject* child = node->Objects(i);
        if (dynamic_cast<TPermaOQLSubquery*>(child))
            continue;
        if (auto* item = dynamic_cast<T*>(child))
            list.append(item);
        CollectObjects(child, list);
    }
}

TPermaOQLPath* SpecifierPath(TPermaOQLSpecifier* specifier)
{
    // Null when there is no specifier or when its operand is not a path.
    return specifier ? dynamic_cast<TPermaOQLPath*>(specifier->Operand()) : nullptr;
}

// The nearest stored class: the class itself or an ancestor.
TPermaClassMetadata* NearestStoredClass(TPermaClassMetadata* cls)
{
    // The visited set ends the walk if the parent chain loops. When no class in the chain is
    // stored, the result is null.
    QSet<TPermaClassMetadata*> visited;
    for (; cls && !visited.contains(cls); cls = cls->GetParent()) {
        visited.insert(cls);
        if (cls->IsStored())
            return cls;
    }
    return nullptr;
}

}  // namespace

// TPermaQueryTranslator

TPermaQuery* TPermaQueryTranslator::Query() const
{
    // Throws instead of returning null, so callers such as the relational Query can dereference
    // the result directly.
    if (!query_)
        throw EPermaError(PermaMessage(permamsg::SQueryNotAssigned));
    return query_;
}

std::unique_ptr<TPermaOQLCommand> TPermaQueryTranslator::CreateCommand()
{
    // GetObjectClassMetadata casts the command back to this type, and gives null for any other
    // command class.
    return std::make_unique<TPermaQueryCommand>();
}

QString TPermaQueryTranslator::GetResultClassName()
{
    return Command()->ResultClassName();
}

// TPermaTablePath

int TPermaTablePath::AddJoinClause(const QString& joinClause)
{
    // A clause already present is not added again, and the index of the existing copy is returned.
    const int index = static_cast<int>(joinClauses_.indexOf(joinClause));
    if (index >= 0)
        return index;
    joinClauses_.append(joinClause);
    return Count() - 1;
}

// TPermaTablePathList

int TPermaTablePathList::Add(const QString& tablePathName)
{
    // Names match exactly and case-sensitively, and the order of first addition fixes the alias.
    // For example, adding "A", "A.B" and then "A" again gives indexes 0, 1 and 0.
    const int index = IndexOfName(tablePathName);
    if (index >= 0)
        return index;
    paths_.push_back(std::make_unique<TPermaTablePath>(tablePathName));
    return Count() - 1;
}

void TPermaTablePathList::AddJoinClause(const QString& tablePathName, const QString& joinClause, bool isOuterJoin)
{
    // Creates the path when it is absent. The outer flag is overwritten on each call, so the last
    // join added to a path decides between JOIN and LEFT OUTER JOIN.
    TPermaTablePath* path = GetPath(Add(tablePathName));
    path->AddJoinClause(joinClause);
    path->SetIsOuterJoin(isOuterJoin);
}

int TPermaTablePathList::IndexOfName(const QString& tablePathName) const
{
    for (int i = 0; i < Count(); ++i)
        if (paths_[i]->Name() == tablePathName)
            return i;
    return -1;
}

// TPermaTranslationContext

TPermaTranslationContext::TPermaTranslationContext(TPermaOQLObject* statement, QChar quote, const QString& delimiters,
                                                   TPermaDataType idDataType, TPermaLoadMode requestedLoadMode,
                                                   TPermaTranslationContext* parentContext)
    : statement_(statement),
      parentContext_(parentContext),
      quote_(quote),
      delimiters_(delimiters),
      idDataType_(idDataType),
      requestedBurstLoadMode_(requestedLoadMode),
      actualLoadMode_(requestedLoadMode)
{
    // All tables and criteria exist once construction ends. A child's aliases already need its
    // position in the parent during this call, which is why CreateChildContext registers the child
    // first.
    BuildContext();
}

TPermaTranslationContext::~TPermaTranslationContext() = default;

TPermaTranslationContext* TPermaTranslationContext::CreateChildContext(TPermaOQLObject* statement)
{
    // Registered first, so that the child knows its position while it is built.
    childContexts_.push_back(nullptr);
    // If the child's construction throws, the guard removes the empty entry, so no null entry
    // stays behind.
    auto drop = qScopeGuard([this] { childContexts_.pop_back(); });
    // A child always starts in keys-first mode, so a subquery never adds burst columns or ancestor
    // tables.
    auto child =
        std::make_unique<TPermaTranslationContext>(statement, quote_, delimiters_, idDataType_, lmKeysFirst, this);
    drop.dismiss();
    // Fills the placeholder entry with the finished child.
    childContexts_.back() = std::move(child);
    return childContexts_.back().get();
}

void TPermaTranslationContext::SetClassRef(TPermaOQLClassRef* value)
{
    classRef_ = value;
    SetObjectClassName(value ? value->ObjectClassName() : QString());
}

void TPermaTranslationContext::SetObjectClassName(const QString& value)
{
    // The lookup is skipped only when the name is unchanged and metadata was already found. An
    // empty name clears the metadata.
    if (value == objectClassName_ && objectClassMetadata_)
        return;
    objectClassMetadata_ = value.isEmpty() ? nullptr : GetModelClassMetadata(value);
    objectClassName_ = value;
}

QString TPermaTranslationContext::TableName() const
{
    return objectClassMetadata_ ? objectClassMetadata_->TableName() : QString();
}

QString TPermaTranslationContext::Delimit(const QString& name) const
{
    // With no delimiters the name stays bare. Two characters act as opening and closing, and any
    // other length uses the first character on both sides. For example, "[]" turns "Name" into
    // "[Name]".
    if (delimiters_.isEmpty())
        return name;
    const QChar closing = delimiters_.size() == 2 ? delimiters_[1] : delimiters_[0];
    return delimiters_[0] + name + closing;
}

QString TPermaTranslationContext::Qualify(const QString& tablePath, const QString& fieldName) const
{
    // Gives, for example, "t2.[Name]". An unknown table path throws through GetTablePathAlias.
    return GetTablePathAlias(tablePath) + QLatin1Char('.') + Delimit(fieldName);
}

QString TPermaTranslationContext::QualifyPath(const QString& pathText)
{
    const TResolvedPath resolved = ResolvePath(pathText);
    return Qualify(resolved.TablePath, resolved.FieldName);
}

QString TPermaTranslationContext::QuoteString(const QString& str) const
{
    // Each quote in the text is doubled, so O'Brien becomes 'O''Brien' when the quote is '.
    QString doubled = str;
    doubled.replace(quote_, QString(2, quote_));
    return quote_ + doubled + quote_;
}

QString TPermaTranslationContext::GetTablePathAliases(int index) const
{
    // An out-of-range index gives an empty string. The root numbers its tables from t1. For a
    // child with ChildContextLevel 0 and ChildContextIndex 1, the third table becomes "l1s2t3".
    if (index < 0 || index >= TablePathCount())
        return {};
    if (!parentContext_)
        return QStringLiteral("t%1").arg(index + 1);
    return QStringLiteral("l%1s%2t%3").arg(ChildContextLevel() + 1).arg(ChildContextIndex() + 1).arg(index + 1);
}

QString TPermaTranslationContext::GetTablePathAlias(const QString& tablePath) const
{
    // A table path that was never added raises STablePathNotFound instead of yielding an empty
    // alias.
    const int index = tablePaths_ ? tablePaths_->IndexOfName(tablePath) : -1;
    if (index < 0)
        TablePathNotFound(tablePath);
    return GetTablePathAliases(index);
}

QString TPermaTranslationContext::GetTablePaths(int index) const
{
    if (index < 0 || index >= TablePathCount())
        return {};
    return tablePaths_->GetPath(index)->Name();
}

bool TPermaTranslationContext::WriteCriterias(TPermaOQLWriter* writer, bool includeWhere) const
{
    // The return value tells the caller whether anything was written, so it knows whether to add
    // AND. Criteria A and B with includeWhere give " WHERE (A AND B)".
    if (criterias_.isEmpty())
        return false;
    if (includeWhere)
        writer->WriteString(QStringLiteral(" WHERE "));
    writer->WriteString(QLatin1Char('(') + criterias_.join(QStringLiteral(" AND ")) + QLatin1Char(')'));
    return true;
}

void TPermaTranslationContext::WriteTables(TPermaOQLWriter* writer) const
{
    // The first path is written with no join keyword. Each later path is introduced by JOIN, or by
    // LEFT OUTER JOIN when its outer flag is set.
    for (int i = 0; i < TablePathCount(); ++i) {
        TPermaTablePath* path = tablePaths_->GetPath(i);
        if (i > 0)
            writer->WriteString(path->IsOuterJoin() ? QStringLiteral(" LEFT OUTER JOIN ") : QStringLiteral(" JOIN "));
        // Only the text after the last dot is written as the table, so the path "X.Y" is written
        // as table Y with its own alias. The no-lock directive follows the alias on every table.
        const QString table = path->Name().mid(path->Name().lastIndexOf(QLatin1Char('.')) + 1);
        writer->WriteString(Delimit(table) + QLatin1Char(' ') + GetTablePathAliases(i) + tableWithNoLockDirective_);
        // Only later paths that have clauses get an ON part, and its clauses are joined with AND.
        if (i == 0 || path->Count() == 0)
            continue;
        QStringList clauses;
        for (int j = 0; j < path->Count(); ++j)
            clauses.append(path->GetJoinClause(j));
        writer->WriteString(QStringLiteral(" ON (") + clauses.join(QStringLiteral(" AND ")) + QLatin1Char(')'));
    }
}

void TPermaTranslationContext::Clear()
{
    // Drops only the criteria and table paths. Child contexts, the class and the directive stay.
    criterias_.clear();
    tablePaths_.reset();
}

TPermaTranslationContext* TPermaTranslationContext::GetSubqueryContext(TPermaOQLObject* subquery)
{
    // Searches depth-first through every descendant, skipping the empty entry of a child still
    // being built.
    for (const auto& child : childContexts_) {
        if (!child)
            continue;
        if (child->Statement() == subquery)
            return child.get();
        if (TPermaTranslationContext* found = child->GetSubqueryContext(subquery))
            return found;
    }
    return nullptr;
}

void TPermaTranslationContext::AddChildContext(std::unique_ptr<TPermaTranslationContext> context)
{
    childContexts_.push_back(std::move(context));
}

int TPermaTranslationContext::IndexOfChildContext(const TPermaTranslationContext* context) const
{
    // An empty entry stands for the child being built.
    for (int i = 0; i < ChildContextCount(); ++i)
        if (childContexts_[i].get() == context || (!childContexts_[i] && context && context->parentContext_ == this))
            return i;
    return -1;
}

TPermaAttributeMetadata* TPermaTranslationContext::FindAttributeMetadata(const QString& pathText) const
{
    // Each part is looked up in the class reached so far. After an element attribute the class
    // becomes that attribute's object class; after any other attribute it becomes null. The result
    // is the last part's attribute.
    TPermaClassMetadata* cls = objectClassMetadata_;
    TPermaAttributeMetadata* attribute = nullptr;
    for (const QString& part : pathText.split(QLatin1Char('.'))) {
        if (attribute)
            cls = attribute->Category() == acElement ? GetModelClassMetadata(attribute->ObjectClassName()) : nullptr;
        attribute = FindMemberMetadata(cls, part.trimmed());
    }
    return attribute;
}

TPermaTranslationContext::TResolvedPath TPermaTranslationContext::ResolvePath(const QString& pathText) const
{
    TResolvedPath result;
    const QString whole = pathText.trimmed();
    // A bare "Class" or "Id" names a key column of the class table path itself.
    if (IsClassOrId(whole)) {
        result.TablePath = ClassTablePath();
        result.FieldName = ClassOrIdField(whole);
        return result;
    }
    TPermaClassMetadata* cls = objectClassMetadata_;
    TPermaAttributeMetadata* previous = nullptr;
    const QStringList elements = whole.split(QLatin1Char('.'));
    for (int i = 0; i < elements.size(); ++i) {
        const QString element = elements[i].trimmed();
        // Class or Id may only follow a reference attribute. The field becomes that attribute's
        // field name plus "Class" or "Id", and the table path stays the same. Clearing previous
        // makes a second Class/Id in a row throw.
        if (IsClassOrId(element)) {
            if (!previous || previous->AttributeType() != atReference) {
                TPermaClassMetadata* holder = previous ? previous->ClassMetadata() : nullptr;
                throw EPermaError(PermaMessage(permamsg::SAttributeNotSearchable,
                                               holder ? holder->GetName() : PermaMessage(permamsg::SNotAssigned),
                                               previous ? previous->GetName() : element));
            }
            result.FieldName += ClassOrIdField(element);
            previous = nullptr;
            continue;
        }
        // The storage map is looked up by attribute name on the nearest stored class. Its name
        // extends the table path, so a two-step path gives "Map1.Map2". The field name is
        // overwritten at each step, so the last attribute's field is kept.
        TPermaAttributeMetadata* attribute = FindMemberMetadata(cls, element);
        TPermaClassMetadata* holder = attribute->ClassMetadata();
        TPermaClassMetadata* stored = NearestStoredClass(cls);
        if (!stored)
            throw EPermaError(PermaMessage(permamsg::SClassNotSearchable, holder ? holder->GetName() : cls->GetName()));
        TPermaAttributeMap* map = stored->StorageMaps()->FindMap(attribute->GetName());
        if (!map)
            throw EPermaError(PermaMessage(permamsg::SAttributeNotSearchableInClass, attribute->ClassName(),
                                           attribute->GetName(), holder ? holder->GetName() : cls->GetName()));
        if (i > 0)
            result.TablePath += QLatin1Char('.');
        result.TablePath += map->GetName();
        result.FieldName = attribute->GetFieldName();
        result.Metadata = attribute;
        previous = attribute;
        // After a non-element attribute no class remains for further elements.
        cls = attribute->Category() == acElement ? FindModelClassMetadata(attribute->ObjectClassName()) : nullptr;
    }
    return result;
}

// Lists the class's stored ancestors, nearest first and without the class itself; visited stops a
// looping chain.
QList<TPermaClassMetadata*> TPermaTranslationContext::StoredAncestors() const
{
    QList<TPermaClassMetadata*> ancestors;
    QSet<TPermaClassMetadata*> visited{objectClassMetadata_};
    for (TPermaClassMetadata* cls = objectClassMetadata_ ? objectClassMetadata_->GetParent() : nullptr;
         cls && !visited.contains(cls); cls = cls->GetParent()) {
        visited.insert(cls);
        if (cls->IsStored())
            ancestors.append(cls);
    }
    return ancestors;
}

TPermaTablePathList* TPermaTranslationContext::TablePaths()
{
    // Created on first use, and created again after Clear has dropped it.
    if (!tablePaths_)
        tablePaths_ = std::make_unique<TPermaTablePathList>();
    return tablePaths_.get();
}

void TPermaTranslationContext::AddTablePath(const QString& tablePath)
{
    TablePaths()->Add(tablePath);
}

void TPermaTranslationContext::AddJoin(const QString& tablePath, const QString& fieldName, bool isOuterJoin,
                                       const QString& fieldName2, const QString& tablePath2)
{
    // The clause belongs to the second table path, the one being joined in. Qualify throws unless
    // both paths were added before, for example "t1.[Class] = t2.[Class]".
    const QString clause = Qualify(tablePath, fieldName) + QStringLiteral(" = ") + Qualify(tablePath2, fieldName2);
    TablePaths()->AddJoinClause(tablePath2, clause, isOuterJoin);
}

void TPermaTranslationContext::AddCriteria(const QString& criteria)
{
    // Duplicates are refused ignoring ASCII case.
    for (const QString& known : criterias_)
        if (SameTextAscii(known, criteria))
            return;
    criterias_.append(criteria);
}

void TPermaTranslationContext::BuildContext()
{
    const TStatementParts parts = PartsOf(statement_);
    SetClassRef(parts.ClassRef);
    specifier_ = parts.Specifier;
    // ANY forces keys-first loading whatever mode was requested. Any other actual mode counts as
    // burst loading.
    const bool any = classRef_ && classRef_->Any();
    actualLoadMode_ = any ? lmKeysFirst : requestedBurstLoadMode_;
    const bool burst = actualLoadMode_ != lmKeysFirst;

    QList<TPermaOQLPath*> paths;
    CollectObjects(statement_, paths);

    // The class table paths.
    if (burst)
        AddTablePath(TableName());
    // In burst mode the class's own table is added first, taking alias t1. Without ANY, the table
    // path of the first element of the first attribute path (other than a bare Class or Id) is
    // also added as the class table path. Add ignores repeats.
    QString classTablePath = TableName();
    if (!any) {
        for (TPermaOQLPath* path : paths) {
            if (path->HasAttributes() && !IsClassOrId(path->GetText())) {
                classTablePath = ResolvePath(path->SubPath(0)).TablePath;
                break;
            }
        }
    }
    AddTablePath(classTablePath);
    // Burst mode also adds a table for each stored ancestor, to be joined on Class and Id further
    // down.
    const QList<TPermaClassMetadata*> ancestors = StoredAncestors();
    if (burst)
        for (TPermaClassMetadata* ancestor : ancestors)
            AddTablePath(ancestor->TableName());

    // The tables of every path and their joins.
    for (TPermaOQLPath* path : paths) {
        if (!path->HasAttributes() || IsClassOrId(path->GetText()))
            continue;
        // Each sub-path (first element, first two, ...) resolved once.
        QList<TResolvedPath> steps;
        // Every prefix of the path gets its table added before any join refers to it, since
        // Qualify needs both sides registered.
        for (int i = 0; i < path->AttributeCount(); ++i) {
            steps.append(ResolvePath(path->SubPath(i)));
            AddTablePath(steps.back().TablePath);
        }
        const TResolvedPath& first = steps.front();
        // A path that starts outside the class table path is inner-joined to it on both key
        // columns.
        if (first.TablePath != ClassTablePath()) {
            AddJoin(ClassTablePath(), ClassField, false, ClassField, first.TablePath);
            AddJoin(ClassTablePath(), IdField, false, IdField, first.TablePath);
        }
        TResolvedPath previous = first;
        // Each later step joins the previous reference's field+Class and field+Id columns to the
        // next table's Class and Id. A Class or Id element adds no table and is skipped.
        for (int i = 1; i < steps.size(); ++i) {
            if (IsClassOrId(path->Attributes(i)))
                continue;
            const TResolvedPath& current = steps[i];
            // The attribute that refers decides: a required one always finds its object.
            const bool outer = !(previous.Metadata && previous.Metadata->IsRequired());
            AddJoin(previous.TablePath, previous.FieldName + ClassField, outer, ClassField, current.TablePath);
            AddJoin(previous.TablePath, previous.FieldName + IdField, outer, IdField, current.TablePath);
            previous = current;
        }
    }

    // The implicit criteria.
    if (!any)
        AddCriteria(Qualify(ClassTablePath(), ClassField) + QStringLiteral(" = ") + QuoteString(objectClassName_));
    // With a specifier path, the object it refers to must exist. Its Id is compared with two
    // quotes for string, memo and blob Id types, and with 0 for any other type.
    if (TPermaOQLPath* path = SpecifierPath(specifier_)) {
        const QString id = QualifyPath(path->GetText() + QLatin1Char('.') + IdField);
        if (idDataType_ == dtString || idDataType_ == dtMemo || idDataType_ == dtBlob)
            AddCriteria(id + QStringLiteral(" <> ") + quote_ + quote_);
        else
            AddCriteria(id + QStringLiteral(" <> 0"));
    }
    // In burst mode each ancestor table is inner-joined on Class and Id to the class's own table,
    // unless it has the same table name.
    if (burst) {
        for (TPermaClassMetadata* ancestor : ancestors) {
            if (ancestor->TableName() == TableName())
                continue;
            AddJoin(TableName(), ClassField, false, ClassField, ancestor->TableName());
            AddJoin(TableName(), IdField, false, IdField, ancestor->TableName());
        }
    }
}

// TPermaCustomRelationalQuery: the translation of its command, here above the relational unit

std::unique_ptr<TPermaRelationalTranslator> TPermaCustomRelationalQuery::CreateTranslator()
{
    return std::make_unique<TPermaRelationalTranslator>(this);
}

void TPermaCustomRelationalQuery::CommandChanged()
{
    // A null translator leaves the statement and actual load mode unchanged.
    std::unique_ptr<TPermaRelationalTranslator> translator = CreateTranslator();
    if (!translator)
        return;
    translator->SetRequestedLoadMode(RequestedLoadMode());
    translator->SetCommandText(Command());
    // The SQL text and the load mode actually chosen are both read back after the command text is
    // set.
    SetStatement(translator->StatementText());
    SetActualLoadMode(translator->ActualLoadMode());
}

// TPermaRelationalTranslator

TPermaRelationalTranslator::TPermaRelationalTranslator(TPermaCustomRelationalQuery* query)
    : TPermaQueryTranslator(query)
{}

TPermaRelationalTranslator::~TPermaRelationalTranslator() = default;

TPermaCustomRelationalQuery* TPermaRelationalTranslator::Query() const
{
    // Valid because the only constructor takes a TPermaCustomRelationalQuery.
    return static_cast<TPermaCustomRelationalQuery*>(TPermaQueryTranslator::Query());
}

TPermaRelationalConnector* TPermaRelationalTranslator::Connector() const
{
    return Query()->RelationalConnector();
}

QString TPermaRelationalTranslator::GetDelimiters() const
{
    TPermaRelationalConnector* connector = Connector();
    // Without a connector the translator uses no delimiters, a single quote and "%" as defaults.
    return connector ? connector->RelationalBroker()->SQLDelimiters() : QString();
}

QChar TPermaRelationalTranslator::GetQuote() const
{
    TPermaRelationalConnector* connector = Connector();
    return connector ? connector->RelationalBroker()->SQLQuote() : QChar(u'\'');
}

QString TPermaRelationalTranslator::GetWildcard() const
{
    TPermaRelationalConnector* connector = Connector();
    return connector ? connector->RelationalBroker()->SQLWildcard() : QStringLiteral("%");
}

TPermaClassMetadata* TPermaRelationalTranslator::GetObjectClassMetadata() const
{
    auto* command = dynamic_cast<TPermaQueryCommand*>(Command());
    return command ? command->ObjectClassMetadata() : nullptr;
}

void TPermaRelationalTranslator::TranslationStarting()
{
    // Only tables and criteria are dropped, so the context can be rebuilt without losing its
    // children.
    if (context_)
        context_->Clear();
}

void TPermaRelationalTranslator::ResetTranslation()
{
    // A command with no class ref leaves context_ as it is. Without a context, TranslateObject
    // hands every node back.
    if (!Command()->ClassRef())
        return;
    TPermaRelationalConnector* connector = Connector();
    if (!connector)
        throw EPermaError(PermaMessage(permamsg::SConnectorNotAssigned));
    // The root context is built at once from the command, and its load mode (keys-first under ANY)
    // becomes the translator's actual mode.
    context_ = std::make_unique<TPermaTranslationContext>(Command(), GetQuote(), GetDelimiters(),
                                                          connector->IdDataType(), RequestedLoadMode(), nullptr);
    SetActualLoadMode(context_->ActualLoadMode());
    // The engine's table hint is appended after every table alias when list reads ask for no
    // locking.
    if (connector->ReadObjectListWithNoLock())
        context_->SetTableWithNoLockDirective(SqlEngineTableHint(connector->SQLEngine()));
}

std::function<void()> TPermaRelationalTranslator::SaveTranslation()
{
    // The previous context stays aside until the translation has succeeded.
    auto saved = std::make_shared<std::unique_ptr<TPermaTranslationContext>>(std::move(context_));
    // The returned closure restores the base state and then the saved context, replacing any
    // context the translation built. The shared_ptr lets the move-only context sit in a copyable
    // std::function.
    return [this, inherited = TPermaQueryTranslator::SaveTranslation(), saved] {
        inherited();
        context_ = std::move(*saved);
    };
}

bool TPermaRelationalTranslator::TranslateKeyword(const QString& keyword, TPermaOQLWriter* writer)
{
    // Returns true for ANY without writing anything, so the keyword leaves no SQL text. Other
    // keywords are refused.
    return SameTextAscii(keyword, u"ANY");
}

bool TPermaRelationalTranslator::TranslateObject(TPermaOQLObject* object, TPermaOQLWriter* writer)
{
    // The order of the casts decides which handler a node matching several types reaches. An
    // unmatched node returns false.
    if (!context_)
        return false;
    if (auto* node = dynamic_cast<TPermaOQLSpecifier*>(object))
        return TranslateSpecifier(node, writer);
    if (auto* node = dynamic_cast<TPermaOQLClassRef*>(object))
        return TranslateClassRef(node, writer);
    if (auto* node = dynamic_cast<TPermaOQLClause*>(object))
        return TranslateClause(node, writer);
    if (auto* node = dynamic_cast<TPermaOQLPath*>(object))
        return TranslatePath(node, writer);
    if (auto* node = dynamic_cast<TPermaOQLConstant*>(object))
        return TranslateConstant(node, writer);
    if (auto* node = dynamic_cast<TPermaOQLSubqueryFunction*>(object))
        return TranslateSubqueryFunction(node, writer);
    if (auto* node = dynamic_cast<TPermaOQLFunction*>(object))
        return TranslateFunction(node, writer);
    return false;
}

TPermaTranslationContext* TPermaRelationalTranslator::NodeContext(TPermaOQLObject* object) const
{
    // Only the nearest enclosing subquery is tried. If it has no child context yet, the root
    // context is used.
    for (TPermaOQLObject* node = object; node; node = node->Owner()) {
        if (auto* subquery = dynamic_cast<TPermaOQLSubquery*>(node)) {
            if (TPermaTranslationContext* context = context_->GetSubqueryContext(subquery))
                return context;
            break;
        }
    }
    return context_.get();
}

bool TPermaRelationalTranslator::TranslateSpecifier(TPermaOQLSpecifier* specifier, TPermaOQLWriter* writer)
{
    // Writes the key pair of the specifier path's object, or of the class itself, for example
    // "t1.[Class] AS Class, t1.[Id] AS Id".
    TPermaTranslationContext* context = NodeContext(specifier);
    TPermaOQLPath* path = SpecifierPath(specifier);
    const QString prefix = path ? path->GetText() + QLatin1Char('.') : QString();
    writer->WriteString(QStringLiteral("%1 AS %2, %3 AS %4")
                            .arg(context->QualifyPath(prefix + ClassField), ClassField,
                                 context->QualifyPath(prefix + IdField), IdField));
    // Burst mode also selects UpdateCount and every mapped attribute. References and external
    // parts give two key columns, external containers give none, and anything else gives one
    // column.
    if (context->ActualLoadMode() != lmKeysFirst) {
        writer->WriteString(QStringLiteral(", ") +
                            context->Qualify(context->ClassTablePath(), QStringLiteral("UpdateCount")));
        TPermaAttributeMaps* maps = context->ObjectClassMetadata()->StorageMaps();
        for (int m = 0; m < maps->Count(); ++m) {
            TPermaAttributeMap* map = maps->Items(m);
            for (int a = 0; a < map->Count(); ++a) {
                TPermaAttributeMetadata* attribute = map->Items(a);
                const TPermaAttributeType type = attribute->AttributeType();
                const bool external = attribute->StorageKind() != skEmbedded;
                if (type == atReference || (type == atPart && external)) {
                    const TPermaTranslationContext::TResolvedPath resolved = context->ResolvePath(attribute->GetName());
                    writer->WriteString(QStringLiteral(", %1, %2")
                                            .arg(context->Qualify(resolved.TablePath, resolved.FieldName + ClassField),
                                                 context->Qualify(resolved.TablePath, resolved.FieldName + IdField)));
                } else if (!(attribute->Category() == acContainer && external)) {
                    writer->WriteString(QStringLiteral(", ") + context->QualifyPath(attribute->GetName()));
                }
            }
        }
    } else if (IncludeOrderFields() && context == context_.get()) {
        WriteOrderFields(writer);
    }
    return true;
}

void TPermaRelationalTranslator::WriteOrderFields(TPermaOQLWriter* writer)
{
    auto* command = Command();
    if (!command->Order())
        return;
    // An order path is added unless it is the specifier path, or, with no specifier, unless it is
    // a bare Class or Id. A constant is added only with no specifier and when it is not self.
    // Subqueries inside the order are never entered.
    TPermaOQLPath* specifierPath = SpecifierPath(command->Specifier());
    QList<TPermaOQLOperand*> operands;
    CollectObjects(command->Order(), operands);
    for (TPermaOQLOperand* operand : operands) {
        bool include = false;
        if (auto* path = dynamic_cast<TPermaOQLPath*>(operand))
            include = specifierPath ? !SameTextAscii(path->GetText(), specifierPath->GetText())
                                    : !IsClassOrId(path->GetText());
        else if (auto* constant = dynamic_cast<TPermaOQLConstant*>(operand))
            include = !specifierPath && !constant->IsSelf();
        if (!include)
            continue;
        writer->WriteString(QStringLiteral(", "));
        writer->WriteObject(operand);
    }
}

bool TPermaRelationalTranslator::TranslateClassRef(TPermaOQLClassRef* classRef, TPermaOQLWriter* writer)
{
    // Only the statement's own class ref is handled. Its tables are written, followed by the
    // criteria with WHERE when there is no clause to carry them.
    TPermaOQLObject* statement = classRef->Owner();
    const TStatementParts parts = PartsOf(statement);
    if (!parts.IsStatement || parts.ClassRef != classRef)
        return false;
    TPermaTranslationContext* context =
        statement == context_->Statement() ? context_.get() : context_->GetSubqueryContext(statement);
    if (!context)
        return false;
    context->WriteTables(writer);
    if (!parts.Clause)
        context->WriteCriterias(writer, true);
    return true;
}

bool TPermaRelationalTranslator::TranslateClause(TPermaOQLClause* clause, TPermaOQLWriter* writer)
{
    // The implicit criteria come first, followed by AND and the user clause in parentheses, for
    // example "(t1.[Class] = 'X') AND (clause)".
    const TStatementParts parts = PartsOf(clause->Owner());
    if (!parts.IsStatement || parts.Clause != clause)
        return false;
    if (NodeContext(clause)->WriteCriterias(writer, false))
        writer->WriteString(QStringLiteral(" AND "));
    writer->WriteChar(u'(');
    WriteNode(clause, writer);
    writer->WriteChar(u')');
    return true;
}

bool TPermaRelationalTranslator::TranslatePath(TPermaOQLPath* path, TPermaOQLWriter* writer)
{
    // An element attribute is compared by its Id column unless the path already ends in Class or
    // Id.
    TPermaTranslationContext* context = NodeContext(path);
    const TPermaTranslationContext::TResolvedPath resolved = context->ResolvePath(path->GetText());
    QString fieldName = resolved.FieldName;
    if (resolved.Metadata && resolved.Metadata->Category() == acElement &&
        !IsClassOrId(path->Attributes(path->AttributeCount() - 1)))
        fieldName += IdField;
    writer->WriteString(context->Qualify(resolved.TablePath, fieldName));
    return true;
}

QString TPermaRelationalTranslator::ReplaceWildcards(const QString& text) const
{
    // With "%" the text is left as it is. Otherwise each single % becomes the wildcard and %%
    // becomes a literal %, so with "*" the text "A%%B%" gives "A%B*".
    const QString wildcard = GetWildcard();
    if (wildcard == QStringLiteral("%"))
        return text;
    QString result;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') {
            result += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == u'%') {
            result += u'%';
            ++i;
        } else {
            result += wildcard;
        }
    }
    return result;
}

namespace {

// The text between the quotes, doubled quotes made single.
QString Unquoted(const QString& value)
{
    // Expects text for which IsQuoted holds. Only doubled copies of the opening quote are
    // undoubled, so 'It''s' gives It's.
    const QChar quote = value[0];
    QString inner = value.mid(1, value.size() - 2);
    return inner.replace(QString(2, quote), QString(quote));
}

// The items of a "[...]" list, split at the commas outside quotes.
QStringList ListItems(const QString& list)
{
    // Strips the brackets and splits at commas outside quotes. "[1, 'a,b', 3]" gives 1, 'a,b' and
    // 3. "[]" gives no items, while "[ , ]" gives two empty ones.
    QStringList items;
    QString item;
    QChar quote;
    for (const QChar c : QStringView(list).mid(1, list.size() - 2)) {
        if (quote.isNull() && c == u',') {
            items.append(item.trimmed());
            item.clear();
            continue;
        }
        if (c == u'"' || c == u'\'')
            quote = quote.isNull() ? c : (quote == c ? QChar() : quote);
        item += c;
    }
    if (!item.trimmed().isEmpty() || !items.isEmpty())
        items.append(item.trimmed());
    return items;
}

bool IsQuoted(const QString& value)
{
    // True for at least two characters with the same quote at both ends.
    return value.size() >= 2 && (value[0] == u'"' || value[0] == u'\'') && value.back() == value[0];
}

}  // namespace

QString TPermaRelationalTranslator::ValueLiteral(const QString& value, TPermaTranslationContext* context) const
{
    // The number test runs first, so "1e5" and "-2.5" pass through unchanged. Quoted text is
    // re-quoted with the context's quote after wildcard replacement. A bare word is quoted as it
    // stands, without wildcard replacement.
    static const QRegularExpression number(QStringLiteral("^[+-]?\\d+(\\.\\d+)?([eE][+-]?\\d+)?$"));
    if (number.match(value).hasMatch() || SameTextAscii(value, u"TRUE") || SameTextAscii(value, u"FALSE"))
        return value;
    if (SameTextAscii(value, u"NULL") || SameTextAscii(value, u"NIL"))
        return QStringLiteral("NULL");
    if (IsQuoted(value))
        return context->QuoteString(ReplaceWildcards(Unquoted(value)));
    if (value.startsWith(u'[') && value.endsWith(u']')) {
        // A list: each item a literal of its own.
        QStringList items;
        for (const QString& item : ListItems(value))
            items.append(ValueLiteral(item, context));
        return QLatin1Char('(') + items.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return context->QuoteString(value);
}

bool TPermaRelationalTranslator::TranslateConstant(TPermaOQLConstant* constant, TPermaOQLWriter* writer)
{
    TPermaTranslationContext* context = NodeContext(constant);
    // Self stands for the Id column of the class table path.
    if (constant->IsSelf())
        writer->WriteString(context->Qualify(context->ClassTablePath(), IdField));
    else
        writer->WriteString(ValueLiteral(constant->Value(), context));
    return true;
}

bool TPermaRelationalTranslator::TranslateFunction(TPermaOQLFunction* function, TPermaOQLWriter* writer)
{
    // An unknown function name hands the node back before anything is written.
    if (!TranslateFunctionName(function->FunctionName(), writer))
        return false;
    writer->WriteChar(u'(');
    writer->WriteObject(function->Parameters());
    writer->WriteChar(u')');
    return true;
}

bool TPermaRelationalTranslator::TranslateSubqueryFunction(TPermaOQLSubqueryFunction* function, TPermaOQLWriter* writer)
{
    TranslateSubqueryFunctionName(function->FunctionName(), writer);
    writer->WriteString(function->FunctionName() + QLatin1Char('('));
    // The child context is created before the subquery is written, so that TranslateClassRef and
    // NodeContext find it. Creating it under the function's own context makes nested subqueries
    // deeper children.
    NodeContext(function)->CreateChildContext(function->Subquery());
    writer->WriteObject(function->Subquery());
    writer->WriteChar(u')');
    return true;
}

bool TPermaRelationalTranslator::TranslateUsingJoin(TPermaOQLSubquery* subquery, TPermaOQLWriter* writer)
{
    TPermaOQLOperand* usingAttribute = subquery->UsingAttribute();
    const QString usingText = usingAttribute ? usingAttribute->GetText() : QString();
    TPermaTranslationContext* context = context_ ? context_->GetSubqueryContext(subquery) : nullptr;
    if (!context)
        throw EPermaOQLError(PermaMessage(permamsg::SSubContextNotFound, usingText));
    TPermaTranslationContext* parent = context->ParentContext();
    if (!parent)
        throw EPermaOQLError(PermaMessage(permamsg::SParentContextNotFound, usingText));
    TPermaAttributeMetadata* metadata = nullptr;
    try {
        // A lookup error is swallowed here and reported as SUsingAttributeMetadata instead.
        metadata = dynamic_cast<TPermaOQLPath*>(usingAttribute) ? context->FindAttributeMetadata(usingText) : nullptr;
    } catch (const EPermaError&) {
    }
    if (!metadata)
        throw EPermaOQLError(PermaMessage(permamsg::SUsingAttributeMetadata, usingText));
    if (metadata->AttributeType() != atReference)
        throw EPermaOQLError(PermaMessage(permamsg::SUsingNotReference, usingText));
    const TPermaTranslationContext::TResolvedPath resolved = context->ResolvePath(usingText);
    // The subquery's reference must point to the parent's class, and the reference itself must
    // equal the parent's Id. This gives "((ref Class column = 'Parent') AND (ref = parent Id))".
    writer->WriteString(QStringLiteral("((") + context->Qualify(resolved.TablePath, resolved.FieldName + ClassField) +
                        QStringLiteral(" = ") + parent->QuoteString(parent->ObjectClassName()) +
                        QStringLiteral(") AND ("));
    // Written through the writer, so the path translation applies to the using attribute too.
    writer->WriteObject(usingAttribute);
    writer->WriteString(QStringLiteral(" = ") + parent->Qualify(parent->ClassTablePath(), IdField) +
                        QStringLiteral("))"));
    return true;
}

}  // namespace corvix
