/*
 * Hands out one shared, changeable set of limits, built on first call.
 */
#include "storage/BackgroundLimits.h"

TBackgroundLimits& BackgroundLimits() {
    static TBackgroundLimits limits;
    return limits;
}
