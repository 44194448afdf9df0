// A Qt header in the save code, which stays free of Qt.
#include <QFile>
