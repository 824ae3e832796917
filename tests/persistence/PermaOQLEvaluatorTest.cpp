/*
 * Tests for TPermaOQLEvaluator, which decides whether one in-memory object satisfies the WHERE
 * clause of an OQL command. The fixture creates four persons (A to D), and Selected concatenates
 * the Ids of those that match, so each expected string lists the selected objects. The cases cover
 * comparisons, LIKE, IN, parameters, arithmetic, precedence and UPPER/LOWER, then conditions that
 * must raise, including 64-bit overflow. The last two tests follow paths through references and
 * parts, and check that an EXISTS subquery is listed through the callback given to the evaluator.
 */
#include "PermaOQLEvaluator.h"

#include "db/Params.h"

#include "PermaComplexTestModel.h"
#include "PermaRegistry.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

using namespace corvix;
using namespace permatest;
using corvix::test::ErrorOf;

namespace {

class PermaOQLEvaluatorTest : public ::testing::Test {
protected:
    // The data is A: Anna, 30, active; B: Bruno, 45, inactive, weight 80.5; C: Carla, 0, active;
    // D: empty name, 60, active. Only B has a weight.
    void SetUp() override
    {
        RegisterComplexTestModel();
        Add("A", "Anna", 30, true);
        Add("B", "Bruno", 45, false);
        Add("C", "Carla", 0, true);
        Add("D", "", 60, true);
        people[1]->Weight_->SetValue(80.5);
    }

    void Add(const QString& id, const QString& name, int age, bool active)
    {
        TPermaHolder<TTestPerson> person = NewPermaObject<TTestPerson>(&connector);
        person->SetId(id);
        person->Name_->SetValue(name);
        person->Age_->SetValue(age);
        person->Active_->SetValue(active);
        people.push_back(std::move(person));
    }

    // The Ids of the people the condition holds for.
    QString Selected(const QString& where)
    {
        TPermaOQLCommand command;
        command.SetText("SELECT * FROM TTestPerson WHERE " + where);
        // An empty subquery callback is passed, because these conditions contain no EXISTS.
        TPermaOQLEvaluator evaluator(&command, &params, {});
        QString ids;
        for (const auto& person : people)
            if (evaluator.Matches(person.Get()))
                ids += person->Id();
        return ids;
    }

