/*
 * Tests TMemIniFile and TIniFile, which read, change and rewrite INI text while keeping untouched
 * lines, comments, order, name case, line ends and encoding marks. TMemIniFile keeps the file in
 * memory and writes only on UpdateFile. TIniFile writes each change at once and merges it with
 * what is on disk at that moment. The tests cover case-insensitive lookups, trimming and quoting
 * of values, number and boolean parsing, removal of repeated keys and sections, encoding
 * detection, missing files and folders, and the refusal of names or values that would break the
 * line structure. Each test works in its own TempFolder.
 */
#include "IniFiles.h"
#include "TestUtils.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace corvix;
using corvix::test::TempFolder;

namespace {

// Holds a leading comment, blank lines, an indented key, a value with blanks around it, and a
// comment and a non-entry line inside a section, all with CR LF line ends.
const QByteArray kSample =
    "; dictionary settings\r\n"
    "\r\n"
    "[Quimbrel]\r\n"
    "Name = My Model \r\n"
    "  StorageUpperCase=0\r\n"
    "; a comment inside\r\n"
    "not an entry\r\n"
    "\r\n"
    "[DBUpgrade]\r\n"
    "DropCreateView=1\r\n";

}  // namespace

TEST(IniFilesTest, RewriteKeepsUntouchedLinesOrderAndCase)
{
    TempFolder dir;
    dir.Write("a.ini", kSample);
    TMemIniFile ini(dir.File("a.ini"));
    // The existing line is rewritten in place with the file's own spelling "StorageUpperCase", and
    // its indentation is dropped; "Name = My Model " is not touched and stays byte for byte.
    ini.WriteString("QUIMBREL", "storageuppercase", "1");  // existing key, other case
    // The new key goes right after the section's last entry, ahead of the comment and the
    // non-entry line, under the section's spelling from the file.
    ini.WriteString("quimbrel", "HelpFile", "Help.chm");   // new key in an existing section
    // A new section is added at the end after a blank line, with CR LF line ends.
    ini.WriteBool("New", "Flag", true);                    // new section
    ini.UpdateFile();
    EXPECT_EQ(dir.Read("a.ini"),
              "; dictionary settings\r\n"
              "\r\n"
              "[Quimbrel]\r\n"
              "Name = My Model \r\n"
              "StorageUpperCase=1\r\n"
              "HelpFile=Help.chm\r\n"
              "; a comment inside\r\n"
              "not an entry\r\n"
              "\r\n"
              "[DBUpgrade]\r\n"
              "DropCreateView=1\r\n"
              "\r\n"
              "[New]\r\n"
              "Flag=1\r\n");

    // Unchanged content is written back byte for byte, LF line ends included.
    const QByteArray lf = QByteArray(kSample).replace("\r\n", "\n");
    dir.Write("b.ini", lf);
    TMemIniFile same(dir.File("b.ini"));
    same.UpdateFile();
    EXPECT_EQ(dir.Read("b.ini"), lf);
}

