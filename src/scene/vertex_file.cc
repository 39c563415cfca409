#include "scene/vertex_file.h"

#include <algorithm>

namespace tamblo {
namespace {

void PutReal(Real48 value, std::uint8_t* at) {
  const Real48::Bytes bytes = value.ToBytes();
  std::copy(bytes.begin(), bytes.end(), at);
}

void PutInt32(std::int32_t value, std::uint8_t* at) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int k = 0; k < 4; ++k) at[k] = static_cast<std::uint8_t>(bits >> (8 * k));
}

// The insertion works on records as the file holds them: a search step
// needs only the distance and the links of the record it reads, and a record
// relinked goes back to the file with its other bytes untouched.
using Stored = VertexRecord::Bytes;

void SetNext(Stored& record, std::int32_t number) {
  PutInt32(number, &record[VertexRecord::kDrawNextAt]);
}
void SetPrev(Stored& record, std::int32_t number) {
  PutInt32(number, &record[VertexRecord::kDrawPrevAt]);
}

// Record `number` as the file holds it, read where it lies.
VertexRecord::View ViewVertex(RecordFile& file, std::int32_t number) {
  return VertexRecord::View(file.ViewRecord(number).data(), VertexRecordSize);
}

// The search for the place of a new record nearer than the cursor: it goes
// between the first record it is not nearer than and that record's
// predecessor, or at the nearer end when there is none. Each step reads the
// distance and the link of a record where it lies in the file; the record
// the search stops at is copied, to be relinked.
void InsertNearer(RecordFile& file, DrawList& list, std::int32_t N, VertexRecord& fresh) {
  std::int32_t number = list.cursor_number;
  VertexRecord::View cursor = list.cursor;
  while (true) {
    number = DrawNextOf(cursor);
    if (number == NoRecord) break;
    cursor = ViewVertex(file, number);
    if (fresh.Distance >= DistanceOf(cursor)) break;
  }
  fresh.DrawNext = number;
  Stored neighbour;
  if (number == NoRecord) {
    file.ReadRecord(list.DrawLast, neighbour);
    SetNext(neighbour, N);
    file.WriteRecord(list.DrawLast, neighbour);
    fresh.DrawPrev = list.DrawLast;
    list.DrawLast = N;
  } else {
    Stored stop;
    std::copy(cursor.begin(), cursor.end(), stop.begin());
    fresh.DrawPrev = DrawPrevOf(stop);
    file.ReadRecord(fresh.DrawPrev, neighbour);
    SetNext(neighbour, N);
    file.WriteRecord(fresh.DrawPrev, neighbour);
    SetPrev(stop, N);
    file.WriteRecord(number, stop);
  }
}

// The mirror image for a record at least as far as the cursor: it goes after
// the first record it is not farther than, or at the farther end.
void InsertFarther(RecordFile& file, DrawList& list, std::int32_t N, VertexRecord& fresh) {
  std::int32_t number = list.cursor_number;
  VertexRecord::View cursor = list.cursor;
  while (true) {
    number = DrawPrevOf(cursor);
    if (number == NoRecord) break;
    cursor = ViewVertex(file, number);
    if (fresh.Distance <= DistanceOf(cursor)) break;
  }
  fresh.DrawPrev = number;
  Stored neighbour;
  if (number == NoRecord) {
    file.ReadRecord(list.DrawFirst, neighbour);
    SetPrev(neighbour, N);
    file.WriteRecord(list.DrawFirst, neighbour);
    fresh.DrawNext = list.DrawFirst;
    list.DrawFirst = N;
  } else {
    Stored stop;
    std::copy(cursor.begin(), cursor.end(), stop.begin());
    fresh.DrawNext = DrawNextOf(stop);
    file.ReadRecord(fresh.DrawNext, neighbour);
    SetPrev(neighbour, N);
    file.WriteRecord(fresh.DrawNext, neighbour);
    SetNext(stop, N);
    file.WriteRecord(number, stop);
  }
}

}  // namespace

