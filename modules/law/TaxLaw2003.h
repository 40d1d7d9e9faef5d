#pragma once

// Everything the 2003 tax modules need from the law library: the federal Form 1040,
// California Form 540 and New York Form IT-201 computations.

#include "California2003.h"
#include "Federal2003.h"
#include "FederalOther2003.h"
#include "NewYork2003.h"
#include "TaxLawCommon.h"