TEST(IniFilesTest, LookupsIgnoreCaseAndTrimValues)
{
    TempFolder dir;
    // The file has padded names and values, a quoted value, a lone opening quote, '=' inside a
    // value, an empty value, a line with no key, a repeated section and a section name with blanks
    // inside its brackets.
    dir.Write("a.ini",
              "[Sec]\n"
              "  Key  =  value with blanks  \n"
              "Quoted=\"  kept  \"\n"
              "Half=\"open\n"
              "Eq=a=b\n"
              "Empty=\n"
              "=orphan\n"
              "[Sec]\n"
              "Key=second\n"
              "Other=x\n"
              "[ Spaced ]\n"
              "k=v\n");
    const TMemIniFile ini(dir.File("a.ini"));
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // Blanks around a value are trimmed, and a pair of quotes is removed while the blanks inside
    // it are kept. A lone opening quote stays. The value starts after the first '='. In a repeated
    // section the first Key wins over "second", but Other is still found. "[ Spaced ]" answers to
    // "Spaced".
    const Case cases[] = {
        {"Sec", "Key", "value with blanks"},
        {"SEC", "key", "value with blanks"},
        {"sec", "QUOTED", "  kept  "},
        {"Sec", "Half", "\"open"},
        {"Sec", "Eq", "a=b"},
        {"Sec", "Empty", ""},
        {"Sec", "Other", "x"},
        {"Spaced", "K", "v"},
        {"Sec", "Missing", "<default>"},
        {"Nope", "Key", "<default>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;

    // The repeated Sec is listed once. The "=orphan" line gives no key, so ReadSection omits it
    // and ValueExists with an empty key is false.
    EXPECT_EQ(ini.ReadSections(), QStringList({"Sec", "Spaced"}));
    EXPECT_EQ(ini.ReadSection("sec"), QStringList({"Key", "Quoted", "Half", "Eq", "Empty", "Other"}));
    EXPECT_EQ(ini.ReadSectionValues("SPACED"), QStringList({"k=v"}));
    EXPECT_TRUE(ini.SectionExists("SEC"));
    EXPECT_FALSE(ini.SectionExists("Nope"));
    EXPECT_TRUE(ini.ValueExists("sec", "EMPTY"));
    EXPECT_FALSE(ini.ValueExists("sec", ""));
}

TEST(IniFilesTest, WrittenValuesReadBackUnchanged)
{
    TempFolder dir;
    // Each value would change if written bare and read back, through trimmed edge blanks, stripped
    // quotes, or the lone quote. The test requires every one to come back exactly.
    const QString values[] = {"", " lead", "trail ", "\"quoted\"", "\"", "a=b;c", "x \"y\" z"};
    {
        // v.ini does not exist yet; the block ends before the file is opened again for reading.
        TMemIniFile ini(dir.File("v.ini"));
        int i = 0;
        for (const QString& v : values)
            ini.WriteString("S", QString("K%1").arg(i++), v);
        ini.UpdateFile();
    }
    const TMemIniFile ini(dir.File("v.ini"));
    int i = 0;
    for (const QString& v : values)
        EXPECT_EQ(ini.ReadString("S", QString("K%1").arg(i++), "?"), v);
}

TEST(IniFilesTest, IntegersBooleansAndFloats)
{
    TempFolder dir;
    dir.Write("n.ini",
              "[N]\n"
              "dec=42\nneg=-7\nplus=+5\ndollar=$10\nhex=0xfF\nallbits=$FFFFFFFF\nmin=-2147483648\n"
              "big=2147483648\nbighex=$100000000\nword=True\ntail=12abc\nblank=\nbare=$\n"
              "zero=0\nf=3.25\nfcomma=3,25\ngrouped=1,000\n");
    const TMemIniFile ini(dir.File("n.ini"));
    struct Case {
        const char* key;
        int integer;
        bool boolean;
    };
    // ReadInteger takes a signed decimal and hex written with $ or 0x in any case. $FFFFFFFF wraps
    // to -1 and INT_MIN is accepted. 2147483648 and $100000000 are out of range and give the
    // default, as do text, trailing characters, a blank value and a bare $. ReadBool follows the
    // integer: 0 is false, other numbers are true, and anything unparsable gives the default.
    const Case cases[] = {
        // key, ReadInteger(default 99), ReadBool(default true)
        {"dec", 42, true},     {"neg", -7, true},      {"plus", 5, true},  {"dollar", 16, true}, {"hex", 255, true},
        {"allbits", -1, true}, {"min", INT_MIN, true}, {"big", 99, true},  {"bighex", 99, true}, {"word", 99, true},
        {"tail", 99, true},    {"blank", 99, true},    {"bare", 99, true}, {"zero", 0, false},   {"missing", 99, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini.ReadInteger("n", c.key, 99), c.integer) << c.key;
        EXPECT_EQ(ini.ReadBool("n", c.key, true), c.boolean) << c.key;
    }
    // "True" is not taken as a boolean: with a default of false the result is false.
    EXPECT_FALSE(ini.ReadBool("N", "word", false));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "f", 0), 3.25);
    // Only '.' separates decimals, so "3,25" and "1,000" give the default.
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "fcomma", -1), -1);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "grouped", -1), -1);

    TMemIniFile out(dir.File("w.ini"));
    out.WriteBool("B", "t", true);
    out.WriteBool("B", "f", false);
    out.WriteInteger("B", "i", -12);
    out.WriteFloat("B", "x", 0.1);
    out.UpdateFile();
    // A new file gets CR LF line ends, booleans written as 1 and 0, and 0.1 written as "0.1".
    EXPECT_EQ(dir.Read("w.ini"), "[B]\r\nt=1\r\nf=0\r\ni=-12\r\nx=0.1\r\n");
}

TEST(IniFilesTest, EraseAndDeleteRemoveEveryOccurrence)
{
    TempFolder dir;
    // Section A appears as [A] and [a], and within it the key k appears as k and K.
    dir.Write("e.ini", "[A]\nk=1\nK=2\nj=3\n[B]\nx=1\n[a]\nk=4\n");
    TMemIniFile ini(dir.File("e.ini"));
    // DeleteKey removes every k and K in both A sections: k now gives the default, and the merged
    // section lists only j.
    ini.DeleteKey("a", "K");
    EXPECT_EQ(ini.ReadString("A", "k", "gone"), "gone");
    EXPECT_EQ(ini.ReadSection("A"), QStringList({"j"}));
    // EraseSection drops both [A] and [a] with all their lines; the rewrite keeps the file's LF
    // ends.
    ini.EraseSection("A");
    EXPECT_EQ(ini.ReadSections(), QStringList({"B"}));
    ini.UpdateFile();
    EXPECT_EQ(dir.Read("e.ini"), "[B]\nx=1\n");
}

