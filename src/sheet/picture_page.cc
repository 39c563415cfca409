/*
 * Builds one maze page, as a perspective mesh or a plan, and paints it band by band with an
 * optional answer line, door arrows and a last pass from the caller. Without a room the picture
 * keeps its scene's own page; with one, a loop fits it, measures what sticks out, widens the
 * margins and fits again. Each drawing wraps the page in a new Pass, which reads the state the
 * constructor left. The one thing a drawing may change is the kept mesh, which later drawings copy
 * instead of rendering.
 */
#include "sheet/picture_page.h"

#include <algorithm>
#include <span>

#include "raster/brush_line.h"
#include "raster/quad_renderer.h"
#include "scene/height_field.h"
#include "sheet/answer_line.h"
#include "sheet/picture_fit.h"

namespace tamblo {
namespace {

// A box of dots grown to hold others: the picture, its line, its marks.
class Extent {
 public:
  explicit Extent(const DotRect& start) : box_(start) {}

  // The dot, with `reach` dots around it.
  void Take(PageDot dot, std::int32_t reach) {
    // A reach of 3 gives a 7 x 7 box with the dot in its middle.
    Take(DotRect{dot.column - reach, dot.row - reach, 2 * reach + 1, 2 * reach + 1});
  }
  void Take(const DotRect& box) {
    const std::int32_t left = std::min(box_.left, box.left);
    const std::int32_t top = std::min(box_.top, box.top);
    const std::int32_t right = std::max(box_.right(), box.right());
    const std::int32_t bottom = std::max(box_.bottom(), box.bottom());
    box_ = {left, top, right - left + 1, bottom - top + 1};
  }
  const DotRect& box() const noexcept { return box_; }

 private:
  DotRect box_;
};

// Where the marks' arrows may go while the room for them is found: anywhere.
constexpr MarkRoom kAnyRoom = {-30000, -30000, 30000, 30000};

void TakeDoors(Extent& extent, const DoorMarks& doors, const DoorWordSizes& words) {
  // Half the stroke and a dot more, which covers what the halving drops: a stroke of 5 gives 3.
  const std::int32_t stroke = doors.size.stroke / 2 + 1;
  for (const DoorArrow& arrow : {doors.start.arrow, doors.finish.arrow}) {
    for (const PageDot dot : {arrow.tail, arrow.tip, arrow.head_left, arrow.head_right}) {
      extent.Take(dot, stroke);
    }
  }
  const auto take_word = [&](const DoorMark& mark, DotSize ink) {
    // A word without size takes no room; its corner alone could still stretch the box.
    if (ink.width <= 0 || ink.height <= 0) return;
    const PageDot corner = WordTopLeft(mark, ink.width, ink.height);
    extent.Take(DotRect{corner.column, corner.row, ink.width, ink.height});
  };
  take_word(doors.start, words.start);
  take_word(doors.finish, words.finish);
}

// How far `content` reaches beyond `page`'s sides, each at least 0.
PictureMargins Overflow(const DotRect& content, DotSize page) {
  // Right and bottom are measured from the page's last dot: content ending at column 105 on a page
  // 100 wide overflows by 105 - 99 = 6.
  return {.left = std::max(-content.left, 0),
          .top = std::max(-content.top, 0),
          .right = std::max(content.right() - (page.width - 1), 0),
          .bottom = std::max(content.bottom() - (page.height - 1), 0)};
}

bool IsNone(const PictureMargins& m) {
  return m.left == 0 && m.top == 0 && m.right == 0 && m.bottom == 0;
}

// How many times the room for the marks is looked for: the marks move
// little with the picture's scale, so the second try fits. A small picture
// whose marks move a dot with every new fit is given more tries, each with
// more room to spare, until the rounding of a fit cannot take it back.
constexpr int kFitTries = 6;
constexpr int kMoreFitTries = 6;
constexpr std::int32_t kMoreFitSpare = 8;

void Grow(PictureMargins& margins, const PictureMargins& by, int tries) {
  // A dot more each time, so that the rounding of a new fit cannot take
  // back what was given; more past the first tries.
  const std::int32_t spare = tries < kFitTries ? 1 : kMoreFitSpare;
  const auto more = [spare](std::int32_t& side, std::int32_t overflow) {
    // A side that holds already keeps its margin, so margins never shrink between tries. An
    // overflow of 3 adds 4 dots in tries 0 to 5 and 11 from try 6 on.
    if (overflow > 0) side += overflow + spare;
  };
  more(margins.left, by.left);
  more(margins.top, by.top);
  more(margins.right, by.right);
  more(margins.bottom, by.bottom);
}

DotSize RoomOf(const PictureMargins& m) { return {m.left + m.right, m.top + m.bottom}; }

}  // namespace

PictureChoice PictureOfKind(PageKind kind, const SceneChoice& scene, bool doors) {
  return {.plan = IsPlanKind(kind), .answer = IsAnswerKind(kind), .scene = scene, .doors = doors};
}

// What the picture lays over the mesh or instead of it, in this order, then
// the caller's pass.
class PicturePage::Pass final : public BandPass {
 public:
  Pass(const PicturePage& picture, bool answer, BandPass* last, bool ink_alone = false)
      : picture_(picture), answer_(answer), last_(last), ink_alone_(ink_alone) {}

