#include <gtest/gtest.h>
#include <QApplication>

int main(int argc, char** argv)
{
    // Widget and font code needs an application object; tests never need a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
