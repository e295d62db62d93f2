/*
 * Computes an MD5 digest incrementally. md5_init sets up the state, md5_append takes bytes in
 * chunks of any size, and md5_finish pads the data and writes the 16-byte digest. The state holds
 * four chaining words, a 64-bit bit count split over two words, and a 64-byte buffer for a partial
 * block. Whole blocks are hashed straight from the caller's memory, and only the tail is buffered.
 * All words are little-endian, so the result does not depend on host byte order.
 */
#include "md5/md5.h"

#include <string.h>

/* F takes y's bits where x is set and z's elsewhere. G takes x's bits where z is set and y's
   elsewhere. */
#define F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define H(x, y, z) ((x) ^ (y) ^ (z))
#define I(x, y, z) ((y) ^ ((x) | ~(z)))

/* Rotates left by s and then adds b. Every s used here is between 4 and 23, so the right shift by
   32 - s never reaches 32. */
#define STEP(f, a, b, c, d, x, t, s)              \
    do {                                          \
        (a) += f((b), (c), (d)) + (x) + (t);      \
        (a) = ((a) << (s)) | ((a) >> (32 - (s))); \
        (a) += (b);                               \
    } while (0)

/* Little-endian load whatever the host order; compilers turn it into one move. */
static md5_word_t load_le32(const md5_byte_t* p)
{
    return (md5_word_t)p[0] | ((md5_word_t)p[1] << 8) | ((md5_word_t)p[2] << 16) |
           ((md5_word_t)p[3] << 24);
}

/* Inverse of load_le32: the least significant byte is stored first. */
static void store_le32(md5_byte_t* p, md5_word_t v)
{
    p[0] = (md5_byte_t)v;
    p[1] = (md5_byte_t)(v >> 8);
    p[2] = (md5_byte_t)(v >> 16);
    p[3] = (md5_byte_t)(v >> 24);
}

/* Runs the compression function over `blocks` consecutive 64-byte blocks. */
static void md5_process(md5_word_t abcd[4], const md5_byte_t* data, size_t blocks)
{
    md5_word_t a = abcd[0], b = abcd[1], c = abcd[2], d = abcd[3];
    for (; blocks > 0; --blocks, data += 64) {
        md5_word_t X[16];
        for (int i = 0; i < 16; ++i)
            X[i] = load_le32(data + 4 * i);
        /* These saved values are added back after the 64 steps. */
        const md5_word_t a0 = a, b0 = b, c0 = c, d0 = d;

        /* Four rounds of sixteen steps follow, each round using every block word once in its own
           order while a, b, c and d rotate roles. */
        STEP(F, a, b, c, d, X[0], 0xd76aa478, 7);
        STEP(F, d, a, b, c, X[1], 0xe8c7b756, 12);
        STEP(F, c, d, a, b, X[2], 0x242070db, 17);
        STEP(F, b, c, d, a, X[3], 0xc1bdceee, 22);
        STEP(F, a, b, c, d, X[4], 0xf57c0faf, 7);
        STEP(F, d, a, b, c, X[5], 0x4787c62a, 12);
        STEP(F, c, d, a, b, X[6], 0xa8304613, 17);
        STEP(F, b, c, d, a, X[7], 0xfd469501, 22);
        STEP(F, a, b, c, d, X[8], 0x698098d8, 7);
        STEP(F, d, a, b, c, X[9], 0x8b44f7af, 12);
        STEP(F, c, d, a, b, X[10], 0xffff5bb1, 17);
        STEP(F, b, c, d, a, X[11], 0x895cd7be, 22);
        STEP(F, a, b, c, d, X[12], 0x6b901122, 7);
        STEP(F, d, a, b, c, X[13], 0xfd987193, 12);
        STEP(F, c, d, a, b, X[14], 0xa679438e, 17);
        STEP(F, b, c, d, a, X[15], 0x49b40821, 22);

        STEP(G, a, b, c, d, X[1], 0xf61e2562, 5);
        STEP(G, d, a, b, c, X[6], 0xc040b340, 9);
        STEP(G, c, d, a, b, X[11], 0x265e5a51, 14);
        STEP(G, b, c, d, a, X[0], 0xe9b6c7aa, 20);
        STEP(G, a, b, c, d, X[5], 0xd62f105d, 5);
        STEP(G, d, a, b, c, X[10], 0x02441453, 9);
        STEP(G, c, d, a, b, X[15], 0xd8a1e681, 14);
        STEP(G, b, c, d, a, X[4], 0xe7d3fbc8, 20);
        STEP(G, a, b, c, d, X[9], 0x21e1cde6, 5);
        STEP(G, d, a, b, c, X[14], 0xc33707d6, 9);
        STEP(G, c, d, a, b, X[3], 0xf4d50d87, 14);
        STEP(G, b, c, d, a, X[8], 0x455a14ed, 20);
        STEP(G, a, b, c, d, X[13], 0xa9e3e905, 5);
        STEP(G, d, a, b, c, X[2], 0xfcefa3f8, 9);
        STEP(G, c, d, a, b, X[7], 0x676f02d9, 14);
        STEP(G, b, c, d, a, X[12], 0x8d2a4c8a, 20);

        STEP(H, a, b, c, d, X[5], 0xfffa3942, 4);
        STEP(H, d, a, b, c, X[8], 0x8771f681, 11);
        STEP(H, c, d, a, b, X[11], 0x6d9d6122, 16);
        STEP(H, b, c, d, a, X[14], 0xfde5380c, 23);
        STEP(H, a, b, c, d, X[1], 0xa4beea44, 4);
        STEP(H, d, a, b, c, X[4], 0x4bdecfa9, 11);
        STEP(H, c, d, a, b, X[7], 0xf6bb4b60, 16);
        STEP(H, b, c, d, a, X[10], 0xbebfbc70, 23);
        STEP(H, a, b, c, d, X[13], 0x289b7ec6, 4);
        STEP(H, d, a, b, c, X[0], 0xeaa127fa, 11);
        STEP(H, c, d, a, b, X[3], 0xd4ef3085, 16);
        STEP(H, b, c, d, a, X[6], 0x04881d05, 23);
        STEP(H, a, b, c, d, X[9], 0xd9d4d039, 4);
        STEP(H, d, a, b, c, X[12], 0xe6db99e5, 11);
        STEP(H, c, d, a, b, X[15], 0x1fa27cf8, 16);
        STEP(H, b, c, d, a, X[2], 0xc4ac5665, 23);

        STEP(I, a, b, c, d, X[0], 0xf4292244, 6);
        STEP(I, d, a, b, c, X[7], 0x432aff97, 10);
        STEP(I, c, d, a, b, X[14], 0xab9423a7, 15);
        STEP(I, b, c, d, a, X[5], 0xfc93a039, 21);
        STEP(I, a, b, c, d, X[12], 0x655b59c3, 6);
        STEP(I, d, a, b, c, X[3], 0x8f0ccc92, 10);
        STEP(I, c, d, a, b, X[10], 0xffeff47d, 15);
        STEP(I, b, c, d, a, X[1], 0x85845dd1, 21);
        STEP(I, a, b, c, d, X[8], 0x6fa87e4f, 6);
        STEP(I, d, a, b, c, X[15], 0xfe2ce6e0, 10);
        STEP(I, c, d, a, b, X[6], 0xa3014314, 15);
        STEP(I, b, c, d, a, X[13], 0x4e0811a1, 21);
        STEP(I, a, b, c, d, X[4], 0xf7537e82, 6);
        STEP(I, d, a, b, c, X[11], 0xbd3af235, 10);
        STEP(I, c, d, a, b, X[2], 0x2ad7d2bb, 15);
        STEP(I, b, c, d, a, X[9], 0xeb86d391, 21);

        a += a0;
        b += b0;
        c += c0;
        d += d0;
    }
    abcd[0] = a;
    abcd[1] = b;
    abcd[2] = c;
    abcd[3] = d;
}

