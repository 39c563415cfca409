#include "scene/vertex_file.h"

#include <algorithm>

namespace tamblo {
namespace {

void PutReal(Real48 value, std::uint8_t* at) {
  const Real48::Bytes bytes = value.ToBytes();
  std::copy(bytes.begin(), bytes.end(), at);
}

Real48 GetReal(const std::uint8_t* at) {
  Real48::Bytes bytes;
  std::copy(at, at + bytes.size(), bytes.begin());
  return Real48::FromBytes(bytes);
}

void PutInt32(std::int32_t value, std::uint8_t* at) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int k = 0; k < 4; ++k) at[k] = static_cast<std::uint8_t>(bits >> (8 * k));
}

std::int32_t GetInt32(const std::uint8_t* at) {
  std::uint32_t bits = 0;
  for (int k = 0; k < 4; ++k) bits |= std::uint32_t{at[k]} << (8 * k);
  return static_cast<std::int32_t>(bits);
}

// The search for the place of a new record nearer than the cursor: it goes
// between the first record it is not nearer than and that record's
// predecessor, or at the nearer end when there is none.
void InsertNearer(RecordFile& file, DrawList& list, std::int32_t N, VertexRecord& fresh) {
  std::int32_t number = list.cursor_number;
  VertexRecord cursor = list.cursor;
  while (true) {
    number = cursor.DrawNext;
    if (number == NoRecord) break;
    cursor = ReadVertex(file, number);
    if (fresh.Distance >= cursor.Distance) break;
  }
  fresh.DrawNext = number;
  if (number == NoRecord) {
    VertexRecord neighbour = ReadVertex(file, list.DrawLast);
    neighbour.DrawNext = N;
    WriteVertex(file, list.DrawLast, neighbour);
    fresh.DrawPrev = list.DrawLast;
    list.DrawLast = N;
  } else {
    fresh.DrawPrev = cursor.DrawPrev;
    VertexRecord neighbour = ReadVertex(file, cursor.DrawPrev);
    neighbour.DrawNext = N;
    WriteVertex(file, cursor.DrawPrev, neighbour);
    cursor.DrawPrev = N;
    WriteVertex(file, number, cursor);
  }
}

// The mirror image for a record at least as far as the cursor: it goes after
// the first record it is not farther than, or at the farther end.
void InsertFarther(RecordFile& file, DrawList& list, std::int32_t N, VertexRecord& fresh) {
  std::int32_t number = list.cursor_number;
  VertexRecord cursor = list.cursor;
  while (true) {
    number = cursor.DrawPrev;
    if (number == NoRecord) break;
    cursor = ReadVertex(file, number);
    if (fresh.Distance <= cursor.Distance) break;
  }
  fresh.DrawPrev = number;
  if (number == NoRecord) {
    VertexRecord neighbour = ReadVertex(file, list.DrawFirst);
    neighbour.DrawPrev = N;
    WriteVertex(file, list.DrawFirst, neighbour);
    fresh.DrawNext = list.DrawFirst;
    list.DrawFirst = N;
  } else {
    fresh.DrawNext = cursor.DrawNext;
    VertexRecord neighbour = ReadVertex(file, cursor.DrawNext);
    neighbour.DrawPrev = N;
    WriteVertex(file, cursor.DrawNext, neighbour);
    cursor.DrawNext = N;
    WriteVertex(file, number, cursor);
  }
}

}  // namespace

VertexRecord::Bytes VertexRecord::Encode() const noexcept {
  Bytes bytes;
  PutReal(Distance, &bytes[0]);
  PutReal(ProjAcross, &bytes[6]);
  PutReal(ProjUp, &bytes[12]);
  PutInt32(DrawNext, &bytes[18]);
  PutInt32(DrawPrev, &bytes[22]);
  return bytes;
}

VertexRecord VertexRecord::Decode(std::span<const std::uint8_t, VertexRecordSize> bytes) noexcept {
  return {.Distance = GetReal(&bytes[0]),
          .ProjAcross = GetReal(&bytes[6]),
          .ProjUp = GetReal(&bytes[12]),
          .DrawNext = GetInt32(&bytes[18]),
          .DrawPrev = GetInt32(&bytes[22])};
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
  } else if (record.Distance < list.cursor.Distance) {
    InsertNearer(file, list, number, record);
  } else {
    InsertFarther(file, list, number, record);
  }
  // The new record is written last, after the links of its neighbours.
  WriteVertex(file, number, record);
  list.cursor_number = number;
  list.cursor = record;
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
