// A Qt header in the file session, which stays free of Qt.
#include <QObject>
