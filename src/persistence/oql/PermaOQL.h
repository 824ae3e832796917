#pragma once

// The object query language: the parse tree of a command, one node class per grammar element,
// its reader and writer over the text filer, the query command that resolves attribute paths
// through the class model, and the bases of the translators.

#include "PermaModel.h"
#include "PermaTextFiler.h"

#include <QList>
#include <QStringList>
#include <QVarLengthArray>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace corvix {

class TPermaOQLArena;
class TPermaOQLReader;
class TPermaOQLWriter;
class TPermaOQLClause;
class TPermaOQLExpression;
class TPermaOQLSubquery;

class TPermaOQLEnums {
    Q_GADGET
public:
    enum TPermaOQLOperatorType {
        otEQ,
        otGT,
        otLT,
        otNE,
        otEN,
        otEG,
        otGE,
        otLE,
        otEL,
        otLike,
        otIs,
        otIn,
        otNotIn,
        otAdd,
        otSub,
        otOr,
        otXor,
        otMul,
        otDiv,
        otFDiv,
        otMod,
        otAnd
    };
    Q_ENUM(TPermaOQLOperatorType)
    enum TPermaOQLOrderDirection { odAsc, odDesc };
    Q_ENUM(TPermaOQLOrderDirection)
};

using TPermaOQLOperatorType = TPermaOQLEnums::TPermaOQLOperatorType;
using TPermaOQLOrderDirection = TPermaOQLEnums::TPermaOQLOrderDirection;
using enum TPermaOQLEnums::TPermaOQLOperatorType;
using enum TPermaOQLEnums::TPermaOQLOrderDirection;
using TPermaOQLOperatorTypes = QList<TPermaOQLOperatorType>;

constexpr int PermaOQLOperatorTypeCount = otAnd + 1;
// The word read and the text written for each operator type; they differ only for otNotIn.
extern const std::array<QLatin1String, PermaOQLOperatorTypeCount> OperatorWords;
extern const std::array<QLatin1String, PermaOQLOperatorTypeCount> OperatorTexts;

// A node of the parse tree. A node made with an owner joins the owner's children, which the
// owner frees; freeing a node takes it out of its owner's children.
//
// The nodes made by a read live in the arena of the node whose Read began it, which hands their
// memory out in order and takes it back at once when that node is cleared, read again or freed;
// a node made any other way is on the heap. `delete` frees a node of either kind.
//
// Every node class answers the class operation `static bool TestAt(TPermaOQLReader*)`: does the
// next token of the reader begin a node of the class (the reader does not move). Reading a child
// tries the candidate classes in order and reads the first one that is at.
class TPermaOQLObject : public TPersistent {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_PUBLISHED_GET(QString, Text)
public:
    explicit TPermaOQLObject(TPermaOQLObject* owner = nullptr);
    TPermaOQLObject(const TPermaOQLObject&) = delete;
    TPermaOQLObject& operator=(const TPermaOQLObject&) = delete;
    ~TPermaOQLObject() override;

    static void* operator new(std::size_t size);
    // In the arena; on the heap when there is none.
    static void* operator new(std::size_t size, TPermaOQLArena* arena);
    static void operator delete(void* memory);
    static void operator delete(void* memory, TPermaOQLArena* arena);
    // Made in place, as the meta-type system does.
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}

    TPermaOQLObject* Owner() const { return owner_; }
    TPermaOQLObject* Objects(int index) const { return objects_.at(index); }
    int ObjectCount() const { return static_cast<int>(objects_.size()); }
    // The topmost owner; the node itself when it has none.
    TPermaOQLObject* Root();

    // The tree written as OQL text.
    QString GetText();
    // Parses the text into the tree; a failed parse leaves the tree of the text set before.
    void SetText(const QString& value);

    // Clears the node, then reads it when the reader has text left after blanks.
    void Read(TPermaOQLReader* reader);
    void Write(TPermaOQLWriter* writer);
    // Frees the children, then resets the node's own fields.
    void Clear();

    static bool TestAt(TPermaOQLReader*) { return false; }
    virtual void ReadContent(TPermaOQLReader* reader) {}
    virtual void WriteContent(TPermaOQLWriter* writer) {}

