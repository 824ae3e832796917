// The explorer benchmark: runs every registered part (ExplorerBench.h).

#include "ExplorerBench.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int largest = argc > 1 ? std::atoi(argv[1]) : 100000;
    for (const explorerbench::TPart& part : explorerbench::Parts())
        part(largest);
    return 0;
}
