// A planted fault for the layer check's self-test: a Qt call in a library that must be free of
// Qt, reached through another header, so that only the library's symbols show it.
#include "tests/layers/planted/PlantedQtType.h"

#include <string>

std::string PlantedNumberText(int value) {
    return QString::number(value).toStdString();
}
