// Keeps the layers: the document's own header, from the root its library gives.
#include "document/Document.h"