    TPermaTestConnector connector;
    TParams params;
    std::vector<TPermaHolder<TTestPerson>> people;
};

TEST_F(PermaOQLEvaluatorTest, ConditionsSelectTheObjectsTheyHoldFor)
{
    // These parameters back :age (40) and :ids (A and D) in the cases below.
    params.CreateParam(ftInteger, "age", ptInput)->SetValue(40);
    params.CreateParam(ftUnknown, "ids", ptInput)->SetValue(QVariantList{"A", "D"});
    const struct {
        const char* where;
        const char* ids;
    } cases[] = {
        {"Age > 25", "ABD"},
        {"Age >= 45", "BD"},
        {"Age => 45", "BD"},
        {"Age <> 30", "BCD"},
        {"Age >< 30", "BCD"},
        {"Name = \"Bruno\"", "B"},
        {"Name = 'Bruno'", "B"},
        {"Name < \"C\"", "ABD"},
        {"Id = \"C\"", "C"},
        {"Class = \"TTestPerson\"", "ABCD"},
        {"Name LIKE \"%r%\"", "BC"},
        {"Name LIKE \"_nna\"", "A"},
        {"Name LIKE \"a%\"", ""},
        {"Age IN [30, 60]", "AD"},
        {"Age NOT IN [30, 60]", "BC"},
        {"Name IN [\"Anna\", \"Carla\"]", "AC"},
        {"Id IN :ids", "AD"},
        {"Age > :age", "BD"},
        {"(Age > 25) AND (Active = TRUE)", "AD"},
        {"(Age > 50) OR (Name = \"Carla\")", "CD"},
        {"NOT (Age > 25)", "C"},
        {"NOT Active", "B"},
        {"Age + 10 > 50", "BD"},
        {"Age * 2 = 60", "A"},
        {"Age - 10 - 10 = 10", "A"},
        {"Age DIV 7 = 4", "A"},
        {"Age MOD 2 = 1", "B"},
        {"Age / 4 = 7.5", "A"},
        {"-Age < -50", "D"},
        {"Weight > 80", "B"},
        {"Age = \"30\"", "A"},
        {"(Weight > 1) OR (Age = 0)", "BC"},
        {"Id = SELF", "ABCD"},
        // Read as a database reads the translated text: comparisons before NOT, AND, OR.
        {"Age >= 30 AND Age < 50", "AB"},
        {"Age >= :age AND Age < 50 OR Name = 'Carla'", "BC"},
        {"Age > 40 OR Name = 'Carla'", "BCD"},
        {"NOT Age > 25", "C"},
        {"Age > 25 AND NOT Active", "B"},
        {"NOT Age > 25 OR Age > 50", "CD"},
        {"Age = 30 OR Age = 45 AND Active", "A"},
        {"Age = 45 AND Active XOR Age = 60", "D"},
        {"Age IS NOT NULL AND Age < 40", "AC"},
        {"Age + 10 * 2 = 50", "A"},
        {"-Age + 100 = 70", "A"},
        {"(Age > 25 OR Age = 0) AND Active = TRUE", "ACD"},
        {"UPPER(Name) = \"ANNA\"", "A"},
        {"upper(Name) = UPPER(\"bRuNo\")", "B"},
        {"LOWER(Name) LIKE \"c%\"", "C"},
        {"Lower(Name) = Name", "D"},
    };
    // Worked cases: "Age - 10 - 10 = 10" groups from the left (30-10-10) and selects A. "Age + 10
    // * 2 = 50" multiplies first (30+20). D's empty name sorts below "C". "LIKE 'a%'" selects
    // nothing, so LIKE matches case. Only D keeps its name under LOWER. "Age = \"30\"" compares
    // text to a number and still selects A.
    for (const auto& c : cases)
        EXPECT_EQ(Selected(QString::fromUtf8(c.where)), c.ids) << c.where;
}

// A condition that cannot be evaluated raises; it never lets every object through.
TEST_F(PermaOQLEvaluatorTest, WhatCannotBeEvaluatedRaises)
{
    // Each case names the part of the condition that failed. Overflow messages show the operands
    // actually computed, so unary minus appears as 0 minus its operand.
    const struct {
        const char* where;
        const char* error;
    } cases[] = {
        {"TRIM(Name) = \"ANNA\"", "EPermaOQLError: Condizione non valutabile: TRIM(Name)"},
        {"UPPER(Name, Id) = \"ANNA\"", "EPermaOQLError: Condizione non valutabile: UPPER(Name, Id)"},
        {"Nope = 1", "EPermaError: Attributo 'Nope' non trovato per la classe TTestPerson "},
        {"Age > :missing", "EPermaOQLError: Parametro 'missing' non assegnato"},
        {"Age IS 3", "EPermaOQLError: Condizione non valutabile: IS 3"},
        {"Age DIV 0 = 1", "EPermaOQLError: Divisione per zero"},
        {"Name", "EPermaOQLError: Condizione non valutabile: 'Anna' non è un valore logico"},
        {"Name.Id = 1", "EPermaOQLError: Condizione non valutabile: percorso Name.Id: Name non è un riferimento"},
        // 64-bit integer arithmetic raises instead of wrapping.
        {"Age * 9223372036854775807 > 0", "EPermaOQLError: Overflow aritmetico in 30 * 9223372036854775807"},
        {"Age + 9223372036854775807 > 0", "EPermaOQLError: Overflow aritmetico in 30 + 9223372036854775807"},
        {"-Age - 9223372036854775807 < 0", "EPermaOQLError: Overflow aritmetico in -30 - 9223372036854775807"},
        {"-(-9223372036854775807 - 1) > 0", "EPermaOQLError: Overflow aritmetico in 0 - -9223372036854775808"},
        {"(-9223372036854775807 - 1) DIV (-1) > 0",
         "EPermaOQLError: Overflow aritmetico in -9223372036854775808 DIV -1"},
        {"Age MOD 0 = 1", "EPermaOQLError: Divisione per zero"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf([&] { Selected(QString::fromUtf8(c.where)); }), c.error) << c.where;
}

// Paths go through references and parts; a reference's Id and class are read without loading
// it; EXISTS looks for objects whose USING reference points to the object.
TEST_F(PermaOQLEvaluatorTest, PathsThroughElementsAndExists)
{
    // Three masters are created: MA and MB lead to persons A and B, and "M" has no leader. Each
    // part is named "part of " plus the leader's Id.
    std::vector<TPermaHolder<TTestMaster>> masters;
    for (const QString& leader : {QStringLiteral("A"), QStringLiteral("B"), QString()}) {
        TPermaHolder<TTestMaster> master = NewPermaObject<TTestMaster>(&connector);
        master->SetId("M" + leader);
        if (!leader.isEmpty())
            master->Leader_->ReferenceObject("TTestPerson", leader);
        master->Part_->AsObject()->FindAttribute("Name")->SetAsString("part of " + leader);
        masters.push_back(std::move(master));
    }
    // The persons are stored so that a path such as Leader.Age can load the referenced person.
    for (const auto& person : people)
        person->Store();
    auto select = [&](const QString& where) {
        TPermaOQLCommand command;
        command.SetText("SELECT * FROM TTestMaster WHERE " + where);
        TPermaOQLEvaluator evaluator(&command, nullptr, {});
        QString ids;
        for (const auto& master : masters)
            if (evaluator.Matches(master.Get()))
                ids += master->Id() + " ";
        return ids.trimmed();
    };
    EXPECT_EQ(select("Leader.Id = \"B\""), "MB");
    EXPECT_EQ(select("Leader IS NULL"), "M");
    EXPECT_EQ(select("Leader IS NOT NULL"), "MA MB");
    EXPECT_EQ(select("Leader.Class = \"TTestPerson\""), "MA MB");
    EXPECT_EQ(select("Leader.Age > 40"), "MB");
    EXPECT_EQ(select("Part.Name LIKE \"%A\""), "MA");
    // Friends cannot be followed as a path, so the condition raises rather than matching.
    EXPECT_TRUE(ErrorOf([&] { select("Friends.Name = 1"); }).startsWith("EPermaOQLError: Condizione non valutabile"));

    TPermaOQLCommand command;
    command.SetText(
        "SELECT * FROM TTestPerson WHERE EXISTS(SELECT * FROM TTestMaster WHERE Part.Name LIKE "
        "\"%B\" USING Leader)");
    int listings = 0;
    // The callback lists the subquery's candidate objects. It runs once across all four Matches
    // calls, so the evaluator reuses the listing. Only MB has a part name ending in B, and its
    // Leader points to B.
    TPermaOQLEvaluator evaluator(&command, nullptr, [&](TPermaOQLSubquery* subquery) {
        ++listings;
        EXPECT_EQ(subquery->ClassRef()->ObjectClassName(), "TTestMaster");
        std::vector<TPermaHolder<TPermaObject>> all;
        for (const auto& master : masters)
            all.push_back(TPermaHolder<TPermaObject>::Share(master.Get()));
        return all;
    });
    QString ids;
    for (const auto& person : people)
        if (evaluator.Matches(person.Get()))
            ids += person->Id();
    EXPECT_EQ(ids, "B");
    EXPECT_EQ(listings, 1);
}

// A subquery over a class the model does not know raises each time the condition is asked, for
// the same object too: a failed listing leaves nothing behind that would answer "no".
TEST_F(PermaOQLEvaluatorTest, ASubqueryThatRaisedRaisesAgain)
{
    TPermaOQLCommand command;
    command.SetText(
        "SELECT * FROM TTestPerson WHERE EXISTS(SELECT * FROM TTestNobody WHERE Part.Name LIKE \"%B\" USING "
        "Leader)");
    int listings = 0;
    // The callback raises through GetModelClassMetadata, because the model has no TTestNobody.
    TPermaOQLEvaluator evaluator(&command, nullptr, [&](TPermaOQLSubquery* subquery) {
        ++listings;
        // What the storage's listing asks first.
        GetModelClassMetadata(subquery->ClassRef()->ObjectClassName());
        return std::vector<TPermaHolder<TPermaObject>>();
    });
    // Each later call, for the same object and for another, raises the same error and calls the
    // callback again, which gives three listings in total.
    const QString first = ErrorOf([&] { evaluator.Matches(people[1].Get()); });
    EXPECT_TRUE(first.startsWith("EPermaError")) << first.toStdString();
    EXPECT_EQ(ErrorOf([&] { evaluator.Matches(people[1].Get()); }), first);
    EXPECT_EQ(ErrorOf([&] { evaluator.Matches(people[0].Get()); }), first);
    EXPECT_EQ(listings, 3);
}

}  // namespace
