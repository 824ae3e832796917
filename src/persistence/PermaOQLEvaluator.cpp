/*
 * Evaluates the condition of a parsed OQL command against one persistent object at a time. It
 * walks the parse tree of clauses, expressions, terms and factors with three-valued logic, in
 * which a null QVariant means unknown. Matches is the entry point: a command without a clause
 * matches any object, otherwise only a clause that evaluates to true does. Attribute paths are
 * followed from the object through elements and references, and named parameters come from the
 * TParams given at construction. EXISTS subqueries are answered from an index built once per
 * subquery from the objects the lister returns, keyed by the class and Id their USING reference
 * points at. LIKE patterns are compiled to regular expressions once and cached.
 */
#include "PermaOQLEvaluator.h"

#include "AsciiText.h"
#include "PermaContainers.h"
#include "PermaElements.h"
#include "PermaUtils.h"
#include "db/Params.h"

#include <QMultiHash>

#include <algorithm>
#include <cmath>

namespace corvix {

namespace {

// Each construct the evaluator cannot compute ends here in EPermaOQLError, whose message names the
// offending piece.
[[noreturn]] void NotEvaluable(const QString& what)
{
    throw EPermaOQLError(QStringLiteral("Condizione non valutabile: %1").arg(what));
}

// Only these six metatypes count as numbers; Bool, strings and all others do not, and AsNumber and
// CompareValues rely on that.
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

// Integer means any of the numeric types other than Double and Float; arithmetic on two integers
// stays in qlonglong.
bool IsInteger(const QVariant& v)
{
    return IsNumber(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

// A text that reads wholly as a number becomes that number when compared with one.
QVariant AsNumber(const QVariant& v)
{
    // Numbers and Bools come back unchanged. Other values go through their trimmed text, so ' 12 '
    // gives the double 12.0 and 'abc' gives null, which callers read as not convertible.
    if (IsNumber(v) || v.typeId() == QMetaType::Bool)
        return v;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? QVariant(d) : QVariant();
}

// Null stands for SQL's unknown.
QVariant Truth(const QVariant& v)
{
    // A Bool passes as is, and a number is true when nonzero, so 0.0 is false and 2 is true. Any
    // other non-null value, such as a string, raises.
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::Bool)
        return v;
    if (IsNumber(v))
        return v.toDouble() != 0;
    NotEvaluable(QStringLiteral("'%1' non è un valore logico").arg(v.toString()));
}

// True only for a true value: false and unknown are not.
bool IsTrue(const QVariant& v)
{
    const QVariant truth = Truth(v);
    return !truth.isNull() && truth.toBool();
}

int CompareValues(const QVariant& left, const QVariant& right)
{
    // Both sides are converted only when exactly one of them is a number. For example, 10 against
    // '9' compares 10 with 9.0 numerically, while '10' against '9' reach CompareVariants as
    // strings. If either conversion fails, the original values are compared.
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
    // Any null operand makes the comparison unknown, so x = NULL is never true; testing for null
    // is done by IS in Relation.
    if (left.isNull() || right.isNull())
        return {};
    const int c = CompareValues(left, right);
    switch (type) {
    case otEQ: return c == 0;
    // otEN, otEG and otEL are treated like otNE, otGE and otLE; any operator without a case here
    // raises.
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
    // Both sides pass through Truth first, so a non-logical operand raises even when the other
    // side alone would decide the result.
    const QVariant l = Truth(left);
    const QVariant r = Truth(right);
    if (type == otAnd) {
        // AND: a known false on either side gives false even beside an unknown, so false AND NULL
        // is false. Otherwise any unknown side makes the result unknown, so true AND NULL is null.
        if ((!l.isNull() && !l.toBool()) || (!r.isNull() && !r.toBool()))
            return false;
        return l.isNull() || r.isNull() ? QVariant() : QVariant(true);
    }
    if (type == otOr) {
        // OR mirrors AND: true OR NULL is true, while false OR NULL is null.
        if ((!l.isNull() && l.toBool()) || (!r.isNull() && r.toBool()))
            return true;
        return l.isNull() || r.isNull() ? QVariant() : QVariant(false);
    }
    // XOR has no shortcut: any unknown side makes it unknown.
    if (l.isNull() || r.isNull())
        return {};
    return l.toBool() != r.toBool();
}

QVariant Arithmetic(TPermaOQLOperatorType type, const QVariant& left, const QVariant& right)
{
    if (left.isNull() || right.isNull())
        return {};
    // + with no numeric side joins the texts, so 'ab' + 'c' gives 'abc'. With one numeric side the
    // text is converted instead, so 2 + '3' gives the double 5.0.
    if (type == otAdd && !IsNumber(left) && !IsNumber(right))
        return left.toString() + right.toString();
    const QVariant l = AsNumber(left);
    const QVariant r = AsNumber(right);
    // A side that does not read as a number raises, with the whole operation in the message.
    if (l.isNull() || r.isNull())
        NotEvaluable(QStringLiteral("%1 %2 %3").arg(left.toString(), OperatorTexts[type], right.toString()));
    const bool integers = IsInteger(l) && IsInteger(r);
    // The divisor is checked after conversion for all three division kinds, so 7 / 0.0 raises
    // instead of giving infinity.
    if ((type == otDiv || type == otFDiv || type == otMod) && r.toDouble() == 0)
        throw EPermaOQLError(QStringLiteral("Divisione per zero"));
    // Two integer operands keep +, - and * in qlonglong. otFDiv always divides as double. otDiv
    // truncates the quotient toward zero, so -7 div 2 gives -3. otMod works on the integer values
    // with the dividend's sign, so -7 mod 2 gives -1.
    switch (type) {
    case otAdd: return integers ? QVariant(l.toLongLong() + r.toLongLong()) : QVariant(l.toDouble() + r.toDouble());
    case otSub: return integers ? QVariant(l.toLongLong() - r.toLongLong()) : QVariant(l.toDouble() - r.toDouble());
    case otMul: return integers ? QVariant(l.toLongLong() * r.toLongLong()) : QVariant(l.toDouble() * r.toDouble());
    case otFDiv: return l.toDouble() / r.toDouble();
    case otDiv: return static_cast<qlonglong>(std::trunc(l.toDouble() / r.toDouble()));
    case otMod: return l.toLongLong() % r.toLongLong();
    default: NotEvaluable(OperatorTexts[type]);
    }
}

QVariant Binary(TPermaOQLOperatorType type, const QVariant& left, const QVariant& right)
{
    // AND, OR and XOR take three-valued logic wherever they appear; every other operator goes to
    // Arithmetic, which raises for operators it has no case for.
    if (type == otAnd || type == otOr || type == otXor)
        return Logic(type, left, right);
    return Arithmetic(type, left, right);
}

// Declared ahead because Literal and LiteralList call each other for nested lists.
QVariant Literal(const QString& text);

// "[ a , b ]": the items between commas outside quotes.
QVariantList LiteralList(const QString& text)
{
    QVariantList items;
    // Drops the enclosing brackets; Literal has already checked that both are there.
    const QString inner = text.mid(1, text.size() - 2);
    QString item;
    QChar quote;
    for (QChar c : inner) {
        // Inside quotes every character is kept, commas included, until the same quote character
        // closes them, so 'a,b' stays one item.
        if (!quote.isNull()) {
            quote = c == quote ? QChar() : quote;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u',') {
            items.append(Literal(item.trimmed()));
            item.clear();
            continue;
        }
        // Quote characters are kept in the item so that Literal can unquote it.
        item += c;
    }
    // The final item is added when it is nonblank or when a comma came before it. So '[]' and '[
    // ]' give an empty list, and '[1, 2]' gives two items.
    if (!item.trimmed().isEmpty() || !items.isEmpty())
        items.append(Literal(item.trimmed()));
    return items;
}

QVariant Literal(const QString& text)
{
    // NULL and NIL give a null QVariant, and TRUE and FALSE give a Bool.
    if (SameTextAscii(text, u"NULL") || SameTextAscii(text, u"NIL"))
        return {};
    if (SameTextAscii(text, u"TRUE"))
        return true;
    if (SameTextAscii(text, u"FALSE"))
        return false;
    // Quoted text is unquoted using its own opening character as the quote.
    if (text.startsWith(u'"') || text.startsWith(u'\''))
        return UnquoteText(text, text.front());
    if (text.startsWith(u'[') && text.endsWith(u']'))
        return LiteralList(text);
    // Whole numbers are tried first, so '12' gives the qlonglong 12 and '12.5' falls through to
    // double; any other text raises.
    bool ok = false;
    const qlonglong integer = text.toLongLong(&ok);
    if (ok)
        return integer;
    const double number = text.toDouble(&ok);
    if (ok)
        return number;
    NotEvaluable(QStringLiteral("costante %1").arg(text));
}

// The constant NULL (or NIL), possibly under NOT: whether it was negated.
bool IsNullTest(TPermaOQLExpression* right, bool& negated)
{
    // Accepts only a lone factor with no sign and no further additive or multiplicative operand,
    // so IS NULL + 1 is rejected.
    if (!right || right->SignOp() || right->AddOp() || !right->Term() || right->Term()->MulOp())
        return false;
    TPermaOQLFactor* factor = right->Term()->Factor();
    negated = false;
    if (auto* notFactor = dynamic_cast<TPermaOQLNotFactor*>(factor)) {
        negated = true;
        factor = notFactor->Factor();
    }
    auto* constant = dynamic_cast<TPermaOQLConstant*>(factor);
    // The constant must read as null and must not be quoted, so IS 'NULL' is rejected while IS NOT
    // NULL sets negated.
    return constant && Literal(constant->Value()).isNull() && !constant->Value().startsWith(u'"') &&
           !constant->Value().startsWith(u'\'');
}

QString ReferenceKey(const QString& className, const QString& id)
{
    // Class names are upper-cased so the key ignores their case, while Ids must match exactly; the
    // newline separates the two parts.
    return className.toUpper() + u'\n' + id;
}

}  // namespace

// Objects keeps the lister's results alive through their holders for as long as the index exists;
// ByReference points into them.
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
    return !command_->Clause() || IsTrue(Clause(command_->Clause(), object));
}

QVariant TPermaOQLEvaluator::Clause(TPermaOQLClause* clause, TPermaObject* self)
{
    // A clause chain folds left to right: each relational operator applies to the value so far and
    // the next clause's expression, so a = b = c compares the result of a = b with c.
    if (!clause->Expression())
        NotEvaluable(QStringLiteral("condizione vuota"));
    QVariant value = Expression(clause->Expression(), self);
    for (TPermaOQLClause* c = clause; c->RelOp(); c = c->NextClause()) {
        if (!c->NextClause() || !c->NextClause()->Expression())
            NotEvaluable(c->GetText());
        value = Relation(c->RelOp()->OperatorType(), value, c->NextClause()->Expression(), self);
    }
    return value;
}

QVariant TPermaOQLEvaluator::Expression(TPermaOQLExpression* expression, TPermaObject* self)
{
    // A leading minus is applied as 0 - value, so it follows Arithmetic's rules: -'3' gives -3.0
    // and a null stays null. A leading plus changes nothing.
    auto signedTerm = [&](TPermaOQLExpression* e) {
        if (!e->Term())
            NotEvaluable(e->GetText());
        const QVariant value = Term(e->Term(), self);
        return e->SignOp() && e->SignOp()->OperatorType() == otSub ? Arithmetic(otSub, 0, value) : value;
    };
    QVariant value = signedTerm(expression);
    // Additive operators fold left to right with no precedence among them, so a - b + c is (a - b)
    // + c; Binary also receives logical operators at this level.
    for (TPermaOQLExpression* e = expression; e->AddOp(); e = e->NextExpression()) {
        if (!e->NextExpression())
            NotEvaluable(e->GetText());
        value = Binary(e->AddOp()->OperatorType(), value, signedTerm(e->NextExpression()));
    }
    return value;
}

QVariant TPermaOQLEvaluator::Term(TPermaOQLTerm* term, TPermaObject* self)
{
    QVariant value = Factor(term->Factor(), self);
    // Multiplicative operators fold left to right the same way, and each operand is a single
    // factor.
    for (TPermaOQLTerm* t = term; t->MulOp(); t = t->NextTerm()) {
        if (!t->NextTerm())
            NotEvaluable(t->GetText());
        value = Binary(t->MulOp()->OperatorType(), value, Factor(t->NextTerm()->Factor(), self));
    }
    return value;
}

QVariant TPermaOQLEvaluator::Factor(TPermaOQLFactor* factor, TPermaObject* self)
{
    // NOT swaps true and false and keeps unknown unknown; a non-logical operand raises through
    // Truth.
    if (auto* notFactor = dynamic_cast<TPermaOQLNotFactor*>(factor)) {
        const QVariant value = Truth(Factor(notFactor->Factor(), self));
        return value.isNull() ? QVariant() : QVariant(!value.toBool());
    }
    if (auto* clauseFactor = dynamic_cast<TPermaOQLClauseFactor*>(factor))
        return Clause(clauseFactor->Clause(), self);
    if (auto* exists = dynamic_cast<TPermaOQLSubqueryFunction*>(factor))
        return Exists(exists, self);
    if (auto* function = dynamic_cast<TPermaOQLFunction*>(factor))
        return Function(function, self);
    // A constant marked IsSelf gives the current object's Id; any other constant is parsed by
    // Literal each time it is evaluated.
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
    const QString name = function->FunctionName().toUpper();
    TPermaOQLParameters* parameters = function->Parameters();
    // Only UPPER and LOWER with exactly one parameter are accepted, in any letter case. A null
    // argument gives null, and other values are turned into text, so UPPER(12) gives '12'.
    if ((name != u"UPPER" && name != u"LOWER") || !parameters || parameters->NextParameters())
        NotEvaluable(function->GetText());
    const QVariant value = Expression(parameters->Expression(), self);
    if (value.isNull())
        return {};
    return name == u"UPPER" ? value.toString().toUpper() : value.toString().toLower();
}

QVariant TPermaOQLEvaluator::Relation(TPermaOQLOperatorType type, const QVariant& left, TPermaOQLExpression* right,
                                      TPermaObject* self)
{
    // IS evaluates no right-hand value and is never unknown: NULL IS NULL is true, and 5 IS NOT
    // NULL is true.
    if (type == otIs) {
        bool negated = false;
        if (!IsNullTest(right, negated))
            NotEvaluable(QStringLiteral("IS %1").arg(right->GetText()));
        return left.isNull() != negated;
    }
    const QVariant value = Expression(right, self);
    // A null left side makes IN unknown. A non-list right side acts as a one-item list. With no
    // equal item, any unknown comparison makes the result unknown. For example, 1 IN [2, NULL]
    // gives null, 1 IN [2, 3] false and 1 NOT IN [2, 3] true.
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
    if (type == otLike)
        return left.isNull() || value.isNull() ? QVariant() : QVariant(Like(left.toString(), value.toString()));
    return Compare(type, left, value);
}

QVariant TPermaOQLEvaluator::Path(TPermaOQLPath* path, TPermaObject* self)
{
    // Each step looks the name up on the current object; a null object part way along makes the
    // whole path null.
    TPermaObject* object = self;
    for (int i = 0; i < path->AttributeCount(); ++i) {
        const QString name = path->Attributes(i);
        const bool last = i == path->AttributeCount() - 1;
        if (!object)
            return {};
        // Id or Class as the final name gives the object's own Id or class name instead of an
        // attribute.
        if (last && SameTextAscii(name, u"Id"))
            return object->Id();
        if (last && SameTextAscii(name, u"Class"))
            return object->ClassName();
        TPermaAttribute* attribute = object->FindAttribute(name);
        // An unknown name may still start a property path. The rest of the path, joined by dots,
        // is resolved against the object's class, so for a.b.c where a is no attribute, 'a.b.c' is
        // resolved as one property path. Otherwise it raises EPermaError.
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
            throw EPermaError(
                QStringLiteral("Attributo '%1' non trovato per la classe %2 ").arg(name, object->ClassName()));
        }
        // A path may not pass through a container attribute; that raises.
        if (dynamic_cast<TPermaContainer*>(attribute))
            NotEvaluable(QStringLiteral("percorso %1 attraverso il contenitore %2").arg(path->GetText(), name));
        auto* reference = dynamic_cast<TPermaReference*>(attribute);
        if (reference && i + 2 == path->AttributeCount()) {
            // The reference's own Id and class, without loading the object.
            const QString next = path->Attributes(i + 1);
            if (SameTextAscii(next, u"Id"))
                return reference->HasReference() ? QVariant(reference->ObjectId()) : QVariant();
            if (SameTextAscii(next, u"Class"))
                return reference->HasReference() ? QVariant(reference->ObjectClassName()) : QVariant();
        }
        // A reference as the final name gives its target's Id, or null when it refers to nothing.
        if (reference && last)
            return reference->HasReference() ? QVariant(reference->ObjectId()) : QVariant();
        // Elements, including references in the middle of a path, are followed through their
        // object value; as the final name they give that object's Id, or null.
        if (dynamic_cast<TPermaElement*>(attribute)) {
            object = attribute->AsObject();
            if (last)
                return object ? QVariant(object->Id()) : QVariant();
            continue;
        }
        // A plain attribute may only end a path, giving null when the attribute is null and its
        // variant value otherwise.
        if (!last)
            NotEvaluable(QStringLiteral("percorso %1: %2 non è un riferimento").arg(path->GetText(), name));
        return attribute->IsNull() ? QVariant() : attribute->AsVariant();
    }
    return {};
}

QVariant TPermaOQLEvaluator::Param(const QString& name)
{
    // A missing parameter list or an unassigned name raises; the parameter's value is used as
    // given, so a null value means unknown.
    TParam* param = params_ ? params_->FindParam(name) : nullptr;
    if (!param)
        throw EPermaOQLError(QStringLiteral("Parametro '%1' non assegnato").arg(name));
    return param->Value();
}

bool TPermaOQLEvaluator::Like(const QString& text, const QString& pattern)
{
    // Compiled patterns are cached by their text for the evaluator's lifetime.
    auto found = likePatterns_.constFind(pattern);
    if (found == likePatterns_.constEnd()) {
        // % becomes .* and _ becomes ., and every other character is escaped. The expression is
        // anchored, so the whole text must match, and it is case-sensitive with dots matching
        // newlines. Thus 'ab%' matches 'abc' but not 'xabc'.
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
    // One index per subquery node, built on first use; operator[] creates an empty entry that is
    // filled below.
    std::unique_ptr<TSubqueryIndex>& index = subqueries_[subquery];
    if (index)
        return *index;
    auto* usingPath = dynamic_cast<TPermaOQLPath*>(subquery->UsingAttribute());
    if (!usingPath || !lister_)
        NotEvaluable(QStringLiteral("EXISTS senza un attributo USING che sia un percorso"));
    index = std::make_unique<TSubqueryIndex>();
    // The lister is asked once per subquery for its candidates.
    index->Objects = lister_(subquery);
    for (const TPermaHolder<TPermaObject>& candidate : index->Objects) {
        TPermaObject* owner = candidate.Get();
        // Every name of the USING path except the last is followed from each candidate; a missing
        // step or null object ends the walk and skips the candidate.
        for (int i = 0; owner && i + 1 < usingPath->AttributeCount(); ++i) {
            TPermaAttribute* step = owner->FindAttribute(usingPath->Attributes(i));
            owner = step ? step->AsObject() : nullptr;
        }
        auto* reference = owner ? dynamic_cast<TPermaReference*>(
                                      owner->FindAttribute(usingPath->Attributes(usingPath->AttributeCount() - 1)))
                                : nullptr;
        // If the walk reached an object but the last name is not a reference, including when no
        // such attribute exists, the subquery raises.
        if (owner && !reference)
            throw EPermaOQLError(QStringLiteral("L'attributo ('%1') non è un reference: l'attributo USING deve "
                                                "essere un reference.")
                                     .arg(usingPath->GetText()));
        // Candidates with an empty reference are left out; the others are keyed by their target's
        // class and Id.
        if (reference && reference->HasReference())
            index->ByReference.insert(ReferenceKey(reference->ObjectClassName(), reference->ObjectId()),
                                      candidate.Get());
    }
    return *index;
}

QVariant TPermaOQLEvaluator::Exists(TPermaOQLSubqueryFunction* function, TPermaObject* self)
{
    if (!function->Subquery())
        NotEvaluable(function->FunctionName());
    TSubqueryIndex& index = SubqueryIndex(function->Subquery());
    TPermaOQLClause* clause = function->Subquery()->Clause();
    // Takes the candidates whose reference points at the current object, then tests each one
    // against the subquery's own clause; with no clause, any one candidate suffices. The result is
    // always true or false, never unknown.
    const auto candidates = index.ByReference.values(ReferenceKey(self->ClassName(), self->Id()));
    return std::any_of(candidates.begin(), candidates.end(),
                       [&](TPermaObject* candidate) { return !clause || IsTrue(Clause(clause, candidate)); });
}

}  // namespace corvix
