#include "page/file_page_ends.h"

namespace tamblo {

RecordFile& FilePageEnds::OpenStore() {
  return scratch_.emplace(scratch_name_, VertexRecordSize, Unit::ScratchFile);
}

ByteSink& FilePageEnds::OpenSink() {
  return output_.emplace(page_name_, Unit::OutputFile, scratch_->identity());
}

void FilePageEnds::Finish() {
  output_->Close();
  scratch_->Close();
  RecordFile::Erase(scratch_name_, Unit::ScratchFile);
}

}  // namespace tamblo
