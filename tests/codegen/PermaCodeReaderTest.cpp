#include "PermaCodeReader.h"
#include "PermaCodeRoutines.h"
#include "PermaStringStream.h"
#include "TextCodecs.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace corvix;

namespace {

QStringList Tokens(const QString& text)
{
    TPermaCodeReader reader(text);
    QStringList tokens;
    for (QString token = reader.ReadToken(); !token.isEmpty(); token = reader.ReadToken())
        tokens.append(token);
    return tokens;
}

// The error a reading step raises.
template <class Step>
EPermaCodeError ErrorOf(Step step)
{
    try {
        step();
    } catch (const EPermaCodeError& error) {
        return error;
    }
    ADD_FAILURE() << "no error";
    return EPermaCodeError({}, {}, esWarning);
}

}  // namespace

TEST(PermaCodeReaderTest, TokensSkipCommentsAndKeepStrings)
{
    struct Case {
        const char* text;
        QStringList tokens;
    };
    const Case cases[] = {
        {"a{note}b", {"ab"}},
        {"a{x}{y}b", {"ab"}},
        {"a{x}(*y*)b c", {"ab", "c"}},
        {"a{x}{y} b", {"a", "b"}},
        {"a (*x*) b", {"a", "b"}},
        {"a // rest\r\nb", {"a", "b"}},
        {"a // rest\nb", {"a", "b"}},
        {"{a}{b}(*c*)x", {"x"}},
        {"{$mode objfpc}unit X;", {"unit", "X", ";"}},
        {"s := 'http://x';", {"s", ":", "=", "'http://x'", ";"}},
        {"c := '{' + \"(*\";", {"c", ":", "=", "'{'", "+", "\"(*\"", ";"}},
        {"'it''s' #13#10", {"'it''s'", "#13#10"}},
        {"x := 1.5e3 + .5;", {"x", ":", "=", "1.5e3", "+", ".5", ";"}},
        {"array[0..9]", {"array", "[", "0", ".", ".9", "]"}},
        {"caf\u00e9", {"caf", "\u00e9"}},
        {"// only a comment", {}},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(Tokens(text), c.tokens) << c.text;
        // Skipping passes the same tokens, to the same places, without making them.
        TPermaCodeReader reading(text);
        TPermaCodeReader skipping(text);
        for (;;) {
            const QString token = reading.ReadToken();
            QChar first;
            ASSERT_EQ(skipping.SkipToken(first), !token.isEmpty()) << c.text;
            EXPECT_EQ(skipping.TokenPos().Offset, reading.TokenPos().Offset) << c.text;
            EXPECT_EQ(skipping.Here().Offset, reading.Here().Offset) << c.text;
            EXPECT_EQ(skipping.Here().Column, reading.Here().Column) << c.text;
            if (token.isEmpty())
                break;
            EXPECT_EQ(first, token[0]) << c.text;
        }
    }
}

TEST(PermaCodeReaderTest, NamesReadShareBlocksYetActAsStringsOfTheirOwn)
{
    // Enough names to fill several blocks, one longer than any block.
    QString text = QStringLiteral("alpha beta");
    const QString longName = QString(3000, u'n');
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral(" name%1").arg(i);
    text += u' ' + longName + QStringLiteral(" end");
    QStringList names;
    {
        TPermaCodeReader reader(text);
        for (QString token = reader.ReadToken(); !token.isEmpty(); token = reader.ReadToken())
            names.append(token);
    }
    // Each is its characters followed by a null, and outlives the reader.
    ASSERT_EQ(names.size(), 404);
    EXPECT_EQ(names[0], QStringLiteral("alpha"));
    EXPECT_EQ(names[401], QStringLiteral("name399"));
    EXPECT_EQ(names[402], longName);
    for (const QString& name : std::as_const(names))
        EXPECT_EQ(name.utf16()[name.size()], 0) << name.toStdString();
    // A change to one, as the only holder of its block or not, leaves the others as they were.
    QString first = names.takeFirst();
    first += QStringLiteral("X");
    EXPECT_EQ(first, QStringLiteral("alphaX"));
    EXPECT_EQ(names[0], QStringLiteral("beta"));
    names[0].append(QStringLiteral("Y"));
    names[0][0] = u'B';
    EXPECT_EQ(names[0], QStringLiteral("BetaY"));
    EXPECT_EQ(names[1], QStringLiteral("name0"));
    const QStringList kept{names[1]};
    names.clear();
    QString last = kept[0];
    last += QStringLiteral("Z");
    EXPECT_EQ(kept[0], QStringLiteral("name0"));
    EXPECT_EQ(last, QStringLiteral("name0Z"));
}