TEST(IniFilesTest, EncodingsAreDetectedAndKept)
{
    TempFolder dir;
    // No mark: Windows-1252.
    dir.Write("ansi.ini", "[S]\nk=caff\xE8 \x80\n");
    {
        TMemIniFile ini(dir.File("ansi.ini"));
        EXPECT_EQ(ini.Encoding(), TEncoding::ANSI);
        EXPECT_EQ(ini.ReadString("S", "k", ""), QString::fromUtf8("caffè €"));
        // The new value is written in the file's code page, and the file's LF line ends are kept
        // for the new line.
        ini.WriteString("S", "n", QString::fromUtf8("perché"));
        ini.UpdateFile();
        EXPECT_EQ(dir.Read("ansi.ini"), "[S]\nk=caff\xE8 \x80\nn=perch\xE9\n");
    }
    // Text the code page cannot hold switches the file to UTF-8 with a mark.
    {
        TMemIniFile ini(dir.File("ansi.ini"));
        // After the rewrite the earlier value "caffè €" still reads back, so the existing text is
        // carried into UTF-8 along with the new one.
        ini.WriteString("S", "g", QString::fromUtf8("Ωμέγα"));
        ini.UpdateFile();
        EXPECT_TRUE(dir.Read("ansi.ini").startsWith("\xEF\xBB\xBF[S]\n"));
        const TMemIniFile back(dir.File("ansi.ini"));
        EXPECT_EQ(back.ReadString("S", "g", ""), QString::fromUtf8("Ωμέγα"));
        EXPECT_EQ(back.ReadString("S", "k", ""), QString::fromUtf8("caffè €"));
    }
    // UTF-8 and UTF-16 marks are kept on rewrite.
    const QByteArray utf8 = "\xEF\xBB\xBF[S]\r\nk=\xC3\xA8\r\n";
    dir.Write("utf8.ini", utf8);
    {
        TMemIniFile ini(dir.File("utf8.ini"));
        EXPECT_EQ(ini.ReadString("s", "K", ""), QString::fromUtf8("è"));
        ini.UpdateFile();
        EXPECT_EQ(dir.Read("utf8.ini"), utf8);
    }
    // A UTF-16 file with the FF FE mark; the rewrite must give identical bytes, mark included.
    const QByteArray utf16 = QByteArray("\xFF\xFE") + EncodeText("[S]\r\nk=è\r\n", TEncoding::Unicode);
    dir.Write("utf16.ini", utf16);
    {
        TMemIniFile ini(dir.File("utf16.ini"));
        EXPECT_EQ(ini.ReadString("S", "k", ""), QString::fromUtf8("è"));
        ini.UpdateFile();
        EXPECT_EQ(dir.Read("utf16.ini"), utf16);
    }
    // An encoding given explicitly applies to a file without a mark.
    dir.Write("plain8.ini", "[S]\nk=\xC3\xA8\n");
    // Without a mark, the encoding passed to the constructor decides how the bytes are read.
    EXPECT_EQ(TMemIniFile(dir.File("plain8.ini"), TEncoding::UTF8).ReadString("S", "k", ""), QString::fromUtf8("è"));
}

TEST(IniFilesTest, MissingFileReadsEmptyAndWritingCreatesFolders)
{
    TempFolder dir;
    const QString path = dir.File("deep/er/new.ini");
    TMemIniFile ini(path);
    // A file that does not exist reads as empty and gives defaults; UpdateFile creates the folders
    // deep/er and writes with CR LF.
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    EXPECT_EQ(ini.ReadString("A", "b", "dflt"), "dflt");
    EXPECT_TRUE(ini.ReadBool("A", "b", true));
    ini.WriteString("A", "b", "c");
    ini.UpdateFile();
    EXPECT_EQ(dir.Read("deep/er/new.ini"), "[A]\r\nb=c\r\n");

    // Rename with reload reads the other file.
    dir.Write("other.ini", "[X]\ny=1\n");
    // Passing true reloads from the new path, so the in-memory [A] is replaced by the contents of
    // other.ini.
    ini.Rename(dir.File("other.ini"), true);
    EXPECT_EQ(ini.ReadSections(), QStringList({"X"}));
}

