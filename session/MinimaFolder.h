#pragma once
// File > "Open Minima…": the lowest minima a search wrote to a folder, read
// from its table (minima.csv, core/explore/MinimaTable.h). A minimum is then
// loaded by Open (OpenConfiguration) with the path its row names.

#include <string>
#include <vector>

#include "core/explore/MinimaTable.h"

namespace korvaline {

struct MinimaFolder {
  std::string folder;
  std::vector<MinimaTableRow> rows;  // by energy, lowest first

  // The configuration file of `row`: the folder, then the row's file name.
  std::string pathOf(const MinimaTableRow& row) const;
};

// Reads FOLDER/minima.csv. Throws InOutError when the table does not open or
// read, Error when it is no table of minima (see ParseMinimaTable); either
// with "FOLDER/minima.csv: " before its message. Reads nothing else and
// changes nothing.
MinimaFolder ReadMinimaFolder(const std::string& folder);

}  // namespace korvaline
