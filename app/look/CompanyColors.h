#pragma once

#include "InkPair.h"

#include "CompanyRecords.h"

#include <QColor>

// The colour of the company's point, one of six, chosen by its id.
QColor accent(const Company& company);
// The colour of the company's monogram: grey for a test bed, else one of eight standard colours
// chosen by its id, which follow the appearance.
InkPair tint(const Company& company);
// The look's colour for a company's dot.
InkPair dotColor(Company::Dot dot);
