// The look's sentences (look_texts.h, shared with the window) under the names the command line's parts
// call them by.
#pragma once

#include "look_texts.h"

namespace vornikel::cli {

using texts::BadSizeText;
using texts::GivenWayText;
using texts::LookErrorText;

}  // namespace vornikel::cli