TEST(PermaCodeReaderTest, ANameReadAgainIsReadFromTheTextAsItStandsNow)
{
    QString text = QStringLiteral("Alpha Beta");
    TPermaCodeReader reader(text);
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("Alpha"));
    reader.UnreadToken();
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("Alpha"));
    // The same place of another text, a name of the same length.
    reader.SetText(QStringLiteral("Gamma Delta"));
    reader.Restore({1, 1, 0});
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("Gamma"));
    // A name split by a comment is read whole.
    reader.SetText(QStringLiteral("Al{x}pha"));
    reader.Restore({1, 1, 0});
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("Alpha"));
}

TEST(PermaCodeReaderTest, PositionsCountLinesAndColumnsForBothLineEnds)
{
    // Offset, line and column of each token: a line feed alone starts column 1 as well.
    struct Case {
        const char* text;
        QList<TPermaTextPos> positions;
    };
    const Case cases[] = {
        {"ab cd", {{1, 1, 0}, {4, 1, 3}}},    {"ab\r\n  cd", {{1, 1, 0}, {3, 2, 6}}},
        {"ab\n  cd", {{1, 1, 0}, {3, 2, 5}}}, {"{x\ny} ab\n\tc", {{4, 2, 6}, {2, 3, 10}}},
        {"a\r\r\nb", {{1, 1, 0}, {1, 2, 4}}},
    };
    for (const Case& c : cases) {
        TPermaCodeReader reader(QString::fromUtf8(c.text));
        QList<TPermaTextPos> positions;
        while (!reader.ReadToken().isEmpty())
            positions.append(reader.TokenPos());
        EXPECT_EQ(positions, c.positions) << c.text;
    }
}

TEST(PermaCodeReaderTest, BackCharAndRestoreKeepExactColumns)
{
    TPermaCodeReader reader(QStringLiteral("ab\ncd"));
    while (!reader.Finished())
        reader.ReadChar();
    EXPECT_EQ(reader.Here(), (TPermaTextPos{3, 2, 5}));
    reader.BackChar();
    reader.BackChar();
    EXPECT_EQ(reader.Here(), (TPermaTextPos{1, 2, 3}));
    reader.BackChar();
    EXPECT_EQ(reader.Here(), (TPermaTextPos{3, 1, 2}));
    // The stream position maps onto the text index.
    reader.SetPosition({2, 1, 1});
    EXPECT_EQ(reader.ReadChar(), u'b');
    EXPECT_EQ(reader.GetStreamPos(), 4);
}

TEST(PermaCodeReaderTest, ReadsTheWholeStreamFromItsStart)
{
    auto* stream = new TPermaStringStream(QStringLiteral("unit A;"));
    stream->SetPosition(6);
    TPermaCodeReader reader(stream, true);
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("unit"));
    EXPECT_EQ(reader.Text(), QStringLiteral("unit A;"));
}

TEST(PermaCodeReaderTest, StatementHelpers)
{
    TPermaCodeReader reader(QStringLiteral("x := 'a;b'; { c; } y ;  z"));
    EXPECT_EQ(reader.ReadStatement(), QStringLiteral("x := 'a;b';"));
    EXPECT_EQ(reader.ReadRestOfStatement(), QStringLiteral("  y "));
    EXPECT_TRUE(reader.ReadEndOfStatement(false));
    EXPECT_FALSE(reader.ReadEndOfStatement(false));
    EXPECT_EQ(reader.NextChar(), u'z');
    EXPECT_EQ(ErrorOf([&] { reader.ReadEndOfStatement(true); }).Message(), QStringLiteral("Expected ';'"));

    TPermaCodeReader values(QStringLiteral("  'it''s' rest"));
    EXPECT_EQ(values.ReadStringValue(), QStringLiteral("it''s"));
    EXPECT_EQ(values.ReadStringValue(), QString());
    EXPECT_EQ(values.ReadToken(), QStringLiteral("rest"));

    TPermaCodeReader matching(QStringLiteral("begin end"));
    EXPECT_EQ(matching.ReadTokenMatching(QStringLiteral("BEGIN")), QStringLiteral("begin"));
    const EPermaCodeError error = ErrorOf([&] { matching.ReadTokenMatching(QStringLiteral("then")); });
    EXPECT_EQ(error.Message(), QStringLiteral("Expected 'then'"));
    EXPECT_EQ(error.Position(), (TPermaTextPos{7, 1, 6}));
    EXPECT_EQ(matching.ReadToken(), QStringLiteral("end"));

    TPermaCodeReader ignoring(QStringLiteral("; ; ;x"));
    EXPECT_EQ(ignoring.ReadTokenIgnoring(QStringLiteral(";")), QStringLiteral("x"));

    TPermaCodeReader macros(QStringLiteral("CRLF 'text'"));
    const QStringList pairs{QStringLiteral("crlf"), QStringLiteral("#13#10")};
    EXPECT_EQ(macros.ReadMacro(pairs), QStringLiteral("#13#10"));
    EXPECT_EQ(macros.ReadMacro(pairs), QStringLiteral("'text'"));

    TPermaCodeReader finding(QStringLiteral("abc DEF"));
    EXPECT_FALSE(finding.Find(QStringLiteral("xyz")));
    EXPECT_EQ(finding.Here().Offset, 0);
    EXPECT_TRUE(finding.Find(QStringLiteral("def")));
    EXPECT_EQ(finding.Here(), (TPermaTextPos{5, 1, 4}));
}

