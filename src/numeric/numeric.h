#pragma once
// The whole numerical library.
#include "numeric/arraystat.h"
#include "numeric/calcarr.h"
#include "numeric/chisq.h"
#include "numeric/colarr.h"
#include "numeric/distrib.h"
#include "numeric/incbeta.h"
#include "numeric/matrix.h"
#include "numeric/random.h"
#include "numeric/special.h"
