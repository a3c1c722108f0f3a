#include "manager/object_list.h"

void ListObjects(Kit&) {}
