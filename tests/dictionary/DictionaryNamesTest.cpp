// Names: character rules, the one name space, derived names, name setters and numbered names.
#include "DictionaryTestRepository.h"
#include "Files.h"

#include <QDirIterator>
#include <QFile>
#include <QScopedValueRollback>

#include <functional>

using namespace corvix;
using namespace dicttest;

namespace {

using NamesTest = DictionaryTest;

// The class and message of what body raises; empty when it raises nothing.
std::pair<QString, QString> Failure(const std::function<void()>& body)
{
    // Only exceptions of type Exception, or of a type derived from it, are caught. Any other
    // exception leaves Failure and fails the calling test, so a body that raises something
    // unexpected is never taken for a refusal.
    try {
        body();
    } catch (const Exception& e) {
        // ClassName gives Latin-1 bytes, which compare directly with the plain ASCII class names
        // the cases expect.
        return {QString::fromLatin1(e.ClassName()), e.Message()};
    }
    // A pair of null strings, which equals the empty class and message a passing case expects,
    // since a null QString compares equal to "".
    return {};
}

}  // namespace

TEST_F(NamesTest, CharacterRules)
{
    struct Case {
        const char* name;
        const char* error;  // class name of the failure of ValidateClassName, empty when it passes
        const char* message;
    };
    // Each name runs through ValidateClassName alone. "Customer" and "tCustomer" fail the leading
    // capital T, while "" passes. TCafé gets past the identifier check and is caught only by the
    // character check, so both checks and their order are pinned.
    const std::vector<Case> classNames = {
        {"Customer", "EDictionaryError", "Class name must start with a capital T."},
        {"tCustomer", "EDictionaryError", "Class name must start with a capital T."},
        {"T1Customer", "", ""},
        {"TCustomer_2", "", ""},
        {"", "", ""},
        {"TCustomer-X", "EDictionaryError", "Class name must be a valid Delphi identifier."},
        // The identifier test comes before the character test.
        {"TCustomer$", "EDictionaryError", "Class name must be a valid Delphi identifier."},
        {"TCafé", "EDictionaryError", "Name TCafé contains invalid characters or spaces."},
    };
    for (const Case& c : classNames) {
        // fromUtf8 keeps the é of TCafé as one character, matching how the expected message is
        // decoded.
        const auto [cls, message] = Failure([&] { ValidateClassName(QString::fromUtf8(c.name)); });
        EXPECT_EQ(cls, c.error) << c.name;
        EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.name;
    }
    // The persistent class name, the CHILDPREFIX after the "T", must fit the 32 characters of the
    // CLASS column.
    const QString name30 = QStringLiteral("TAbcdefghijklmnopqrstuvwxyzAbc");
    for (const QString& prefix : {QString(), QStringLiteral("Qx")}) {
        // ChildPrefix changes only for this iteration. The rollback restores it when the iteration
        // ends, so neither the second prefix nor later tests inherit it.
        const QScopedValueRollback childPrefix(WexgGlobal::ProgramSettings().ChildPrefix, prefix);
        // The limit shrinks by the prefix length: 32 with no prefix, 30 with Qx.
        const int longest = 32 - int(prefix.size());
        // name30 is T plus 29 letters, so the three names have 30, 31 and 32 characters. With no
        // prefix all three pass; with Qx only the 30-character one does.
        for (const QString& name : {name30, name30 + u'D', name30 + QStringLiteral("DE")}) {
            const auto [cls, message] = Failure([&] { ValidateClassName(name); });
            if (name.size() <= longest) {
                EXPECT_EQ(cls, QString()) << name.toStdString() << " " << prefix.toStdString();
                continue;
            }
            // The message carries both the rejected name and the computed limit, so it is checked
            // against the same longest value.
            EXPECT_EQ(cls, "EDictionaryError") << name.toStdString();
            EXPECT_EQ(message, QStringLiteral("Class name %1 is too long: the persistent class name must fit the CLASS "
                                              "column, so the name may have at most %2 characters.")
                                   .arg(name)
                                   .arg(longest));
        }
    }
    // An empty name passes. After a leading letter, digits, underscores and dollar signs are all
    // allowed.
    for (const char* valid : {"", "V_1$", "a", "Z9"})
        EXPECT_TRUE(IsValidObjectName(valid)) << valid;
    // A leading digit, underscore or dollar sign fails, and so do a space, a hyphen and a
    // non-ASCII letter.
    for (const char* invalid : {"1VIEW", "_X", "$A", "A B", "A-B", "Ä"})
        EXPECT_FALSE(IsValidObjectName(QString::fromUtf8(invalid))) << invalid;

    // Each row holds a class name, its storage name and its description. The expected values put a
    // break before each capital, digit or underscore after the first character: FldLgName gives
    // FLD_LG_NAME and Fld Lg Name, and A_b gives A__B and A _b. An all-lowercase name is only
    // upper-cased.
    const QList<std::array<const char*, 3>> derived = {
        {"FldLgName", "FLD_LG_NAME", "Fld Lg Name"},
        {"Field1", "FIELD_1", "Field 1"},
        {"A_b", "A__B", "A _b"},
        {"customer", "CUSTOMER", "customer"},
    };
    for (const auto& [name, underscored, spaced] : derived) {
        EXPECT_EQ(UnderscoredStorageName(name), underscored);
        EXPECT_EQ(SpacedDescription(name), spaced);
    }
}

