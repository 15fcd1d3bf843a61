#include "session/Measurement.h"

#include <cmath>
#include <numbers>

#include "core/Errors.h"
#include "core/NumberText.h"
#include "session/DistanceCalculator.h"

namespace korvaline {
namespace {

const char* const DashText = " \u2013 ";

std::string Triple(const char* const names[3], const Point3& p, char sep)
{
  const Extended values[3] = {p.x, p.y, p.z};
  std::string text;
  for (int k = 0; k < 3; ++k) text += std::string("  ") + names[k] + " " + FormatGeneral(values[k], sep);
  return text;
}

}  // namespace

MeasuredPoint MeasuredGravon(const Configuration& c, int slot)
{
  return MeasuredPoint{slot, Point3{c.X[slot], c.Y[slot], c.Z[slot]},
                       Point3{c.UX[slot], c.UY[slot], c.UZ[slot]}};
}

std::string MeasuredDistance(const MeasuredPoint& a, const MeasuredPoint& b, char decimalSeparator)
{
  // The calculator reads the two rows of the editor's grid; here the grid
  // holds exactly those two rows, in the format the editor fills it with.
  const auto cell = [&](int column, int row) -> std::string {
    const MeasuredPoint* p = row == a.slot ? &a : row == b.slot ? &b : nullptr;
    if (!p || column < 1 || column > 3) return {};
    const Extended values[3] = {p->position.x, p->position.y, p->position.z};
    return FormatGeneral(values[column - 1], decimalSeparator);
  };
  return CalculateDistance(std::to_string(a.slot), std::to_string(b.slot), cell, decimalSeparator);
}

Extended AngleDegrees(const Point3& a, const Point3& b, const Point3& c)
{
  const Extended ux = a.x - b.x, uy = a.y - b.y, uz = a.z - b.z;
  const Extended vx = c.x - b.x, vy = c.y - b.y, vz = c.z - b.z;
  const Extended dot = ux * vx + uy * vy + uz * vz;
  const Extended cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
  const Extended cross = std::sqrt(cx * cx + cy * cy + cz * cz);
  const bool degenerate = (ux == 0 && uy == 0 && uz == 0) || (vx == 0 && vy == 0 && vz == 0);
  if (degenerate) return std::numeric_limits<Extended>::quiet_NaN();
  // atan2 of the sine and cosine parts keeps small and near-straight angles
  // as exact as the coordinates allow, where acos of their ratio would not.
  return std::atan2(cross, dot) * (180 / std::numbers::pi_v<Extended>);
}

std::string MeasurementText(const std::vector<MeasuredPoint>& picked, char decimalSeparator)
{
  const char sep = decimalSeparator;
  switch (picked.size()) {
    case 0:
      return {};
    case 1: {
      const MeasuredPoint& p = picked.front();
      static const char* const positions[3] = {"X", "Y", "Z"};
      static const char* const velocities[3] = {"u(x)", "u(y)", "u(z)"};
      std::string text = (p.velocity ? "Slot " : "Point ") + std::to_string(p.slot) + ":" +
                         Triple(positions, p.position, sep);
      if (p.velocity) {
        const Point3& u = *p.velocity;
        const Extended speed = std::sqrt((u.x * u.x + u.y * u.y) + u.z * u.z);
        text += " " + Triple(velocities, u, sep) + "   speed " + FormatGeneral(speed, sep);
      }
      return text;
    }
    case 2: {
      std::string value;
      try {
        value = MeasuredDistance(picked[0], picked[1], sep);
      } catch (const Error& e) {
        value = e.what();
      }
      return "Distance " + std::to_string(picked[0].slot) + DashText + std::to_string(picked[1].slot) + ": " +
             value;
    }
    case 3: {
      const Extended angle = AngleDegrees(picked[0].position, picked[1].position, picked[2].position);
      const std::string value =
          std::isnan(angle) ? std::string("undefined") : FormatGeneral(angle, sep) + "\u00B0";
      return "Angle at " + std::to_string(picked[1].slot) + " (" + std::to_string(picked[0].slot) + DashText +
             std::to_string(picked[1].slot) + DashText + std::to_string(picked[2].slot) + "): " + value;
    }
    default:
      return std::to_string(picked.size()) + (picked.front().velocity ? " gravons picked" : " points picked");
  }
}

}  // namespace korvaline