protected:
    virtual void ClearContent() {}

private:
    void FreeObjects();

    TPermaOQLObject* owner_;
    QVarLengthArray<TPermaOQLObject*, 4> objects_;  // a node has at most four children
    // The text of the last SetText, read again when a later one fails.
    QString readText_;
    // Holds the nodes of this node's reads; made by the first.
    std::unique_ptr<TPermaOQLArena> arena_;
};

class TPermaOQLOperator : public TPermaOQLObject {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaOQLObject::TPermaOQLObject;

    TPermaOQLOperatorType OperatorType() const { return operatorType_; }
    // The types of the node's class.
    virtual const TPermaOQLOperatorTypes& AcceptedOperatorTypes() const = 0;

    // Joins the tokens that are operator words of the class: "<" and ">" read as otNE.
    void ReadContent(TPermaOQLReader* reader) override;
    void WriteContent(TPermaOQLWriter* writer) override;

protected:
    void ClearContent() override { operatorType_ = otEQ; }

private:
    TPermaOQLOperatorType operatorType_ = otEQ;
};

// Comparisons; "NOT IN" reads as otNotIn as well as "NOT_IN".
class TPermaOQLRelOp : public TPermaOQLOperator {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaOQLOperator::TPermaOQLOperator;
    static const TPermaOQLOperatorTypes& OperatorTypes();
    static bool TestAt(TPermaOQLReader* reader);
    const TPermaOQLOperatorTypes& AcceptedOperatorTypes() const override { return OperatorTypes(); }
};

class TPermaOQLAddOp : public TPermaOQLOperator {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaOQLOperator::TPermaOQLOperator;
    static const TPermaOQLOperatorTypes& OperatorTypes();
    static bool TestAt(TPermaOQLReader* reader);
    const TPermaOQLOperatorTypes& AcceptedOperatorTypes() const override { return OperatorTypes(); }
};

class TPermaOQLMulOp : public TPermaOQLOperator {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaOQLOperator::TPermaOQLOperator;
    static const TPermaOQLOperatorTypes& OperatorTypes();
    static bool TestAt(TPermaOQLReader* reader);
    const TPermaOQLOperatorTypes& AcceptedOperatorTypes() const override { return OperatorTypes(); }
};

class TPermaOQLSignOp : public TPermaOQLOperator {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaOQLOperator::TPermaOQLOperator;
    static const TPermaOQLOperatorTypes& OperatorTypes();
    static bool TestAt(TPermaOQLReader* reader);
    const TPermaOQLOperatorTypes& AcceptedOperatorTypes() const override { return OperatorTypes(); }
};

// expression ["," parameters]
class TPermaOQLParameters : public TPermaOQLObject {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaOQLObject::TPermaOQLObject;
    TPermaOQLExpression* Expression() const { return expression_; }
    TPermaOQLParameters* NextParameters() const { return nextParameters_; }

    static bool TestAt(TPermaOQLReader* reader);
    void ReadContent(TPermaOQLReader* reader) override;
    void WriteContent(TPermaOQLWriter* writer) override;

protected:
    void ClearContent() override;

private:
    TPermaOQLExpression* expression_ = nullptr;
    TPermaOQLParameters* nextParameters_ = nullptr;
};

class TPermaOQLFactor : public TPermaOQLObject {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaOQLObject::TPermaOQLObject;
};

// "(" clause ")"
class TPermaOQLClauseFactor : public TPermaOQLFactor {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaOQLFactor::TPermaOQLFactor;
    TPermaOQLClause* Clause() const { return clause_; }

    static bool TestAt(TPermaOQLReader* reader);
    void ReadContent(TPermaOQLReader* reader) override;
    void WriteContent(TPermaOQLWriter* writer) override;

protected:
    void ClearContent() override;

private:
    TPermaOQLClause* clause_ = nullptr;
};

// NOT followed by a not factor, a constant, a path or a clause factor.
class TPermaOQLNotFactor : public TPermaOQLFactor {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaOQLFactor::TPermaOQLFactor;
    TPermaOQLFactor* Factor() const { return factor_; }