TEST_F(NamesTest, OneNameSpaceAcrossTheDictionary)
{
    // One object of each kind gets a distinct name here. The index and relation are parts of
    // TSale, the trigger is stored with TCustomer, and the procedure, view and script are each
    // stored on their own.
    TDictRepository repository;
    TPermaHolder<TDictTable> order = repository.NewTable("TSale");
    TPermaHolder<TDictTable> customer = repository.NewTable("TCustomer");
    TDictIndex* index = repository.AddPart<TDictIndex>(order.Get(), &TDictTable::AddDictIndex);
    index->SetKeyLgName("TSale1");
    TDictRelation* relation = repository.AddPart<TDictRelation>(order.Get(), &TDictTable::AddDictRelation);
    relation->SetRelName("ROrd");
    repository.AddPart<TDictTrigger>(customer.Get(), &TDictTable::AddDictTrigger)->SetTrgName("TRG_CUST");
    customer->Store(caFail);
    auto procedure = repository.New<TDictStoredProc>();
    procedure->SetSpLgName("SP_X");
    procedure->Store(caFail);
    auto view = repository.New<TDictView>();
    view->SetViLgName("V_X");
    view->Store(caFail);
    auto script = repository.New<TDictScript>();
    script->SetScLgName("S_X");
    script->Store(caFail);

    // A second index on TSale is the object every case below tries to rename, so each clash is
    // with an object of another kind or another table.
    TDictIndex* second = repository.AddPart<TDictIndex>(order.Get(), &TDictTable::AddDictIndex);
    struct Case {
        const char* name;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"tcustomer", "Name tcustomer already used by another table."},
        {"tsale1", "Name tsale1 already used by another index."},
        {"rord", "Name rord already used by another relationship"},
        {"trg_cust", "Name trg_cust already used by another trigger."},
        {"sp_x", "Name sp_x already used by another stored procedure."},
        {"v_x", "Name v_x is already used by another SQL view."},
        {"s_x", "Name s_x is already used by another SQL script."},
    };
    // Each case is an existing name in lower case. The check ignores case, names the kind of
    // object that holds the name, and quotes the name as typed.
    for (const Case& c : cases) {
        const auto [cls, message] = Failure([&] { second->SetKeyLgName(c.name); });
        EXPECT_EQ(cls, "EPermaError") << c.name;
        EXPECT_EQ(message, c.message) << c.name;
        // A refused name is not kept, so the second index stays unnamed through all the cases.
        EXPECT_EQ(second->GetKeyLgName(), "") << c.name;
    }
    // A name that reaches SQL unquoted must be fit for it.
    EXPECT_EQ(Failure([&] { relation->SetRelName("R ORD"); }).second,
              "Name R ORD contains invalid characters or spaces.");
    // SetRelName stores upper case, so the setup's ROrd reads back as RORD, and the refused R ORD
    // left it as it was.
    EXPECT_EQ(relation->GetRelName(), "RORD");
    // An object does not collide with itself; a table's class name collides with a trigger.
    relation->SetRelName("rOrd");
    // Only the case of the typed text differs, and since the name is stored upper-cased it still
    // reads RORD.
    EXPECT_EQ(relation->GetRelName(), "RORD");
    EXPECT_EQ(Failure([&] { order->SetTabLgName("TRG_CUST"); }).second,
              "Name TRG_CUST already used by another trigger.");
    // The refused class name leaves the table named TSale.
    EXPECT_EQ(order->GetTabLgName(), "TSale");
}

