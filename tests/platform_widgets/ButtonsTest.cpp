/*
 * Checks that a TBitBtn keeps the whole glyph strip but builds its icon from it. With two glyphs
 * the left half is the normal face and the right half the disabled one.
 */
#include "Buttons.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace corvix {
namespace {

TEST(BitBtn, AStripOfTwoGlyphsShowsTheFirstAndTheSecondWhenDisabled)
{
    QPixmap strip(20, 10);
    strip.fill(Qt::red);
    {
        QPainter p(&strip);
        // The left half stays red and the right half turns gray, so two 10-pixel glyphs can be
        // told apart by colour when sampled at (5, 5).
        p.fillRect(10, 0, 10, 10, Qt::gray);
    }
    TBitBtn button;
    button.SetNumGlyphs(2);
    button.SetGlyph(strip);
    EXPECT_EQ(button.Glyph().width(), 20) << "the glyph is kept whole";
    const QImage face = button.icon().pixmap(QSize(10, 10), QIcon::Normal).toImage();
    const QImage disabled = button.icon().pixmap(QSize(10, 10), QIcon::Disabled).toImage();
    ASSERT_EQ(face.size(), QSize(10, 10));
    EXPECT_EQ(face.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(disabled.pixelColor(5, 5), QColor(Qt::gray));
    // One glyph, or a strip that does not divide: the whole picture.
    button.SetNumGlyphs(3);
    // Three glyphs do not divide a 20-pixel strip, so the icon's first size is the full 20 by 10
    // picture.
    button.SetGlyph(strip);
    EXPECT_EQ(button.icon().availableSizes().value(0), QSize(20, 10));
}

}  // namespace
}  // namespace corvix
