/*
 * Evaluates an OQL command's condition against persistent objects in memory. Each clause or
 * expression of the grammar tree is flattened into a token stream, reparsed by TConditionParser
 * with SQL precedence into a TPermaOQLConditionNode tree, and cached per condition in compiled_.
 * Evaluate walks that tree, treating null as SQL's unknown through three-valued logic, comparing
 * texts with numbers numerically, and doing checked 64-bit integer arithmetic. Operands resolve to
 * constants, parameters, attribute paths, UPPER/LOWER and EXISTS subqueries, and each subquery's
 * candidates are listed once through the lister and indexed by the class and Id their USING
 * reference names.
 */
#include "PermaOQLEvaluator.h"

#include "AsciiText.h"
#include "PermaContainers.h"
#include "PermaElements.h"
#include "PermaMessages.h"
#include "PermaUtils.h"
#include "db/Params.h"

#include <QMultiHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvix {

namespace {

// Wraps the text in the SNotEvaluable message and throws EPermaOQLError. Being noreturn lets the
// value-returning helpers end in a call to it.
[[noreturn]] void NotEvaluable(const QString& what)
{
    throw EPermaOQLError(PermaMessage(permamsg::SNotEvaluable, what));
}

// Only the built-in integer and floating types count as numbers. Bool, texts and every other type
// do not, which is why AsNumber exists for mixed comparisons and arithmetic.
bool IsNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

bool IsInteger(const QVariant& v)
{
    // Double and float are excluded, so arithmetic stays in 64-bit integers only when both
    // operands pass this test.
    return IsNumber(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

// A text that reads wholly as a number becomes that number when compared with one.
QVariant AsNumber(const QVariant& v)
{
    if (IsNumber(v) || v.typeId() == QMetaType::Bool)
        return v;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? QVariant(d) : QVariant();
}

// Null stands for SQL's unknown.
QVariant Truth(const QVariant& v)
{
    // Null stays null and a bool passes as is. A number is true when it is non-zero, e.g. 2 is
    // true and 0.0 is false. Any other type, such as a text, raises.
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::Bool)
        return v;
    if (IsNumber(v))
        return v.toDouble() != 0;
    NotEvaluable(PermaMessage(permamsg::SNotLogicalValue, v.toString()));
}

// True only for a true value: false and unknown are not.
bool IsTrue(const QVariant& v)
{
    const QVariant truth = Truth(v);
    return !truth.isNull() && truth.toBool();
}

int CompareValues(const QVariant& left, const QVariant& right)
{
    // Conversion is tried only when exactly one side is a number, e.g. 10 against "9" compares 10
    // with 9.0. If the text does not read as a number, the original values are compared as they
    // are.
    if (IsNumber(left) != IsNumber(right)) {
        const QVariant l = AsNumber(left);
        const QVariant r = AsNumber(right);
        if (!l.isNull() && !r.isNull())
            return CompareVariants(l, r);
    }
    return CompareVariants(left, right);
}

QVariant Compare(TPermaOQLOperatorType type, const QVariant& left, const QVariant& right)
{
    // Any null operand gives unknown, so even NULL = NULL is not true; only IS NULL tests for
    // null.
    if (left.isNull() || right.isNull())
        return {};
    const int c = CompareValues(left, right);
    // otEN, otEG and otEL give the same results as otNE, otGE and otLE. Any other operator raises.
    switch (type) {
    case otEQ: return c == 0;
    case otNE:
    case otEN: return c != 0;
    case otGT: return c > 0;
    case otLT: return c < 0;
    case otGE:
    case otEG: return c >= 0;
    case otLE:
    case otEL: return c <= 0;
    default: NotEvaluable(OperatorTexts[type]);
    }
}

QVariant Logic(TPermaOQLOperatorType type, const QVariant& left, const QVariant& right)
{
    const QVariant l = Truth(left);
    const QVariant r = Truth(right);
    // In AND, a known false on either side wins over unknown: false AND null is false, while true
    // AND null is null.
    if (type == otAnd) {
        if ((!l.isNull() && !l.toBool()) || (!r.isNull() && !r.toBool()))
            return false;
        return l.isNull() || r.isNull() ? QVariant() : QVariant(true);
    }
    // In OR, a known true wins: true OR null is true, while false OR null is null.
    if (type == otOr) {
        if ((!l.isNull() && l.toBool()) || (!r.isNull() && r.toBool()))
            return true;
        return l.isNull() || r.isNull() ? QVariant() : QVariant(false);
    }
    // Every other operator reaching here is treated as XOR: unknown if either side is unknown,
    // otherwise true when the two sides differ.
    if (l.isNull() || r.isNull())
        return {};
    return l.toBool() != r.toBool();
}

[[noreturn]] void Overflow(TPermaOQLOperatorType type, const QVariant& left, const QVariant& right)
{
    throw EPermaOQLError(
        PermaMessage(permamsg::SArithmeticOverflow, left.toString(), OperatorTexts[type], right.toString()));
}

// 64-bit integer arithmetic that raises instead of wrapping.
QVariant IntegerArithmetic(TPermaOQLOperatorType type, qlonglong l, qlonglong r)
{
    qlonglong result = 0;
    bool overflow = false;
    switch (type) {
    // The compiler builtins store the wrapped result and report whether it overflowed, so the
    // check needs no pre-test of the operands.
    case otAdd: overflow = __builtin_add_overflow(l, r, &result); break;
    case otSub: overflow = __builtin_sub_overflow(l, r, &result); break;
    case otMul: overflow = __builtin_mul_overflow(l, r, &result); break;
    case otDiv:
        // The only overflowing division is the minimum value divided by -1, whose result 2^63 does
        // not fit. Division by zero is rejected in Arithmetic before this point.
        overflow = r == -1 && l == std::numeric_limits<qlonglong>::min();
        result = overflow ? 0 : l / r;
        break;
    // Any value modulo -1 is 0, and computing the minimum value % -1 is undefined in C++, so that
    // divisor is answered directly.
    case otMod: result = r == -1 ? 0 : l % r; break;
    default: NotEvaluable(OperatorTexts[type]);
    }
    if (overflow)
        Overflow(type, l, r);
    return result;
}

QVariant Arithmetic(TPermaOQLOperatorType type, const QVariant& left, const QVariant& right)
{
    if (left.isNull() || right.isNull())
        return {};
    // Plus with neither side a number concatenates, e.g. "ab" + "cd" gives "abcd". With one
    // number, 1 + "2" reads the text as 2.0 and gives 3.0.
    if (type == otAdd && !IsNumber(left) && !IsNumber(right))
        return left.toString() + right.toString();
    const QVariant l = AsNumber(left);
    const QVariant r = AsNumber(right);
    if (l.isNull() || r.isNull())
        NotEvaluable(QStringLiteral("%1 %2 %3").arg(left.toString(), OperatorTexts[type], right.toString()));
    const bool integers = IsInteger(l) && IsInteger(r);
    // The zero test uses the double value before the integer branch, so integer and floating
    // division by zero both raise SDivisionByZero.
    if ((type == otDiv || type == otFDiv || type == otMod) && r.toDouble() == 0)
        throw EPermaOQLError(PermaMessage(permamsg::SDivisionByZero));
    // Integer pairs stay integer for every operator but otFDiv, e.g. 7 and 2 give 3 under otDiv
    // but 3.5 under otFDiv.
    if (integers && type != otFDiv)
        return IntegerArithmetic(type, l.toLongLong(), r.toLongLong());
    switch (type) {
    case otAdd: return l.toDouble() + r.toDouble();
    case otSub: return l.toDouble() - r.toDouble();
    case otMul: return l.toDouble() * r.toDouble();
    case otFDiv: return l.toDouble() / r.toDouble();
    // With a floating operand, otDiv truncates toward zero, e.g. 7.5 and 2 give 3.
    case otDiv: {
        const double quotient = std::trunc(l.toDouble() / r.toDouble());
        // 2^63 is the first double outside the 64-bit range.
        if (!(std::fabs(quotient) < 9223372036854775808.0))
            Overflow(type, left, right);
        return static_cast<qlonglong>(quotient);
    }
    // A floating otMod converts both operands with toLongLong, so a divisor such as 0.4 can become
    // 0 after passing the earlier double check; hence the second test.
    case otMod:
        if (r.toLongLong() == 0)
            throw EPermaOQLError(PermaMessage(permamsg::SDivisionByZero));
        return IntegerArithmetic(otMod, l.toLongLong(), r.toLongLong());
    default: NotEvaluable(OperatorTexts[type]);
    }
}

QVariant Binary(TPermaOQLOperatorType type, const QVariant& left, const QVariant& right)
{
    // Only AND, OR and XOR go to Logic. Every other operator reaching Binary is sent to
    // Arithmetic, which raises for those it does not know.
    if (type == otAnd || type == otOr || type == otXor)
        return Logic(type, left, right);
    return Arithmetic(type, left, right);
}

QVariant Literal(const QString& text);

// "[ a , b ]": the items between commas outside quotes.
QVariantList LiteralList(const QString& text)
{
    QVariantList items;
    // Drops the first and last characters, the brackets Literal has already found at both ends.
    const QString inner = text.mid(1, text.size() - 2);
    QString item;
    QChar quote;
    for (QChar c : inner) {
        // Inside quotes, only the same quote character closes, so commas there stay in the item,
        // e.g. ['a,b', 2] gives the text a,b and the integer 2.
        if (!quote.isNull()) {
            quote = c == quote ? QChar() : quote;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u',') {
            items.append(Literal(item.trimmed()));
            item.clear();
            continue;
        }
        item += c;
    }
    // The last item is added when it is non-blank or follows earlier items, so "[]" gives an empty
    // list and "[ 1 ]" gives one item.
    if (!item.trimmed().isEmpty() || !items.isEmpty())
        items.append(Literal(item.trimmed()));
    return items;
}

QVariant Literal(const QString& text)
{
    // The order of tests matters: keywords, then quoted texts, lists, integers and doubles. So
    // "12" stays an integer, while "12.5" and "1e3" become doubles.
    if (SameTextAscii(text, u"NULL") || SameTextAscii(text, u"NIL"))
        return {};
    if (SameTextAscii(text, u"TRUE"))
        return true;
    if (SameTextAscii(text, u"FALSE"))
        return false;
    if (text.startsWith(u'"') || text.startsWith(u'\''))
        return UnquoteText(text, text.front());
    if (text.startsWith(u'[') && text.endsWith(u']'))
        return LiteralList(text);
    bool ok = false;
    const qlonglong integer = text.toLongLong(&ok);
    if (ok)
        return integer;
    const double number = text.toDouble(&ok);
    if (ok)
        return number;
    NotEvaluable(PermaMessage(permamsg::SConstant, text));
}

QString ReferenceKey(const QString& className, const QString& id)
{
    // The class name is upper-cased so lookups ignore its case while the Id keeps its own, e.g.
    // TOrder and 42 give "TORDER" newline "42".
    return className.toUpper() + u'\n' + id;
}

// A condition as the database reads its text: the grammar's tree written out, then read with
// SQL's precedence (sign; * / DIV MOD; + -; comparisons; NOT; AND; XOR; OR).
struct TConditionToken {
    enum TKind { tkOperand, tkOperator, tkNot, tkSign };
    // tkOperand carries Factor, and tkOperator and tkSign carry Operator. tkNot carries neither.
    TKind Kind;
    TPermaOQLOperatorType Operator = otEQ;
    TPermaOQLFactor* Factor = nullptr;
};

// NOT binds tighter than AND (3) but looser than comparisons (5), so NOT a = b reads as NOT (a =
// b).
constexpr int NotPrecedence = 4;

// A higher number binds tighter, e.g. a OR b AND c = 1 + 2 * 3 groups as a OR (b AND (c = (1 + (2
// * 3)))).
int Precedence(TPermaOQLOperatorType type)
{
    switch (type) {
    case otOr: return 1;
    case otXor: return 2;
    case otAnd: return 3;
    case otAdd:
    case otSub: return 6;
    case otMul:
    case otDiv:
    case otFDiv:
    case otMod: return 7;
    default: return 5;  // comparisons, LIKE, IS, IN
    }
}

void FlattenExpression(TPermaOQLExpression* expression, std::vector<TConditionToken>& tokens);

void FlattenFactor(TPermaOQLFactor* factor, std::vector<TConditionToken>& tokens)
{
    // Each NOT of a chain becomes its own token ahead of the operand, e.g. NOT NOT x gives two
    // tkNot tokens and then x.
    while (auto* notFactor = dynamic_cast<TPermaOQLNotFactor*>(factor)) {
        tokens.push_back({TConditionToken::tkNot});
        factor = notFactor->Factor();
    }
    if (!factor)
        NotEvaluable(QStringLiteral("NOT"));
    // Whatever follows the NOTs, including a parenthesised clause, becomes one operand token; a
    // clause factor is compiled on its own when it is evaluated.
    tokens.push_back({TConditionToken::tkOperand, otEQ, factor});
}

void FlattenTerm(TPermaOQLTerm* term, std::vector<TConditionToken>& tokens)
{
    // Terms are a linked list joined by MulOp. A MulOp with no following term means the tree is
    // broken.
    for (TPermaOQLTerm* t = term; t; t = t->NextTerm()) {
        FlattenFactor(t->Factor(), tokens);
        if (!t->MulOp())
            return;
        tokens.push_back({TConditionToken::tkOperator, t->MulOp()->OperatorType()});
        if (!t->NextTerm())
            NotEvaluable(t->GetText());
    }
}

void FlattenExpression(TPermaOQLExpression* expression, std::vector<TConditionToken>& tokens)
{
    // The sign token goes before the term. Unary later binds it to the single next operand, so -2
    // * 3 reads as (-2) * 3.
    for (TPermaOQLExpression* e = expression; e; e = e->NextExpression()) {
        if (!e->Term())
            NotEvaluable(e->GetText());
        if (e->SignOp())
            tokens.push_back({TConditionToken::tkSign, e->SignOp()->OperatorType()});
        FlattenTerm(e->Term(), tokens);
        if (!e->AddOp())
            return;
        tokens.push_back({TConditionToken::tkOperator, e->AddOp()->OperatorType()});
        if (!e->NextExpression())
            NotEvaluable(e->GetText());
    }
}

void FlattenClause(TPermaOQLClause* clause, std::vector<TConditionToken>& tokens)
{
    // Clauses are joined by RelOp, which includes AND, OR and the comparisons. Every level writes
    // into the same token stream, which the parser regroups.
    for (TPermaOQLClause* c = clause; c; c = c->NextClause()) {
        if (!c->Expression())
            NotEvaluable(PermaMessage(permamsg::SEmptyCondition));
        FlattenExpression(c->Expression(), tokens);
        if (!c->RelOp())
            return;
        tokens.push_back({TConditionToken::tkOperator, c->RelOp()->OperatorType()});
        if (!c->NextClause())
            NotEvaluable(c->GetText());
    }
}

}  // namespace

// nkBinary uses Left and Right. nkNot, nkNegate and nkIsNull use only Left, and nkOperand uses
// only Factor.
struct TPermaOQLConditionNode {
    enum TKind { nkOperand, nkBinary, nkNot, nkNegate, nkIsNull };
    TKind Kind = nkOperand;
    TPermaOQLOperatorType Operator = otEQ;
    TPermaOQLFactor* Factor = nullptr;
    std::unique_ptr<TPermaOQLConditionNode> Left;
    std::unique_ptr<TPermaOQLConditionNode> Right;
    // IS NOT NULL.
    bool Negated = false;
};

namespace {

using TConditionNode = TPermaOQLConditionNode;
using TNodePtr = std::unique_ptr<TConditionNode>;

TNodePtr NewNode(TConditionNode::TKind kind, TNodePtr left = {}, TNodePtr right = {})
{
    auto node = std::make_unique<TConditionNode>();
    node->Kind = kind;
    node->Left = std::move(left);
    node->Right = std::move(right);
    return node;
}

// Precedence climbing over the flattened tokens.
class TConditionParser {
public:
    // tokens_ is kept by reference, so the vector must outlive the parser; Compiled builds and
    // parses within one statement.
    TConditionParser(const std::vector<TConditionToken>& tokens, TPermaOQLObject* condition)
        : tokens_(tokens), condition_(condition)
    {}

