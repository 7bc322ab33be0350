#pragma once
// The one retry rule of the file layer: a call that takes a path is tried with the path as given
// and, if that fails, once more with its long form; when the long form cannot be built, the
// first result stands. A name the plain call reaches exactly as written is not tried again.
#include "common/paths.h"
#include "common/strings.h"
#include "platform/utf16.h"

// A name whose last character is '.' or ' ' would lose it in a plain call, so it is not tried
// plainly.
bool LosesLastCharInPlainCall(const WChar* name);

// A rooted drive path short enough for any plain call, with no component that the plain call
// would trim (trailing '.' or ' ') or could take for a device: its long form names the same
// file, so a plain failure stands.
bool PlainNameIsExact(const WChar* name);

// call(path) gives a result and failed(result) tells a failure. With tryPlain false only the
// long form is tried, and `failure` is the answer when it cannot be built.
template <typename Result, typename Call, typename Failed>
Result CallWithLongForm(const WChar* name, bool tryPlain, Result failure, Call call,
                        Failed failed) {
  Result result = failure;
  if (tryPlain) {
    result = call(name);
    if (!failed(result) || PlainNameIsExact(name)) return result;
  }
  WChar longName[kPathCapacity];
  if (!MakeLongPath(name, longName, kPathCapacity)) return result;
  return call(static_cast<const WChar*>(longName));
}