    static bool TestAt(TPermaOQLReader* reader);
    void ReadContent(TPermaOQLReader* reader) override;
    void WriteContent(TPermaOQLWriter* writer) override;

protected:
    void ClearContent() override;

private:
    TPermaOQLFactor* factor_ = nullptr;
};

class TPermaOQLOperand : public TPermaOQLFactor {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaOQLFactor::TPermaOQLFactor;
};

// name {"." name}
class TPermaOQLPath : public TPermaOQLOperand {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaOQLOperand::TPermaOQLOperand;
    QString Attributes(int index) const { return attributes_.at(index); }
    int AttributeCount() const { return static_cast<int>(attributes_.size()); }
    bool HasAttributes() const { return !attributes_.isEmpty(); }
    // The first index + 1 names joined by ".".
    QString SubPath(int index) const;

    static bool TestAt(TPermaOQLReader* reader);
    void ReadContent(TPermaOQLReader* reader) override;
    void WriteContent(TPermaOQLWriter* writer) override;

protected:
    void ClearContent() override { attributes_.clear(); }

private:
    QVarLengthArray<QString, 3> attributes_;
};

// SELF, *, NIL, NULL, TRUE, FALSE, a number, a quoted string or "[" ... "]", as written.
class TPermaOQLConstant : public TPermaOQLOperand {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaOQLOperand::TPermaOQLOperand;
    QString Value() const { return value_; }
    // SELF (any case) or "*".
    bool IsSelf() const;

    static bool TestAt(TPermaOQLReader* reader);
    // An unterminated "[" raises the error of a missing "]".
    void ReadContent(TPermaOQLReader* reader) override;
    void WriteContent(TPermaOQLWriter* writer) override;

protected:
    void ClearContent() override { value_.clear(); }

private:
    QString value_;
};

class TPermaOQLBaseFunction : public TPermaOQLOperand {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaOQLOperand::TPermaOQLOperand;
    QString FunctionName() const { return functionName_; }

    // A name followed by "(".
    static bool TestAt(TPermaOQLReader* reader);

protected:
    void ClearContent() override { functionName_.clear(); }
    void SetFunctionName(const QString& value) { functionName_ = value; }

private:
    QString functionName_;
};

// name "(" [parameters] ")"
class TPermaOQLFunction : public TPermaOQLBaseFunction {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaOQLBaseFunction::TPermaOQLBaseFunction;
    TPermaOQLParameters* Parameters() const { return parameters_; }

    void ReadContent(TPermaOQLReader* reader) override;
    void WriteContent(TPermaOQLWriter* writer) override;

protected:
    void ClearContent() override;

private:
    TPermaOQLParameters* parameters_ = nullptr;
};

// EXISTS "(" subquery ")"
class TPermaOQLSubqueryFunction : public TPermaOQLBaseFunction {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaOQLBaseFunction::TPermaOQLBaseFunction;
    TPermaOQLSubquery* Subquery() const { return subquery_; }

    static bool TestAt(TPermaOQLReader* reader);
    void ReadContent(TPermaOQLReader* reader) override;
    void WriteContent(TPermaOQLWriter* writer) override;

protected:
    void ClearContent() override;

private:
    TPermaOQLSubquery* subquery_ = nullptr;
};

// ":" name
class TPermaOQLParam : public TPermaOQLOperand {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaOQLOperand::TPermaOQLOperand;
    QString ParamName() const { return paramName_; }

    static bool TestAt(TPermaOQLReader* reader);
    void ReadContent(TPermaOQLReader* reader) override;
    void WriteContent(TPermaOQLWriter* writer) override;

protected:
    void ClearContent() override { paramName_.clear(); }

private:
    QString paramName_;
};

class TPermaOQLCondition : public TPermaOQLObject {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaOQLObject::TPermaOQLObject;
};

// factor [mulop term]
class TPermaOQLTerm : public TPermaOQLCondition {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaOQLCondition::TPermaOQLCondition;
    TPermaOQLFactor* Factor() const { return factor_; }
    TPermaOQLMulOp* MulOp() const { return mulOp_; }
    TPermaOQLTerm* NextTerm() const { return nextTerm_; }

