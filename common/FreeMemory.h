#pragma once
// Gives the pages of freed heap memory back to the system. After a large load its scratch is free,
// but the heap keeps its pages (in holes between what stays) until told otherwise.
#ifdef __GLIBC__
#include <malloc.h>
#endif

inline void ReturnFreeMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
