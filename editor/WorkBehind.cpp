#include "editor/WorkBehind.h"

WorkBehind::~WorkBehind() {
    find.reset();
    load.reset();
    if (save)
        save->Wait();
    save.reset();
}