    static bool TestAt(TPermaOQLReader* reader);
    void ReadContent(TPermaOQLReader* reader) override;
    void WriteContent(TPermaOQLWriter* writer) override;

protected:
    void ClearContent() override;

private:
    TPermaOQLFactor* factor_ = nullptr;
    TPermaOQLMulOp* mulOp_ = nullptr;
    TPermaOQLTerm* nextTerm_ = nullptr;
};

// [signop] term [addop expression]
class TPermaOQLExpression : public TPermaOQLCondition {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaOQLCondition::TPermaOQLCondition;
    TPermaOQLAddOp* AddOp() const { return addOp_; }
    TPermaOQLExpression* NextExpression() const { return nextExpression_; }
    TPermaOQLSignOp* SignOp() const { return signOp_; }
    TPermaOQLTerm* Term() const { return term_; }

    static bool TestAt(TPermaOQLReader* reader);
    void ReadContent(TPermaOQLReader* reader) override;
    void WriteContent(TPermaOQLWriter* writer) override;

protected:
    void ClearContent() override;

private:
    TPermaOQLAddOp* addOp_ = nullptr;
    TPermaOQLExpression* nextExpression_ = nullptr;
    TPermaOQLSignOp* signOp_ = nullptr;
    TPermaOQLTerm* term_ = nullptr;
};

// expression [relop clause]
class TPermaOQLClause : public TPermaOQLCondition {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaOQLCondition::TPermaOQLCondition;
    TPermaOQLExpression* Expression() const { return expression_; }
    TPermaOQLClause* NextClause() const { return nextClause_; }
    TPermaOQLRelOp* RelOp() const { return relOp_; }

    static bool TestAt(TPermaOQLReader* reader);
    void ReadContent(TPermaOQLReader* reader) override;
    void WriteContent(TPermaOQLWriter* writer) override;

protected:
    void ClearContent() override;

private:
    TPermaOQLExpression* expression_ = nullptr;
    TPermaOQLClause* nextClause_ = nullptr;
    TPermaOQLRelOp* relOp_ = nullptr;
};

// expression [ASC | DESC]
class TPermaOQLOrderSpec : public TPermaOQLObject {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaOQLObject::TPermaOQLObject;
    TPermaOQLExpression* Expression() const { return expression_; }
    TPermaOQLOrderDirection OrderDirection() const { return orderDirection_; }

    static bool TestAt(TPermaOQLReader* reader);
    void ReadContent(TPermaOQLReader* reader) override;
    void WriteContent(TPermaOQLWriter* writer) override;

protected:
    void ClearContent() override;

private:
    TPermaOQLExpression* expression_ = nullptr;
    TPermaOQLOrderDirection orderDirection_ = odAsc;
};

// orderspec ["," order]
class TPermaOQLOrder : public TPermaOQLObject {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaOQLObject::TPermaOQLObject;
    TPermaOQLOrderSpec* OrderSpec() const { return orderSpec_; }
    TPermaOQLOrder* NextOrder() const { return nextOrder_; }

    static bool TestAt(TPermaOQLReader* reader);
    void ReadContent(TPermaOQLReader* reader) override;
    void WriteContent(TPermaOQLWriter* writer) override;

protected:
    void ClearContent() override;

private:
    TPermaOQLOrderSpec* orderSpec_ = nullptr;
    TPermaOQLOrder* nextOrder_ = nullptr;
};

// What is selected: a constant or a path.
class TPermaOQLSpecifier : public TPermaOQLObject {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaOQLObject::TPermaOQLObject;
    TPermaOQLOperand* Operand() const { return operand_; }
    bool IsPath() const;

    static bool TestAt(TPermaOQLReader* reader);
    void ReadContent(TPermaOQLReader* reader) override;
    void WriteContent(TPermaOQLWriter* writer) override;

protected:
    void ClearContent() override { operand_ = nullptr; }

private:
    TPermaOQLOperand* operand_ = nullptr;
};

// [ANY] class name; a registered class gives its own spelling of the name.
class TPermaOQLClassRef : public TPermaOQLObject {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaOQLObject::TPermaOQLObject;
    bool Any() const { return any_; }
    QString ObjectClassName() const { return objectClassName_; }

    static bool TestAt(TPermaOQLReader* reader);
    void ReadContent(TPermaOQLReader* reader) override;
    void WriteContent(TPermaOQLWriter* writer) override;

protected:
    void ClearContent() override;

private:
    bool any_ = false;
    QString objectClassName_;
};

