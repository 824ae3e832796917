#pragma once

// The translation of an object query into one SQL SELECT over the storage tables: the table
// paths of the statement with their aliases and joins, the implicit criteria, and the writing of
// every node in SQL form.

#include "PermaOQL.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace corvix {

class TPermaQuery;
class TPermaCustomRelationalQuery;
class TPermaRelationalConnector;

// A translator of the command of a query.
class TPermaQueryTranslator : public TPermaOQLTranslator {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TPermaQueryTranslator(TPermaQuery* query) : query_(query) {}

    // EPermaError "Query non assegnata" when null.
    TPermaQuery* Query() const;

protected:
    std::unique_ptr<TPermaOQLCommand> CreateCommand() override;
    QString GetResultClassName() override;

private:
    TPermaQuery* query_;
};

// The storage maps from the statement's class to an attribute, joined by ".", and how its table
// joins the others.
class TPermaTablePath : public TObject {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TPermaTablePath(const QString& name) : name_(name) {}

    QString Name() const { return name_; }
    bool IsOuterJoin() const { return isOuterJoin_; }
    void SetIsOuterJoin(bool value) { isOuterJoin_ = value; }
    int Count() const { return static_cast<int>(joinClauses_.size()); }
    QString GetJoinClause(int index) const { return joinClauses_.at(index); }
    // The index of the clause, appended when new.
    int AddJoinClause(const QString& joinClause);

private:
    QString name_;
    bool isOuterJoin_ = false;
    QStringList joinClauses_;
};

class TPermaTablePathList : public TObject {
    Q_GADGET
    CORVIX_CLASS
public:
    TPermaTablePathList() = default;
    TPermaTablePathList(const TPermaTablePathList&) = delete;
    TPermaTablePathList& operator=(const TPermaTablePathList&) = delete;

    int Count() const { return static_cast<int>(paths_.size()); }
    // The index of the path of that name, appended when missing.
    int Add(const QString& tablePathName);
    // Add, the clause (once), then the path's outer-join flag (the last call decides).
    void AddJoinClause(const QString& tablePathName, const QString& joinClause, bool isOuterJoin);
    TPermaTablePath* GetPath(int index) const { return paths_.at(index).get(); }
    // Exact comparison; -1 when absent.
    int IndexOfName(const QString& tablePathName) const;

private:
    std::vector<std::unique_ptr<TPermaTablePath>> paths_;
};

// The translation state of one statement: the command, or one subquery.
class TPermaTranslationContext : public TObject {
    Q_GADGET
    CORVIX_CLASS
public:
    // The table path, field name and metadata (null for "Class" and "Id") of an attribute path.
    struct TResolvedPath {
        QString TablePath;
        QString FieldName;
        TPermaAttributeMetadata* Metadata = nullptr;
    };

    // Builds the context; a child context is made and owned through its parent's CreateChildContext.
    TPermaTranslationContext(TPermaOQLObject* statement, QChar quote, const QString& delimiters,
                             TPermaDataType idDataType, TPermaLoadMode requestedLoadMode,
                             TPermaTranslationContext* parentContext);
    ~TPermaTranslationContext() override;
    TPermaTranslationContext(const TPermaTranslationContext&) = delete;
    TPermaTranslationContext& operator=(const TPermaTranslationContext&) = delete;

    // A context for a subquery, owned by this one.
    TPermaTranslationContext* CreateChildContext(TPermaOQLObject* statement);

    TPermaOQLObject* Statement() const { return statement_; }
    TPermaTranslationContext* ParentContext() const { return parentContext_; }
    bool HasParentContext() const { return parentContext_ != nullptr; }
    TPermaOQLClassRef* ClassRef() const { return classRef_; }
    void SetClassRef(TPermaOQLClassRef* value);
    QString ObjectClassName() const { return objectClassName_; }
    // Another name looks the class up in the model ("Classe %s non registrata").
    void SetObjectClassName(const QString& value);
    TPermaClassMetadata* ObjectClassMetadata() const { return objectClassMetadata_; }
    TPermaOQLSpecifier* Specifier() const { return specifier_; }
    QChar Quote() const { return quote_; }
    QString Delimiters() const { return delimiters_; }
    TPermaDataType IdDataType() const { return idDataType_; }
    TPermaLoadMode RequestedBurstLoadMode() const { return requestedBurstLoadMode_; }
    TPermaLoadMode ActualLoadMode() const { return actualLoadMode_; }
    QString TableWithNoLockDirective() const { return tableWithNoLockDirective_; }
    void SetTableWithNoLockDirective(const QString& value) { tableWithNoLockDirective_ = value; }
    QString TableName() const;
    QString TableAlias() const { return GetTablePathAlias(TableName()); }
    QString ClassTablePath() const { return GetTablePaths(0); }
    int TablePathCount() const { return tablePaths_ ? tablePaths_->Count() : 0; }
    int CriteriaCount() const { return static_cast<int>(criterias_.size()); }
    int ChildContextCount() const { return static_cast<int>(childContexts_.size()); }
    int ChildContextIndex() const { return parentContext_ ? parentContext_->IndexOfChildContext(this) : -1; }
    int ChildContextLevel() const { return parentContext_ ? parentContext_->ChildContextLevel() + 1 : -1; }