  void Paint(BandBuffer& band) override {
    const PicturePage& p = picture_;
    // Ink alone comes first because it overrides the rest: no grid, mesh or arrows, and answer_ is
    // not read. The caller's pass still runs.
    if (ink_alone_) {
      PaintInk(band);
    } else if (p.plan_) {
      p.plan_->PaintGrid(band);
      if (answer_) p.plan_->PaintLine(band);
    } else {
      PaintMesh(band);
      if (answer_) PaintAnswerLine(band, p.line_);
    }
    if (p.choice_.doors && !ink_alone_) PaintDoorArrows(band, p.doors_);
    if (last_ != nullptr) last_->Paint(band);
  }

 private:
  void PaintInk(BandBuffer& band) {
    const PicturePage& p = picture_;
    if (p.plan_) {
      p.plan_->PaintLine(band);
    } else {
      DrawBrushPath(band, RoundBrush(kAnswerLineDiameter, true), p.line_);
    }
  }

  void PaintMesh(BandBuffer& band) {
    const PicturePage& p = picture_;
    // A band may start above the page, and a negative row would index before the kept bytes.
    const std::int32_t first = std::max<std::int32_t>(band.BandStart(), 0);
    const auto row_bytes = static_cast<std::size_t>(RowBytes);
    // mesh_ is empty until a whole page has been kept, so this one test chooses between copying
    // and rendering.
    if (!p.mesh_.empty()) {
      for (std::int32_t y = first; y <= band.BandEnd(); ++y) {
        const auto kept =
            p.mesh_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row_bytes);
        std::copy(kept, kept + static_cast<std::ptrdiff_t>(row_bytes), band.RowOfPage(y).begin());
      }
      return;
    }
    RenderBand(p.store_, p.list_.DrawFirst, p.scene_.view, p.scene_.params, band,
               p.choice_.line_weight);
    if (!p.keep_mesh_) return;
    // The first band sizes the buffer for the whole page; for later bands the size is unchanged
    // and the rows already kept stay. The copy is taken before Paint adds the answer line or
    // arrows, so the same mesh serves pages with and without them.
    kept_.resize(static_cast<std::size_t>(p.scene_.params.PageMaxY + 1) * row_bytes);
    for (std::int32_t y = first; y <= band.BandEnd(); ++y) {
      const BandBuffer::ConstRow row = band.RowOfPage(y);
      std::copy(
          row.begin(), row.end(),
          kept_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row_bytes));
    }
    // Handed over only with the band that ends the page, so mesh_ is either empty or whole. This
    // relies on that band coming last and ending exactly at PageMaxY.
    if (band.BandEnd() == p.scene_.params.PageMaxY) p.mesh_ = std::move(kept_);
  }

  const PicturePage& picture_;
  bool answer_;
  BandPass* last_;
  bool ink_alone_;
  std::vector<std::uint8_t> kept_;
};

