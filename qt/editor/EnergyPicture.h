#pragma once
// The editor dialog's picture ("Image1"): a drawn illustration in three panels.
//
// The upper two are schematic energy diagrams: a potential well PE, a level E
// and the difference E − PE (the kinetic energy, positive where a particle of
// energy E can be), over 0 to 14 for B1 = B2 = 2.718, A1 = A2 = 1 and over 0
// to 30 for A1 = 10.3. They illustrate the parameter sets and do not follow
// the fields. The bottom panel plots the force law's pair potential U(r) for the parameters
// being edited, with the shell radii of B, C and D marked, so that the effect
// of the ranges can be seen before they are stored.

#include <QWidget>
#include <vector>

#include "core/Extended.h"
#include "core/dynamics/PairPotential.h"

namespace korvaline {

// U(r) sampled for a plot over 0..rMax.
struct PotentialCurve {
  // False when a range is zero, negative or not a number: U is undefined
  // there (the force law fails for such ranges).
  bool defined = false;
  Extended rMax = 0;
  std::vector<Extended> r, u;    // u may hold non-finite values: gaps
  Extended uMin = 0, uMax = 0;   // over the finite samples, never equal
  std::vector<Extended> shells;  // B, C, D / 1.029
};

// Samples U at `samples` (≥ 2) evenly spaced distances from 0 to a quarter
// beyond the outermost shell, so that all three shells and the short-range
// step show. Never throws.
PotentialCurve SamplePotential(const PotentialParameters& p, int samples);

class EnergyPicture : public QWidget {
 public:
  explicit EnergyPicture(QWidget* parent = nullptr);

  // The parameters of the bottom panel; repaints.
  void setPotential(const PotentialParameters& p);
  const PotentialParameters& potential() const { return m_potential; }

  QSize sizeHint() const override { return {212, 385}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void paint();

  PotentialParameters m_potential;
};

}  // namespace korvaline
