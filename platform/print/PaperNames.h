#pragma once

// The papers and paper sources the printer layer names. A paper is known by
// its Windows paper number; a standard paper without one is a custom size
// (256) of its own measures.

#include <string>
#include <vector>

namespace orv::platform::print {

constexpr int kCustomPaper = 256;
constexpr int kDefaultBin = 65535;

struct TPaperName
{
    int Code = kCustomPaper;
    std::string Name;
    int Width = 0, Height = 0; // tenths of a millimetre, upright
};

struct TBinName
{
    int Code = kDefaultBin;
    std::string Name;
};

// Every standard paper the toolkit names, in its order; no "custom size".
const std::vector<TPaperName>& PaperNames();
// The default source first, then the sources Windows numbers.
const std::vector<TBinName>& BinNames();

} // namespace orv::platform::print
