/*
 * Checks conversions between TColor and QColor. A TColor holds red in its low byte and blue in its
 * high byte, clNone maps to a fully transparent QColor and back, and system colours resolve
 * through the palette passed in.
 */
#include "Colors.h"

#include <gtest/gtest.h>

#include <QPalette>

using namespace corvix;

TEST(ColorsTest, ColourValuesKeepRedInTheLowByte)
{
    struct Case {
        TColor color;
        QColor qt;
    };
    // For example, 0x123456 reads as red 0x56, green 0x34 and blue 0x12. Each case is checked in
    // both directions.
    const Case cases[] = {
        {clRed, QColor(255, 0, 0)},           {clBlue, QColor(0, 0, 255)}, {0x88FFFF, QColor(255, 255, 136)},
        {0x123456, QColor(0x56, 0x34, 0x12)}, {clBlack, QColor(0, 0, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColorToQColor(c.color), c.qt) << std::hex << c.color;
        EXPECT_EQ(QColorToColor(c.qt), c.color) << std::hex << c.color;
    }
    EXPECT_EQ(ColorToQColor(clNone).alpha(), 0);
    EXPECT_EQ(QColorToColor(QColor(Qt::transparent)), clNone);
}

TEST(ColorsTest, SystemColoursComeFromThePalette)
{
    QPalette palette;
    palette.setColor(QPalette::Base, QColor(1, 2, 3));
    palette.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
    palette.setColor(QPalette::Mid, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Highlight, QColor(0, 0x78, 0xD7));
    EXPECT_TRUE(IsSystemColor(clWindow));
    EXPECT_FALSE(IsSystemColor(clRed));
    // The palette's Base of (1, 2, 3) comes back as 0x030201, with red in the low byte.
    EXPECT_EQ(ColorToRGB(clWindow, &palette), 0x030201);
    EXPECT_EQ(ColorToRGB(clInfoBk, &palette), 0xE1FFFF);
    EXPECT_EQ(ColorToRGB(clBtnShadow, &palette), 0x808080);
    EXPECT_EQ(ColorToQColor(clHighlight, &palette), QColor(0, 0x78, 0xD7));
    // A colour that is not a system colour comes back unchanged, even with a palette given.
    EXPECT_EQ(ColorToRGB(clRed, &palette), clRed);
}
