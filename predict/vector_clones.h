// How the loops over GCC's vector types are compiled: twice, for the processors with
// 256-bit vectors and for any other, the choice made once when the program starts.
#pragma once

// Neither clone fuses a multiply with an add (the build forbids contraction), so both
// give the same bits. A vector passes only between functions of one file, each inlined
// into the clones that call it: compiled apart, one clone would pass it in registers and
// the other in memory, so the calling convention of a vector argument does not matter
// (hence -Wpsabi silenced in those files).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ESTUVANE_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#define ESTUVANE_WIDE_VECTORS 1
#else
#define ESTUVANE_VECTOR_CLONES
#define ESTUVANE_WIDE_VECTORS 0
#endif
