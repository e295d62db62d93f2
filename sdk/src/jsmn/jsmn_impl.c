/* The one translation unit that holds the jsmn tokenizer (a header-only
   library). */
#define JSMN_IMPLEMENTATION
#include "orvane/jsmn/jsmn_config.h"