    TNodePtr Parse()
    {
        // Parsing starts at precedence 1 so every operator can join. Tokens left over mean the
        // stream did not form one expression.
        TNodePtr node = Binary(1);
        if (next_ != tokens_.size())
            Broken();
        return node;
    }

private:
    // The right operand is parsed at one level above the operator, so equal levels associate left,
    // e.g. 8 - 3 - 2 gives (8 - 3) - 2 = 3.
    TNodePtr Binary(int minPrecedence)
    {
        TNodePtr left = Unary();
        while (next_ < tokens_.size() && tokens_[next_].Kind == TConditionToken::tkOperator &&
               Precedence(tokens_[next_].Operator) >= minPrecedence) {
            const TPermaOQLOperatorType type = tokens_[next_++].Operator;
            // IS takes no right operand from Binary, because IsNull consumes the NOT and NULL
            // tokens itself.
            if (type == otIs) {
                left = IsNull(std::move(left));
                continue;
            }
            left = NewNode(TConditionNode::nkBinary, std::move(left), Binary(Precedence(type) + 1));
            left->Operator = type;
        }
        return left;
    }

    TNodePtr Unary()
    {
        if (next_ == tokens_.size())
            Broken();
        const TConditionToken& token = tokens_[next_++];
        switch (token.Kind) {
        // NOT parses its operand at NotPrecedence, taking in comparisons and arithmetic but
        // stopping at AND, XOR and OR.
        case TConditionToken::tkNot: return NewNode(TConditionNode::nkNot, Binary(NotPrecedence));
        case TConditionToken::tkSign: {
            TNodePtr operand = Unary();
            // A unary plus yields the operand unchanged; a minus wraps it in nkNegate.
            return token.Operator == otSub ? NewNode(TConditionNode::nkNegate, std::move(operand)) : std::move(operand);
        }
        case TConditionToken::tkOperand: {
            TNodePtr node = NewNode(TConditionNode::nkOperand);
            node->Factor = token.Factor;
            return node;
        }
        // This is reached when an operator token stands where an operand is expected.
        default: Broken();
        }
    }