TEST_F(NamesTest, ProcedureViewAndScriptNames)
{
    TDictRepository repository;
    auto procedure = repository.New<TDictStoredProc>();
    procedure->SetSpLgName("GetTotal");
    procedure->Store(caFail);
    // The procedure name is stored upper-cased, while Id keeps the text exactly as typed.
    EXPECT_EQ(procedure->GetSpLgName(), "GETTOTAL");
    EXPECT_EQ(procedure->Id(), "GetTotal");
    // The same text again changes nothing; another case runs the checks, which skip the object.
    procedure->SetSpLgName("GETTOTAL");
    // GETTOTAL equals the stored name, so nothing changes and Id stays GetTotal.
    EXPECT_EQ(procedure->Id(), "GetTotal");
    procedure->SetSpLgName("gettotal");
    // gettotal differs from the stored name only in case. Id takes the new text, while the stored,
    // upper-cased name stays GETTOTAL.
    EXPECT_EQ(procedure->Id(), "gettotal");
    EXPECT_EQ(procedure->GetSpLgName(), "GETTOTAL");

    auto view = repository.New<TDictView>();
    // A view name starting with a digit is refused by the character rule with EDictionaryError,
    // not by the duplicate check's EPermaError.
    EXPECT_EQ(
        Failure([&] { view->SetViLgName("1VIEW"); }),
        std::make_pair(QString("EDictionaryError"), QString("Name 1VIEW contains invalid characters or spaces.")));
    view->SetViLgName("MyView");
    EXPECT_EQ(view->GetViLgName(), "MYVIEW");
    EXPECT_EQ(view->Id(), "MyView");
    // With StorageUpperCase off, a new script's name is stored exactly as typed, dollar sign
    // included.
    Settings().StorageUpperCase = false;
    auto script = repository.New<TDictScript>();
    script->SetScLgName("V_1$");
    EXPECT_EQ(script->GetScLgName(), "V_1$");
}

TEST_F(NamesTest, ClassNameDerivesPhysicalNameDescriptionAndParent)
{
    struct Case {
        bool underscores;
        const char* physical;
    };
    // The same class name is tried without and then with StorageWithUnderscores, and only the
    // expected physical name differs.
    for (const Case c : {Case{false, "INVOICEROW"}, Case{true, "INVOICE_ROW"}}) {
        Settings().StorageWithUnderscores = c.underscores;
        TDictRepository repository;
        // The spaces around the class name are trimmed. The physical name and the description both
        // drop the leading T, and no parent class is set.
        TPermaHolder<TDictTable> table = repository.NewTable("  TInvoiceRow ", false);
        EXPECT_EQ(table->GetTabLgName(), "TInvoiceRow");
        EXPECT_EQ(table->Id(), "TInvoiceRow");
        EXPECT_EQ(table->GetTabPhName(), c.physical);
        EXPECT_EQ(table->Description(), "InvoiceRow");
        EXPECT_EQ(table->GetParentClassName(), "");
    }
    TDictRepository repository;
    TPermaHolder<TDictTable> table = repository.NewTable("TOld");
    // An explicit physical name is set so the later rename can show that it survives.
    table->SetTabPhName("KEEP");
    // A class name without the leading T is refused, and so is a physical name with a space.
    EXPECT_EQ(Failure([&] { table->SetTabLgName("Old"); }).first, "EDictionaryError");
    EXPECT_EQ(Failure([&] { table->SetTabPhName("KE EP"); }).first, "EDictionaryError");
    // The parent must be a class of this dictionary. TPermaObject is accepted next, even though no
    // table of that name is added here.
    EXPECT_EQ(Failure([&] { table->SetParentClassName("TMissing"); }).second,
              "Error: class \"TMissing\" not found in this dictionary");
    table->SetParentClassName("TPermaObject");

    // With PermaObjectSupport and no TVtPermaObject table, the rename is refused whole.
    Settings().PermaObjectSupport = true;
    // The parent is cleared so that the rename below has to supply one.
    table->SetParentClassName("");
    EXPECT_EQ(Failure([&] { table->SetTabLgName("TNew"); }).second,
              "Error: class \"TVtPermaObject\" not found in this dictionary");
    // The refusal comes before anything is written. Name, Id, physical name and parent are all as
    // before, and the table does not report its Id as changed.
    EXPECT_EQ(table->GetTabLgName(), "TOld");
    EXPECT_EQ(table->Id(), "TOld");
    EXPECT_EQ(table->GetTabPhName(), "KEEP");
    EXPECT_EQ(table->GetParentClassName(), "");
    EXPECT_FALSE(table->IsIdChanged());
    // Once TVtPermaObject exists, the same rename succeeds. The table takes TVtPermaObject as its
    // parent and keeps its explicit physical name.
    repository.NewTable("TVtPermaObject");
    table->SetTabLgName("TNew");
    EXPECT_EQ(table->Id(), "TNew");
    EXPECT_EQ(table->GetParentClassName(), "TVtPermaObject");
    EXPECT_EQ(table->GetTabPhName(), "KEEP");
}

