// The whole project builds with 64-bit file offsets and times (CMakeLists.txt). Without
// them a 32-bit build (armhf) cannot open a file past 2 GiB, may fail to read a folder
// (readdir's EOVERFLOW) and ends its dates in 2038.
#pragma once

#include <sys/types.h>

#include <ctime>

static_assert(sizeof(off_t) == 8, "off_t must be 64 bits: build with -D_FILE_OFFSET_BITS=64");
static_assert(sizeof(time_t) == 8, "time_t must be 64 bits: build with -D_TIME_BITS=64");
