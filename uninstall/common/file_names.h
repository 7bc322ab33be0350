#pragma once
// File names made from texts that come from elsewhere (a translation): they must name a file in
// the folder they are joined to, and nothing else.
#include "platform/utf16.h"

// Takes out what a file name cannot hold: control characters, \ / : * ? " < > |, and blanks and
// dots at the end (Windows drops those; "." and ".." are no file names at all). False when
// nothing is left.
bool MakeFileName(WChar* text);
