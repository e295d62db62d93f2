#pragma once
// How the SDK builds jsmn; every user of jsmn.h inside the SDK includes it
// through here, so the token layout is the same everywhere. The public
// headers never show jsmn's types, so no includer can build another layout.
//
// Parent links: without them jsmn finds the enclosing object by scanning
// back over all earlier tokens at every "," and closing bracket, which is
// quadratic in the number of array elements and in the nesting depth.

#define JSMN_PARENT_LINKS
#ifndef JSMN_IMPLEMENTATION
#define JSMN_HEADER   // declarations only; sdk/src/jsmn/jsmn_impl.c holds jsmn itself
#endif
#include <jsmn.h>