TEST_F(NamesTest, NumberedIndexAndRelationNames)
{
    TDictRepository repository;
    TPermaHolder<TDictTable> order = repository.NewTable("TSale");
    for (const char* name : {"TSale1", "TSale2"})
        repository.AddPart<TDictIndex>(order.Get(), &TDictTable::AddDictIndex)->SetKeyLgName(name);
    TDictIndex* third = repository.AddPart<TDictIndex>(order.Get(), &TDictTable::AddDictIndex);
    // CalcName picks the next free number after the table's class name. TSale1 and TSale2 are
    // taken, so the result is TSale3.
    third->CalcName();
    EXPECT_EQ(third->GetKeyLgName(), "TSale3");
    third->CalcName();  // its own name stays
    EXPECT_EQ(third->GetKeyLgName(), "TSale3");

    TPermaHolder<TDictTable> other = repository.NewTable("TOther");
    // A stored trigger on another table holds TSale4, so numbering must skip that number too.
    repository.AddPart<TDictTrigger>(other.Get(), &TDictTable::AddDictTrigger)->SetTrgName("TSale4");
    other->Store(caFail);
    TDictIndex* fourth = repository.AddPart<TDictIndex>(order.Get(), &TDictTable::AddDictIndex);
    // TSale is stored before naming. The fourth index then comes out as TSale5, past the trigger's
    // TSale4.
    order->Store(caFail);
    fourth->CalcName();
    EXPECT_EQ(fourth->GetKeyLgName(), "TSale5");

    // Relations are numbered in steps of ten: the first gets TSale10 and the next gets TSale20.
    TDictRelation* first = repository.AddPart<TDictRelation>(order.Get(), &TDictTable::AddDictRelation);
    first->CalcName();
    EXPECT_EQ(first->GetRelName(), "TSale10");
    TDictRelation* next = repository.AddPart<TDictRelation>(order.Get(), &TDictTable::AddDictRelation);
    next->CalcName();
    EXPECT_EQ(next->GetRelName(), "TSale20");
}

TEST_F(NamesTest, TheNameCheckSeesStoredObjectsWhetherHeldOrNot)
{
    TDictRepository repository;
    TPermaHolder<TDictTable> held = repository.NewTable("THeld");
    TPermaHolder<TDictTable> released = repository.NewTable("TReleased");
    auto view = repository.New<TDictView>();
    view->SetViLgName("VHeld");
    view->Store(caFail);
    // Returns true when the duplicate check refuses the name with EPermaError, and false when it
    // passes.
    const auto used = [&](const char* name) {
        try {
            TDictTable::VerificaDuplicazioneNome(&repository.connector, name, nullptr);
        } catch (const EPermaError&) {
            return true;
        }
        return false;
    };
    // Every stored object held: the walk goes over them; one let go: through the files again.
    EXPECT_TRUE(used("treleased"));
    // The holder of TReleased lets it go, yet the name is still taken, in any case.
    released.Reset();
    EXPECT_TRUE(used("TRELEASED"));
    EXPECT_TRUE(used("vheld"));
    // LoadDictionaryObjects fills the list with the stored objects, and the name stays taken while
    // they are in memory.
    TObjectList list(false);
    LoadDictionaryObjects(&repository.connector, &list, true);
    EXPECT_TRUE(used("TReleased"));
    // A disposed object frees its name; a renamed one in memory holds its new name.
    TPermaHolder<TDictTable> again = repository.Retrieve<TDictTable>("TReleased");
    // Disposing the retrieved table frees its name.
    again->Dispose(caFail);
    EXPECT_FALSE(used("TReleased"));
    // Writing TabLgName_ directly renames the held table in memory only. The check follows the
    // in-memory name, so TRenamed is taken and THeld is free.
    held->TabLgName_->SetValue("TRenamed");
    EXPECT_TRUE(used("TRenamed"));
    EXPECT_FALSE(used("THeld"));
    // The objects loaded into the list are cleared at the end.
    ClearDictObjectList(&list);
}

