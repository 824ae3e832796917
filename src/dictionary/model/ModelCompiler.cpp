// Build step: turns the class model kept in the source tree in its XML form into the binary
// object stream that the program carries as its model resource.
#include "PermaModel.h"

#include <QTextStream>

int main(int argc, char** argv)
{
    QTextStream errors(stderr);
    if (argc != 3) {
        errors << "usage: corvix_model_compiler <model.xml> <model binary>\n";
        return 2;
    }
    try {
        corvix::TPermaModel model;
        model.LoadFromFile(QString::fromLocal8Bit(argv[1]), corvix::sfXML);
        model.SaveToFile(QString::fromLocal8Bit(argv[2]), corvix::sfBinary);
    } catch (const corvix::Exception& e) {
        errors << argv[1] << ": " << e.Message() << '\n';
        return 1;
    }
    return 0;
}
