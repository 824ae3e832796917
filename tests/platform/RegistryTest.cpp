/*
 * Tests TRegistry, a key and value store kept as files under a root folder. The fixture points
 * that root at a fresh temporary folder, so every test starts from an empty store. The tests cover
 * when OpenKey creates keys or refuses them, and how values of several types survive into a new
 * instance. They also check that missing or mistyped values, and writes where no value can live,
 * throw ERegistryException. The rest covers how key names that look like paths map to a single
 * file, and how keys and values are deleted.
 */
#include "Registry.h"
#include "TestUtils.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace corvix;

namespace {

// Points the per-user store at a fresh temporary folder for each test.
class RegistryTest : public ::testing::Test {
protected:
    // Declared before root so the folder exists when its path is handed to the override; members
    // are destroyed in reverse order, so the override goes before the folder does.
    test::TempFolder folder;
    test::Override<QString> root{RegistryRootFolder, SetRegistryRootFolder, folder.Path()};
};

}  // namespace

TEST_F(RegistryTest, RootFolderOverrideIsUsed)
{
    // The root is compared with QDir::cleanPath of the folder, so the store keeps a normalised
    // form of the path it was given.
    EXPECT_EQ(RegistryRootFolder(), QDir::cleanPath(folder.Path()));
    TRegistry reg;
    // The second argument asks OpenKey to create any missing level of the key.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Acme\\Tool"), true));
    reg.WriteString(QStringLiteral("Language"), QStringLiteral("ENG"));
    // The path shows the mapping: "Software" adds no folder, "Acme" becomes a subfolder and "Tool"
    // its .ini file.
    EXPECT_TRUE(QFile::exists(folder.File(QStringLiteral("Acme/Tool.ini"))));
}

TEST_F(RegistryTest, OpenKeyCreatesOnlyWhenAsked)
{
    TRegistry reg;
    // Without create, a missing key fails to open, none of its parents is made, and no key is left
    // open, so CurrentPath stays empty.
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("\\Software\\Acme\\Tool\\Sub"), false));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\Software\\Acme\\Tool")));
    EXPECT_EQ(reg.CurrentPath(), QString());

    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Acme\\Tool\\Sub\\Deep"), true));
    // CurrentPath drops the leading backslash of the absolute path that was passed in.
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\Acme\\Tool\\Sub\\Deep"));
    for (const char* key : {"\\Software", "\\Software\\Acme", "\\Software\\Acme\\Tool", "\\Software\\Acme\\Tool\\Sub",
                            "\\Software\\Acme\\Tool\\Sub\\Deep"})
        EXPECT_TRUE(reg.KeyExists(QString::fromLatin1(key))) << key;
    // An empty key exists and lists no values.
    EXPECT_TRUE(reg.GetValueNames().isEmpty());

    // Relative keys are below the open key.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Leaf"), true));
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\Acme\\Tool\\Sub\\Deep\\Leaf"));

    // Keys outside "\Software" cannot be made even with create, and the failed call keeps the key
    // that was open before it.
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("\\Elsewhere\\X"), true));
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\Acme\\Tool\\Sub\\Deep\\Leaf"));
}

TEST_F(RegistryTest, ValuesRoundTripThroughANewInstance)
{
    {
        // Kept in its own scope so this instance is gone before the second one reads; the values
        // must reach the files without help from it.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Acme\\Tool\\Options"), true));
        // Non-ASCII letters, a slash, a backslash and percent signs must all survive the file
        // format unchanged.
        reg.WriteString(QStringLiteral("Name"), QStringLiteral("Ünïcode / back\\slash % 50%"));
        reg.WriteInteger(QStringLiteral("Count"), -42);
        reg.WriteBool(QStringLiteral("On"), true);
        reg.WriteBool(QStringLiteral("Off"), false);
        // A value name holding a slash and a backslash is still one value, not a path to a
        // sub-key.
        reg.WriteString(QStringLiteral("a/b\\c"), QStringLiteral("odd name"));
        // An empty name is stored like any other, and GetValueNames later lists it as an empty
        // string.
        reg.WriteString(QString(), QStringLiteral("default"));
    }
    TRegistry reg;
    // Read-only access is enough to read back every value.
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Acme\\Tool\\Options")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Name")), QStringLiteral("Ünïcode / back\\slash % 50%"));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Count")), -42);
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("On")));
    EXPECT_FALSE(reg.ReadBool(QStringLiteral("Off")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("a/b\\c")), QStringLiteral("odd name"));
    EXPECT_EQ(reg.ReadString(QString()), QStringLiteral("default"));
    QStringList names = reg.GetValueNames();
    names.sort();
    EXPECT_EQ(names, (QStringList{QString(), QStringLiteral("Count"), QStringLiteral("Name"), QStringLiteral("Off"),
                                  QStringLiteral("On"), QStringLiteral("a/b\\c")}));
}

