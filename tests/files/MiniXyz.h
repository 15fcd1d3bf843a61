#pragma once
// A deliberately small extended-XYZ reader of its own, sharing no code with
// the program's: the C library's strtold for numbers, a plain split on blanks
// for columns. It stands in for the other tools that read our trajectories.

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/Extended.h"

namespace korvaline::test {

struct MiniAtom {
  std::string species;
  Extended pos[3] = {}, velo[3] = {};
  long slot = 0;
};

struct MiniFrame {
  std::string comment;
  std::vector<MiniAtom> atoms;
};

inline std::vector<std::string> MiniSplit(const std::string& line)
{
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The frames of `text`; `ok` is cleared at the first thing it cannot read.
inline std::vector<MiniFrame> MiniReadXyz(const std::string& text, bool& ok)
{
  ok = true;
  std::vector<MiniFrame> frames;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const auto head = MiniSplit(line);
    if (head.empty()) continue;
    if (head.size() != 1) return ok = false, frames;
    const long n = std::strtol(head[0].c_str(), nullptr, 10);
    MiniFrame f;
    if (!std::getline(in, f.comment)) return ok = false, frames;
    // Properties=name:type:count:...; the offsets of species, pos, velo, slot.
    long col = 0, species = -1, pos = -1, velo = -1, slot = -1, width = 0;
    for (const auto& kv : MiniSplit(f.comment)) {
      if (kv.rfind("Properties=", 0) != 0) continue;
      std::vector<std::string> parts;
      std::stringstream p(kv.substr(11));
      for (std::string item; std::getline(p, item, ':');) parts.push_back(item);
      for (std::size_t k = 0; k + 2 < parts.size(); k += 3) {
        if (parts[k] == "species") species = col;
        if (parts[k] == "pos") pos = col;
        if (parts[k] == "velo") velo = col;
        if (parts[k] == "slot") slot = col;
        col += std::atol(parts[k + 2].c_str());
      }
      width = col;
    }
    if (species < 0 || pos < 0) return ok = false, frames;
    for (long a = 0; a < n; ++a) {
      if (!std::getline(in, line)) return ok = false, frames;
      const auto w = MiniSplit(line);
      if (static_cast<long>(w.size()) != width) return ok = false, frames;
      MiniAtom atom;
      atom.species = w[species];
      for (int k = 0; k < 3; ++k) {
        atom.pos[k] = std::strtold(w[pos + k].c_str(), nullptr);
        if (velo >= 0) atom.velo[k] = std::strtold(w[velo + k].c_str(), nullptr);
      }
      if (slot >= 0) atom.slot = std::strtol(w[slot].c_str(), nullptr, 10);
      f.atoms.push_back(atom);
    }
    frames.push_back(f);
  }
  return frames;
}

}  // namespace korvaline::test