    // The alias of the table path, ".", and the field name in the delimiters.
    QString Qualify(const QString& tablePath, const QString& fieldName) const;
    QString QualifyPath(const QString& pathText);
    // In the quote, each quote inside doubled.
    QString QuoteString(const QString& str) const;
    // The name in the delimiters.
    QString Delimit(const QString& name) const;
    QString GetTablePathAliases(int index) const;
    QString GetTablePathAlias(const QString& tablePath) const;
    QString GetTablePaths(int index) const;
    QString GetCriterias(int index) const { return criterias_.at(index); }
    // " WHERE " (when asked) and the criteria in parentheses; false, writing nothing, without.
    bool WriteCriterias(TPermaOQLWriter* writer, bool includeWhere) const;
    void WriteTables(TPermaOQLWriter* writer) const;
    void Clear();

    TPermaTranslationContext* GetSubqueryContext(TPermaOQLObject* subquery);
    TPermaTranslationContext* GetChildContext(int index) const { return childContexts_.at(index).get(); }
    void AddChildContext(std::unique_ptr<TPermaTranslationContext> context);
    int IndexOfChildContext(const TPermaTranslationContext* context) const;

    TPermaAttributeMetadata* FindAttributeMetadata(const QString& pathText) const;
    TResolvedPath ResolvePath(const QString& pathText) const;

private:
    void BuildContext();
    void AddTablePath(const QString& tablePath);
    void AddJoin(const QString& tablePath, const QString& fieldName, bool isOuterJoin, const QString& fieldName2,
                 const QString& tablePath2);
    void AddCriteria(const QString& criteria);
    TPermaTablePathList* TablePaths();
    // The stored ancestors of the class, nearest first.
    QList<TPermaClassMetadata*> StoredAncestors() const;

    TPermaOQLObject* statement_;
    TPermaTranslationContext* parentContext_;
    TPermaOQLClassRef* classRef_ = nullptr;
    QString objectClassName_;
    TPermaClassMetadata* objectClassMetadata_ = nullptr;
    TPermaOQLSpecifier* specifier_ = nullptr;
    QChar quote_;
    QString delimiters_;
    TPermaDataType idDataType_;
    TPermaLoadMode requestedBurstLoadMode_;
    TPermaLoadMode actualLoadMode_;
    QString tableWithNoLockDirective_;
    std::vector<std::unique_ptr<TPermaTranslationContext>> childContexts_;
    QStringList criterias_;
    std::unique_ptr<TPermaTablePathList> tablePaths_;
};

// Translates the command of a relational query into its SQL statement.
class TPermaRelationalTranslator : public TPermaQueryTranslator {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TPermaRelationalTranslator(TPermaCustomRelationalQuery* query);
    ~TPermaRelationalTranslator() override;

    // The root context of the last translation (null before one).
    TPermaTranslationContext* Context() const { return context_.get(); }
    TPermaCustomRelationalQuery* Query() const;

    bool TranslateKeyword(const QString& keyword, TPermaOQLWriter* writer) override;
    bool TranslateObject(TPermaOQLObject* object, TPermaOQLWriter* writer) override;
    // The subquery joined to its parent statement over the USING reference.
    bool TranslateUsingJoin(TPermaOQLSubquery* subquery, TPermaOQLWriter* writer) override;

protected:
    // Needs a query with a connector and a class reference; builds the root context.
    void ResetTranslation() override;
    void TranslationStarting() override;
    std::function<void()> SaveTranslation() override;

    virtual QString GetDelimiters() const;
    virtual QChar GetQuote() const;
    virtual QString GetWildcard() const;
    virtual bool IncludeOrderFields() const { return false; }
    virtual TPermaClassMetadata* GetObjectClassMetadata() const;
    virtual bool TranslateClassRef(TPermaOQLClassRef* classRef, TPermaOQLWriter* writer);
    virtual bool TranslateClause(TPermaOQLClause* clause, TPermaOQLWriter* writer);
    virtual bool TranslateConstant(TPermaOQLConstant* constant, TPermaOQLWriter* writer);
    virtual bool TranslateFunction(TPermaOQLFunction* function, TPermaOQLWriter* writer);
    virtual bool TranslateSubqueryFunction(TPermaOQLSubqueryFunction* function, TPermaOQLWriter* writer);
    virtual bool TranslateFunctionName(const QString& functionName, TPermaOQLWriter* writer) { return false; }
    virtual bool TranslateSubqueryFunctionName(const QString& functionName, TPermaOQLWriter* writer) { return false; }
    virtual bool TranslatePath(TPermaOQLPath* path, TPermaOQLWriter* writer);
    virtual bool TranslateSpecifier(TPermaOQLSpecifier* specifier, TPermaOQLWriter* writer);

    // The context of the subquery that encloses the node, else the root context.
    TPermaTranslationContext* NodeContext(TPermaOQLObject* object) const;
    // The SQL form of a constant that is no NIL, SELF or double-quoted string.
    QString ValueLiteral(const QString& value, TPermaTranslationContext* context) const;
    QString ReplaceWildcards(const QString& text) const;

private:
    TPermaRelationalConnector* Connector() const;
    void WriteOrderFields(TPermaOQLWriter* writer);

    std::unique_ptr<TPermaTranslationContext> context_;
};

}  // namespace corvix
