// The list of all language objects, ten to a page.
#pragma once

#include "screenkit/kit.h"

void ListObjects(Kit& kit);