// SELECT [DISTINCT] specifier FROM classref [WHERE clause] [ORDER BY order]
class TPermaOQLCommand : public TPermaOQLObject {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaOQLObject::TPermaOQLObject;
    TPermaOQLClassRef* ClassRef() const { return classRef_; }
    TPermaOQLClause* Clause() const { return clause_; }
    bool Distinct() const { return distinct_; }
    TPermaOQLOrder* Order() const { return order_; }
    TPermaOQLSpecifier* Specifier() const { return specifier_; }
    // Of the class reference; false and empty without one.
    bool Any() const;
    QString ObjectClassName() const;
    virtual QString ResultClassName() { return ObjectClassName(); }

    static bool TestAt(TPermaOQLReader* reader);
    void ReadContent(TPermaOQLReader* reader) override;
    // Nothing without a specifier.
    void WriteContent(TPermaOQLWriter* writer) override;

protected:
    void ClearContent() override;

private:
    TPermaOQLClassRef* classRef_ = nullptr;
    TPermaOQLClause* clause_ = nullptr;
    bool distinct_ = false;
    TPermaOQLOrder* order_ = nullptr;
    TPermaOQLSpecifier* specifier_ = nullptr;
};

// The attribute of that name (A-Z folded) in the class's member map; EPermaError "Attributo '%s' non
// trovato per la classe %s " when there is none or no class.
TPermaAttributeMetadata* FindMemberMetadata(TPermaClassMetadata* cls, const QString& name);

// A command over the process class model.
class TPermaQueryCommand : public TPermaOQLCommand {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaOQLCommand::TPermaOQLCommand;
    // The model's class of ObjectClassName; EPermaError "Classe %s non registrata" when absent.
    TPermaClassMetadata* ObjectClassMetadata() const;
    // The metadata of the path's last attribute, looked up from the command's class through the
    // member maps and through the object class of every element attribute on the way.
    TPermaAttributeMetadata* ResolvePathMetadata(const QString& path) const;
    // The object class of a selected element attribute, else the command's class.
    QString ResultClassName() override;
};

// SELECT [DISTINCT] specifier FROM classref [WHERE clause] USING (path or constant), followed
// by ")". Its USING join can only be written by a translation (TPermaOQLWriter::WriteUsingJoin).
class TPermaOQLSubquery : public TPermaOQLObject {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaOQLObject::TPermaOQLObject;
    TPermaOQLClassRef* ClassRef() const { return classRef_; }
    TPermaOQLClause* Clause() const { return clause_; }
    bool Distinct() const { return distinct_; }
    TPermaOQLSpecifier* Specifier() const { return specifier_; }
    TPermaOQLOperand* UsingAttribute() const { return usingAttribute_; }
    bool Any() const;

    static bool TestAt(TPermaOQLReader* reader);
    void ReadContent(TPermaOQLReader* reader) override;
    void WriteContent(TPermaOQLWriter* writer) override;

protected:
    void ClearContent() override;

private:
    TPermaOQLClassRef* classRef_ = nullptr;
    TPermaOQLClause* clause_ = nullptr;
    bool distinct_ = false;
    TPermaOQLSpecifier* specifier_ = nullptr;
    TPermaOQLOperand* usingAttribute_ = nullptr;
};

// Reads a command token by token. The text is split once, when the reader is made, into the
// tokens the text reader reads (blanks skipped; a quoted string with its quotes, a number, a run
// of letters, digits, '#' and '_', or any other single character), and the nodes move over
// those: a position is the index of a token. A token is a view of the reader's text, valid while
// the reader lives; a node keeps its own copy of what it holds. The character reading of the
// text reader is not used (its stream is left empty).
class TPermaOQLReader : public TPermaTextReader {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TPermaOQLReader(const QString& AText);
    // Over the rest of the stream's text (UTF-16LE).
    TPermaOQLReader(TStream* AStream, bool FreeStream);

    // The node's content, between the two hooks.
    void ReadObject(TPermaOQLObject* object);

