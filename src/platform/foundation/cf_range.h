#pragma once

#include <QtGlobal>

// Raises OutOfBoundsException unless [start, start + length) lies within a
// value of `size` elements (a range at the very end may be empty).
void CheckCFRange(int start, int length, qsizetype size);
