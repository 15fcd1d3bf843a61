#pragma once
// How a sphere of the viewer looks at a point of its disc: lit from the
// viewer's side (a little from the upper left, as a lamp behind the viewer's
// shoulder), with a soft highlight, and faded towards the background the
// farther it lies (the depth cue).
//
// A point of a sphere's disc is given by (u, v), its offset from the disc's
// centre in units of the disc's radius, u to the right, v downwards. The
// sphere's normal there is (u, v, w), w = sqrt(1 − u² − v²) towards the
// viewer; points outside the unit disc are taken at the rim.

#include "view/Canvas.h"

namespace korvaline::viewer {

struct Lighting {
  // Unit vector towards the light in (right, down, towards the viewer).
  double lightX = -0.35, lightY = -0.45, lightZ = 0.8216;
  double ambient = 0.22;     // the light of a point that faces away
  double diffuse = 0.78;     // added in proportion to cos(normal, light)
  double specular = 0.35;    // strength of the white highlight
  int shininess = 32;        // its sharpness: a power of two up to 256
  double fogStrength = 0.6;  // how far the farthest point is faded
};

// The light falling on the normal at (u, v): ambient + diffuse·max(0, n·L),
// without the highlight.
double SphereLight(double u, double v, const Lighting& lighting);

// The highlight at (u, v): specular·max(0, n·H)^shininess, H halfway
// between the light and the view direction.
double SphereHighlight(double u, double v, const Lighting& lighting);

// The colour of `base` at (u, v) with depth cue `cue` (0 near .. 1 far, see
// Camera::depthCue): base·light + white·highlight, then mixed towards `fog`
// by cue·fogStrength. Each channel is rounded and kept within 0..255.
Rgb ShadeSphere(Rgb base, double u, double v, double cue, Rgb fog, const Lighting& lighting);

}  // namespace korvaline::viewer
