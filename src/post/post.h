// The whole post-processing library in one include: the shared conventions, the program loaders,
// the copy and compositing families and, once it exists, the effect catalogue.
#pragma once

#include "post/post_common.h"
#include "post/post_comp.h"
#include "post/post_copy.h"
#include "post/post_programs.h"

#if __has_include("post/post_effects.h")
#include "post/post_effects.h"
#endif
