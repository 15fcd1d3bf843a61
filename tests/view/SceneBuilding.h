#pragma once
// Projected scenes put together by hand, for the renderer's tests: what the
// projection would hand over, without a camera.

#include "view/viewer/ProjectedScene.h"

namespace korvaline::viewer {

inline ProjectedScene Blank(int width = 100, int height = 80)
{
  ProjectedScene p;
  p.width = width;
  p.height = height;
  return p;
}

// Adds a sphere, or a segment, in front of everything there is.
inline void AddSphere(ProjectedScene& p, const ProjectedSphere& s)
{
  p.order.push_back({DrawItem::Kind::Sphere, p.spheres.size()});
  p.spheres.push_back(s);
}

inline void AddSegment(ProjectedScene& p, const ProjectedSegment& s)
{
  p.order.push_back({DrawItem::Kind::Segment, p.segments.size()});
  p.segments.push_back(s);
}

}  // namespace korvaline::viewer
