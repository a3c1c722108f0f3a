#include "manager/attribute_selector.h"

void SelectAttributes(Kit&, LanguageObject&) {}