TEST(PermaCodeReaderTest, IntegersTakeASign)
{
    TPermaCodeReader reader(QStringLiteral("12 -1 x"));
    EXPECT_EQ(reader.ReadInteger(), 12);
    EXPECT_EQ(reader.ReadInteger(), -1);
    EXPECT_EQ(ErrorOf([&] { reader.ReadInteger(); }).Message(), QStringLiteral("Expected integer value"));
}

TEST(PermaCodeReaderTest, UnclosedCommentsAndStringsRaiseWhereTheyOpen)
{
    struct Case {
        const char* text;
        const char* message;
        TPermaTextPos position;
    };
    const Case cases[] = {
        {"a\r\n  { never closed", "Expected '}'", {3, 2, 5}},
        {"a (* never", "Expected '*)'", {3, 1, 2}},
        {"x := 'open", "Expected '''", {6, 1, 5}},
        {"x := \"open", "Expected '\"'", {6, 1, 5}},
    };
    for (const Case& c : cases) {
        TPermaCodeReader reader(QString::fromUtf8(c.text));
        const EPermaCodeError error = ErrorOf([&] {
            while (!reader.ReadToken().isEmpty()) {
            }
        });
        EXPECT_EQ(error.Message(), QString::fromUtf8(c.message)) << c.text;
        EXPECT_EQ(error.Position(), c.position) << c.text;
        EXPECT_EQ(error.Severity(), esWarning);
    }
    // A "//" comment on the last line runs to the end without error.
    TPermaCodeReader reader(QStringLiteral("a // end"));
    reader.ReadToken();
    EXPECT_TRUE(reader.ReadToken().isEmpty());
    EXPECT_TRUE(reader.Finished());
}

TEST(PermaCodeReaderTest, FlagDirectivesInAndOut)
{
    const QMetaEnum flags = QMetaEnum::fromType<TPermaCodeProcFlag>();
    TPermaCodeReader reader(QStringLiteral("virtual; OVERLOAD ;  stdcall; inline;"));
    uint read = 0;
    EXPECT_TRUE(reader.ReadFlags(read, flags, QStringLiteral("pf")));
    EXPECT_EQ(read, ProcFlag(pfVirtual) | ProcFlag(pfOverload) | ProcFlag(pfStdCall));
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("inline"));
    uint none = 0;
    EXPECT_FALSE(reader.ReadFlags(none, flags, QStringLiteral("pf")));

    TPermaCodeWriter writer;
    writer.WriteFlags(0, flags, QStringLiteral("pf"));
    writer.WriteFlags(ProcFlag(pfOverride) | ProcFlag(pfVirtual), flags, QStringLiteral("pf"));
    EXPECT_EQ(writer.DataString(), QStringLiteral(" Virtual; Override;"));
}

TEST(PermaCodeReaderTest, WriterMarginAndOrigin)
{
    TPermaCodeWriter writer;
    writer.Indent();
    writer.WriteLn();
    writer.WriteLn(QStringLiteral("a"));
    writer.Unindent();
    writer.Write(QStringLiteral("b"));
    EXPECT_EQ(writer.DataString(), QStringLiteral("  \r\n  a\r\nb"));
    EXPECT_EQ(writer.Position(), (TPermaTextPos{2, 3, 10}));

    // Line ends inside one text: every line but an empty one after a line feed gets the margin.
    TPermaCodeWriter lines;
    lines.Indent();
    lines.Write(QStringLiteral("ab\r\n\r\ncd\n\nef"));
    EXPECT_EQ(lines.DataString(), QStringLiteral("  ab\r\n  \r\n  cd\n\n  ef"));
    EXPECT_EQ(lines.Position(), (TPermaTextPos{5, 5, 20}));

    // Written for a place further into a larger text.
    TPermaCodeWriter placed;
    placed.SetOrigin({5, 10, 200});
    placed.Write(QStringLiteral("xy"));
    EXPECT_EQ(placed.Position(), (TPermaTextPos{7, 10, 202}));
    EXPECT_EQ(placed.Here(), placed.Position());
    EXPECT_EQ(placed.DataString(), QStringLiteral("xy"));
}