VertexRecord::Bytes VertexRecord::Encode() const noexcept {
  Bytes bytes;
  PutReal(Distance, &bytes[kDistanceAt]);
  PutReal(ProjAcross, &bytes[kProjAcrossAt]);
  PutReal(ProjUp, &bytes[kProjUpAt]);
  PutInt32(DrawNext, &bytes[kDrawNextAt]);
  PutInt32(DrawPrev, &bytes[kDrawPrevAt]);
  return bytes;
}

VertexRecord VertexRecord::Decode(View bytes) noexcept {
  return {.Distance = DistanceOf(bytes),
          .ProjAcross = ProjAcrossOf(bytes),
          .ProjUp = ProjUpOf(bytes),
          .DrawNext = DrawNextOf(bytes),
          .DrawPrev = DrawPrevOf(bytes)};
}

VertexRecord ReadVertex(RecordFile& file, std::int32_t number) {
  VertexRecord::Bytes bytes;
  file.ReadRecord(number, bytes);
  return VertexRecord::Decode(bytes);
}

void WriteVertex(RecordFile& file, std::int32_t number, const VertexRecord& record) {
  file.WriteRecord(number, record.Encode());
}

EyePoint PlaceEye(const ViewBounds& bounds) {
  const Real48 across_range = bounds.AcrossMax - bounds.AcrossMin;
  const Real48 up_range = bounds.UpMax - bounds.UpMin;
  // A tie takes the Up range, which is then the same value.
  const Real48 larger_range = across_range > up_range ? across_range : up_range;
  return {.AcrossMid = (bounds.AcrossMax + bounds.AcrossMin) / 2.0_r48,
          .UpMid = (bounds.UpMax + bounds.UpMin) / 2.0_r48,
          .EyeToward = larger_range * 2.0_r48 + bounds.TowardMax};
}

VertexRecord ProjectVertex(const ViewPoint& point, const EyePoint& eye, Real48 TowardMax) {
  const Real48 dT = point.Toward - eye.EyeToward;
  const Real48 dA = point.Across - eye.AcrossMid;
  const Real48 dU = point.Up - eye.UpMid;
  // The product comes first, then the division: the ratio of the two
  // distances is never rounded on its own.
  const Real48 screen_depth = eye.EyeToward - TowardMax;
  const Real48 point_depth = eye.EyeToward - point.Toward;
  VertexRecord record;
  record.Distance = Sqrt((dT * dT + dA * dA) + dU * dU);
  record.ProjAcross = (dA * screen_depth) / point_depth + eye.AcrossMid;
  record.ProjUp = (dU * screen_depth) / point_depth + eye.UpMid;
  return record;
}

void InsertVertex(RecordFile& file, DrawList& list, std::int32_t number, VertexRecord record) {
  if (list.cursor_number == NoRecord) {
    record.DrawNext = NoRecord;
    record.DrawPrev = NoRecord;
    list.DrawFirst = number;
    list.DrawLast = number;
  } else if (record.Distance < DistanceOf(list.cursor)) {
    InsertNearer(file, list, number, record);
  } else {
    InsertFarther(file, list, number, record);
  }
  // The new record is written last, after the links of its neighbours.
  list.cursor = record.Encode();
  file.WriteRecord(number, list.cursor);
  list.cursor_number = number;
}

void BuildVertexFile(const SceneParams& params, const MazeGrid& maze, const ViewBounds& bounds,
                     RecordFile& file, std::int32_t& DrawFirst, std::int32_t& DrawLast) {
  const EyePoint eye = PlaceEye(bounds);
  // With the eye on the surface's nearest plane there is no projection.
  if (eye.EyeToward == bounds.TowardMax) return;
  const ViewRotation rotation = MakeViewRotation(params.Azimuth, params.Elevation);
  DrawList list;
  std::int32_t N = NoRecord;
  WalkLattice(params, [&](Real48 X, Real48 Y) {
    ++N;
    const ViewPoint point = RotateSample(rotation, maze, X, Y);
    InsertVertex(file, list, N, ProjectVertex(point, eye, bounds.TowardMax));
  });
  DrawFirst = list.DrawFirst;
  DrawLast = list.DrawLast;
}

}  // namespace tamblo