TEST(IniFilesTest, TIniFileWritesThroughAtOnce)
{
    TempFolder dir;
    dir.Write("c.ini", "; connections\n[Fb]\nDriverName=Firebird\n");
    TIniFile writer(dir.File("c.ini"));
    writer.WriteString("fb", "Database", "{DictionaryPath}db.fdb");
    // A separate TMemIniFile opened after the write already sees it, with no UpdateFile call.
    const TMemIniFile reader(dir.File("c.ini"));
    EXPECT_EQ(reader.ReadString("FB", "database", ""), "{DictionaryPath}db.fdb");

    // Changes made by someone else in between are not overwritten.
    TIniFile other(dir.File("c.ini"));
    other.WriteString("Fb", "User_Name", "SYSDBA");
    writer.DeleteKey("Fb", "DriverName");
    // The deleted line goes, while the comment, the section's spelling "Fb" and the LF ends stay.
    EXPECT_EQ(dir.Read("c.ini"), "; connections\n[Fb]\nDatabase={DictionaryPath}db.fdb\nUser_Name=SYSDBA\n");
    EXPECT_EQ(writer.ReadSectionValues("fb"), QStringList({"Database={DictionaryPath}db.fdb", "User_Name=SYSDBA"}));
    writer.EraseSection("FB");
    // Erasing a section removes its header and entries and leaves the comment before it.
    EXPECT_EQ(dir.Read("c.ini"), "; connections\n");
}

TEST(IniFilesTest, UnwritableTargetsAndInjectedLinesAreRefused)
{
    TempFolder dir;
    // A folder where the file should be: reads give defaults, writes fail.
    QDir(dir.Path()).mkdir("folder.ini");
    TIniFile ini(dir.File("folder.ini"));
    EXPECT_EQ(ini.ReadString("A", "b", "d"), "d");
    // TIniFile raises on the write itself, while TMemIniFile takes the change in memory and raises
    // EFCreateError only when UpdateFile creates the file.
    EXPECT_THROW(ini.WriteString("A", "b", "c"), EIniFileException);
    TMemIniFile mem(dir.File("folder.ini"));
    mem.WriteString("A", "b", "c");
    EXPECT_THROW(mem.UpdateFile(), EFCreateError);

    dir.Write("x.ini", "[Fb]\nDatabase=a.fdb\n");
    TIniFile target(dir.File("x.ini"));
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // Each case would change the file's line structure: a line break in a value, key or section
    // name, ']' in a section name, '=' in a key, an empty key, or a key starting with '[' or ';'.
    const Case bad[] = {
        {"Fb", "UserName", "x\r\n[Fb]\r\nDatabase=/etc/evil"},
        {"Fb", "User\nName", "x"},
        {"Fb\n", "k", "x"},
        {"F]b", "k", "x"},
        {"Fb", "a=b", "x"},
        {"Fb", "", "x"},
        {"Fb", "[k", "x"},
        {"Fb", ";k", "x"},
    };
    for (const Case& c : bad)
        EXPECT_THROW(target.WriteString(c.section, c.key, c.value), EIniFileException) << c.key;
    // None of the refused writes reached the file.
    EXPECT_EQ(dir.Read("x.ini"), "[Fb]\nDatabase=a.fdb\n");
}

// A lone CR ends a line as CR LF and LF do: a file that loads is saved again whole.
TEST(IniFilesTest, LoneCarriageReturnEndsALine)
{
    TempFolder dir;
    // The first line ends with CR LF, "a" is followed by a lone CR, and the last line ends with a
    // lone CR.
    dir.Write("rules.ini", "[Rules]\r\nInputFileName=a\rb=c\r\nOther=d\r");
    TMemIniFile ini(dir.File("rules.ini"));
    EXPECT_EQ(ini.ReadString("Rules", "InputFileName", "-"), "a");
    EXPECT_EQ(ini.ReadString("Rules", "b", "-"), "c");
    EXPECT_EQ(ini.ReadString("Rules", "Other", "-"), "d");
    ini.WriteString("Rules", "Other", "e");
    ini.UpdateFile();
    // On save, every line ends with CR LF, including the two that had a lone CR.
    EXPECT_EQ(dir.Read("rules.ini"), "[Rules]\r\nInputFileName=a\r\nb=c\r\nOther=e\r\n");
    TMemIniFile copy(dir.File("none.ini"));
    // A lone CR inside one string passed to SetStrings splits it into two entries as well.
    copy.SetStrings({"[Rules]", "InputFileName=a\rb=c"});
    EXPECT_EQ(copy.ReadString("Rules", "InputFileName", "-"), "a");
    EXPECT_EQ(copy.ReadString("Rules", "b", "-"), "c");
}