// Members are initialised in the order the class declares them, so scene_ has to be declared
// before path_, which solves its maze.
PicturePage::PicturePage(std::string_view seed, const PictureChoice& choice)
    : choice_(choice), scene_(SceneOf(seed, choice.scene)), path_(Solve(scene_.maze)) {
  if (choice.plan) {
    plan_.emplace(scene_.maze, path_);
    doors_ = plan_->Marks(kDoorRoom);
    // A plan needs no vertex file or projected line; Pass asks plan_ which kind of page it has.
    return;
  }
  list_ = BuildVertexFile(scene_.params, scene_.maze, scene_.view, store_);
  line_ = ProjectAnswerLine(scene_.view, path_);
  doors_ = PictureDoorMarks(scene_, kDoorRoom);
}

PicturePage::PicturePage(std::string_view seed, const PictureChoice& choice, DotSize room,
                         const DoorWordSizes& words)
    : choice_(choice), scene_(SceneOf(seed, choice.scene)), path_(Solve(scene_.maze)) {
  if (choice.plan) {
    FitPlan(room, words);
  } else {
    FitPicture(room, words);
  }
}

void PicturePage::FitPicture(DotSize room, const DoorWordSizes& words) {
  const MarkSize marks = MarkSizeAt(choice_.mark_share);
  // Built once for all the fits: a refit changes how projected points map to dots, not the points,
  // so these records also serve the final view.
  list_ = BuildVertexFile(scene_.params, scene_.maze, scene_.view, store_);
  // The answer line's points, projected once: each fit maps them as the
  // line's own projection does (ProjectAnswerLine).
  std::vector<ProjectedPoint> line_points;
  for (const GridPosition at : PathThroughTheDoors(path_)) {
    line_points.push_back(
        scene_.view.Project(PositionCentre(at.row), PositionCentre(at.column), WallHeight));
  }
  ProjectedExtent extent = ExtentOfVertexFile(store_);
  for (const ProjectedPoint& point : line_points) extent.Take(point);
  // Each try starts again from this copy, so the truncations of one fit do not carry into the
  // next.
  const PageScene unfitted = scene_;
  PictureMargins margins;
  // The first try has no margins and shows how far pen, line and marks stick out; the following
  // ones fit a smaller picture inside the grown margins. There are at most 12 tries, and if the
  // last still overflows its fit stands.
  for (int tries = 0; tries < kFitTries + kMoreFitTries; ++tries) {
    scene_ = FitSceneToRoom(unfitted, extent, room, margins);
    line_.clear();
    for (const ProjectedPoint& point : line_points) {
      line_.push_back(scene_.view.mapping().MapToPage(point.ProjAcross, point.ProjUp));
    }
    Extent drawn(ExtentOnPage(scene_.view.mapping(), extent));
    // A wide pen reaches beyond the mesh's own corners.
    const LinePen pen = PenOfWeight(choice_.line_weight);
    const DotRect mesh = drawn.box();
    drawn.Take(DotRect{mesh.left - pen.before, mesh.top - pen.before,
                       mesh.width + pen.before + pen.after, mesh.height + pen.before + pen.after});
    // Room for the line is taken even when choice_.answer is false, so a puzzle and its answer get
    // the same page and the mesh in the same place.
    for (const PageDot dot : line_) drawn.Take(dot, kAnswerMarginDiameter / 2 + 1);
    if (choice_.doors) TakeDoors(drawn, PictureDoorMarks(scene_, kAnyRoom, marks), words);
    const PictureMargins overflow = Overflow(drawn.box(), size());
    // Leaving before Grow keeps `margins` as the values this fit was made with, which marks_room_
    // is computed from.
    if (IsNone(overflow)) break;
    Grow(margins, overflow, tries);
  }
  marks_room_ = RoomOf(margins);
  // The marks are placed again, now bounded by the page. Inside the loop they were given kAnyRoom,
  // since marks already held to the page would hide the overflow being measured.
  doors_ = PictureDoorMarks(scene_, MarkRoom{0, 0, scene_.params.PageMaxX, scene_.params.PageMaxY},
                            marks);
}

