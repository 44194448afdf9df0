// The baseline of the idle memory benchmark: an empty Qt window, shown at the width and height
// given on the command line, doing nothing until it is ended.
#include <QApplication>
#include <QWidget>

#include <cstdlib>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    if (argc == 3)
        window.resize(std::atoi(argv[1]), std::atoi(argv[2]));
    window.show();
    return QApplication::exec();
}