    // IS [NOT] NULL (or NIL): anything else cannot be evaluated.
    TNodePtr IsNull(TNodePtr left)
    {
        TNodePtr node = NewNode(TConditionNode::nkIsNull, std::move(left));
        // A NOT after IS was flattened as a tkNot token ahead of the NULL constant, so it is taken
        // here rather than by Unary.
        node->Negated = next_ < tokens_.size() && tokens_[next_].Kind == TConditionToken::tkNot;
        next_ += node->Negated ? 1 : 0;
        auto* constant = next_ < tokens_.size() ? dynamic_cast<TPermaOQLConstant*>(tokens_[next_].Factor) : nullptr;
        if (!constant || !(SameTextAscii(constant->Value(), u"NULL") || SameTextAscii(constant->Value(), u"NIL"))) {
            const QString operand =
                next_ < tokens_.size() && tokens_[next_].Factor ? tokens_[next_].Factor->GetText() : QString();
            NotEvaluable(QStringLiteral("IS %1%2").arg(node->Negated ? QStringLiteral("NOT ") : QString(), operand));
        }
        // Skips the NULL constant just checked.
        ++next_;
        return node;
    }

    // Only a broken tree gets here, so its text is written only then.
    [[noreturn]] void Broken() const { NotEvaluable(condition_->GetText()); }

