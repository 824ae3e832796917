#pragma once

// Evaluates the WHERE clause of a parsed object query over objects in memory, as a storage
// without SQL answers a query.

#include "PermaOQL.h"
#include "PermaObject.h"

#include <QHash>
#include <QRegularExpression>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace corvix {

class TParams;
struct TPermaOQLConditionNode;

// Comparisons, LIKE ("%" any run, "_" one character), IS [NOT] NULL, [NOT] IN a bracket list or
// a parameter, AND/OR/XOR/NOT with SQL's unknown for nulls, arithmetic, parameters, paths through
// references and parts ("Id" and "Class" of an element without loading it; a name that is no
// attribute is read as a published property path), SELF, and EXISTS over
// a subquery whose USING reference points to the object. A condition is evaluated as a database
// reads its translated text: the parse tree written out and read with SQL's precedence, so
// "A >= 1 AND A < 5" compares first; operators of one level are taken from left to right.
// Integer arithmetic that leaves the 64-bit range raises. Anything else (functions, paths into
// containers) raises EPermaOQLError: a condition is never skipped.
class TPermaOQLEvaluator {
public:
    // Every object of the subquery's class (with ANY, of its subclasses too), each with one
    // count for the caller.
    using TSubqueryLister = std::function<std::vector<TPermaHolder<TPermaObject>>(TPermaOQLSubquery* subquery)>;

    // command stays owned by the caller and must outlive the evaluator.
    TPermaOQLEvaluator(TPermaOQLCommand* command, TParams* params, TSubqueryLister lister);
    ~TPermaOQLEvaluator();
    TPermaOQLEvaluator(const TPermaOQLEvaluator&) = delete;
    TPermaOQLEvaluator& operator=(const TPermaOQLEvaluator&) = delete;

    bool HasCondition() const { return command_->Clause() != nullptr; }
    // True without a condition; false when it is false or unknown.
    bool Matches(TPermaObject* object);
    // The value of an expression for the object (an ORDER BY item).
    QVariant Value(TPermaOQLExpression* expression, TPermaObject* object) { return Expression(expression, object); }

private:
    struct TSubqueryIndex;

    // The condition read with SQL's precedence, made once per node.
    const TPermaOQLConditionNode& Compiled(TPermaOQLCondition* condition);
    QVariant Evaluate(const TPermaOQLConditionNode& node, TPermaObject* self);
    QVariant Clause(TPermaOQLClause* clause, TPermaObject* self);
    QVariant Expression(TPermaOQLExpression* expression, TPermaObject* self);
    QVariant Factor(TPermaOQLFactor* factor, TPermaObject* self);
    QVariant Relation(TPermaOQLOperatorType type, const QVariant& left, const QVariant& right);
    QVariant Path(TPermaOQLPath* path, TPermaObject* self);
    QVariant Param(const QString& name);
    QVariant Exists(TPermaOQLSubqueryFunction* function, TPermaObject* self);
    // UPPER and LOWER of one text; any other function raises.
    QVariant Function(TPermaOQLFunction* function, TPermaObject* self);
    bool Like(const QString& text, const QString& pattern);
    TSubqueryIndex& SubqueryIndex(TPermaOQLSubquery* subquery);

    TPermaOQLCommand* command_;
    TParams* params_;
    TSubqueryLister lister_;
    QHash<QString, QRegularExpression> likePatterns_;
    std::unordered_map<TPermaOQLSubquery*, std::unique_ptr<TSubqueryIndex>> subqueries_;
    std::unordered_map<TPermaOQLCondition*, std::unique_ptr<TPermaOQLConditionNode>> compiled_;
};

}  // namespace corvix
