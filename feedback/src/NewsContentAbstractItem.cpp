// Feedback::NewsContentAbstractItem: the meta-object lives in this unit.
#include "Feedback/NewsContentAbstractItem.h"
