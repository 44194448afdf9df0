// Stands for a header of ours that brings Qt in on the way: whoever includes it may use Qt with
// no include line of its own to show it.
#pragma once

#include <QString>