    // The next token; the empty text at the end.
    QStringView ReadToken()
    {
        tokenStart_ = next_;
        return next_ < tokens_.size() ? tokens_[next_++].Text : QStringView();
    }
    // Whether the token read last is wholly a number (IsNumericText), worked out once a token.
    bool TokenIsNumeric();
    // Whether the token read last is a valid identifier (IsValidIdentifier).
    bool TokenIsIdentifier() const { return tokenStart_ < tokens_.size() && tokens_[tokenStart_].Identifier; }
    // What the token read last is to the grammar, worked out once a token: a bit per operator
    // type whose word it is (the bit of the type's number) and the marks below.
    enum : quint32 {
        ConstantWordMark = 1u << 24,
        NotMark = 1u << 25,
        SubqueryFunctionMark = 1u << 26,
        SelectMark = 1u << 27
    };
    quint32 TokenMarks() { return tokenStart_ < tokens_.size() ? MarksOf(tokens_[tokenStart_]) : 0; }
    // The node classes the next token begins, worked out once a token from the token and the one
    // after it: a bit each below; none at the end. The node tests look no further.
    enum : quint32 {
        StartsSignOp = 1u << 0,
        StartsAddOp = 1u << 1,
        StartsMulOp = 1u << 2,
        StartsRelOp = 1u << 3,
        StartsConstant = 1u << 4,
        StartsPath = 1u << 5,  // an identifier: a path or a class reference
        StartsParam = 1u << 6,
        StartsClauseFactor = 1u << 7,
        StartsNotFactor = 1u << 8,
        StartsFunction = 1u << 9,
        StartsSubqueryFunction = 1u << 10,
        StartsStatement = 1u << 11  // SELECT: a command or a subquery
    };
    quint32 Starts()
    {
        if (next_ >= tokens_.size())
            return 0;
        TToken& token = tokens_[next_];
        if (!token.Classified) {
            token.Starts = StartsOf(next_);
            token.Classified = true;
        }
        return token.Starts;
    }
    // Goes back to where the last token read began.
    void UnreadToken() { next_ = tokenStart_; }
    QString NextToken();
    // The next token, read no further.
    QStringView PeekToken() const { return next_ < tokens_.size() ? tokens_[next_].Text : QStringView(); }
    // True when no token is left (the blanks before the next token are nothing to skip).
    bool SkipSpace() { return next_ >= tokens_.size(); }
    bool Eof() override { return next_ >= tokens_.size(); }
    qsizetype TokenIndex() const { return next_; }
    void SetTokenIndex(qsizetype value) { next_ = value; }

    // Where the nodes read are made: the arena of the node whose Read is running; none (the
    // heap) outside a Read.
    TPermaOQLArena* Arena() const { return arena_; }
    void SetArena(TPermaOQLArena* value) { arena_ = value; }

protected:
    virtual void BeforeReadObject(TPermaOQLObject* object) {}
    virtual void AfterReadObject(TPermaOQLObject* object) {}

private:
    struct TToken {
        QStringView Text;
        enum : quint8 { Unknown, Numeric, NotNumeric } Kind = Unknown;
        bool Identifier = false;
        bool Marked = false;
        bool Classified = false;
        quint32 Marks = 0;
        quint32 Starts = 0;
    };

    static quint32 MarksOf(QStringView text);
    static quint32 MarksOf(TToken& token)
    {
        if (!token.Marked) {
            token.Marks = MarksOf(token.Text);
            token.Marked = true;
        }
        return token.Marks;
    }
    static bool IsNumeric(TToken& token);
    quint32 StartsOf(qsizetype index);
    void Split();
    QString text_;
    QVarLengthArray<TToken, 32> tokens_;
    qsizetype next_ = 0;
    qsizetype tokenStart_ = 0;
    TPermaOQLArena* arena_ = nullptr;
};

class TPermaOQLWriter : public TPermaTextWriter {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaTextWriter::TPermaTextWriter;