// A text written whole comes out as its characters written one by one: each line end found
// wherever it stands in texts of every length up to a few blocks, among characters that share a
// byte with a line end or come next to one.
TEST(PermaCodeReaderTest, WriterFindsEachLineEndInAText)
{
    const QString filler =
        QStringLiteral("ab") + QChar(0x0D0A) + QChar(0x0A00) + QChar(0x000B) + QChar(0x0D00) + QStringLiteral("xyz");
    for (const QString& lineEnd : {QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral("\r")}) {
        for (qsizetype size = 1; size <= 26; ++size) {
            for (qsizetype at = -1; at < size; ++at) {
                QString text;
                for (qsizetype i = 0; i < size; ++i)
                    text += filler[i % filler.size()];
                if (at >= 0)
                    text.replace(at, 1, lineEnd);
                SCOPED_TRACE(text.toStdString());
                TPermaCodeWriter whole;
                TPermaCodeWriter single;
                for (TPermaCodeWriter* writer : {&whole, &single}) {
                    writer->Indent();
                    writer->Write(u"-");
                }
                whole.Write(text);
                for (const QChar ch : text)
                    single.WriteChar(ch);
                EXPECT_EQ(whole.DataString(), single.DataString());
                EXPECT_EQ(whole.Position(), single.Position());
            }
        }
    }
}

// Parts written together, and a line with its break, come out as the same texts written one by
// one: at the margin or past it, empty, with line ends among them, with either usual line break
// and another one.
TEST(PermaCodeReaderTest, WriterPartsAndLinesAsTheirPiecesOneByOne)
{
    const std::vector<std::vector<QString>> cases{
        {},
        {QString(), QString()},
        {QStringLiteral("ab"), QString(), QStringLiteral(": "), QStringLiteral("c;")},
        {QStringLiteral("ab"), QStringLiteral("c\r\nd")},
        {QStringLiteral("\nab"), QStringLiteral("cd")},
        {QString(), QStringLiteral("\r"), QStringLiteral("x")},
        {QString(40, u'y'), QStringLiteral("z")},
    };
    for (const QString& lineBreak : {QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral(";\n")})
        for (const bool atMargin : {true, false})
            for (const std::vector<QString>& parts : cases) {
                SCOPED_TRACE((lineBreak + u'|' + QStringList(parts.begin(), parts.end()).join(u'|')).toStdString());
                TPermaCodeWriter together;
                TPermaCodeWriter single;
                for (TPermaCodeWriter* writer : {&together, &single}) {
                    writer->SetLineBreak(lineBreak);
                    writer->Indent();
                    if (!atMargin)
                        writer->Write(u"-");
                }
                const std::vector<QStringView> views(parts.begin(), parts.end());
                together.WriteParts(views);
                for (const QString& part : parts)
                    single.Write(part);
                EXPECT_EQ(together.DataString(), single.DataString());
                EXPECT_EQ(together.Position(), single.Position());
                const QString line = parts.empty() ? QString() : parts.back();
                together.WriteLn(line);
                for (const QChar ch : line + lineBreak)
                    single.WriteChar(ch);
                EXPECT_EQ(together.DataString(), single.DataString());
                EXPECT_EQ(together.Position(), single.Position());
            }
}

// A run on the next line is what the line break, the margin and the run one by one give, and
// starts where the margin ends: on either stream, past the margin or at it, with a margin wider
// than the blanks at hand, and with a run that holds a line end.
TEST(PermaCodeReaderTest, WriterOnNextLineAsItsPiecesOneByOne)
{
    const QString runs[] = {QStringLiteral("ab: c;"), QString(), QStringLiteral("c\r\nd")};
    for (const QString& lineBreak : {QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral(";\n")})
        for (const int margin : {0, 4, 70})
            for (const bool atMargin : {true, false})
                for (const bool own : {true, false})
                    for (const QString& run : runs) {
                        SCOPED_TRACE((lineBreak + u'|' + QString::number(margin) + u'|' + run).toStdString());
                        TPermaStringStream stream;
                        TPermaCodeWriter given(&stream, false);
                        TPermaCodeWriter ownWriter;
                        TPermaCodeWriter& together = own ? ownWriter : given;
                        TPermaCodeWriter single;
                        for (TPermaCodeWriter* writer : {&together, &single}) {
                            writer->SetLineBreak(lineBreak);
                            writer->SetOrigin({2, 3, 40});
                            // A line first, which leaves the stream room behind its end.
                            writer->WriteLn(u"lead");
                            writer->SetMargin(margin);
                            if (!atMargin)
                                writer->Write(u"x");
                        }
                        const TPermaTextPos start = together.WriteOnNextLine(run);
                        single.WriteLn();
                        single.WriteMargin();
                        EXPECT_EQ(start, single.Position());
                        single.Write(run);
                        EXPECT_EQ(own ? ownWriter.DataString() : stream.DataString(), single.DataString());
                        EXPECT_EQ(together.Position(), single.Position());
                        EXPECT_EQ(together.Here(), single.Position());
                    }
}

