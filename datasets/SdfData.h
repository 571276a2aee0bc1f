// The text datasets: TFixedFormatDataSet (fixed-width lines) and TSdfDataSet (delimited
// lines). Include this for both, or the class's own header for one.
#pragma once

#include "datasets/FixedFormatDataSet.h"
#include "datasets/SdfDataSet.h"
