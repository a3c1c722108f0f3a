#include "manager/sort_objects.h"

void SortObjects(Kit&, uint8_t) {}
void SortObjects(Kit&, uint8_t, ObjectFile&) {}