// A writer that starts again writes what a new one writes, and its text is what decoding its
// bytes gives: a leading byte order mark dropped, a lone surrogate kept.
TEST(PermaCodeReaderTest, WriterStartsAgainAsNew)
{
    const QString cases[] = {QString(), QString(QChar(0xFEFF)) + QStringLiteral("ab"),
                             QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xFEFF),
                             QStringLiteral("x\r\ny\nz")};
    TPermaCodeWriter used;
    // Started again with its line break, margin and origin given at once.
    TPermaCodeWriter placed;
    const QString lineBreaks[] = {QStringLiteral("\r\n"), QStringLiteral("\n")};
    for (const QString& text : cases) {
        for (const QString& lineBreak : lineBreaks) {
            SCOPED_TRACE((text + u'|' + lineBreak).toStdString());
            used.Restart();
            placed.Restart(lineBreak, 2, {3, 4, 50});
            TPermaCodeWriter fresh;
            for (TPermaCodeWriter* writer : {&used, &fresh}) {
                // Carriage return and line feed are what starting again gives.
                if (lineBreak != u"\r\n")
                    writer->SetLineBreak(lineBreak);
                writer->Indent();
                writer->SetOrigin({3, 4, 50});
            }
            for (TPermaCodeWriter* writer : {&used, &fresh, &placed}) {
                writer->WriteLn(text);
                writer->Write(text);
            }
            const auto* stream = dynamic_cast<TStringStream*>(fresh.Stream());
            ASSERT_NE(stream, nullptr);
            EXPECT_EQ(fresh.DataString(), DecodeText(stream->Bytes(), TEncoding::Unicode));
            EXPECT_EQ(used.DataString(), fresh.DataString());
            EXPECT_EQ(used.Position(), fresh.Position());
            EXPECT_EQ(placed.DataString(), fresh.DataString());
            EXPECT_EQ(placed.Position(), fresh.Position());
            // Left with a margin, an origin and another line break for the next.
            for (TPermaCodeWriter* writer : {&used, &placed}) {
                writer->SetLineBreak(QStringLiteral("\r"));
                writer->Indent();
                writer->SetOrigin({9, 9, 90});
            }
        }
    }
}

// The writer on its own stream puts what it writes where a writer on a stream it was given puts
// it: at the end, over bytes behind a position moved back, and across the growth of the stream,
// with room reserved beforehand or none.
TEST(PermaCodeReaderTest, WriterOnItsOwnStreamWritesAsOnAGivenOne)
{
    const QString longLine(3000, u'x');
    const std::function<void(TPermaCodeWriter&)> steps[] = {
        [](TPermaCodeWriter& w) {
            w.Indent();
            w.WriteLn(u"ab");
            w.Write(u"cd\r\nef");
        },
        [](TPermaCodeWriter& w) {
            w.Write(u"abcdef");
            w.SetPosition({3, 1, 2});
            w.Write(u"XY");
        },
        [](TPermaCodeWriter& w) {
            w.Write(u"abcdef");
            w.SetPosition({5, 1, 4});
            w.WriteLn(u"XYZ");
        },
        [&longLine](TPermaCodeWriter& w) {
            for (int i = 0; i < 5; ++i)
                w.WriteLn(longLine);
            w.SetPosition({1, 2, 3002});
            w.Write(u"y");
        },
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        TPermaCodeWriter own;
        TPermaStringStream stream;
        TPermaCodeWriter given(&stream, false);
        steps[i](own);
        steps[i](given);
        EXPECT_EQ(own.DataString(), stream.DataString());
        EXPECT_EQ(own.Position(), given.Position());
        EXPECT_EQ(own.Here(), own.Position());
        EXPECT_EQ(given.Here(), given.Position());
    }
}
