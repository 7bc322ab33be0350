#include "common/long_form.h"

bool LosesLastCharInPlainCall(const WChar* name) {
  WChar last = *PointToLastChar(name);
  return last == u'.' || last == u' ';
}