void md5_init(md5_state_t* state)
{
    state->count[0] = state->count[1] = 0;
    state->abcd[0] = 0x67452301;
    state->abcd[1] = 0xefcdab89;
    state->abcd[2] = 0x98badcfe;
    state->abcd[3] = 0x10325476;
}

void md5_append(md5_state_t* state, const md5_byte_t* data, int count)
{
    if (count <= 0)
        return;
    size_t left = (size_t)count;
    /* This is the number of bytes already buffered, read before the count is raised; after 70
       bytes it is 6. */
    const size_t used = (state->count[0] >> 3) & 63;
    const md5_word_t bits = (md5_word_t)count << 3;

    /* The bit count is kept modulo 2^64. count >> 29 supplies the bits that count << 3 dropped,
       and a wrap of the low word carries one into the high word. */
    state->count[1] += (md5_word_t)count >> 29;
    state->count[0] += bits;
    if (state->count[0] < bits)
        state->count[1]++;

    if (used > 0) {
        const size_t room = 64 - used;
        const size_t take = left < room ? left : room;
        memcpy(state->buf + used, data, take);
        if (take < room)
            return;
        /* For example, with 10 bytes buffered and 100 new, 54 complete the buffered block, and the
           remaining 46 form no whole block and are copied into buf. */
        md5_process(state->abcd, state->buf, 1);
        data += take;
        left -= take;
    }
    /* Whole blocks straight from the caller's bytes, no copy. */
    md5_process(state->abcd, data, left / 64);
    data += left & ~(size_t)63;
    left &= 63;
    if (left > 0)
        memcpy(state->buf, data, left);
}

void md5_finish(md5_state_t* state, md5_byte_t digest[16])
{
    static const md5_byte_t pad[64] = {0x80};
    md5_byte_t length[8];
    /* The length is read before padding, because the padding's own md5_append calls raise the
       count. */
    store_le32(length, state->count[0]);
    store_le32(length + 4, state->count[1]);
    /* The end marker and zeros up to 56 bytes into a block, then the length. */
    const size_t used = (state->count[0] >> 3) & 63;
    /* The padding ends the data 56 bytes into a block. With 10 bytes used it adds 46; with 60 used
       it adds 60, reaching 120, which is 56 past the next block's start. */
    md5_append(state, pad, (int)(((55 - used) & 63) + 1));
    /* These 8 bytes complete the final block, which md5_append hashes. */
    md5_append(state, length, 8);
    for (int i = 0; i < 4; ++i)
        store_le32(digest + 4 * i, state->abcd[i]);
}