void PicturePage::FitPlan(DotSize room, const DoorWordSizes& words) {
  const MarkSize marks = MarkSizeAt(choice_.mark_share);
  const MazeGrid& maze = scene_.maze;
  PictureMargins margins;
  for (int tries = 0; tries < kFitTries + kMoreFitTries; ++tries) {
    // The margins come off the room first, so as they grow the dots for each maze position can
    // only be chosen from what is left.
    const std::int32_t position_dots =
        PlanPage::PositionDotsToFit(maze, room.width - margins.left - margins.right,
                                    room.height - margins.top - margins.bottom);
    plan_.emplace(maze, path_, PlanPlace{margins.left, margins.top, position_dots});
    const DotSize grid = {maze.columns() * position_dots, maze.rows() * position_dots};
    // The last column, hence the 1 taken off: margins of 10 and 5 around a grid of 200 give 214, a
    // page 215 dots wide.
    scene_.params.PageMaxX =
        static_cast<std::int16_t>(margins.left + grid.width + margins.right - 1);
    scene_.params.PageMaxY =
        static_cast<std::int16_t>(margins.top + grid.height + margins.bottom - 1);
    Extent drawn(DotRect{margins.left, margins.top, grid.width, grid.height});
    const std::int32_t reach = plan_->LineDiameter() / 2 + 1;
    // The two ends of the answer line are measured beside the grid, with or without an answer, so
    // both pages come out the same size.
    drawn.Take(plan_->LeadIn(), reach);
    drawn.Take(plan_->LeadOut(), reach);
    if (choice_.doors) TakeDoors(drawn, plan_->Marks(kAnyRoom, marks), words);
    const PictureMargins overflow = Overflow(drawn.box(), size());
    if (IsNone(overflow)) break;
    Grow(margins, overflow, tries);
  }
  marks_room_ = RoomOf(margins);
  doors_ = plan_->Marks(MarkRoom{0, 0, scene_.params.PageMaxX, scene_.params.PageMaxY}, marks);
}

DotSize PicturePage::size() const noexcept {
  return {scene_.params.PageMaxX + 1, scene_.params.PageMaxY + 1};
}

// Takes effect in the next drawing that renders the mesh. On a plan it changes nothing, as
// PaintMesh is not reached.
void PicturePage::KeepMesh() { keep_mesh_ = true; }

std::vector<std::uint8_t> PicturePage::Draw(BandPass* last) const {
  return Draw(choice_.answer, last);
}

// `answer` is used in place of choice_.answer, so one fitted page can give both the puzzle and its
// solution. `last` may be null.
std::vector<std::uint8_t> PicturePage::Draw(bool answer, BandPass* last) const {
  Pass pass(*this, answer, last);
  MemorySink sink;
  BandBuffer band;
  PaintPage(band, scene_.params.PageMaxY, sink, pass);
  return sink.bytes();
}

// No bytes are returned here, so the painted bands reach the caller only through `last`, which is
// why it is a reference.
void PicturePage::Paint(bool answer, BandPass& last) const {
  Pass pass(*this, answer, &last);
  BandBuffer band;
  PaintBandsOnly(band, scene_.params.PageMaxY, pass);
}

void PicturePage::PaintAnswerInk(BandPass& last) const {
  // This path leaves the mesh alone, so it neither uses nor fills the kept copy.
  Pass pass(*this, true, &last, true);
  BandBuffer band;
  PaintBandsOnly(band, scene_.params.PageMaxY, pass);
}

std::vector<std::uint8_t> DrawPicturePage(std::string_view seed, const PictureChoice& choice,
                                          BandPass* last) {
  return PicturePage(seed, choice).Draw(last);
}

}  // namespace tamblo