    // The keyword followed by one blank, between the two hooks.
    void WriteKeyword(const QString& keyword);
    // The node's content, between the two hooks; nothing for a null node.
    void WriteObject(TPermaOQLObject* object);
    void WriteSpace(int count);
    // The join of a subquery to its parent statement over the USING attribute, after the
    // keyword in front of it. Only a translation knows the tables to join, so the OQL writer
    // raises EPermaOQLError "Impossibile ottenere i metadati per l'attributo USING ('%s')".
    virtual void WriteUsingJoin(TPermaOQLSubquery* subquery);

protected:
    virtual void AfterWriteKeyword(const QString& keyword) {}
    virtual void AfterWriteObject(TPermaOQLObject* object) {}
    virtual void BeforeWriteKeyword(const QString& keyword) {}
    virtual void BeforeWriteObject(TPermaOQLObject* object) {}
    virtual void WriteKeywordText(const QString& keyword);
    virtual void WriteObjectContent(TPermaOQLObject* object);
};

// Translates a command text: setting CommandText parses it into a new command, runs the hooks
// and frees the command. A failed parse or translation leaves the previous text and the results
// of the previous translation as they were.
class TPermaOQLCommandTranslator : public TPersistent {
    Q_GADGET
    CORVIX_CLASS
public:
    TPermaOQLCommandTranslator();
    TPermaOQLCommandTranslator(const TPermaOQLCommandTranslator&) = delete;
    TPermaOQLCommandTranslator& operator=(const TPermaOQLCommandTranslator&) = delete;
    ~TPermaOQLCommandTranslator() override;

    QString CommandText() const { return commandText_; }
    void SetCommandText(const QString& value);
    // The parse tree; outside a translation raises EPermaError.
    TPermaOQLCommand* Command() const;
    TPermaLoadMode RequestedLoadMode() const { return requestedLoadMode_; }
    void SetRequestedLoadMode(TPermaLoadMode value) { requestedLoadMode_ = value; }
    TPermaLoadMode ActualLoadMode() const { return actualLoadMode_; }
    QString ResultClassName() { return GetResultClassName(); }

protected:
    virtual void TranslationFinished() {}
    virtual void ResetTranslation() {}
    virtual void TranslationStarting() {}
    virtual QString GetResultClassName() { return {}; }
    // A new command without owner.
    virtual std::unique_ptr<TPermaOQLCommand> CreateCommand();
    virtual void TranslateCommand() {}
    // Sets the results of the last translation aside; the action returned puts them back
    // after a failed one. Descendants add their own results to the inherited action.
    virtual std::function<void()> SaveTranslation();

    void SetActualLoadMode(TPermaLoadMode value) { actualLoadMode_ = value; }

private:
    QString commandText_;
    std::unique_ptr<TPermaOQLCommand> command_;
    TPermaLoadMode requestedLoadMode_ = lmKeysFirst;
    TPermaLoadMode actualLoadMode_ = lmKeysFirst;
};

// Writes the command through a statement writer, which offers every keyword and node to the
// translator first; what it leaves is written as OQL.
class TPermaOQLTranslator : public TPermaOQLCommandTranslator {
    Q_GADGET
    CORVIX_CLASS
public:
    QString StatementText() const { return statementText_; }

    // True when handled (written); false leaves it to the writer.
    virtual bool TranslateKeyword(const QString& keyword, TPermaOQLWriter* writer) { return false; }
    virtual bool TranslateObject(TPermaOQLObject* object, TPermaOQLWriter* writer) { return false; }
    virtual bool TranslateUsingJoin(TPermaOQLSubquery* subquery, TPermaOQLWriter* writer) { return false; }
    // The node's content written with the writer (nothing when either is null).
    void WriteNode(TPermaOQLObject* object, TPermaOQLWriter* writer);

protected:
    void TranslateCommand() override;
    std::function<void()> SaveTranslation() override;

private:
    QString statementText_;
};

class TPermaOQLStatementWriter : public TPermaOQLWriter {
    Q_GADGET
    CORVIX_CLASS
public:
    // A null translator raises EPermaOQLError "Traduttore non assegnato".
    TPermaOQLStatementWriter(TPermaOQLTranslator* translator, TStream* stream, bool freeStream);

    TPermaOQLTranslator* Translator() const { return translator_; }
    void WriteUsingJoin(TPermaOQLSubquery* subquery) override;

protected:
    void WriteKeywordText(const QString& keyword) override;
    void WriteObjectContent(TPermaOQLObject* object) override;

private:
    TPermaOQLTranslator* translator_;
};

}  // namespace corvix
