/* The one translation unit that holds the jsmn tokenizer (a header-only
   library). */
#define JSMN_IMPLEMENTATION
#include "jsmn/jsmn_config.h"
