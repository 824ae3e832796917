/*
 * Tests for TVtAction. Its hint comes either from an own hint or from the caption joined with the
 * description, and the tool tip always mirrors it. Access control options are copied into an
 * object the action owns, and the function name and parameters appear as Qt properties.
 */
#include "VtAction.h"

#include <gtest/gtest.h>

namespace corvix {
namespace {

TEST(VtAction, TheHintIsTheOwnHintOrTheCaptionWithTheDescription)
{
    // Cases: a caption with a description and no own hint gives "Save to file"; an own hint wins;
    // an empty description leaves the caption alone; all empty gives empty.
    const struct {
        const char* caption;
        const char* description;
        const char* hint;
        const char* expected;
    } cases[] = {
        {"Save", "to file", "", "Save to file"},
        {"Save", "to file", "Store it", "Store it"},
        {"Save", "", "", "Save"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        TVtAction action;
        action.setText(QString::fromUtf8(c.caption));
        action.SetDescription(QString::fromUtf8(c.description));
        action.SetHint(QString::fromUtf8(c.hint));
        EXPECT_EQ(action.Hint(), QString::fromUtf8(c.expected)) << c.caption << "/" << c.description << "/" << c.hint;
        EXPECT_EQ(action.toolTip(), action.Hint()) << "the tool tip shows the hint";
    }
    // The rule follows later captions; a tool tip set from outside becomes the own hint.
    TVtAction action;
    // The description is set before the caption, showing that the hint is rebuilt when the caption
    // changes.
    action.SetDescription(QStringLiteral("to file"));
    action.setText(QStringLiteral("Save"));
    EXPECT_EQ(action.toolTip(), QStringLiteral("Save to file"));
    // A tool tip set from outside becomes the own hint, so the later caption "Salva" no longer
    // changes it.
    action.setToolTip(QStringLiteral("Translated hint"));
    EXPECT_EQ(action.Hint(), QStringLiteral("Translated hint"));
    action.setText(QStringLiteral("Salva"));
    EXPECT_EQ(action.toolTip(), QStringLiteral("Translated hint"));
}

TEST(VtAction, AccessControlOptionsAreOwnedAndCopied)
{
    TVtAction action(nullptr, QStringLiteral("acSave"));
    EXPECT_EQ(action.objectName(), QStringLiteral("acSave"));
    TVtActionAccessControlOptions* own = action.AccessControlOptions();
    EXPECT_FALSE(own->ManageVisible());
    EXPECT_FALSE(own->ManageEnabled());
    TVtActionAccessControlOptions given;
    given.SetManageVisible(true);
    action.SetAccessControlOptions(&given);
    // The same pointer comes back, so SetAccessControlOptions copies the values and the caller
    // keeps ownership of the given object.
    EXPECT_EQ(action.AccessControlOptions(), own) << "copied into the action's own object";
    EXPECT_TRUE(own->ManageVisible());
    EXPECT_FALSE(own->ManageEnabled());
    action.SetFunctionName(QStringLiteral("SAVE"));
    action.SetParameters(QStringLiteral("a=1"));
    EXPECT_EQ(action.property("FunctionName").toString(), QStringLiteral("SAVE"));
    EXPECT_EQ(action.property("Parameters").toString(), QStringLiteral("a=1"));
}

}  // namespace
}  // namespace corvix