    const std::vector<TConditionToken>& tokens_;
    TPermaOQLObject* condition_;
    // The index of the next unread token. Parse requires it to reach the end.
    size_t next_ = 0;
};

}  // namespace

// The hash points at the objects held in Objects, and both stay together in the cached index.
struct TPermaOQLEvaluator::TSubqueryIndex {
    std::vector<TPermaHolder<TPermaObject>> Objects;
    // The candidates by the class and Id their USING reference names.
    QMultiHash<QString, TPermaObject*> ByReference;
};

TPermaOQLEvaluator::TPermaOQLEvaluator(TPermaOQLCommand* command, TParams* params, TSubqueryLister lister)
    : command_(command), params_(params), lister_(std::move(lister))
{}

TPermaOQLEvaluator::~TPermaOQLEvaluator() = default;

bool TPermaOQLEvaluator::Matches(TPermaObject* object)
{
    // A command without a clause matches every object. Unknown counts as no match.
    return !command_->Clause() || IsTrue(Clause(command_->Clause(), object));
}

const TPermaOQLConditionNode& TPermaOQLEvaluator::Compiled(TPermaOQLCondition* condition)
{
    // operator[] adds an empty entry on first sight, so each condition's tree is built once. If
    // flattening or parsing raises, the entry stays empty and the next call tries again.
    std::unique_ptr<TPermaOQLConditionNode>& node = compiled_[condition];
    if (!node) {
        std::vector<TConditionToken> tokens;
        // A condition that is neither a clause nor an expression yields no tokens, and Parse then
        // raises through Broken.
        if (auto* clause = dynamic_cast<TPermaOQLClause*>(condition))
            FlattenClause(clause, tokens);
        else if (auto* expression = dynamic_cast<TPermaOQLExpression*>(condition))
            FlattenExpression(expression, tokens);
        node = TConditionParser(tokens, condition).Parse();
    }
    return *node;
}

QVariant TPermaOQLEvaluator::Clause(TPermaOQLClause* clause, TPermaObject* self)
{
    if (!clause)
        NotEvaluable(PermaMessage(permamsg::SEmptyCondition));
    return Evaluate(Compiled(clause), self);
}

QVariant TPermaOQLEvaluator::Expression(TPermaOQLExpression* expression, TPermaObject* self)
{
    return Evaluate(Compiled(expression), self);
}

QVariant TPermaOQLEvaluator::Evaluate(const TPermaOQLConditionNode& node, TPermaObject* self)
{
    switch (node.Kind) {
    case TConditionNode::nkOperand: return Factor(node.Factor, self);
    case TConditionNode::nkNot: {
        const QVariant value = Truth(Evaluate(*node.Left, self));
        return value.isNull() ? QVariant() : QVariant(!value.toBool());
    }
    // Negation is computed as 0 minus the value, so integers stay integers, numeric texts are
    // converted, null stays null, and negating the minimum integer raises overflow.
    case TConditionNode::nkNegate: return Arithmetic(otSub, 0, Evaluate(*node.Left, self));
    // Never unknown: the result is true for null, and Negated flips it for IS NOT NULL.
    case TConditionNode::nkIsNull: return Evaluate(*node.Left, self).isNull() != node.Negated;
    case TConditionNode::nkBinary: break;
    }
    // Both sides are always evaluated first, so AND and OR do not short-circuit; an error on the
    // right raises even when the left is false.
    const QVariant left = Evaluate(*node.Left, self);
    const QVariant right = Evaluate(*node.Right, self);
    // Level 5 sends comparisons, LIKE and IN to Relation.
    if (Precedence(node.Operator) == 5)
        return Relation(node.Operator, left, right);
    return Binary(node.Operator, left, right);
}

QVariant TPermaOQLEvaluator::Factor(TPermaOQLFactor* factor, TPermaObject* self)
{
    // The order of these tests decides which handler a factor gets if it matches more than one
    // type.
    if (auto* clauseFactor = dynamic_cast<TPermaOQLClauseFactor*>(factor))
        return Clause(clauseFactor->Clause(), self);
    if (auto* exists = dynamic_cast<TPermaOQLSubqueryFunction*>(factor))
        return Exists(exists, self);
    if (auto* function = dynamic_cast<TPermaOQLFunction*>(factor))
        return Function(function, self);
    // The SELF constant stands for the current object's Id.
    if (auto* constant = dynamic_cast<TPermaOQLConstant*>(factor))
        return constant->IsSelf() ? QVariant(self->Id()) : Literal(constant->Value());
    if (auto* path = dynamic_cast<TPermaOQLPath*>(factor))
        return Path(path, self);
    if (auto* param = dynamic_cast<TPermaOQLParam*>(factor))
        return Param(param->ParamName());
    NotEvaluable(factor ? factor->GetText() : QString());
}

QVariant TPermaOQLEvaluator::Function(TPermaOQLFunction* function, TPermaObject* self)
{
    // The name is upper-cased before comparing, so its case does not matter. Exactly one parameter
    // is allowed.
    const QString name = function->FunctionName().toUpper();
    TPermaOQLParameters* parameters = function->Parameters();
    if ((name != u"UPPER" && name != u"LOWER") || !parameters || parameters->NextParameters())
        NotEvaluable(function->GetText());
    const QVariant value = Expression(parameters->Expression(), self);
    if (value.isNull())
        return {};
    return name == u"UPPER" ? value.toString().toUpper() : value.toString().toLower();
}

QVariant TPermaOQLEvaluator::Relation(TPermaOQLOperatorType type, const QVariant& left, const QVariant& value)
{
    // A non-list value is treated as a one-item list. So 1 IN [1, null] is true, 2 IN [1, null] is
    // unknown, and 3 NOT IN [1, 2] is true.
    if (type == otIn || type == otNotIn) {
        if (left.isNull())
            return {};
        const QVariantList items = value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList{value};
        bool unknown = false;
        for (const QVariant& item : items) {
            const QVariant equal = Compare(otEQ, left, item);
            if (!equal.isNull() && equal.toBool())
                return type == otIn;
            unknown = unknown || equal.isNull();
        }
        return unknown ? QVariant() : QVariant(type == otNotIn);
    }
    // LIKE with a null side is unknown.
    if (type == otLike)
        return left.isNull() || value.isNull() ? QVariant() : QVariant(Like(left.toString(), value.toString()));
    return Compare(type, left, value);
}

QVariant TPermaOQLEvaluator::Path(TPermaOQLPath* path, TPermaObject* self)
{
    TPermaObject* object = self;
    for (int i = 0; i < path->AttributeCount(); ++i) {
        const QString name = path->Attributes(i);
        const bool last = i == path->AttributeCount() - 1;
        // An empty element partway along the path gives null rather than an error.
        if (!object)
            return {};
        // Id and Class as the last step are answered from the object itself, before any attribute
        // lookup.
        if (last && SameTextAscii(name, u"Id"))
            return object->Id();
        if (last && SameTextAscii(name, u"Class"))
            return object->ClassName();
        TPermaAttribute* attribute = object->FindAttribute(name);
        // For an unknown attribute, the rest of the path from here, joined with dots, is tried as
        // a property of the class; otherwise SAttributeNotFound is raised.
        if (!attribute) {
            QStringList rest;
            for (int j = i; j < path->AttributeCount(); ++j)
                rest << path->Attributes(j);
            const QString property = rest.join(u'.');
            if (ResolvePathProperty(object->ClassType(), property)) {
                QVariant value;
                ReadPathValue(object, property, value);
                return value;
            }
            throw EPermaError(PermaMessage(permamsg::SAttributeNotFound, name, object->ClassName()));
        }
        // A container holds many objects, so a path cannot step through it.
        if (dynamic_cast<TPermaContainer*>(attribute))
            NotEvaluable(PermaMessage(permamsg::SPathThroughContainer, path->GetText(), name));
        auto* reference = dynamic_cast<TPermaReference*>(attribute);
        // A reference followed by Id or Class as the final step is answered from the reference, so
        // the target object is never loaded.
        if (reference && i + 2 == path->AttributeCount()) {
            // The reference's own Id and class, without loading the object.
            const QString next = path->Attributes(i + 1);
            if (SameTextAscii(next, u"Id"))
                return reference->HasReference() ? QVariant(reference->ObjectId()) : QVariant();
            if (SameTextAscii(next, u"Class"))
                return reference->HasReference() ? QVariant(reference->ObjectClassName()) : QVariant();
        }
        // A reference ending the path compares by its object's Id.
        if (reference && last)
            return reference->HasReference() ? QVariant(reference->ObjectId()) : QVariant();
        if (dynamic_cast<TPermaElement*>(attribute)) {
            object = attribute->AsObject();
            if (last)
                return object ? QVariant(object->Id()) : QVariant();
            continue;
        }
        // A plain attribute can only end a path.
        if (!last)
            NotEvaluable(PermaMessage(permamsg::SPathNotReference, path->GetText(), name));
        return attribute->IsNull() ? QVariant() : attribute->AsVariant();
    }
    // Reached only when the path has no attributes.
    return {};
}

QVariant TPermaOQLEvaluator::Param(const QString& name)
{
    // A missing parameter list or parameter raises. A found parameter's value is returned as is,
    // null included.
    TParam* param = params_ ? params_->FindParam(name) : nullptr;
    if (!param)
        throw EPermaOQLError(PermaMessage(permamsg::SParameterNotAssigned, name));
    return param->Value();
}

bool TPermaOQLEvaluator::Like(const QString& text, const QString& pattern)
{
    // Each pattern is compiled once and cached by its text. % becomes .*, _ becomes ., and
    // everything else is escaped. Anchoring makes the whole text match and the dot match newlines
    // too, so 'A_C%' matches ABCdef but not xABC.
    auto found = likePatterns_.constFind(pattern);
    if (found == likePatterns_.constEnd()) {
        QString expression;
        for (QChar c : pattern)
            expression += c == u'%'   ? QStringLiteral(".*")
                          : c == u'_' ? QStringLiteral(".")
                                      : QRegularExpression::escape(QString(c));
        found = likePatterns_.insert(pattern, QRegularExpression(QRegularExpression::anchoredPattern(expression),
                                                                 QRegularExpression::DotMatchesEverythingOption));
    }
    return found->match(text).hasMatch();
}

TPermaOQLEvaluator::TSubqueryIndex& TPermaOQLEvaluator::SubqueryIndex(TPermaOQLSubquery* subquery)
{
    if (const auto found = subqueries_.find(subquery); found != subqueries_.end())
        return *found->second;
    auto* usingPath = dynamic_cast<TPermaOQLPath*>(subquery->UsingAttribute());
    // EXISTS needs a USING path and a lister to find its candidates.
    if (!usingPath || !lister_)
        NotEvaluable(PermaMessage(permamsg::SExistsWithoutPath));
    auto index = std::make_unique<TSubqueryIndex>();
    index->Objects = lister_(subquery);
    for (const TPermaHolder<TPermaObject>& candidate : index->Objects) {
        TPermaObject* owner = candidate.Get();
        // Every name of the USING path but the last is stepped through from the candidate, each
        // giving an attribute's object. A missing step leaves owner null, and that candidate is
        // skipped.
        for (int i = 0; owner && i + 1 < usingPath->AttributeCount(); ++i) {
            TPermaAttribute* step = owner->FindAttribute(usingPath->Attributes(i));
            owner = step ? step->AsObject() : nullptr;
        }
        auto* reference = owner ? dynamic_cast<TPermaReference*>(
                                      owner->FindAttribute(usingPath->Attributes(usingPath->AttributeCount() - 1)))
                                : nullptr;
        // When the chain reaches an owner, its last attribute must be a reference; a missing or
        // non-reference last attribute raises.
        if (owner && !reference)
            throw EPermaOQLError(PermaMessage(permamsg::SUsingNotReference, usingPath->GetText()));
        // Candidates whose reference is empty are not indexed, so they never match.
        if (reference && reference->HasReference())
            index->ByReference.insert(ReferenceKey(reference->ObjectClassName(), reference->ObjectId()),
                                      candidate.Get());
    }
    // Kept only once it is whole: a subquery that raised raises again each time it is asked.
    return *subqueries_.emplace(subquery, std::move(index)).first->second;
}

QVariant TPermaOQLEvaluator::Exists(TPermaOQLSubqueryFunction* function, TPermaObject* self)
{
    if (!function->Subquery())
        NotEvaluable(function->FunctionName());
    TSubqueryIndex& index = SubqueryIndex(function->Subquery());
    TPermaOQLClause* clause = function->Subquery()->Clause();
    // The candidates are those whose USING reference names self's class and Id. EXISTS is true
    // when any of them passes the subquery clause, or simply when any exists if there is no
    // clause.
    const auto candidates = index.ByReference.values(ReferenceKey(self->ClassName(), self->Id()));
    return std::any_of(candidates.begin(), candidates.end(),
                       [&](TPermaObject* candidate) { return !clause || IsTrue(Clause(clause, candidate)); });
}

}  // namespace corvix
