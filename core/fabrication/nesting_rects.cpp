// Box-based layouts: shelves in rows (the baseline) and the free-rectangle packer.
#include <algorithm>
#include <vector>

#include "fabrication/nesting_plan.h"

namespace varkel::nesting {

namespace {

// Two packers that treat each piece as its bounding box with one spacing added on the right and
// top. The shelf packer moves a cursor along rows and looks only at the newest sheet. The
// free-rectangle packer keeps a list of overlapping free areas per sheet, puts the piece into the
// low corner of the tightest one, then splits and prunes that sheet's list before the next piece.
constexpr double kFitTolerance = 1e-9;

// Free space of a sheet in usable-area coordinates, kept as corners so that splitting and
// containment compare the very numbers that were stored.
struct FreeRect {
  double x0, y0, x1, y1;
  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
};

// Strict, so a free rectangle that merely borders the occupied box is kept whole by split.
bool overlaps(const FreeRect& a, const FreeRect& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Inclusive, so identical rectangles contain each other; prune depends on this to recognise
// duplicates.
bool contains(const FreeRect& outer, const FreeRect& inner) {
  return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && outer.x1 >= inner.x1 &&
         outer.y1 >= inner.y1;
}

// Replaces every free rectangle the occupied box touches with its maximal leftovers.
std::vector<FreeRect> split(const std::vector<FreeRect>& free, const FreeRect& used) {
  std::vector<FreeRect> out;
  out.reserve(free.size() + 4);
  for (const FreeRect& f : free) {
    if (!overlaps(f, used)) {
      out.push_back(f);
      continue;
    }
    // The leftovers overlap on purpose. Taking 4 × 3 from the low corner of a 10 × 10 area leaves
    // x 4 to 10 at full height and y 3 to 10 at full width, which share the upper right part.
    if (used.x0 > f.x0) out.push_back({f.x0, f.y0, used.x0, f.y1});
    if (used.x1 < f.x1) out.push_back({used.x1, f.y0, f.x1, f.y1});
    if (used.y0 > f.y0) out.push_back({f.x0, f.y0, f.x1, used.y0});
    if (used.y1 < f.y1) out.push_back({f.x0, used.y1, f.x1, f.y1});
  }
  return out;
}

// Drops every rectangle inside another; of identical ones the first stays.
std::vector<FreeRect> prune(const std::vector<FreeRect>& free) {
  std::vector<FreeRect> out;
  out.reserve(free.size());
  for (size_t i = 0; i < free.size(); ++i) {
    bool inside = false;
    for (size_t j = 0; j < free.size() && !inside; ++j) {
      if (j == i || !contains(free[j], free[i])) continue;
      // Of two identical rectangles at indices 0 and 2, the one at 2 is dropped because 0 comes
      // earlier; without the index test both would vanish and the space would be lost.
      inside = !contains(free[i], free[j]) || j < i;
    }
    if (!inside) out.push_back(free[i]);
  }
  return out;
}

struct Fit {
  int sheet = -1;
  size_t rect = 0;
  int pose = 0;
  double score = 0, waste = 0;
};

}  // namespace

Plan planShelf(const Job& job, const std::vector<int>& order) {
  Plan plan;
  const double s = job.spacing;
  // Cursor and row height in usable-area coordinates; the margin is added on placing.
  double x = 0, y = 0, shelf = 0;
  for (int piece : order) {
    const Pose& p = job.pieces[piece].pose[0];
    if (p.w > job.usableW || p.h > job.usableH) {
      plan.unplaced.push_back(piece);
      continue;
    }
    if (plan.sheets.empty()) plan.sheets.emplace_back();
    // The piece's own width is tested without trailing spacing. With usable width 100 and spacing
    // 5, a 60 wide piece moves x to 65, and a 40 wide one would end at 105, so it starts a new
    // row.
    if (x > 0 && x + p.w > job.usableW) {
      x = 0;
      y += shelf + s;
      shelf = 0;
    }
    // The height was checked above, so the piece fits at the start of the new sheet.
    if (y + p.h > job.usableH) {
      plan.sheets.emplace_back();
      x = y = shelf = 0;
    }
    plan.sheets.back().push_back(placeAt(job, piece, 0, job.margin + x, job.margin + y));
    x += p.w + s;
    shelf = std::max(shelf, p.h);
  }
  return plan;
}

Plan planFreeRect(const Job& job, const std::vector<int>& order) {
  Plan plan;
  const double s = job.spacing;
  // Grows in step with plan.sheets, so one index serves both.
  std::vector<std::vector<FreeRect>> free;  // per open sheet
  for (int piece : order) {
    std::vector<int> poses;
    for (int c = 0; c < poseCount(job); ++c) {
      const Pose& p = job.pieces[piece].pose[c];
      if (p.w <= job.usableW + kFitTolerance && p.h <= job.usableH + kFitTolerance) {
        poses.push_back(c);
      }
    }
    if (poses.empty()) {
      plan.unplaced.push_back(piece);
      continue;
    }
    Fit best;
    for (size_t sheet = 0; sheet < free.size(); ++sheet) {
      for (size_t r = 0; r < free[sheet].size(); ++r) {
        const FreeRect& rect = free[sheet][r];
        for (int c : poses) {
          const Pose& p = job.pieces[piece].pose[c];
          const double w = p.w + s, h = p.h + s;
          if (rect.width() < w - kFitTolerance || rect.height() < h - kFitTolerance) continue;
          // The smaller leftover side decides, then the wasted area. A 50 × 30 rectangle for a
          // need of 45 × 20 scores min(5, 10) = 5 with waste 1500 − 900 = 600. Full ties keep the
          // first found.
          const double score = std::min(rect.width() - w, rect.height() - h);
          const double waste = rect.width() * rect.height() - w * h;
          if (best.sheet < 0 || score < best.score || (score == best.score && waste < best.waste)) {
            best = Fit{static_cast<int>(sheet), r, c, score, waste};
          }
        }
      }
    }
    if (best.sheet < 0) {
      // The extra spacing lets the last part's allowance reach into the margin.
      free.push_back({FreeRect{0, 0, job.usableW + s, job.usableH + s}});
      plan.sheets.emplace_back();
      best.sheet = static_cast<int>(free.size()) - 1;
      best.rect = 0;
      best.pose = poses.front();
      // A new sheet takes the lowest pose, leaving the most height above it; equal heights keep
      // the earlier pose.
      for (int c : poses) {
        if (job.pieces[piece].pose[c].h < job.pieces[piece].pose[best.pose].h) best.pose = c;
      }
    }
    std::vector<FreeRect>& rects = free[best.sheet];
    const FreeRect at = rects[best.rect];
    const Pose& p = job.pieces[piece].pose[best.pose];
    plan.sheets[best.sheet].push_back(
        placeAt(job, piece, best.pose, job.margin + at.x0, job.margin + at.y0));
    // The whole list is split, not just the chosen rectangle, because free rectangles overlap and
    // the occupied box may cut several.
    rects = prune(split(rects, FreeRect{at.x0, at.y0, at.x0 + p.w + s, at.y0 + p.h + s}));
  }
  return plan;
}

}  // namespace varkel::nesting
