#pragma once
/* MD5 message digest (RFC 1321) behind a three-call C interface.
 * The state is a plain value: a copy goes on independently, so a digest of
 * "everything so far" is md5_finish of a copy. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint8_t md5_byte_t;
typedef uint32_t md5_word_t;

typedef struct md5_state_s {
    md5_word_t count[2]; /* message length in bits, low word first */
    md5_word_t abcd[4];  /* chaining words A, B, C, D */
    md5_byte_t buf[64];  /* a block not yet complete */
} md5_state_t;

void md5_init(md5_state_t* state);
/* A count of 0 or less adds nothing. */
void md5_append(md5_state_t* state, const md5_byte_t* data, int count);
/* Pads, writes the 16-byte digest; the state is spent afterwards. */
void md5_finish(md5_state_t* state, md5_byte_t digest[16]);

#ifdef __cplusplus
}
#endif