TEST_F(RegistryTest, MissingValues)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Acme\\Tool"), true));
    reg.WriteString(QStringLiteral("Text"), QStringLiteral("abc"));
    // A missing value reads as an empty string without throwing, while ReadInteger and ReadBool
    // throw both for a missing name and for a string value; the message names the value.
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Nope")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Nope")), QString());
    for (const char* name : {"Nope", "Text"}) {
        try {
            reg.ReadInteger(QString::fromLatin1(name));
            FAIL() << name;
        } catch (const ERegistryException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid data type for '%1'").arg(QString::fromLatin1(name)));
        }
        EXPECT_THROW(reg.ReadBool(QString::fromLatin1(name)), ERegistryException);
    }
}

TEST_F(RegistryTest, WritesFailWhereNoValueCanBe)
{
    TRegistry reg;
    // No key open: the root holds no values.
    EXPECT_THROW(reg.WriteString(QStringLiteral("Language"), QStringLiteral("ENG")), ERegistryException);
    // Reading with no key open gives an empty string rather than throwing.
    EXPECT_EQ(reg.ReadString(QStringLiteral("Language")), QString());
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Acme"), true));
    // Like the root, a key directly below "\Software" maps to a folder and holds no values, so the
    // write throws.
    EXPECT_THROW(reg.WriteInteger(QStringLiteral("X"), 1), ERegistryException);

    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Acme\\Tool"), true));
    reg.WriteString(QStringLiteral("X"), QStringLiteral("1"));
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Acme\\Tool")));
    // After a read-only open, writes throw and DeleteValue returns false, and the stored value
    // stays "1".
    EXPECT_THROW(reg.WriteString(QStringLiteral("X"), QStringLiteral("2")), ERegistryException);
    EXPECT_FALSE(reg.DeleteValue(QStringLiteral("X")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("X")), QStringLiteral("1"));

    // SetRootKey signals a root it does not accept by throwing.
    EXPECT_THROW(reg.SetRootKey(0x80000002u), ERegistryException);
}

TEST_F(RegistryTest, FullPathProgramMapsToOneSafeFile)
{
    const QString program = QStringLiteral("/opt/corvix/bin/corvix");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Veltrane\\%1").arg(program), true));
    reg.WriteString(QStringLiteral("Language"), QStringLiteral("DEU"));
    // Each '/' of the key name is percent-encoded, so "/opt/corvix/bin/corvix" becomes the single
    // file "%2Fopt%2Fcorvix%2Fbin%2Fcorvix.ini" directly in the Veltrane folder.
    EXPECT_EQ(QDir(folder.File(QStringLiteral("Veltrane"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("%2Fopt%2Fcorvix%2Fbin%2Fcorvix.ini")});

    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Veltrane\\corvix"), true));
    // ".." is taken as a key name, not as a step up: it is listed below and makes no file outside
    // the root.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Veltrane\\..\\x"), true));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Veltrane"), false));
    QStringList keys = reg.GetKeyNames();
    keys.sort();
    // GetKeyNames gives back the names as written, with the encoding undone.
    EXPECT_EQ(keys, (QStringList{QStringLiteral(".."), program, QStringLiteral("corvix")}));
    // Nothing escaped the root folder.
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("Veltrane")});

    // Opening the same path again without create finds the encoded file.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Veltrane\\%1").arg(program), false));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Language")), QStringLiteral("DEU"));
}

TEST_F(RegistryTest, DeleteKeyAndValue)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Acme\\Tool\\A\\B"), true));
    reg.WriteString(QStringLiteral("V"), QStringLiteral("1"));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Acme\\Tool\\A"), false));
    reg.WriteString(QStringLiteral("W"), QStringLiteral("2"));
    // GetKeyNames lists only sub-keys; the value W is not among them.
    EXPECT_EQ(reg.GetKeyNames(), QStringList{QStringLiteral("B")});

    EXPECT_TRUE(reg.DeleteValue(QStringLiteral("W")));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("W")));
    // Deleting a value that is already gone returns false.
    EXPECT_FALSE(reg.DeleteValue(QStringLiteral("W")));

    // A name without a leading backslash is taken below the open key A.
    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("B")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\Software\\Acme\\Tool\\A\\B")));
    // The parent stays although it has no value and no sub-key left.
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\Software\\Acme\\Tool\\A")));
    EXPECT_FALSE(reg.DeleteKey(QStringLiteral("B")));
    // A still accepts writes after its only sub-key is gone.
    reg.WriteString(QStringLiteral("Z"), QStringLiteral("3"));

    // Deleting an absolute key removes its whole subtree, the open key A included.
    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("\\Software\\Acme\\Tool")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\Software\\Acme\\Tool")));
    // A key made again starts empty.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Acme\\Tool\\A"), true));
    EXPECT_TRUE(reg.GetValueNames().isEmpty());
    EXPECT_TRUE(reg.GetKeyNames().isEmpty());
    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("\\Software\\Acme")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\Software\\Acme")));
    // "\Software" itself cannot be deleted, even after everything below it has been removed.
    EXPECT_FALSE(reg.DeleteKey(QStringLiteral("\\Software")));
}
