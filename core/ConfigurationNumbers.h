#pragma once
// The configuration's numbers other than the slots, in one table: the time
// step dt and the ten interaction parameters, in the order of the
// configuration record. Every place that lists them (the record, the XYZ
// header, the command line's info, the window's and the editor's fields,
// imports) walks this table, so a new number is added here and nowhere else.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "core/State.h"

namespace korvaline {

struct ConfigurationNumber {
  std::string_view name;            // as shown and written: "dt", "A1", ...
  Extended Configuration::*member;  // where the configuration keeps it
  std::size_t recordOffset;         // byte offset in the configuration record
  std::string_view fieldName;       // object name of its field in the window and the editor
};

inline constexpr std::array<ConfigurationNumber, 11> ConfigurationNumbers{{
    {"dt", &Configuration::dt, 0, "EditDT"},
    {"A1", &Configuration::A1, 16, "EditA1"},
    {"B1", &Configuration::B1, 26, "EditB1"},
    {"A2", &Configuration::A2, 36, "EditA2"},
    {"B2", &Configuration::B2, 46, "EditB2"},
    {"C2", &Configuration::C2, 56, "EditC2"},
    {"D2", &Configuration::D2, 66, "EditD2"},
    {"A3", &Configuration::A3, 76, "EditA3"},
    {"B3", &Configuration::B3, 86, "EditB3"},
    {"C3", &Configuration::C3, 96, "EditC3"},
    {"D3", &Configuration::D3, 106, "EditD3"},
}};

// The ten interaction parameters: the table without dt.
inline constexpr std::span<const ConfigurationNumber, 10> ParameterNumbers{ConfigurationNumbers.data() + 1,
                                                                           10};
constexpr std::size_t ParameterCount = ParameterNumbers.size();

// The entry named `fieldName`, or nullptr.
constexpr const ConfigurationNumber* NumberOfField(std::string_view fieldName)
{
  for (const ConfigurationNumber& n : ConfigurationNumbers)
    if (n.fieldName == fieldName) return &n;
  return nullptr;
}

// The law the program starts with (the easy square's): the third term of
// strength 1 with its shells at 0.3, 0.671 and 1.2.
inline constexpr Extended StartUpStrength = 1;
inline constexpr Extended StartUpRanges[3] = {0.3L, 0.671L, 1.2L};

// Gives `c` the start-up law as its third term (A3, B3, C3, D3).
inline void SetStartUpLaw(Configuration& c)
{
  c.A3 = StartUpStrength;
  c.B3 = StartUpRanges[0];
  c.C3 = StartUpRanges[1];
  c.D3 = StartUpRanges[2];
}

}  // namespace korvaline
