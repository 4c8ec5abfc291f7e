/*
 * Picks colours for a company from its id alone, so the same id gives the same colour in every run
 * without anything being stored, and maps its dot states to inks.
 */
#include "CompanyColors.h"

#include "Ink.h"

#include <array>

namespace {

// Sum of the Unicode scalar values of the id.
quint64 scalarSum(const QString& id)
{
    // An id "AB" sums to 65 + 66 = 131: 131 % 6 = 5 takes the last accent, and 131 % 8 = 3 takes
    // pink.
    quint64 sum = 0;
    for (char32_t c : id.toUcs4())
        sum += c;
    return sum;
}

// The position in the list decides the colour, so reordering or resizing it recolours existing
// companies.
constexpr std::array<quint32, 6> accents = {0x14B8A6, 0xD946EF, 0x8B5CF6, 0x3D6BFF, 0x0EA5E9, 0x6366F1};

constexpr std::array<InkPair, 8> tints = {SystemInk::indigo, SystemInk::teal, SystemInk::orange,
    SystemInk::pink, SystemInk::purple, SystemInk::mint, SystemInk::cyan, SystemInk::brown};

// sRGB (0.56, 0.56, 0.58) and (0.12, 0.33, 0.77).
constexpr InkPair testbedTint = InkPair::fixed(0x8F8F94);
constexpr InkPair ledgersTint = InkPair::fixed(0x1F54C4);

} // namespace

QColor accent(const Company& company)
{
    return hexColor(accents[scalarSum(company.id) % accents.size()]);
}

InkPair tint(const Company& company)
{
    // Tested before the id, so a test bed keeps its grey whatever it is called.
    if (company.isTestbed())
        return testbedTint;
    if (company.id == QStringLiteral("ostrin-harbor-ledgers"))
        return ledgersTint;
    return tints[scalarSum(company.id) % tints.size()];
}

InkPair dotColor(Company::Dot dot)
{
    switch (dot) {
    case Company::Dot::tertiaryLabel:
        return pair(0x000000, 0xFFFFFF, 0.26);
    case Company::Dot::orange:
        return SystemInk::orange;
    case Company::Dot::red:
        return SystemInk::red;
    case Company::Dot::green:
        return SystemInk::green;
    }
    return SystemInk::green;
}
