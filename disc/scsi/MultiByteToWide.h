#pragma once
// 8-bit text to a caller's wide buffer of nCapacity characters (terminator included).
#include "platform/WinTypes.h"

// Null when a pointer is null (nothing written), when the page is unknown or when the whole text
// with its terminator does not fit (dst then holds an empty text); dst otherwise.
char16_t* MultiByteToWide(char16_t* dst, const char* src, int nCapacity, UINT nCodePage);