// A reserved word of SQL names nothing the build writes into a statement; a table read from a
// file passes the same checks, a file that fails them naming file and field.
TEST_F(NamesTest, ReservedWordsAndNamesReadFromFiles)
{
    TDictRepository repository;
    TPermaHolder<TDictTable> table = repository.NewTable("TCustomer");
    TDictField* field = repository.AddField(table.Get(), "Name");
    // Each setter gives a name to a different kind of object: a field's physical name, a table's
    // physical name and a new view's name.
    const std::vector<std::pair<const char*, std::function<void(const QString&)>>> setters = {
        {"field", [&](const QString& name) { field->SetFldPhName(name); }},
        {"table", [&](const QString& name) { table->SetTabPhName(name); }},
        {"view", [&](const QString& name) { repository.New<TDictView>()->SetViLgName(name); }},
    };
    for (const auto& [what, set] : setters)
        for (const char* word : {"SELECT", "order", "Position", "RDB$DB_KEY"}) {
            const auto [cls, message] = Failure([&] { set(QString::fromLatin1(word)); });
            EXPECT_EQ(cls, "EDictionaryError") << what << ' ' << word;
            // Both sides are upper-cased, so the check holds whether the message quotes the word
            // as typed or upper-cased.
            EXPECT_EQ(message.toUpper(),
                      QStringLiteral("NAME %1 IS A RESERVED WORD OF SQL.").arg(QLatin1String(word)).toUpper())
                << what;
        }
    // Words near a reserved one are names.
    for (const char* name : {"SELECTED", "ORDERS", "POS", "NAME"})
        EXPECT_FALSE(IsSqlReservedWord(QString::fromLatin1(name))) << name;
    // After every refusal the field keeps NAME, the physical name it was given at creation.
    EXPECT_EQ(field->GetFldPhName(), "NAME");
    // Storing writes the table's file, which the loop below finds and edits.
    table->Store(caFail);

    QString path;
    // The table's file is the one whose path contains TDictTable.TCustomer. The search covers
    // every subfolder of the repository folder.
    for (QDirIterator it(repository.folder.Path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        if (const QString file = it.next(); file.contains(QLatin1String("TDictTable.TCustomer.")))
            path = file;
    ASSERT_FALSE(path.isEmpty());
    // The original bytes are kept so that each iteration rewrites the file from the same text.
    const QByteArray text = ReadFileBytes(path);
    for (const char* written : {"NA ME\"X", "SELECT"}) {
        SCOPED_TRACE(written);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The field's stored physical name is replaced, first with a name holding a space and a
        // quote, then with a reserved word.
        file.write(QByteArray(text).replace("<FldPhName>NAME<", QByteArray("<FldPhName>") + written + '<'));
        file.close();
        // A second repository reads the same folder, so the table is loaded from the edited file.
        TDictRepository reader(false, repository.folder.Path());
        const auto [cls, message] = Failure([&] { reader.Retrieve<TDictTable>("TCustomer"); });
        EXPECT_EQ(cls, "EDictionaryError");
        // Whatever rule is broken, the message starts with the file path and the field's path
        // inside the file, DictFields[0].FldPhName.
        EXPECT_TRUE(
            message.startsWith(QStringLiteral("File ") + path + QStringLiteral(", field DictFields[0].FldPhName: ")))
            << message.toStdString();
    }
}
