#include "editor/WorkBehind.h"

WorkBehind::~WorkBehind() {
    find.reset();
    copy.reset();
    sums.reset();
    load.reset();
    if (save)
        save->Wait();
    save.reset();
}
