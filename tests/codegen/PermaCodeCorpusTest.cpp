/*
 * Runs the lexer and the routine reader over every unit of an installed Free Pascal source corpus,
 * each as installed and again with CR LF line ends. CorpusTexts supplies the texts.
 * TPlainPositions counts line and column per offset independently of the reader, so each token's
 * reported position can be checked against it. The second test walks each implementation section
 * token by token, hands every routine heading to a procedure reader, and checks with IsFollower
 * that the token after the routine can really follow a routine's end.
 */
#include "AsciiText.h"
#include "FpcCorpus.h"
#include "PermaCodeRoutines.h"
#include "PermaCodeSections.h"

#include <gtest/gtest.h>

using namespace corvix;

namespace {

// Each unit as it is installed and with CR LF line ends.
QList<std::pair<QString, QString>> CorpusTexts()
{
    QList<std::pair<QString, QString>> texts;
    const QStringList paths = fpccorpus::UnitPaths();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // A unit missing from the installation is reported as a failure but does not stop the
        // other units from being tested.
        if (paths[i].isEmpty()) {
            ADD_FAILURE() << "fpc-source-3.2.2 lacks " << fpccorpus::Units()[i].toStdString();
            continue;
        }
        const QString text = fpccorpus::ReadUnit(paths[i]);
        texts.append({paths[i], text});
        QString crlf = text;
        // Text is first folded to LF so existing CR LF pairs are not doubled, then every LF
        // becomes CR LF.
        crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
        // A unit already in CR LF form converts to itself and is not added a second time.
        if (crlf != text)
            texts.append({paths[i] + QStringLiteral(" (CR LF)"), crlf});
    }
    return texts;
}

// Line and column of every offset by a plain count: a line feed starts a line, a carriage
// return or line feed starts column 1.
struct TPlainPositions {
    // Both lists are indexed by offset and hold one more entry than the text has characters, for
    // the offset just past the end.
    QList<int> lines;
    QList<int> columns;

    explicit TPlainPositions(const QString& text)
    {
        int line = 1;
        int column = 1;
        for (const QChar ch : text) {
            lines.append(line);
            columns.append(column);
            if (ch == u'\n')
                ++line;
            // For "a\r\nb": 'a' is at 1:1, '\r' at 1:2, '\n' at 1:1, 'b' at 2:1 and the end at
            // 2:2.
            column = ch == u'\n' || ch == u'\r' ? 1 : column + 1;
        }
        lines.append(line);
        columns.append(column);
    }
};

bool IsRoutineWord(const QString& token)
{
    for (const char16_t* word : {u"procedure", u"function", u"constructor", u"destructor"})
        if (SameTextAscii(token, word))
            return true;
    return false;
}

// What may follow a routine that ended at its own "end;".
bool IsFollower(const QString& token)
{
    // An empty token means the text ended, which is allowed after a routine.
    if (token.isEmpty() || IsRoutineWord(token))
        return true;
    for (const char16_t* word :
         {u"class", u"operator", u"type", u"var", u"const", u"resourcestring", u"threadvar", u"label",
          u"implementation", u"initialization", u"finalization", u"begin", u"end", u"generic"})
        if (SameTextAscii(token, word))
            return true;
    return false;
}

}  // namespace

TEST(PermaCodeCorpusTest, TokensOfEveryUnitAtTheirPlainPositions)
{
    const auto texts = CorpusTexts();
    ASSERT_FALSE(texts.isEmpty());
    for (const auto& [name, text] : texts) {
        const TPlainPositions plain(text);
        TPermaCodeReader reader(text);
        int tokens = 0;
        int wrong = 0;
        for (QString token = reader.ReadToken(); !token.isEmpty(); token = reader.ReadToken()) {
            const TPermaTextPos& pos = reader.TokenPos();
            ++tokens;
            // A token's first character must also be the one at its offset, so a right line and
            // column at the wrong offset still counts as wrong.
            if (pos.Line != plain.lines[pos.Offset] || pos.Column != plain.columns[pos.Offset] ||
                text[pos.Offset] != token[0])
                ++wrong;
        }
        EXPECT_TRUE(reader.Finished()) << name.toStdString();
        EXPECT_EQ(reader.Here().Line, plain.lines.last()) << name.toStdString();
        EXPECT_GT(tokens, 50) << name.toStdString();
        EXPECT_EQ(wrong, 0) << name.toStdString();
    }
}

TEST(PermaCodeCorpusTest, EveryRoutineOfTheImplementationEndsAtItsOwnEnd)
{
    int routines = 0;
    for (const auto& [name, text] : CorpusTexts()) {
        TPermaCodeImplementationSection section;
        TPermaCodeReader reader(text);
        if (!reader.Find(QStringLiteral("\nimplementation")))
            continue;
        // Reads the section word itself so the loop starts with what follows it.
        reader.ReadToken();
        QString prev;
        for (QString token = reader.ReadToken(); !token.isEmpty(); token = reader.ReadToken()) {
            // The section ends at the unit's main block, initialization, finalization or the final
            // "end.".
            if (SameTextAscii(token, u"begin") || SameTextAscii(token, u"initialization") ||
                SameTextAscii(token, u"finalization") || (SameTextAscii(token, u"end") && reader.PeekChar() == u'.'))
                break;
            if (SameTextAscii(token, u"class") && SameTextAscii(reader.NextToken(), u"operator"))
                token = reader.ReadToken();
            // Operator routines are skipped unchecked and are not counted among the routines.
            if (SameTextAscii(token, u"operator")) {
                reader.ReadStatement();
                SkipRoutineBody(reader, reader.TokenPos());
                prev = QStringLiteral(";");
                continue;
            }
            // "class" after "=" starts a type declaration, not a class routine heading.
            const bool heading = IsRoutineWord(token) || (SameTextAscii(token, u"class") && prev != u'=');
            if (!heading) {
                // Skipping whole blocks keeps words inside them from being taken as headings.
                if (reader.OpensBlock(prev, token, false))
                    reader.SkipBlock(token, reader.TokenPos());
                prev = token;
                continue;
            }
            // The heading word goes back so Read sees the whole heading.
            reader.UnreadToken();
            const TPermaTextPos start = reader.Here();
            ++routines;
            try {
                section.AddProc()->Read(reader);
                const QString follower = reader.NextToken();
                EXPECT_TRUE(IsFollower(follower))
                    << name.toStdString() << ":" << start.Line << " is followed by " << follower.toStdString();
            } catch (const EPermaCodeError& error) {
                // A failure names a place inside the text, at or after the heading.
                EXPECT_GE(error.Position().Offset, start.Offset) << name.toStdString() << ":" << start.Line;
                EXPECT_LE(error.Position().Offset, text.size());
                ADD_FAILURE() << name.toStdString() << ":" << start.Line << " " << error.Message().toStdString();
                // Resumes the scan one statement past the failed heading so a single failure does
                // not hide the rest of the unit.
                reader.Restore(start);
                reader.ReadStatement();
            }
            prev = QStringLiteral(";");
        }
    }
    // Guards against a corpus or scan that finds almost no routines and so passes vacuously.
    EXPECT_GT(routines, 1000);
}
